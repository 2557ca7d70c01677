// The steps every detour shares before the game's own function runs.
#pragma once

#include "AuditLog.h"
#include "Configuration.h"
#include "Decision.h"
#include "FString.h"
#include "ReportText.h"
#include "Skyparley.h"

namespace Tallyrook {

// The side that sent a command, as the relay needs it: what the decision asks of it, and what
// the audit record says of it.
class ReportingSender : public CommandSender {
 public:
  // The sender's fields of the record of a command that the decision reported.
  virtual void Describe(const CommandDecision& decision, AuditRecord& record) const = 0;

 protected:
  ReportingSender() = default;
  ReportingSender(const ReportingSender&) = default;
  ReportingSender& operator=(const ReportingSender&) = default;
  ~ReportingSender() = default;
};

// The audit record of a reported command, all but the time its writer gives it: the one place
// that says what a record holds. The sender's fields are whatever could be had.
AuditRecord ReportedCommandRecord(CommandKind kind, const CommandDecision& decision,
                                  FStringView shown_command, bool relayed,
                                  const ReportingSender& sender);

// Reports `command` when the decision says so: `compose(decision, shown_command, queue)` gathers
// what it still needs, fills the report and hands it to `queue`, which queues it with the relay
// plugin with the channel's tag and bot name. Whatever `compose` gathered is released after it
// returns, so after the packet is queued. With an audit file, the command is then recorded
// whether or not the report went out; without one, the same steps cost nothing more.
template <typename Compose>
void RelayCommand(const FString& command, CommandKind kind, const ReportingSender& sender,
                  Compose compose) {
  if (!InstalledCommandLists || !InstalledChannelGroups) return;
  const CommandDecision decision = Decide(InstalledConfiguration(), kind, command, sender);
  if (!decision.Reported()) return;
  const std::optional<std::size_t> hidden_from = decision.HiddenFrom();
  const ReportValue redacted =
      hidden_from ? WithArgumentsHidden(command.View(), *hidden_from) : ReportValue();
  const FStringView shown_command = redacted.empty() ? command.View() : FStringView(redacted);
  bool relayed = false;
  try {
    compose(decision, shown_command, [&decision, &relayed](std::string content) {
      Skyparley::QueuePacket(
          {decision.channel->ChannelTag, decision.channel->BotName, std::move(content)});
      relayed = true;
    });
  } catch (...) {
    // the report is lost; its record, where there is an audit file, is not
  }
  if (InstalledAuditLog) {
    InstalledAuditLog->Write(ReportedCommandRecord(kind, decision, shown_command, relayed, sender));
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
