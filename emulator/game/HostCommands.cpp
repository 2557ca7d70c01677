#include "HostCommands.h"

#include <sstream>
#include <stdexcept>

#include "EmulatedHost.h"
#include "FString.h"
#include "Game.h"
#include "GameObjects.h"

namespace {

HostCommands* running = nullptr;

Game::ChatFunction chat_original = nullptr;
Game::ConsoleFunction console_original = nullptr;
Game::RconFunction rcon_original = nullptr;

// The host's chat hook runs only the chat commands plugins register, which here are none.
void ChatDetour(EmulatedController* controller, GameText* message, std::int32_t mode) {
  chat_original(controller, message, mode);
}

GameText* ConsoleDetour(EmulatedController* controller, GameText* result, GameText* command,
                        bool write_to_log) {
  running->Run(ToUtf8(TextOf(*command)));
  return console_original(controller, result, command, write_to_log);
}

void RconDetour(void* connection, GameRconPacket* packet, void* world) {
  if (static_cast<const EmulatedRconConnection*>(connection)->authenticated)
    running->Run(ToUtf8(TextOf(packet->body)));
  rcon_original(connection, packet, world);
}

// The host's command words compare as its command table does, without regard to A-Z case.
bool IsWord(const std::string& word, const char* command) {
  const std::string expected(command);
  if (word.size() != expected.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (fold(word[i]) != expected[i]) return false;
  }
  return true;
}

struct OwnHook {
  const char* function;
  void* detour;
  void** original;
};

const OwnHook kOwnHooks[] = {
    {Game::kChatFunction, reinterpret_cast<void*>(&ChatDetour),
     reinterpret_cast<void**>(&chat_original)},
    {Game::kConsoleFunction, reinterpret_cast<void*>(&ConsoleDetour),
     reinterpret_cast<void**>(&console_original)},
    {Game::kRconFunction, reinterpret_cast<void*>(&RconDetour),
     reinterpret_cast<void**>(&rcon_original)},
};

}  // namespace

HostCommands::HostCommands(PluginManager manager) : manager_(std::move(manager)) {
  if (running != nullptr) throw std::logic_error("the emulated host runs once at a time");
  Game::Instance();  // the game registers its functions before the host hooks them
  for (const OwnHook& hook : kOwnHooks) {
    if (!GetEmulatedHost().SetOwnHook(hook.function, hook.detour, hook.original))
      throw std::logic_error(std::string("the host cannot hook ") + hook.function);
  }
  running = this;
}

HostCommands::~HostCommands() {
  for (const OwnHook& hook : kOwnHooks) GetEmulatedHost().DisableHook(hook.function, hook.detour);
  running = nullptr;
}

std::vector<std::string> HostCommands::TakeReplies() {
  const std::lock_guard lock(replies_mutex_);
  return std::exchange(replies_, {});
}

void HostCommands::Run(const std::string& command) {
  std::istringstream words(command);
  std::string word;
  std::string plugin;
  if (!(words >> word >> plugin)) return;  // a command of the host names its plugin
  const bool load = IsWord(word, "plugins.load");
  if (!load && !IsWord(word, "plugins.unload")) return;
  std::string reply = manager_(load ? Verb::Load : Verb::Unload, plugin);
  const std::lock_guard lock(replies_mutex_);
  replies_.push_back(std::move(reply));
}
