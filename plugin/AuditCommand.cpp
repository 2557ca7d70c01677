#include "AuditCommand.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

#include "ArkApi.h"
#include "AuditLookup.h"
#include "CommandWords.h"
#include "PluginLog.h"
#include "Reports.h"
#include "RunningPlugin.h"

namespace Tallyrook {

namespace {

constexpr FLinearColor kReplyColor{1, 1, 1, 1};

// The reply to a command's text, which starts with the command's name. The host hands over the
// whole line, in the object the detour saw it in; the lookup's own text is its first command, as
// the console reads the line.
std::string ReplyTo(const FString& command) {
  const RunningPlugin* plugin = Running();
  // Registered only with an audit file, before the plugin runs and until after it stops.
  if (plugin == nullptr || plugin->audit_log == nullptr) {
    return std::string(kAuditCommand) + " is not running";
  }
  const CommandPart own = SplitCommandLine(command.View()).front();
  const std::string text = ToUtf8(command.View().substr(own.start, own.end - own.start));
  const std::string_view name = HostCommandName(std::string_view(text));
  const auto name_end = static_cast<std::size_t>(name.data() + name.size() - text.data());
  AuditLookup lookup;
  try {
    lookup = ReadLookupArguments(std::string_view(text).substr(name_end), SystemMilliseconds());
  } catch (const std::invalid_argument& usage) {
    return usage.what();
  }
  // The lookup's own record, written as its line went past, is no answer to it.
  lookup.leave_out = plugin->audit_log->RecordOf(&command);
  try {
    return LookupReply(FindNewestRecords(plugin->audit_log->Folder(), lookup));
  } catch (const std::exception& error) {
    PluginLog::Get()->warn("{}: can't read the audit file: {}", kAuditCommand, error.what());
    return std::string(kAuditCommand) + " could not read the audit file; the server's log says why";
  }
}

// The game's reply function of that name; throws when the game has none.
template <typename Function>
Function GameFunction(const char* name) {
  void* const address = GetAddress(name);
  if (address == nullptr) throw std::runtime_error(std::string("the game has no ") + name);
  return reinterpret_cast<Function>(address);
}

// Runs a command's work so that no exception reaches the host: what fails costs the reply.
template <typename Work>
void Answering(Work work) noexcept {
  try {
    work();
  } catch (const std::exception& error) {
    try {
      PluginLog::Get()->warn("{}: no reply: {}", kAuditCommand, error.what());
    } catch (...) {
    }
  } catch (...) {
  }
}

void AnswerConsole(APlayerController* controller, FString* command, bool /*write_to_log*/) {
  Answering([&] {
    // The host runs console commands for any player: the lookup is for administrators only.
    FString reply = FString::FromUtf8(HasAdministratorBit(controller)
                                          ? ReplyTo(*command)
                                          : std::string(kAuditCommand) + " is for administrators");
    GameFunction<ChatReplyFunction>("AShooterPlayerController.ClientServerChatDirectMessage")(
        static_cast<AShooterPlayerController*>(controller), &reply, kReplyColor, false);
  });
}

void AnswerRcon(RCONClientConnection* connection, RCONPacket* packet, UWorld* /*world*/) {
  Answering([&] {
    FString reply = FString::FromUtf8(ReplyTo(packet->Body));
    GameFunction<RconReplyFunction>("RCONClientConnection.SendMessageW")(connection, packet->Id, 0,
                                                                         &reply);
  });
}

TALLYROOK_CALLS_HOST_OBJECT void RemoveFrom(ArkApi::ICommands& commands) noexcept {
  const FString name(kAuditCommand);
  try {
    commands.RemoveConsoleCommand(name);
  } catch (...) {
  }
  try {
    commands.RemoveRconCommand(name);
  } catch (...) {
  }
}

}  // namespace

TALLYROOK_CALLS_HOST_OBJECT RegisteredAuditCommand::RegisteredAuditCommand(bool wanted) noexcept {
  if (!wanted) return;
  ArkApi::ICommands* commands = nullptr;
  try {
    commands = &ArkApi::GetCommands();
    const FString name(kAuditCommand);
    registered_ = true;  // an Add that throws may have added its entry all the same
    commands->AddConsoleCommand(name, &AnswerConsole);
    commands->AddRconCommand(name, &AnswerRcon);
    return;
  } catch (const std::exception& error) {
    PluginLog::Get()->warn("{} is not registered: {}", kAuditCommand, error.what());
  } catch (...) {
    PluginLog::Get()->warn("{} is not registered", kAuditCommand);
  }
  if (commands != nullptr && registered_) RemoveFrom(*commands);
  registered_ = false;
}

RegisteredAuditCommand::~RegisteredAuditCommand() {
  if (!registered_) return;
  try {
    RemoveFrom(ArkApi::GetCommands());
  } catch (...) {
  }
}

}  // namespace Tallyrook
