#include "Decision.h"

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
  decision.redacted = FirstListedWord(decision.words, lists.*schema->redact.list);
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
