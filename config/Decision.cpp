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
    if (rule.staff != Staff::NotAMember) return;  // entries after the answer are not read
    if (!entry.Value().is_string()) {
      rule = {Staff::EntryNotAString, position};
      return;
    }
    const FString name = FString::FromUtf8(entry.String());
    for (const FString& group : groups) {
      if (EqualsIgnoringCase(name.View(), group.View())) rule = {Staff::Member, position};
    }
    ++position;
  });
  return rule;
}

namespace {

// The first of the command's words that `list` names: the prefix, then the name after it.
std::optional<ListHit> FirstListedWord(const CommandName& words, const CommandList& list) {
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

// Where a redaction reads the command's words apart: any white space, a NUL, a double quote.
bool SplitsWords(FChar c) noexcept {
  return c == 0 || c == u'"' || IsWhiteSpace(c);
}

// The first unit from `from` on that is `a` or `b`; npos when there is none. Blocks of 16 units
// are tested without branches first, so that the compiler can take several at once: most blocks
// hold neither.
std::size_t FindEither(FStringView text, std::size_t from, FChar a, FChar b) noexcept {
  constexpr std::size_t kBlock = 16;
  for (; from + kBlock <= text.size(); from += kBlock) {
    unsigned found = 0;
    for (std::size_t k = 0; k < kBlock; ++k) {
      found |=
          static_cast<unsigned>(text[from + k] == a) | static_cast<unsigned>(text[from + k] == b);
    }
    if (found != 0) break;
  }
  for (; from < text.size(); ++from) {
    if (text[from] == a || text[from] == b) return from;
  }
  return FStringView::npos;
}

constexpr FChar OtherCase(FChar c) noexcept {
  if (c >= u'A' && c <= u'Z') return static_cast<FChar>(c + (u'a' - u'A'));
  if (c >= u'a' && c <= u'z') return static_cast<FChar>(c - (u'a' - u'A'));
  return c;
}

// The first word of the command that starts before `before`, split at SplitsWords, that `list`
// names. Rather than reading every word, each entry's first letter (either case) is looked for,
// and only a word that starts there and is as long as the entry is compared with it.
std::optional<Redaction> FirstListedSplitWord(FStringView command, std::size_t before,
                                              const CommandList& list) {
  std::optional<Redaction> first;
  std::size_t first_start = before;
  for (std::size_t index = 0; index < list.size(); ++index) {
    // A list entry counts up to its first NUL, as the lists compare names.
    FStringView entry = list[index].View();
    entry = entry.substr(0, entry.find(FChar{0}));
    if (entry.empty() || std::any_of(entry.begin(), entry.end(), SplitsWords)) continue;
    for (std::size_t at = FindEither(command, 0, entry[0], OtherCase(entry[0])); at < first_start;
         at = FindEither(command, at + 1, entry[0], OtherCase(entry[0]))) {
      const std::size_t end = at + entry.size();
      if (end > command.size()) break;
      if (at > 0 && !SplitsWords(command[at - 1])) continue;
      if (end < command.size() && !SplitsWords(command[end])) continue;
      const FStringView word = command.substr(at, entry.size());
      if (!EqualsIgnoringCase(word, entry)) continue;
      first = Redaction{{index, ListedWord::Other}, word, end};
      first_start = at;
      break;
    }
  }
  return first;
}

}  // namespace

std::optional<Redaction> FirstRedactedWord(FStringView command, const CommandName& words,
                                           const CommandList& list) {
  if (list.empty()) return std::nullopt;
  std::optional<Redaction> redaction;
  std::size_t words_before = command.size();  // the split words from here on hide no more
  if (const auto hit = FirstListedWord(words, list)) {
    const CommandWord& word = hit->word == ListedWord::Prefix ? words.first : words.name;
    redaction = Redaction{*hit, word.Text(), word.end};
    words_before = word.start;
  }
  if (const auto earlier = FirstListedSplitWord(command, words_before, list)) return earlier;
  return redaction;
}

CommandDecision Decide(const ConfigurationView& configuration, CommandKind kind,
                       const FString& command, const CommandSender& sender) {
  CommandDecision decision;
  const KindSchema* schema = SchemaOf(kind);
  if (schema == nullptr) return decision;
  if (schema->command_start != 0 &&
      (command.IsEmpty() || (*command)[0] != static_cast<FChar>(schema->command_start))) {
    return decision;
  }
  const CommandLists& lists = configuration.lists;
  static const CommandList kNoPrefixes;
  decision.words = NameOf(command.View(), schema->prefixed ? lists.CommandPrefixes : kNoPrefixes,
                          schema->quoted_words);
  const FStringView name = decision.words.name.Text();

  decision.blacklisted = FirstListedWord(decision.words, lists.*schema->blacklist.list);
  if (decision.blacklisted) {
    decision.outcome = Outcome::Blacklisted;
    return decision;
  }
  decision.ignore_entry = FirstListed(name, lists.*schema->ignore.list);
  if (decision.ignore_entry) {
    if (schema->ignore_rule == IgnoreRule::ForAdministratorAndLogEverything) {
      decision.administrator = sender.IsAdministrator() ? Answer::Yes : Answer::No;
    }
    if (schema->ignore_rule == IgnoreRule::WhileLogEverything ||
        decision.administrator == Answer::Yes) {
      decision.log_everything = ReadLogEverything(configuration.document);
    }
    if (decision.log_everything != Setting::True) {
      decision.outcome = Outcome::Ignored;
      return decision;
    }
  }

  const ChannelGroupList& groups = configuration.groups;
  if (const auto hit = groups.Route(name, kind)) {
    decision.group = hit->group;
    decision.group_entry = hit->entry;
  } else if (const auto fallback = groups.FindByIdentifier(kFallbackGroup)) {
    decision.group = *fallback;
  } else {
    decision.outcome = Outcome::NoChannel;
    return decision;
  }
  const CommandChannel* channel = groups.Groups[*decision.group]->ChannelFor(kind);
  decision.redacted = FirstRedactedWord(command.View(), decision.words, lists.*schema->redact.list);
  if (schema->staff_rule) {
    const StaffRule rule = ApplyStaffRule(configuration.document, sender.PermissionGroups());
    decision.staff = rule.staff;
    decision.staff_entry = rule.entry;
    if (rule.staff == Staff::EntryNotAString) {
      decision.outcome = Outcome::StaffEntryInvalid;
      return decision;
    }
  }
  decision.outcome = Outcome::Reported;
  decision.channel = channel->ChannelData;
  return decision;
}

}  // namespace Tallyrook
