// The host's own hooks on the chat, console and RCON functions, placed when it starts, before any
// plugin's, so that a plugin's hook on those functions runs before them. In them the host runs
// its own commands, `plugins.load <name>` and `plugins.unload <name>` (from RCON only for an
// authenticated connection), and then calls on down the chain, whatever the command was.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

class HostCommands {
 public:
  enum class Verb { Load, Unload };
  // What the host's plugin manager does for a command; its answer is the reply.
  using PluginManager = std::function<std::string(Verb verb, const std::string& plugin)>;

  // One host at a time: the hooks are the process's.
  explicit HostCommands(PluginManager manager);
  ~HostCommands();
  HostCommands(const HostCommands&) = delete;
  HostCommands& operator=(const HostCommands&) = delete;

  // The replies sent since the last call, to the player or the RCON client, in order.
  std::vector<std::string> TakeReplies();

  // Runs `command` if it is one of the host's; the detours' shared step.
  void Run(const std::string& command);

 private:
  PluginManager manager_;
  std::mutex replies_mutex_;
  std::vector<std::string> replies_;
};

// The host's own replies to its commands.
inline constexpr const char* kLoadedReply = "Successfully loaded plugin";
inline constexpr const char* kUnloadedReply = "Successfully unloaded plugin";
inline constexpr const char* kLoadFailedReply = "Failed to load plugin - ";
inline constexpr const char* kNotFoundReply = "Plugin not found";
