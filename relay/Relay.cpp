#include "Relay.h"

namespace Tallyrook {

AuditRecord ReportedCommandRecord(CommandKind kind, const CommandDecision& decision,
                                  FStringView shown_command, bool relayed) {
  AuditRecord record;
  record.kind = kind;
  record.command = ToUtf8(shown_command);
  // A redacted prefix hides the name after it: the record names the prefix instead.
  const bool name_hidden = decision.redacted && decision.redacted->word == ListedWord::Prefix;
  record.word = ToUtf8(name_hidden ? decision.words.first.Text() : decision.words.name.Text());
  record.group = InstalledChannelGroups->Groups[*decision.group]->Identifier;
  record.channel = decision.channel->ChannelTag;
  record.relayed = relayed;
  return record;
}

}  // namespace Tallyrook
