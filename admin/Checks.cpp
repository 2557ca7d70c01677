/*
 * Finds the places where a config reads differently to the plugin than it looks: text and keys it
 * never reads, group names that clash or only resemble the fallback, entries that never match or
 * never take effect, and values read only when a command arrives. Each check reads the parsed
 * source, for places and duplicate keys, and the built config, for groups, lists and entry paths.
 * It appends its sentences to one Warnings list. WarningsAbout runs the checks in the order of
 * kWarningChecks, and that is the order in which the warnings are printed.
 */
#include "Checks.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>

#include "CaseFolding.h"

namespace Tallyrook {

namespace {

// Levenshtein distance kept in one row: row[j] holds the cost of turning a's first i characters
// into b's first j, and `diagonal` keeps the previous row's row[j - 1] before it is overwritten.
// For "ab" against "b", the row starts as [0, 1], becomes [1, 1] after 'a' and [2, 1] after 'b',
// so the result is 1.
std::size_t EditDistance(const std::string& a, const std::string& b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// Applies FoldAZ to each byte; the checks compare folded copies so that spellings it maps together
// count as the same.
std::string Folded(std::string text) {
  for (char& c : text) c = Tallyrook::FoldAZ(c);
  return text;
}

std::size_t KindIndex(const KindSchema& kind) {
  return static_cast<std::size_t>(kind.kind);
}

// Warns of each key of the object at `place` that the plugin does not read.
void WarnAboutUnknownKeys(const JsonPlace& place, const std::vector<std::string>& known,
                          const Source& source, Warnings& warnings) {
  // A value that is not an object has no keys to check.
  if (!place.Value().is_object()) return;
  for (const auto& member : place.Value().items()) {
    const std::string& key = member.key();
    if (std::find(known.begin(), known.end(), key) != known.end()) continue;
    // The dotted path lets source.At name the key's place in the file.
    const std::string path = place.Path().empty() ? key : place.Path() + "." + key;
    std::string warning =
        source.At(path) + ": unknown key " + Quoted(key) + ", which the plugin ignores";
    const std::string* likely = nullptr;
    // A known key is suggested only when it is at most two edits away. The strict comparison keeps
    // the earliest of equally close candidates, which is why callers order their known keys. A key
    // equal to a known one once both are folded scores 0 and beats any misspelling.
    std::size_t best = 3;  // at most two edits away
    for (const std::string& candidate : known) {
      const std::size_t distance =
          Folded(key) == Folded(candidate) ? 0 : EditDistance(key, candidate);
      if (distance < best) best = distance, likely = &candidate;
    }
    if (likely != nullptr) warning += "; did you mean " + Quoted(*likely) + "?";
    warnings.push_back(warning);
  }
}

// How a reader would name the white space `c`.
std::string WhiteSpaceName(FChar c) {
  if (c == ' ') return "a space";
  if (c == '\t') return "a tab";
  char code[5];
  // Four hex digits and the terminating NUL fill the five bytes, so a no-break space, 0xA0, is
  // named "white space (U+00A0)".
  std::snprintf(code, sizeof code, "%04X", static_cast<unsigned>(c));
  return std::string("white space (U+") + code + ")";
}

void WarnIfNeverMatches(const Source& source, const Entry& entry, bool chat, Warnings& warnings) {
  const std::string at = source.At(entry.path) + ": ";
  const std::string& text = entry.text;
  // An empty entry gets this one warning and no more, because the checks below read its first and
  // last characters.
  if (text.empty()) {
    warnings.push_back(at + "an empty entry never matches a command");
    return;
  }
  // White space is searched for among the units decoded from UTF-8, not among raw bytes.
  const FString units = FString::FromUtf8(text);
  const FStringView view = units.View();
  const auto space = std::find_if(view.begin(), view.end(), Tallyrook::IsWhiteSpace);
  if (space != view.end()) {
    const std::string name = WhiteSpaceName(*space);
    // Only the first white space found is named. White space at either end gets the message about
    // words compared without their surrounding white space, and inner white space gets the message
    // about names.
    const bool outside =
        Tallyrook::IsWhiteSpace(view.front()) || Tallyrook::IsWhiteSpace(view.back());
    warnings.push_back(at + Quoted(text) +
                       (outside ? " has " + name +
                                      " before or after it and never matches: a command's words "
                                      "are compared without the white space around them"
                                : " holds " + name +
                                      " and never matches: white space separates words, and "
                                      "only a command's name is compared"));
  }
  // The checks below are independent, so one entry can collect several warnings.
  if (text.find(',') != std::string::npos) {
    warnings.push_back(at + Quoted(text) +
                       " holds a comma: list each command as an entry of its own");
  }
  if (chat && text.front() != '/') {
    warnings.push_back(at + Quoted(text) +
                       " does not start with \"/\", so it never matches a chat command");
  }
}

// The entry as a name that can match a command, so that comparing it with lists means something;
// none when it never matches.
std::optional<FString> MatchableName(const Entry& entry) {
  FString name = FString::FromUtf8(entry.text);
  const FStringView view = name.View();
  // Rejects the same entries that WarnIfNeverMatches warns of as empty or as holding white space,
  // so the comparisons that use this skip them instead of warning twice.
  if (view.empty() || std::any_of(view.begin(), view.end(), Tallyrook::IsWhiteSpace)) return {};
  return name;
}

// The first of groups [0, end) whose channel for `kind` lists `name`: the group and the entry.
std::optional<std::pair<std::size_t, std::size_t>> FirstGroupListing(const Built& built,
                                                                     const KindSchema& kind,
                                                                     const FString& name,
                                                                     std::size_t end) {
  // Groups are searched in routing order, so the first hit is the group that would take the
  // command. Passing a group's own index as `end` asks whether an earlier group takes it.
  for (std::size_t g = 0; g < end; ++g) {
    const auto& commands = built.groups.Groups[g]->ChannelFor(kind.kind)->Commands;
    if (const auto hit = FirstListed(name.View(), commands)) return std::make_pair(g, *hit);
  }
  return std::nullopt;
}

// The blacklist entry of `kind` that lists `name`, where it stands.
std::optional<std::string> BlacklistedBy(const Built& built, const KindSchema& kind,
                                         const FString& name) {
  const auto hit = FirstListed(name.View(), built.lists.*kind.blacklist.list);
  if (!hit) return std::nullopt;
  // The hit is used as an index into both the built list and its source entries, so the entry's
  // path names the place in the file.
  return built.list_entries.at(kind.blacklist.key)[*hit].path;
}

// Every channel entry of `kind`, with the index of its group.
template <typename Visit>
void ForEachChannelEntry(const Built& built, const KindSchema& kind, const Visit& visit) {
  for (std::size_t g = 0; g < built.channel_entries.size(); ++g) {
    for (const Entry& entry : built.channel_entries[g][KindIndex(kind)]) visit(g, entry);
  }
}

// What the plugin never reads.

void TextAfterTheFirstValue(const Source& source, const Built&, Warnings& warnings) {
  if (source.where.trailing_line == 0) return;
  warnings.push_back(
      "text after the first JSON value is ignored by the plugin: everything from line " +
      std::to_string(source.where.trailing_line));
}

void KeysGivenTwice(const Source& source, const Built&, Warnings& warnings) {
  for (const auto& duplicate : source.where.duplicates) {
    warnings.push_back(source.At(duplicate.object) + ": the key " + Quoted(duplicate.key) +
                       " is given twice (lines " + std::to_string(duplicate.first_line) + " and " +
                       std::to_string(duplicate.last_line) +
                       "); the plugin uses the value from line " +
                       std::to_string(duplicate.last_line));
  }
}

void UnknownKeys(const Source& source, const Built&, Warnings& warnings) {
  // The keys the plugin reads, in the order a suggestion prefers them; an editor's schema key
  // after them, read by editors only.
  std::vector<std::string> top_keys = {Tallyrook::kChannelGroupsKey};
  // Each list schema adds its key in schema order, after the channel groups key.
  Tallyrook::ForEachListSchema(
      [&](const Tallyrook::ListSchema& list) { top_keys.emplace_back(list.key); });
  top_keys.insert(top_keys.end(), {Tallyrook::kStaffGroupsKey, Tallyrook::kLogEverythingKey,
                                   Tallyrook::kAuditLogKey, Tallyrook::kSchemaKey});
  std::vector<std::string> group_keys = {Tallyrook::kIdentifierKey};
  for (const KindSchema& kind : kKinds) group_keys.emplace_back(kind.group_key);
  const std::vector<std::string> channel_keys = {Tallyrook::kChannelTagKey, Tallyrook::kBotNameKey,
                                                 Tallyrook::kCommandsKey};
  const JsonPlace top(source.document);
  WarnAboutUnknownKeys(top, top_keys, source, warnings);
  // The audit member is checked only when it is an object. Inside every group, each kind's member
  // is checked against the channel keys.
  WarnAboutUnknownKeys(
      top.Member(Tallyrook::kAuditLogKey),
      {Tallyrook::kFolderKey, Tallyrook::kKeepDaysKey, Tallyrook::kMaxMegabytesPerDayKey}, source,
      warnings);
  top.Member(Tallyrook::kChannelGroupsKey).ForEachInList([&](const JsonPlace& element) {
    WarnAboutUnknownKeys(element, group_keys, source, warnings);
    for (const KindSchema& kind : kKinds) {
      WarnAboutUnknownKeys(element.Member(kind.group_key), channel_keys, source, warnings);
    }
  });
}

// The fallback group and group names.

void GroupNames(const Source& source, const Built& built, Warnings& warnings) {
  const std::string fallback = Tallyrook::kFallbackGroup;
  const auto& groups = built.groups.Groups;
  std::map<std::string, std::size_t> first_named;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const std::string& identifier = groups[i]->Identifier;
    const std::string& path = built.group_paths[i];
    // The first group to take an identifier is remembered, so each later group with that
    // identifier is told which group already holds it.
    const auto [at, inserted] = first_named.emplace(identifier, i);
    if (!inserted) {
      warnings.push_back(source.At(path) + ": the name " + Quoted(identifier) + " is taken by " +
                         built.group_paths[at->second] +
                         (identifier == fallback ? ", which is the fallback" : "") +
                         "; only the first can be told apart");
    }
    // Only spaces are trimmed here, not other white space, before the folded comparison with the
    // fallback.
    const auto first = identifier.find_first_not_of(' ');
    const auto last = identifier.find_last_not_of(' ');
    // An empty identifier, or one of spaces alone, trims to an empty string. Otherwise last -
    // first + 1 is the trimmed length: for "  ab c " first is 2 and last is 5, giving the 4
    // characters "ab c".
    const std::string trimmed =
        first == std::string::npos ? "" : identifier.substr(first, last - first + 1);
    // Warns of names that equal the fallback only once spaces are trimmed and both are folded; the
    // exact fallback name is skipped.
    if (identifier != fallback && Folded(trimmed) == Folded(fallback)) {
      warnings.push_back(source.At(path + "." + Tallyrook::kIdentifierKey) + ": " +
                         Quoted(identifier) + " is not the fallback: only a group named exactly " +
                         Quoted(fallback) + " is");
    }
  }
}

void FallbackGroup(const Source&, const Built& built, Warnings& warnings) {
  // The match must be exact; a group whose name merely resembles the fallback was already warned
  // of in GroupNames.
  if (built.groups.FindByIdentifier(Tallyrook::kFallbackGroup)) return;
  warnings.push_back("no group is named exactly " + Quoted(Tallyrook::kFallbackGroup) +
                     ": commands that no group lists are not reported");
}

// Entries that never match or never take effect.

void ListEntriesThatNeverMatch(const Source& source, const Built& built, Warnings& warnings) {
  // For every kind, this covers the entries of its ignore, blacklist and redaction lists. Channel
  // entries get the same test in EntriesWithoutEffect.
  for (const KindSchema& kind : kKinds) {
    for (const Tallyrook::ListSchema* list : {&kind.ignore, &kind.blacklist, &kind.redact}) {
      for (const Entry& entry : built.list_entries.at(list->key)) {
        WarnIfNeverMatches(source, entry, kind.kind == CommandKind::Chat, warnings);
      }
    }
  }
}

void EntriesWithoutEffect(const Source& source, const Built& built, Warnings& warnings) {
  for (const KindSchema& kind : kKinds) {
    const auto k = KindIndex(kind);
    // An ignore entry is judged against the blacklist first, since a blacklisted command is never
    // reported and the ignore entry then changes nothing. Otherwise, a group that lists the same
    // name gets the rule from IgnoreRuleText.
    for (const Entry& entry : built.list_entries.at(kind.ignore.key)) {
      const auto name = MatchableName(entry);
      if (!name) continue;
      const std::string at = source.At(entry.path) + ": " + Quoted(entry.text);
      if (const auto blacklist = BlacklistedBy(built, kind, *name)) {
        warnings.push_back(at + " is also blacklisted by " + *blacklist +
                           ", so this ignore entry has no effect");
      } else if (const auto listed =
                     FirstGroupListing(built, kind, *name, built.groups.Groups.size())) {
        warnings.push_back(at + " is also listed in " +
                           built.channel_entries[listed->first][k][listed->second].path + ", but " +
                           IgnoreRuleText(kind));
      }
    }
    ForEachChannelEntry(built, kind, [&](std::size_t g, const Entry& entry) {
      // Channel entries are checked here for never matching, alongside whether they route
      // anything.
      WarnIfNeverMatches(source, entry, kind.kind == CommandKind::Chat, warnings);
      const auto name = MatchableName(entry);
      if (!name) return;
      const std::string at = source.At(entry.path) + ": " + Quoted(entry.text);
      if (const auto blacklist = BlacklistedBy(built, kind, *name)) {
        warnings.push_back(at + " is blacklisted for " + kind.name + " commands by " + *blacklist +
                           ", so it is never reported");
      } else if (const auto taken = FirstGroupListing(built, kind, *name, g)) {
        warnings.push_back(at + " is taken first by " +
                           built.channel_entries[taken->first][k][taken->second].path +
                           ", so this entry never routes a command");
      }
    });
  }
}

// The ignore lists and routing go by the name, so an entry equal to a prefix matches only the
// bare word there. The blacklists and redaction lists test the prefix too.
void EntriesNamingAPrefix(const Source& source, const Built& built, Warnings& warnings) {
  const CommandList& prefixes = built.lists.CommandPrefixes;
  const auto& prefix_entries = built.list_entries.at(Tallyrook::kCommandPrefixes.key);
  const auto warn_if_prefix = [&](const Entry& entry) {
    const auto name = MatchableName(entry);
    if (!name) return;
    if (const auto hit = FirstListed(name->View(), prefixes)) {
      warnings.push_back(source.At(entry.path) + ": " + Quoted(entry.text) +
                         " is a command prefix (" + prefix_entries[*hit].path +
                         "), so it matches only the prefix typed alone: the ignore lists and "
                         "routing know a command after a prefix by the word that follows it");
    }
  };
  for (const KindSchema& kind : kKinds) {
    // Only kinds that take prefixes are checked, and only their ignore and channel entries, since
    // the blacklists and redaction lists test the prefix as well.
    if (!kind.prefixed) continue;
    for (const Entry& entry : built.list_entries.at(kind.ignore.key)) warn_if_prefix(entry);
    ForEachChannelEntry(built, kind,
                        [&](std::size_t, const Entry& entry) { warn_if_prefix(entry); });
  }
}

// The console login's argument is the admin password, which a report would post.
void AdminPassword(const Source& source, const Built& built, Warnings& warnings) {
  const FString enable_cheats = FString::FromUtf8("EnableCheats");
  const auto& prefix_entries = built.list_entries.at(Tallyrook::kCommandPrefixes.key);
  // The two warnings are independent: a listed prefix and a missing blacklist or redaction entry
  // are each reported.
  if (const auto hit = FirstListed(enable_cheats.View(), built.lists.CommandPrefixes)) {
    warnings.push_back(source.At(prefix_entries[*hit].path) + ": " +
                       Quoted(prefix_entries[*hit].text) +
                       " is not a prefix: the word after it is the server's admin password, "
                       "which would be the command's name for the ignore lists and routing");
  }
  // Either list is enough. A blacklisted command is not reported, and a redacted one has
  // everything after its redacted word hidden.
  if (!FirstListed(enable_cheats.View(), built.lists.BlacklistConsoleCommands) &&
      !FirstListed(enable_cheats.View(), built.lists.RedactConsoleCommands)) {
    warnings.push_back(
        "the console command EnableCheats is neither blacklisted nor redacted, so its argument "
        "is reported: its argument is the server's admin password (add it to "
        "RedactConsoleCommands)");
  }
}

// Values read only when a command arrives.

void StaffGroups(const Source& source, const Built&, Warnings& warnings) {
  JsonPlace(source.document)
      .Member(Tallyrook::kStaffGroupsKey)
      .ForEachInList([&](const JsonPlace& entry) {
        if (entry.Value().is_string()) return;
        warnings.push_back(source.At(entry.Path()) +
                           ": not a string: the console reports of players whose groups match "
                           "no earlier entry are not sent");
      });
}

void LogEverything(const Source& source, const Built& built, Warnings& warnings) {
  const Tallyrook::Setting log_everything = Tallyrook::ReadLogEverything(source.document);
  // The setting matters only when a console or RCON ignore list has entries. A value of exactly
  // True or False is taken as meant, and any other reading is warned of, named by SettingText.
  const bool ignoring =
      !built.lists.IgnoreConsoleCommands.empty() || !built.lists.IgnoreRconCommands.empty();
  if (!ignoring || log_everything == Tallyrook::Setting::True ||
      log_everything == Tallyrook::Setting::False) {
    return;
  }
  warnings.push_back(std::string(Tallyrook::kLogEverythingKey) + " is " +
                     SettingText(log_everything) +
                     ": ignored console and RCON commands are never reported");
}

}  // namespace

// Each check takes the same arguments as WarningCheck. Listing a check here is enough for
// CheckConfig to print its warnings.
const std::vector<WarningCheck> kWarningChecks = {
    TextAfterTheFirstValue,
    KeysGivenTwice,
    UnknownKeys,
    GroupNames,
    FallbackGroup,
    ListEntriesThatNeverMatch,
    EntriesWithoutEffect,
    EntriesNamingAPrefix,
    AdminPassword,
    StaffGroups,
    LogEverything,
};

Warnings WarningsAbout(const Source& source, const Built& built) {
  Warnings warnings;
  // The checks share one list and never clear it, so each check appends after the ones before it.
  for (const WarningCheck check : kWarningChecks) check(source, built, warnings);
  return warnings;
}

}  // namespace Tallyrook
