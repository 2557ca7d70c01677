// What happens to one command, and why: the one decision the detours act on and the admin's
// `explain` prints. Its reasons are indices and small values, so recording them costs a detour
// nothing.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ChannelGroups.h"
#include "CommandLists.h"
#include "CommandWords.h"
#include "FString.h"
#include "JsonPlace.h"
#include "Schema.h"
#include "TArray.h"

namespace Tallyrook {

// What the decision reads of a configuration.
struct ConfigurationView {
  const Json& document;
  const ChannelGroupList& groups;
  const CommandLists& lists;
};

// What the side that sent the command can tell. Each is asked only where a rule needs it and at
// most once, so a detour makes the outside calls it must make, in their order, and no others.
class CommandSender {
 public:
  // Asked for a console command on the ignore list.
  virtual bool IsAdministrator() const = 0;
  // Asked for a console command about to be reported, for the staff rule.
  virtual const TArray<FString>& PermissionGroups() const = 0;

 protected:
  CommandSender() = default;
  CommandSender(const CommandSender&) = default;
  CommandSender& operator=(const CommandSender&) = default;
  ~CommandSender() = default;
};

enum class Outcome : std::uint8_t {
  Reported,
  NotACommand,       // chat that does not start with "/"
  Blacklisted,       // by `blacklist_entry`
  Ignored,           // by `ignore_entry`, and not reported all the same
  NoChannel,         // no group lists the name and there is no fallback group
  StaffEntryInvalid  // the staff rule reached `staff_entry`, which is not a string
};

// What a report shows in place of what the decision keeps from it.
inline constexpr FStringView kArgumentsHidden = FTEXT(" [arguments hidden]");
inline constexpr FStringView kBlacklistedCommand = FTEXT("[blacklisted command]");
inline constexpr FStringView kNotAStaffMember = FTEXT("Not a staff member");

enum class Answer : std::uint8_t { NotAsked, Yes, No };
enum class Setting : std::uint8_t { NotRead, True, False, Absent, NotABoolean };
enum class Staff : std::uint8_t { NotAsked, Member, NotAMember, EntryNotAString };

// Which of a command's words a list named: its name, the command prefix before the name, or,
// for a redaction list, any other word of the command split as FirstRedactedWord splits it, so
// that no spelling of a redacted word shows what follows it.
enum class ListedWord : std::uint8_t { Name, Prefix, Other };

struct ListHit {
  std::size_t entry;
  ListedWord word;
};

// The word a redaction list named first in a line, and where the hidden rest starts.
struct Redaction {
  ListHit hit;
  FStringView word;
  std::size_t hidden_from;  // just after the word
  std::size_t start;        // where the word starts, at its opening quote
};

// One command of a line, decided as if it came alone. Its words and its redaction are placed in
// the command's own text.
struct CommandDecision {
  CommandPart part;  // where the command stands in its line
  Outcome outcome = Outcome::NotACommand;
  CommandName words;  // the first word and the name the lists and the groups were compared with
  std::optional<ListHit> blacklisted;
  std::optional<std::size_t> ignore_entry;
  std::optional<std::size_t> group;        // whose channel takes the report
  std::optional<std::size_t> group_entry;  // the entry that routed it; none for the fallback
  ChannelDataRef channel;                  // where it would be reported alone

  bool Reported() const noexcept { return outcome == Outcome::Reported; }
};

// Where a reported line goes: a group's channel, once however many of the line's commands it
// takes.
struct Destination {
  std::size_t group;
  ChannelDataRef channel;
};

// What happens to a line: each of its commands decided alone; the line reported once to each
// channel that one of them would be reported to alone, showing what none of them hides.
struct LineDecision {
  std::vector<CommandDecision> commands;  // in the line's order
  // Asked once for the line, where a rule needs it.
  Answer administrator = Answer::NotAsked;
  Setting log_everything = Setting::NotRead;
  Staff staff = Staff::NotAsked;
  std::optional<std::size_t> staff_entry;  // the StaffGroups entry that matched or was no string
  std::vector<Destination> destinations;   // in the order of the commands that reach them
  // The first word a redaction list named in the line, placed in the line: the report hides what
  // follows it.
  std::optional<Redaction> redacted;

  bool Reported() const noexcept { return !destinations.empty(); }
  // Whether the report shows less than the whole line.
  bool HidesAnything() const noexcept {
    return redacted || std::any_of(commands.begin(), commands.end(), [](const CommandDecision& c) {
             return c.outcome == Outcome::Blacklisted;
           });
  }
  // Whether a command of the line shows in its report, or stands in the hidden rest.
  bool Shows(const CommandDecision& command) const noexcept {
    return command.outcome != Outcome::Blacklisted &&
           (!redacted || command.part.start < redacted->hidden_from);
  }
  // The name the lists and the groups matched, as a record may show it: the word that hid the
  // rest when the name reaches into the hidden text.
  FStringView ShownName(const CommandDecision& command) const noexcept {
    const bool name_hidden =
        redacted && command.part.start + command.words.name.end > redacted->hidden_from;
    return name_hidden ? redacted->word : command.words.name.Text();
  }
};

// Decides for a line of `kind`, the commands of a console or RCON line each in the order a detour
// must follow: its words, the blacklist (the prefix, then the name: a listed word fails closed),
// the ignore list by the name (asking whether the sender is an administrator, then
// LogEverything, as the kind's rule says), the groups by the name, then the fallback. For a line
// with a command to report: the redaction list (as the blacklist, then every word) and, where
// the kind has it, the staff rule.
LineDecision Decide(const ConfigurationView& configuration, CommandKind kind, FStringView line,
                    const CommandSender& sender);

// The line as its report shows it: a blacklisted command as "[blacklisted command]", and after
// the first redacted word " [arguments hidden]" in place of the rest, unless only white space
// follows.
std::basic_string<FChar> ShownLine(FStringView line, const LineDecision& decision);

// The first of a command's words that a redaction list names, its prefix or its name as the
// console reads them, placed in the line by the command's start `at`.
std::optional<Redaction> NamedRedaction(const CommandName& words, std::size_t at,
                                        const CommandList& list);

// The earliest word that a redaction list names in a line: `named`, or any word of the whole line
// split at white space, NULs, double quotes, `|` and the invisible characters a console may take
// for a space, however the console would read it.
std::optional<Redaction> FirstRedactedWord(FStringView line, std::optional<Redaction> named,
                                           const CommandList& list);

// LogEverything as the document holds it.
Setting ReadLogEverything(const Json& document) noexcept;

// Whether any of the groups is one of StaffGroups (A-Z folded), read in order up to the first
// entry that matches or is not a string; `entry` is that entry's position in the list.
struct StaffRule {
  Staff staff;
  std::optional<std::size_t> entry;
};
StaffRule ApplyStaffRule(const Json& document, const TArray<FString>& groups);

}  // namespace Tallyrook
