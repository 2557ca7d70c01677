// The host's command registry, and its own hooks on the chat, console and RCON functions, placed
// when it starts, before any plugin's, so that a plugin's hook on those functions runs before
// them. Its chat hook drops a player's message sent less than a second (of the world's time)
// after the last it let through. In them the host runs the first registered command whose name is
// the text's first space-separated word, A-Z folded (RCON ones only for an authenticated
// connection), and then calls on down the chain, whatever the command was. Its own `plugins.load
// <name>` and `plugins.unload <name>` are the registry's first entries, for the console and RCON,
// and reply through the game's reply functions.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "GameObjects.h"
#include "GameRecords.h"

class HostCommands {
 public:
  enum class Verb { Load, Unload };
  // What the host's plugin manager does for a command; its answer is the reply.
  using PluginManager = std::function<std::string(Verb verb, const std::string& plugin)>;

  // The callbacks as the host declares them, in the game's own types.
  using ChatCallback = std::function<void(EmulatedController*, GameText*, std::int32_t)>;
  using ConsoleCallback = std::function<void(EmulatedController*, GameText*, bool)>;
  using RconCallback = std::function<void(void*, GameRconPacket*, void*)>;
  using TickCallback = std::function<void(float)>;
  using TimerCallback = std::function<void()>;
  using ChatMessageCallback =
      std::function<bool(EmulatedController*, GameText*, std::int32_t, bool, bool)>;

  // The registry's entries of one kind, in the order they were added.
  template <typename Callback>
  class Entries {
   public:
    void Add(FStringView name, const Callback& callback);
    // Erases the first entry of that name.
    bool Remove(FStringView name);
    // The first entry named by the text's first space-separated word, A-Z folded.
    std::shared_ptr<const Callback> Find(FStringView text) const;
    std::vector<std::string> Names() const;

   private:
    mutable std::mutex mutex_;
    std::vector<std::pair<std::basic_string<FChar>, std::shared_ptr<const Callback>>> entries_;
  };

  // One host at a time: the hooks are the process's.
  explicit HostCommands(PluginManager manager);
  ~HostCommands();
  HostCommands(const HostCommands&) = delete;
  HostCommands& operator=(const HostCommands&) = delete;

  // Every entry, in order of kind (chat, console, RCON, tick, timer, chat message), then of
  // adding: "console plugins.load".
  std::vector<std::string> Registered() const;

  Entries<ChatCallback> chat;
  Entries<ConsoleCallback> console;
  Entries<RconCallback> rcon;
  Entries<TickCallback> tick;
  Entries<TimerCallback> timer;
  Entries<ChatMessageCallback> chat_message;

  // The host's own command, its reply sent by `reply`.
  void RunOwn(Verb verb, FStringView command, const std::function<void(FStringView)>& reply);

  // The registry as the host lays it out, independently of any plugin's declaration: an object
  // whose first word points at its table of thirteen entries in the host's order (the
  // destructor's slot, the six Add, the six Remove), each called with the object first, as a
  // virtual call passes it. ArkApi::GetCommands() hands out its address.
  struct Registry {
    const void* const* table;
    HostCommands* commands;
  };

 private:
  PluginManager manager_;
  Registry registry_;
};

// The host's own replies to its commands.
inline constexpr const char* kLoadedReply = "Successfully loaded plugin";
inline constexpr const char* kUnloadedReply = "Successfully unloaded plugin";
inline constexpr const char* kLoadFailedReply = "Failed to load plugin - ";
inline constexpr const char* kNotFoundReply = "Plugin not found";
