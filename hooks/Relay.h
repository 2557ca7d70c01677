// The steps every detour shares before the game's own function runs.
#pragma once

#include "Decision.h"
#include "FString.h"
#include "ReportText.h"
#include "RunningPlugin.h"
#include "Skyparley.h"

namespace Tallyrook {

// The side that sent a command, as the relay needs it: what the decision asks of it, and what
// the audit record says of it.
class ReportingSender : public CommandSender {
 public:
  // The sender's fields of the record of a command that the decision reported.
  virtual void Describe(const LineDecision& decision, AuditRecord& record) const = 0;

 protected:
  ReportingSender() = default;
  ReportingSender(const ReportingSender&) = default;
  ReportingSender& operator=(const ReportingSender&) = default;
  ~ReportingSender() = default;
};

// The audit record of a reported line, all but the time its writer gives it: the one place that
// says what a record holds. The sender's fields are whatever could be had.
AuditRecord ReportedCommandRecord(const ChannelGroupList& groups, CommandKind kind,
                                  const LineDecision& decision, FStringView shown_line,
                                  bool relayed, const ReportingSender& sender);

// Reports the line `command` when the decision says so: `compose(decision, shown_line, queue)`
// gathers what it still needs, fills the report and hands it to `queue`, which queues it with
// the relay plugin once for each of the line's channels, with its tag and bot name. Whatever
// `compose` gathered is released after it returns, so after the packets are queued. With an
// audit file, the line is then recorded whether or not its reports went out; without one, the
// same steps cost nothing more.
template <typename Compose>
void RelayCommand(const RunningPlugin& plugin, const FString& command, CommandKind kind,
                  const ReportingSender& sender, Compose compose) {
  if (plugin.audit_log) plugin.audit_log->Handling(&command);
  const LineDecision decision = Decide(plugin.configuration.View(), kind, command.View(), sender);
  if (!decision.Reported()) return;
  const bool hides = decision.HidesAnything();
  const ReportValue hidden = hides ? ShownLine(command.View(), decision) : ReportValue();
  const FStringView shown_line = hides ? FStringView(hidden) : command.View();
  std::size_t relayed = 0;
  try {
    compose(decision, shown_line, [&decision, &relayed](const std::string& content) {
      for (const Destination& destination : decision.destinations) {
        Skyparley::QueuePacket(
            {destination.channel->ChannelTag, destination.channel->BotName, content});
        ++relayed;
      }
    });
  } catch (...) {
    // the reports not yet queued are lost; the record, where there is an audit file, is not
  }
  if (plugin.audit_log) {
    plugin.audit_log->Write(ReportedCommandRecord(plugin.configuration.Groups(), kind, decision,
                                                  shown_line,
                                                  relayed == decision.destinations.size(), sender));
  }
}

// Runs a detour's reporting work so that no exception can reach the game: a command whose
// report fails is simply not reported.
template <typename Work>
void ReportSafely(Work work) noexcept {
  try {
    work();
  } catch (...) {
  }
}

}  // namespace Tallyrook
