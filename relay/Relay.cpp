/*
 * Builds the audit record of a reported command. Fields from the decision and the shown text are
 * set first, and the sender adds its own last, so if Describe throws, the record keeps everything
 * set before it.
 */
#include "Relay.h"

namespace Tallyrook {

AuditRecord ReportedCommandRecord(CommandKind kind, const CommandDecision& decision,
                                  FStringView shown_command, bool relayed,
                                  const ReportingSender& sender) {
  AuditRecord record;
  record.kind = kind;
  record.command = ToUtf8(shown_command);
  record.word = ToUtf8(decision.ShownName());
  record.group = InstalledChannelGroups->Groups[*decision.group]->Identifier;
  record.channel = decision.channel->ChannelTag;
  record.relayed = relayed;
  try {
    sender.Describe(decision, record);
  } catch (...) {
    // recorded with what could be had
  }
  return record;
}

}  // namespace Tallyrook
