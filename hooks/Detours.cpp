#include "Detours.h"

#include <optional>

#include "ArkApi.h"
#include "HostRules.h"
#include "Relay.h"
#include "Reports.h"

// The host runs its own `plugins.unload Tallyrook` in its hook below ours and frees this module
// there, inside the game's call that our detour passed on: the detour must not be on the stack
// when that call returns. So each detour hands over to the game's function in a tail call, with
// nothing of its own on the stack across it: the reporting runs in a function of its own, which
// no exception leaves. Clang (and GCC from 15) guarantee the tail call; older GCC makes it as its
// sibling-call optimisation whenever its conditions hold, which the detours are written to meet
// at every optimisation level, and ThreadSanitizer's exit hook would stand after the call.
// Microsoft's cl.exe promises no tail call at all, so it cannot build this; clang-cl, the clang
// that Visual Studio ships, takes the first branch.
#if defined(__has_cpp_attribute) && __has_cpp_attribute(clang::musttail)
#define TALLYROOK_TAIL_CALL [[clang::musttail]]
#define TALLYROOK_DETOUR
#elif defined(__GNUC__) && __has_cpp_attribute(gnu::musttail)
#define TALLYROOK_TAIL_CALL [[gnu::musttail]]
#define TALLYROOK_DETOUR __attribute__((no_sanitize_thread))
#elif defined(__GNUC__)
#define TALLYROOK_TAIL_CALL
#define TALLYROOK_DETOUR __attribute__((no_sanitize_thread, optimize("O2")))
#else
#error "The detours need a guaranteed tail call: build with clang-cl, clang or GCC"
#endif
// Clang in either driver, and GCC, read GNU attributes.
#define TALLYROOK_NOT_INLINED __attribute__((noinline))

namespace Tallyrook {

ChatMessageFunction ChatMessageOriginal = nullptr;
ConsoleCommandFunction ConsoleCommandOriginal = nullptr;
RconPacketFunction RconPacketOriginal = nullptr;

namespace {

// A player's side of a command: the administrator bit, and the details the reports carry, gathered
// at the first need and kept for the report and the audit record.
class PlayerSender final : public ReportingSender {
 public:
  // With an audit file, the details gathering goes on past a failure, for the record.
  PlayerSender(APlayerController* controller, Gathering gathering) noexcept
      : controller_(controller), gathering_(gathering) {}

  bool IsAdministrator() const override { return HasAdministratorBit(controller_); }
  // Without the groups (only when gathering for the audit goes on past a failure) the staff rule
  // sees none, and the report, which needs them, is not sent.
  const TArray<FString>& PermissionGroups() const override {
    static const TArray<FString> kNoGroups;
    return Details().groups ? *Details().groups : kNoGroups;
  }
  const PlayerDetails& Details() const {
    if (!details_) details_ = GatherPlayerDetails(controller_, gathering_);
    return *details_;
  }
  // The record's player fields; for the console, the administrator bit, read now if the decision
  // did not need it.
  void Describe(const LineDecision& decision, AuditRecord& record) const override {
    DescribePlayer(Details(), record);
    if (!HasAdmin(record.kind)) return;
    if (decision.administrator != Answer::NotAsked) {
      record.admin = decision.administrator == Answer::Yes;
    } else {
      record.admin = IsAdministrator();
    }
  }

 private:
  APlayerController* controller_;
  Gathering gathering_;
  mutable std::optional<PlayerDetails> details_;
};

// An RCON connection has no player: the decision asks it nothing.
class RconSender final : public ReportingSender {
 public:
  bool IsAdministrator() const override { return false; }
  const TArray<FString>& PermissionGroups() const override { return no_groups_; }
  void Describe(const LineDecision&, AuditRecord&) const override {}

 private:
  TArray<FString> no_groups_;
};

Gathering GatheringFor(const RunningPlugin& plugin) noexcept {
  return plugin.audit_log ? Gathering::EverythingPossible : Gathering::StopAtFailure;
}

// Each runs the reporting of one detour, while the plugin runs; none is inlined, so that what it
// keeps on the stack is gone before the detour's tail call.
TALLYROOK_NOT_INLINED void ReportChat(AShooterPlayerController* controller,
                                      const FString* message) noexcept {
  const RunningPlugin* plugin = Running();
  if (plugin == nullptr) return;
  ReportSafely([&] {
    if (HostDropsAsSpam(controller)) return;
    const PlayerSender sender(controller, GatheringFor(*plugin));
    RelayCommand(*plugin, *message, CommandKind::Chat, sender,
                 [&](const LineDecision&, FStringView shown_command, auto queue) {
                   const PlayerDetails& player = sender.Details();
                   queue(FillPlayerReport(ChatReportTemplate, player,
                                          player.steam_name.value().View(), shown_command));
                 });
  });
}

TALLYROOK_NOT_INLINED void ReportConsole(APlayerController* controller,
                                         const FString* command) noexcept {
  const RunningPlugin* plugin = Running();
  if (plugin == nullptr) return;
  ReportSafely([&] {
    const PlayerSender sender(controller, GatheringFor(*plugin));
    RelayCommand(
        *plugin, *command, CommandKind::Console, sender,
        [&](const LineDecision& decision, FStringView shown_command, auto queue) {
          const PlayerDetails& player = sender.Details();
          const FStringView shown_name =
              decision.staff == Staff::Member ? player.steam_name.value().View() : kNotAStaffMember;
          queue(FillPlayerReport(ConsoleReportTemplate, player, shown_name, shown_command));
        });
  });
}

TALLYROOK_NOT_INLINED void ReportRcon(RCONClientConnection* connection,
                                      const RCONPacket* packet) noexcept {
  // An authentication packet's body is the server's RCON password.
  const RunningPlugin* plugin = Running();
  if (plugin == nullptr || packet->Type == kRconAuthenticationRequest) return;
  ReportSafely([&] {
    if (!HasLoggedIn(connection)) return;
    RelayCommand(*plugin, packet->Body, CommandKind::Rcon, RconSender(),
                 [](const LineDecision&, FStringView shown_command, auto queue) {
                   queue(FillRconReport(Skyparley::MakeTimeString(), shown_command));
                 });
  });
}

}  // namespace

TALLYROOK_DETOUR void ChatMessageDetour(AShooterPlayerController* controller, FString* message,
                                        std::int32_t mode) {
  ReportChat(controller, message);
  TALLYROOK_TAIL_CALL return ChatMessageOriginal(controller, message, mode);
}

TALLYROOK_DETOUR FString* ConsoleCommandDetour(APlayerController* controller, FString* result,
                                               FString* command, bool write_to_log) {
  ReportConsole(controller, command);
  TALLYROOK_TAIL_CALL return ConsoleCommandOriginal(controller, result, command, write_to_log);
}

TALLYROOK_DETOUR void RconPacketDetour(RCONClientConnection* connection, RCONPacket* packet,
                                       UWorld* world) {
  ReportRcon(connection, packet);
  TALLYROOK_TAIL_CALL return RconPacketOriginal(connection, packet, world);
}

}  // namespace Tallyrook
