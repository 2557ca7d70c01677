/*
 * Decide settles one line: a console-read kind is split into commands, otherwise the whole line is
 * one, and each runs through DecideBeforeRouting, which keeps the administrator and LogEverything
 * answers in the LineDecision so each is asked at most once per line. The commands left undecided
 * are routed together by one Route call in line order, then given the fallback group. Only when
 * one is reported are the redaction and the staff rule worked out. ShownLine then renders the
 * report's text from that decision.
 */
#include "Decision.h"

#include <algorithm>
#include <cstdint>

namespace Tallyrook {

Setting ReadLogEverything(const Json& document) noexcept {
  if (!document.is_object()) return Setting::Absent;
  const auto found = document.find(kLogEverythingKey);
  if (found == document.end()) return Setting::Absent;
  if (!found->is_boolean()) return Setting::NotABoolean;
  return found->get<bool>() ? Setting::True : Setting::False;
}

StaffRule ApplyStaffRule(const Json& document, const TArray<FString>& groups) {
  StaffRule rule{Staff::NotAMember, std::nullopt};
  std::size_t position = 0;
  JsonPlace(document).Member(kStaffGroupsKey).ForEachInList([&](const JsonPlace& entry) {
    // Once an entry matched or was not a string, later entries are skipped, so position stays that
    // entry's index.
    if (rule.staff != Staff::NotAMember) return;  // entries after the answer are not read
    if (!entry.Value().is_string()) {
      rule = {Staff::EntryNotAString, position};
      return;
    }
    const FString name = FString::FromUtf8(entry.String());
    for (const FString& group : groups) {
      // Every group is tested; a later match only sets the same rule again.
      if (EqualsIgnoringCase(name.View(), group.View())) rule = {Staff::Member, position};
    }
    ++position;
  });
  return rule;
}

namespace {

// The first of the command's words that `list` names: the prefix, then the name after it.
std::optional<ListHit> FirstListedWord(const CommandName& words, const CommandList& list) {
  // A prefix standing alone is the name, so it is tested once, as Name, below.
  if (words.AfterPrefix()) {
    if (const auto hit = FirstListed(words.first.Text(), list)) {
      return ListHit{*hit, ListedWord::Prefix};
    }
  }
  if (const auto hit = FirstListed(words.name.Text(), list)) return ListHit{*hit, ListedWord::Name};
  return std::nullopt;
}

}  // namespace

namespace {

constexpr FChar OtherCase(FChar c) noexcept {
  // Only ASCII letters have another case here; any other unit stands for itself.
  if (c >= u'A' && c <= u'Z') return static_cast<FChar>(c + (u'a' - u'A'));
  if (c >= u'a' && c <= u'z') return static_cast<FChar>(c - (u'a' - u'A'));
  return c;
}

// The first word of the command that starts before `before`, split at SplitsWordsForRedaction, that
// `list` names. Rather than reading every word, each entry's first letter (either case) is looked
// for, and only a word that starts there and is as long as the entry is compared with it.
std::optional<Redaction> FirstListedSplitWord(FStringView command, std::size_t before,
                                              const CommandList& list) {
  std::optional<Redaction> first;
  std::size_t first_start = before;
  // Each entry searches only before the earliest match so far, so later entries can only find
  // earlier words. For example, with entries {pass, key} and "set key pass", pass is found at 8,
  // then key at 4 replaces it. At an equal start, the earlier entry stays.
  for (std::size_t index = 0; index < list.size(); ++index) {
    // A list entry counts up to its first NUL, as the lists compare names.
    FStringView entry = list[index].View();
    // Without a NUL, find returns npos and the whole entry is kept.
    entry = entry.substr(0, entry.find(FChar{0}));
    // An entry holding a split character can never equal a single split word, so it is not
    // searched for.
    if (entry.empty() || std::any_of(entry.begin(), entry.end(), SplitsWordsForRedaction)) continue;
    const FChar lower = entry[0];
    const FChar upper = OtherCase(entry[0]);
    const auto starts_entry = [lower, upper](FChar c) {
      return static_cast<bool>(static_cast<unsigned>(c == lower) |
                               static_cast<unsigned>(c == upper));
    };
    const auto next = [&](std::size_t from) {
      return FindUnit(command, from, starts_entry, starts_entry);
    };
    for (std::size_t at = next(0); at < first_start; at = next(at + 1)) {
      const std::size_t end = at + entry.size();
      // Later starts run past the end too, so this entry has no more candidates.
      if (end > command.size()) break;
      // The word must begin at the line's start or after a split character, and end at the line's
      // end or before one.
      if (at > 0 && !SplitsWordsForRedaction(command[at - 1])) continue;
      if (end < command.size() && !SplitsWordsForRedaction(command[end])) continue;
      const FStringView word = command.substr(at, entry.size());
      if (!EqualsIgnoringCase(word, entry)) continue;
      // start and hidden_from are in line positions already, since `command` here is the whole
      // line.
      first = Redaction{{index, ListedWord::Other}, word, end, at};
      first_start = at;
      break;
    }
  }
  return first;
}

}  // namespace

std::optional<Redaction> NamedRedaction(const CommandName& words, std::size_t at,
                                        const CommandList& list) {
  const auto hit = FirstListedWord(words, list);
  if (!hit) return std::nullopt;
  const CommandWord& word = hit->word == ListedWord::Prefix ? words.first : words.name;
  // The word's offsets are within the command's text; adding `at` places them in the line.
  return Redaction{*hit, word.Text(), at + word.end, at + word.start};
}

std::optional<Redaction> FirstRedactedWord(FStringView line, std::optional<Redaction> named,
                                           const CommandList& list) {
  if (list.empty()) return std::nullopt;
  // The split words from where the named one starts on hide no more.
  const std::size_t words_before = named ? named->start : line.size();
  if (const auto earlier = FirstListedSplitWord(line, words_before, list)) return earlier;
  return named;
}

namespace {

// The steps of one command that come before routing: its words, the blacklist, the ignore list.
// Undecided (NotACommand) when it is to be routed.
CommandDecision DecideBeforeRouting(const ConfigurationView& configuration,
                                    const KindSchema& schema, FStringView line, CommandPart part,
                                    const CommandSender& sender, LineDecision& asked) {
  CommandDecision decision;
  decision.part = part;
  const CommandLists& lists = configuration.lists;
  // For unprefixed kinds, an empty prefix list makes the first word always the name.
  static const CommandList kNoPrefixes;
  decision.words =
      NameOf(line.substr(part.start, part.end - part.start),
             schema.prefixed ? lists.CommandPrefixes : kNoPrefixes, schema.console_reading);
  // A blacklisted prefix or name ends this command's decision before the ignore list is read.
  decision.blacklisted = FirstListedWord(decision.words, lists.*schema.blacklist.list);
  if (decision.blacklisted) {
    decision.outcome = Outcome::Blacklisted;
    return decision;
  }
  decision.ignore_entry = FirstListed(decision.words.name.Text(), lists.*schema.ignore.list);
  if (decision.ignore_entry) {
    // Asked only for this rule, and only the first time a command of the line needs it; the answer
    // is kept in the LineDecision.
    if (schema.ignore_rule == IgnoreRule::ForAdministratorAndLogEverything &&
        asked.administrator == Answer::NotAsked) {
      asked.administrator = sender.IsAdministrator() ? Answer::Yes : Answer::No;
    }
    // LogEverything is read only under WhileLogEverything or for an administrator. Otherwise it
    // stays NotRead, which is not True, so a non-administrator's listed command is ignored without
    // it.
    if ((schema.ignore_rule == IgnoreRule::WhileLogEverything ||
         asked.administrator == Answer::Yes) &&
        asked.log_everything == Setting::NotRead) {
      asked.log_everything = ReadLogEverything(configuration.document);
    }
    // False, Absent, NotABoolean and NotRead all ignore the command; only True lets it through to
    // routing.
    if (asked.log_everything != Setting::True) decision.outcome = Outcome::Ignored;
  }
  // Outcome left at NotACommand marks the command for routing.
  return decision;
}

}  // namespace

LineDecision Decide(const ConfigurationView& configuration, CommandKind kind, FStringView line,
                    const CommandSender& sender) {
  LineDecision decision;
  const KindSchema* schema = SchemaOf(kind);
  if (schema == nullptr) return decision;
  // A command_start of 0 lets every line count as a command; otherwise the first unit must be that
  // character.
  const bool not_a_command = schema->command_start != 0 &&
                             (line.empty() || line[0] != static_cast<FChar>(schema->command_start));
  const std::vector<CommandPart> parts =
      schema->console_reading ? SplitCommandLine(line) : std::vector<CommandPart>{{0, line.size()}};
  // A name read between quotes with a backslash is held by its decision: none may move.
  decision.commands.reserve(parts.size());
  std::vector<FStringView> names;
  for (const CommandPart& part : parts) {
    CommandDecision& command = decision.commands.emplace_back();
    // A line that is not a command still gets one entry per part, but no name is collected, so it
    // returns just below with nothing routed.
    if (not_a_command) {
      command.part = part;
      continue;
    }
    command = DecideBeforeRouting(configuration, *schema, line, part, sender, decision);
    if (command.outcome == Outcome::NotACommand) names.push_back(command.words.name.Text());
  }
  if (names.empty()) return decision;

  const ChannelGroupList& groups = configuration.groups;
  const std::vector<std::optional<RouteHit>> hits = groups.Route(names, kind);
  const std::optional<std::size_t> fallback = groups.FindByIdentifier(kFallbackGroup);
  const CommandList& redact = configuration.lists.*schema->redact.list;
  std::size_t routed = 0;
  for (CommandDecision& command : decision.commands) {
    if (command.outcome != Outcome::NotACommand) continue;
    // routed advances only for the commands whose names were collected, so hits[routed] belongs to
    // this command.
    if (const auto& hit = hits[routed++]) {
      command.group = hit->group;
      command.group_entry = hit->entry;
    } else if (fallback) {
      // The fallback leaves group_entry empty.
      command.group = *fallback;
    } else {
      command.outcome = Outcome::NoChannel;
      continue;
    }
    command.outcome = Outcome::Reported;
    command.channel = groups.Groups[*command.group]->ChannelFor(kind)->ChannelData;
    // shared_ptr comparison is by pointer, so two groups count as one destination only when they
    // share the same channel data object.
    const bool known = std::any_of(
        decision.destinations.begin(), decision.destinations.end(),
        [&](const Destination& destination) { return destination.channel == command.channel; });
    if (!known) decision.destinations.push_back({*command.group, command.channel});
  }
  // Nothing reported: no redaction search, and PermissionGroups is never asked.
  if (!decision.Reported()) return decision;

  // What shows of the line: up to the first word a redaction list names, whichever command's it
  // is (or in no command, after the text's end), searched before the blacklisted ones are left out.
  std::optional<Redaction> named;
  for (const CommandDecision& command : decision.commands) {
    if (command.outcome == Outcome::Blacklisted) continue;
    // Ignored and NoChannel commands are searched too, in line order.
    named = NamedRedaction(command.words, command.part.start, redact);
    if (named) break;
  }
  decision.redacted = FirstRedactedWord(line, named, redact);
  if (schema->staff_rule) {
    const StaffRule rule = ApplyStaffRule(configuration.document, sender.PermissionGroups());
    decision.staff = rule.staff;
    decision.staff_entry = rule.entry;
    // A non-string StaffGroups entry withdraws every report of the line: outcomes change, and
    // emptying destinations makes Reported false.
    if (rule.staff == Staff::EntryNotAString) {
      for (CommandDecision& command : decision.commands) {
        if (command.Reported()) command.outcome = Outcome::StaffEntryInvalid;
      }
      decision.destinations.clear();
    }
  }
  return decision;
}

std::basic_string<FChar> ShownLine(FStringView line, const LineDecision& decision) {
  std::size_t end = line.size();
  if (decision.redacted) {
    // Clamped so that a redaction placed past the line cannot push substr out of range.
    const std::size_t hidden_from = std::min(decision.redacted->hidden_from, line.size());
    const FStringView rest = line.substr(hidden_from);
    // A rest of white space only is shown as it is, without the hidden marker.
    if (!std::all_of(rest.begin(), rest.end(), IsWhiteSpace)) end = hidden_from;
  }
  std::basic_string<FChar> shown;
  std::size_t copied = 0;
  for (const CommandDecision& command : decision.commands) {
    // A blacklisted command that starts in the hidden rest is left out with it rather than marked.
    // For example, with parts [0,4) and [6,12) of a 12-unit line, the second blacklisted and no
    // redaction, the shown text is units 0 to 5 followed by the marker.
    if (command.outcome != Outcome::Blacklisted || command.part.start >= end) continue;
    shown.append(line.substr(copied, command.part.start - copied));
    shown.append(kBlacklistedCommand);
    copied = command.part.end;
  }
  // The min gives an empty tail when a blacklisted command runs past the cut.
  shown.append(line.substr(copied, end - std::min(copied, end)));
  if (end < line.size()) shown.append(kArgumentsHidden);
  return shown;
}

}  // namespace Tallyrook
