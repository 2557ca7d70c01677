/*
 * Assembles one emulated server: the game singleton, a HostCommands whose load and unload commands
 * come back to RunHostCommand, and two optional sibling modules (relay and permissions), loaded
 * and reset at construction. The Tallyrook plugin is loaded after its plugin info is read and
 * checked, logging as the host does. Each change a command makes runs inside
 * Game::HostChangesPlugins, so that the game memory it moves counts as the host's. Destruction
 * frees the plugin first, then the permissions and relay siblings.
 */
#include "Server.h"

#include <filesystem>
#include <stdexcept>
#include <utility>

#include "EmulatedHost.h"
#include "ModuleLoader.h"
#include "PluginInfo.h"

namespace {

constexpr const char* kPlugin = "Tallyrook";

}  // namespace

template <typename Control>
void Server::Sibling<Control>::Load() {
  // Loading twice is a no-op. A failed load or a missing control symbol throws, leaving `control`
  // unchanged.
  if (module != nullptr) return;
  std::string error;
  module = ModuleLoader::Load(name, error);
  if (module == nullptr)
    throw std::runtime_error("cannot load " + std::string(name) + ": " + error);
  using ControlFunction = Control* (*)();
  const auto function =
      reinterpret_cast<ControlFunction>(ModuleLoader::Find(module, control_symbol));
  if (function == nullptr)
    throw std::runtime_error(std::string("no ") + control_symbol + " in " + name);
  control = function();
}

template <typename Control>
void Server::Sibling<Control>::Unload() {
  ModuleLoader::Free(module);
  module = nullptr;
  // `control` stays set as long as ModuleLoader::IsLoaded still reports the module after this
  // Free.
  if (!ModuleLoader::IsLoaded(name)) control = nullptr;
}

Server::Server(ServerOptions options)
    : game_(Game::Instance()),
      host_commands_([this](HostCommands::Verb verb, const std::string& plugin) {
        return RunHostCommand(verb, plugin);
      }),
      directory_(options.directory) {
  // The host's current directory is set before any sibling loads.
  GetEmulatedHost().SetCurrentDir(options.directory);
  if (options.with_relay) {
    relay_.Load();
    relay_.control->Reset();
  }
  if (options.with_permissions) {
    permissions_.Load();
    permissions_.control->Reset();
  }
}

Server::~Server() {
  FreePlugin();
  permissions_.Unload();
  relay_.Unload();
}

void Server::UnloadSibling(const std::string& name) {
  if (name == relay_.name) return relay_.Unload();
  if (name == permissions_.name) return permissions_.Unload();
  throw std::invalid_argument("no sibling plugin " + name);
}

void Server::LoadSibling(const std::string& name) {
  if (name == relay_.name) return relay_.Load();
  if (name == permissions_.name) return permissions_.Load();
  throw std::invalid_argument("no sibling plugin " + name);
}

bool Server::Loaded(const std::string& name) const {
  if (name == kPlugin) return plugin_ != nullptr;
  if (name == relay_.name) return relay_.module != nullptr;
  if (name == permissions_.name) return permissions_.module != nullptr;
  return false;
}

std::string Server::RunHostCommand(HostCommands::Verb verb, const std::string& plugin) {
  // Unloading something not loaded replies "Plugin not found" and leaves the game untouched.
  if (verb == HostCommands::Verb::Unload) {
    if (!Loaded(plugin)) return kNotFoundReply;
    game_.HostChangesPlugins([&] { plugin == kPlugin ? FreePlugin() : UnloadSibling(plugin); });
    return kUnloadedReply;
  }
  // A second load fails with a reply like "Failed to load plugin - Tallyrook is already loaded".
  if (Loaded(plugin)) return kLoadFailedReply + plugin + " is already loaded";
  std::string error;
  bool loaded = false;
  game_.HostChangesPlugins([&] {
    if (plugin == kPlugin) {
      loaded = LoadPlugin(&error);
      return;
    }
    // LoadSibling throws std::invalid_argument for an unknown name, so loading "Foo" replies
    // "Failed to load plugin - no sibling plugin Foo".
    try {
      LoadSibling(plugin);
      loaded = true;
    } catch (const std::exception& failure) {
      error = failure.what();
    }
  });
  return loaded ? kLoadedReply : kLoadFailedReply + error;
}

bool Server::LoadPlugin(std::string* error) {
  if (plugin_ != nullptr) return true;
  spdlog::logger& log = GetEmulatedHost().Log();
  // True only on the first load attempt of this Server, whether or not that attempt succeeds; the
  // dependency check below runs on that attempt alone.
  const bool start = !std::exchange(started_, true);
  std::string reason;
  PluginInfo info;
  try {
    info = ReadPluginInfo(std::filesystem::path(directory_) / "ArkApi" / "Plugins" / kPlugin);
    // The version check comes before the module load, so a plugin needing a newer API is never
    // loaded.
    if (info.min_api_version > kHostApiVersion)
      throw std::runtime_error(std::string(kPlugin) + " requires newer API version!");
    plugin_ = ModuleLoader::Load(kPlugin, reason);
  } catch (const std::exception& failure) {
    reason = failure.what();
  }
  // `reason` comes either from ModuleLoader::Load or from the exception caught above. A failure is
  // logged, counted and, when `error` is given, passed back to the caller.
  if (plugin_ == nullptr) {
    log.warn("Failed to load plugin - {}: {}", kPlugin, reason);
    ++load_failures_;
    if (error != nullptr) *error = reason;
    return false;
  }
  // An empty full name in the plugin info falls back to the module name.
  log.info("Loaded plugin {} V{} ({})", info.full_name.empty() ? kPlugin : info.full_name,
           info.version, info.description);
  if (start) {
    for (const std::string& dependency : info.dependencies) {
      if (!ModuleLoader::IsLoaded(dependency))
        log.error("Plugin {} is  missing! {} might not work correctly", dependency, kPlugin);
    }
  }
  return true;
}

bool Server::NotifyPlugin(unsigned long reason, int& answer) {
  using EntryPoint = int (*)(void*, unsigned long, void*);
  const auto entry = reinterpret_cast<EntryPoint>(ModuleLoader::Find(plugin_, "DllMain"));
  // Returns false when the plugin is not loaded or exports no DllMain; `answer` is written only
  // when true is returned.
  if (plugin_ == nullptr || entry == nullptr) return false;
  answer = entry(plugin_, reason, nullptr);
  return true;
}

void Server::FreePlugin() {
  // With `plugin_` null, Loaded reports the plugin as unloaded, and the next LoadPlugin loads it
  // again.
  ModuleLoader::Free(plugin_);
  plugin_ = nullptr;
}
