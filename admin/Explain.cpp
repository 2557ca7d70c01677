/*
 * Prints, step by step, how the plugin would decide one console or chat line from a given sender
 * under a loaded config.json, and returns the exit status. ExplainCommand loads the file with
 * Load, runs the plugin's own Decide with a Sender made from the given admin flag and groups, then
 * walks the decision. First come each command's steps through prefix, blacklist, ignore list and
 * channel routing, told by explain_command. Then come the line-wide steps: blacklisted
 * placeholder, redaction, staff rule and audit file, and last the destinations. The say lambda
 * shares step and indent, so numbering restarts for each command of a chained line and again for
 * the line-wide steps.
 */
#include <algorithm>
#include <iterator>

#include "AuditLookup.h"
#include "CheckAndExplain.h"
#include "Decision.h"
#include "LoadedConfig.h"

namespace Tallyrook {

namespace {

// Gives Decide only what it asks of a sender: the administrator flag and the permission groups,
// converted from UTF-8 once, when constructed.
class Sender final : public Tallyrook::CommandSender {
 public:
  explicit Sender(const ExplainedSender& sender) : admin_(sender.admin) {
    for (const std::string& group : sender.groups) groups_.Add(FString::FromUtf8(group));
  }
  bool IsAdministrator() const override { return admin_; }
  const TArray<FString>& PermissionGroups() const override { return groups_; }

 private:
  bool admin_;
  TArray<FString> groups_;
};

// An entry as its JSON path followed by its quoted text: path a[0] with text say gives `a[0]
// ("say")`.
std::string Described(const Entry& entry) {
  return entry.path + " (" + Quoted(entry.text) + ")";
}

// A word of the command as the lists read it, and how the console read it.
std::string Word(const Tallyrook::CommandWord& word) {
  return Quoted(ToUtf8(word.Text())) + (word.quoted ? " (read between its double quotes)" : "");
}

// The StaffGroups entry at `position`, as the staff rule counts them.
Entry StaffEntry(const Source& source, std::size_t position) {
  // Counts every element of StaffGroups, strings or not, as the staff rule's index does; dump()
  // keeps a non-string entry printable. Past the end, both fields stay empty.
  Entry found;
  std::size_t at = 0;
  Tallyrook::JsonPlace(source.document)
      .Member(Tallyrook::kStaffGroupsKey)
      .ForEachInList([&](const Tallyrook::JsonPlace& entry) {
        if (at++ == position) found = {entry.Path(), entry.Value().dump()};
      });
  return found;
}

// Why an ignored command is not reported all the same.
std::string WhyIgnored(const LineDecision& decision) {
  // Checked in this order: a known non-administrator comes first, and an unread setting gives just
  // "ignored"; otherwise the reason names the setting's key and how it was read, such as "is
  // absent".
  if (decision.administrator == Tallyrook::Answer::No) return "the player is not an administrator";
  if (decision.log_everything == Tallyrook::Setting::NotRead) return "ignored";
  return std::string(Tallyrook::kLogEverythingKey) + " is " + SettingText(decision.log_everything);
}

// Which word of a command a list named: the prefix decides before the name, so that it fails
// closed.
std::string Listing(const std::string& entry, const ListHit& hit,
                    const Tallyrook::CommandName& words) {
  // A prefix hit names the prefix word itself; any other hit names the command's name.
  return entry + ", which names " +
         (hit.word == ListedWord::Prefix ? "the prefix " + Word(words.first)
                                         : "the command's name");
}

// Quotes each group and separates them with ", ": {a, b} gives "a", "b"; no groups give an empty
// string.
std::string Joined(const std::vector<std::string>& groups) {
  std::string joined;
  for (const std::string& group : groups) joined += (joined.empty() ? "" : ", ") + Quoted(group);
  return joined;
}

}  // namespace

int ExplainCommand(const std::string& path, const std::string& kind_name,
                   const std::string& command_text, const ExplainedSender& explained,
                   std::ostream& out) {
  Source source;
  Built built;
  // Load has already printed why; 1 is the only failing status, since every explained outcome
  // returns 0.
  if (!Load(path, source, built, out)) return 1;
  // kind_name must name a schema: the result is dereferenced unchecked.
  const KindSchema& kind = *Tallyrook::SchemaNamed(kind_name);
  const FString command = FString::FromUtf8(command_text);
  const Sender sender(explained);
  const LineDecision decision =
      Tallyrook::Decide(built.View(source), kind.kind, command.View(), sender);

  out << kind.name << " " << Quoted(command_text)
      << (explained.admin ? " from an administrator" : "")
      << (explained.groups.empty() ? "" : " in the groups " + Joined(explained.groups)) << ":\n";
  // The host runs its registered commands whatever the report: say so before the decision.
  if (kind.kind != Tallyrook::CommandKind::Chat &&
      EqualsIgnoringCase(Tallyrook::HostCommandName(command.View()),
                         FString(Tallyrook::kAuditCommand).View())) {
    out << "  The host runs it as " << Tallyrook::kAuditCommand
        << (built.audit
                ? std::string(", which the plugin registers while ") + Tallyrook::kAuditLogKey +
                      " is set: a lookup in the audit file" +
                      (kind.kind == Tallyrook::CommandKind::Console ? ", for administrators only"
                                                                    : "")
                : std::string(" only while ") + Tallyrook::kAuditLogKey +
                      " is set; it is not, so the game takes it as any other command")
        << ".\n";
  }
  const auto list_entry = [&](const Tallyrook::ListSchema& list, std::size_t index) {
    return Described(built.list_entries.at(list.key)[index]);
  };
  const std::string fallback = Quoted(Tallyrook::kFallbackGroup);
  // A line the console splits into several commands is explained command by command, then once for
  // the whole line.
  const bool chained = decision.commands.size() > 1;
  if (chained) {
    out << "  The console runs " << decision.commands.size()
        << " commands from this line, each decided as if it came alone:\n";
  }
  int step = 0;
  std::string indent = "  ";
  // Numbers steps from 1 under the current indent; step and indent are reset for each command of a
  // chained line and again before the line-wide steps.
  const auto say = [&](const std::string& text) {
    out << indent << ++step << ". " << text << "\n";
  };

  // The steps of one command up to its channel; its verdict when it is not reported alone.
  const auto explain_command = [&](const CommandDecision& one) -> std::string {
    const Tallyrook::CommandName& words = one.words;
    const std::string name = Quoted(ToUtf8(words.name.Text()));
    const auto listing = [&](const Tallyrook::ListSchema& list, const ListHit& hit) {
      return Listing(list_entry(list, hit.entry), hit, words);
    };
    // The prefix always gets a step when one matched; without one, the name gets a step only when
    // the console read it between double quotes.
    if (words.prefix) {
      const std::string prefix =
          Described(built.list_entries.at(Tallyrook::kCommandPrefixes.key)[*words.prefix]);
      say(words.AfterPrefix()
              ? "the command's name is " + Word(words.name) + ", the word after the prefix " +
                    prefix
              : "the prefix " + prefix + " with nothing after it is the command's own name");
    } else if (words.name.quoted) {
      say("the command's name is " + Word(words.name));
    }
    // Each early return is the command's verdict; the empty string at the end means it is reported
    // alone.
    if (one.outcome == Outcome::NotACommand) {
      say("plain chat, not a command: only chat that starts with \"" +
          std::string(1, kind.command_start) + "\" is a command");
      return "not reported";
    }
    if (one.outcome == Outcome::Blacklisted) {
      say("blacklisted by " + listing(kind.blacklist, *one.blacklisted));
      return "not reported";
    }
    say(std::string("not on ") + kind.blacklist.key);
    // An ignore hit ends the command unless its outcome is not Ignored, which here means
    // LogEverything let it through.
    if (one.ignore_entry) {
      say("ignored by " + list_entry(kind.ignore, *one.ignore_entry) + ": " + IgnoreRuleText(kind));
      if (one.outcome == Outcome::Ignored) return "not reported: " + WhyIgnored(decision);
      say("LogEverything is true: reported all the same");
    } else {
      say(std::string("not on ") + kind.ignore.key);
    }
    if (one.outcome == Outcome::NoChannel) {
      say("no group lists " + name + ", and no group is named " + fallback);
      return "not reported";
    }
    // With group_entry, the group's own list for this kind routed it, indexed as
    // [group][kind][entry]; without it, the fallback group's channel took it.
    const std::string group = Quoted(built.groups.Groups[*one.group]->Identifier);
    if (one.group_entry) {
      const auto k = static_cast<std::size_t>(kind.kind);
      say("routed to group " + group + " by " +
          Described(built.channel_entries[*one.group][k][*one.group_entry]));
    } else {
      say("no group lists " + name + ": the " + fallback + " group's channel");
    }
    return "";
  };

  // Only the last command's verdict survives the loop; for a line of one command that is its own.
  std::string verdict;
  for (std::size_t i = 0; i < decision.commands.size(); ++i) {
    const CommandDecision& one = decision.commands[i];
    if (chained) {
      out << "  command " << i + 1 << ": "
          << Quoted(command_text.empty() ? ""
                                         : ToUtf8(command.View().substr(
                                               one.part.start, one.part.end - one.part.start)))
          << "\n";
      indent = "    ";
      step = 0;
    }
    verdict = explain_command(one);
    if (chained) {
      out << indent
          << "-> alone: " << (verdict.empty() ? "reported to #" + one.channel->ChannelTag : verdict)
          << "\n";
    }
  }
  if (chained) {
    indent = "  ";
    step = 0;
    // A chained line with no command reported alone ends here, unless the staff rule reached a
    // non-string entry, which gets its own verdict below.
    if (!decision.Reported() && decision.staff != Tallyrook::Staff::EntryNotAString) {
      out << "-> not reported: no command of the line is reported alone\n";
      return 0;
    }
  } else if (!verdict.empty()) {
    out << "-> " << verdict << "\n";
    return 0;
  }
  if (chained) {
    // A blacklisted command past the redaction point is already hidden, so only the first one
    // before it gets this step.
    for (const CommandDecision& one : decision.commands) {
      const bool in_hidden_rest =
          decision.redacted && one.part.start >= decision.redacted->hidden_from;
      if (one.outcome == Outcome::Blacklisted && !in_hidden_rest) {
        say("the blacklisted command shows as " + Quoted(ToUtf8(Tallyrook::kBlacklistedCommand)));
        break;
      }
    }
  }
  if (const auto& redaction = decision.redacted) {
    const std::string entry = list_entry(kind.redact, redaction->hit.entry);
    std::string by = entry + ", which names the word " + Quoted(ToUtf8(redaction->word)) +
                     " in the " + (chained ? "line" : "command");
    // By default the redaction names the word; a hit on a prefix or a name, inside a command, is
    // told with that command's words, the last such command deciding.
    for (const CommandDecision& one : decision.commands) {
      const bool in_command = one.part.start <= redaction->start && redaction->start < one.part.end;
      if (redaction->hit.word != ListedWord::Other && in_command) {
        by = Listing(entry, redaction->hit, one.words);
      }
    }
    say("redacted by " + by + ": everything after it shows as " +
        Quoted(ToUtf8(Tallyrook::kArgumentsHidden)));
  }
  // Only a staff entry that is not a string stops the report; NotAsked adds no step.
  switch (decision.staff) {
    case Tallyrook::Staff::Member: {
      const Entry entry = StaffEntry(source, *decision.staff_entry);
      say("a staff member by " + entry.path + " (" + entry.text +
          "): the report shows the Steam name");
      break;
    }
    case Tallyrook::Staff::NotAMember:
      say("no group of the player is on StaffGroups: the report shows " +
          Quoted(ToUtf8(Tallyrook::kNotAStaffMember)));
      break;
    case Tallyrook::Staff::EntryNotAString: {
      const Entry entry = StaffEntry(source, *decision.staff_entry);
      say("the staff rule reaches " + entry.path + " (" + entry.text + "), which is not a string");
      out << "-> not reported: " << entry.path << " is not a string\n";
      return 0;
    }
    case Tallyrook::Staff::NotAsked:
      break;
  }
  if (built.audit) say("recorded in the audit file in " + AuditFolderText(*built.audit));
  out << "-> reported to ";
  // Destinations are joined by ", #"; a chained line then adds the text as shown after
  // blacklisting and redaction.
  for (std::size_t i = 0; i < decision.destinations.size(); ++i) {
    const Tallyrook::ChannelDataRef& channel = decision.destinations[i].channel;
    out << (i == 0 ? "#" : ", #") << channel->ChannelTag << " as " << channel->BotName;
  }
  if (chained) out << ", as " << Quoted(ToUtf8(Tallyrook::ShownLine(command.View(), decision)));
  out << "\n";
  return 0;
}

}  // namespace Tallyrook
