// The steps every detour shares before the game's own function runs.
#pragma once

#include "AuditLog.h"
#include "Configuration.h"
#include "Decision.h"
#include "FString.h"
#include "ReportText.h"
#include "Skyparley.h"

namespace Tallyrook {

// The audit record of a reported command, without the sender's fields.
AuditRecord ReportedCommandRecord(CommandKind kind, const CommandDecision& decision,
                                  FStringView shown_command, bool relayed);

// Reports `command` when the decision says so: `compose(decision, shown_command, queue)` gathers
// what it still needs, fills the report and hands it to `queue`, which queues it with the relay
// plugin with the channel's tag and bot name. Whatever `compose` gathered is released after it
// returns, so after the packet is queued. With an audit file, the command is then recorded
// whether or not the report went out: `describe(decision, record)` adds what the sender gave.
template <typename Compose, typename Describe>
void RelayCommand(const FString& command, CommandKind kind, const CommandSender& sender,
                  Compose compose, Describe describe) {
  if (!InstalledCommandLists || !InstalledChannelGroups) return;
  const CommandDecision decision = Decide(InstalledConfiguration(), kind, command, sender);
  if (!decision.Reported()) return;
  const std::optional<std::size_t> hidden_from = decision.HiddenFrom();
  const ReportValue redacted =
      hidden_from ? WithArgumentsHidden(command.View(), *hidden_from) : ReportValue();
  const FStringView shown_command = redacted.empty() ? command.View() : FStringView(redacted);
  const auto queue_report = [&decision](std::string content) {
    Skyparley::QueuePacket(
        {decision.channel->ChannelTag, decision.channel->BotName, std::move(content)});
  };
  if (!InstalledAuditLog) return compose(decision, shown_command, queue_report);

  bool relayed = false;
  try {
    compose(decision, shown_command, [&](std::string content) {
      queue_report(std::move(content));
      relayed = true;
    });
  } catch (...) {
    // the report is lost; its record is not
  }
  AuditRecord record = ReportedCommandRecord(kind, decision, shown_command, relayed);
  try {
    describe(decision, record);
  } catch (...) {
    // recorded with what could be had
  }
  InstalledAuditLog->Write(record);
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
