// What happens to one command, and why: the one decision the detours act on and the admin's
// `explain` prints. Its reasons are indices and small values, so recording them costs a detour
// nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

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
inline constexpr FStringView kNotAStaffMember = FTEXT("Not a staff member");

enum class Answer : std::uint8_t { NotAsked, Yes, No };
enum class Setting : std::uint8_t { NotRead, True, False, Absent, NotABoolean };
enum class Staff : std::uint8_t { NotAsked, Member, NotAMember, EntryNotAString };

// Which of a command's words a list named: its name, the command prefix before the name, or,
// for a redaction list, any other word of the command split at white space, NULs and double
// quotes, so that no spelling of a redacted word shows what follows it.
enum class ListedWord : std::uint8_t { Name, Prefix, Other };

struct ListHit {
  std::size_t entry;
  ListedWord word;
};

// The word a redaction list named first in the command, and where the hidden rest starts.
struct Redaction {
  ListHit hit;
  FStringView word;
  std::size_t hidden_from;  // just after the word
};

struct CommandDecision {
  Outcome outcome = Outcome::NotACommand;
  CommandName words;  // the first word and the name the lists and the groups were compared with
  std::optional<ListHit> blacklisted;
  std::optional<std::size_t> ignore_entry;
  Answer administrator = Answer::NotAsked;
  Setting log_everything = Setting::NotRead;
  std::optional<std::size_t> group;        // whose channel takes the report
  std::optional<std::size_t> group_entry;  // the entry that routed it; none for the fallback
  std::optional<Redaction> redacted;
  Staff staff = Staff::NotAsked;
  std::optional<std::size_t> staff_entry;  // the StaffGroups entry that matched or was no string
  ChannelDataRef channel;                  // set when reported

  bool Reported() const noexcept { return outcome == Outcome::Reported; }
  // Where the report hides the rest of the command: after the word the redaction list named.
  std::optional<std::size_t> HiddenFrom() const noexcept {
    if (!redacted) return std::nullopt;
    return redacted->hidden_from;
  }
  // The word the lists and the groups matched, as a record may show it: the word that hid the
  // rest when the name reaches into the hidden text.
  FStringView ShownName() const noexcept {
    const bool name_hidden = redacted && words.name.end > redacted->hidden_from;
    return name_hidden ? redacted->word : words.name.Text();
  }
};

// Decides for a command of `kind` in the order a detour must follow: its words, the blacklist
// (the prefix, then the name: a listed word fails closed), the ignore list by the name (asking
// whether the sender is an administrator, then LogEverything, as the kind's rule says), the
// groups by the name, then the fallback, the redaction list (as the blacklist, then every word)
// and, where the kind has it, the staff rule.
CommandDecision Decide(const ConfigurationView& configuration, CommandKind kind,
                       const FString& command, const CommandSender& sender);

// The earliest word that a redaction list names: the prefix or the name as the console reads
// them, or any word of the whole text split at white space, NULs and double quotes, however the
// console would read it.
std::optional<Redaction> FirstRedactedWord(FStringView command, const CommandName& words,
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
