/*
 * Builds the audit record of a reported line from its decision: the shown line, the names of the
 * commands that show, the first destination's group and channel, and the sender's own fields.
 */
#include "Relay.h"

#include <utility>

namespace Tallyrook {

AuditRecord ReportedCommandRecord(const ChannelGroupList& groups, CommandKind kind,
                                  const LineDecision& decision, FStringView shown_line,
                                  bool relayed, const ReportingSender& sender) {
  AuditRecord record;
  record.kind = kind;
  record.command = ToUtf8(shown_line);
  // A line of several commands names each that shows, and each channel it went to.
  if (decision.commands.size() > 1) {
    record.words.emplace();
    record.channels.emplace();
    for (const Destination& destination : decision.destinations) {
      record.channels->push_back(destination.channel->ChannelTag);
    }
  }
  bool first = true;
  for (const CommandDecision& command : decision.commands) {
    if (!decision.Shows(command)) continue;
    std::string name = ToUtf8(decision.ShownName(command));
    if (record.words) record.words->push_back(name);
    // std::exchange hands back the old flag and clears it, so only the first shown name becomes
    // `word`; for commands a (hidden), b and c, `word` is b while `words` holds b and c.
    if (std::exchange(first, false)) record.word = std::move(name);
  }
  // Group and channel are always the first destination's; every channel is listed only for a line
  // of several commands.
  const Destination& destination = decision.destinations.front();
  record.group = groups.Groups[destination.group]->Identifier;
  record.channel = destination.channel->ChannelTag;
  record.relayed = relayed;
  try {
    // Fields Describe set before it threw stay in the record.
    sender.Describe(decision, record);
  } catch (...) {
    // recorded with what could be had
  }
  return record;
}

}  // namespace Tallyrook
