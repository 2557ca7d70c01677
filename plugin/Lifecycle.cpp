#include "Lifecycle.h"

#include <exception>
#include <filesystem>
#include <stdexcept>

#include "ArkApi.h"
#include "AuditCommand.h"
#include "AuditLog.h"
#include "Configuration.h"
#include "Hooks.h"
#include "PluginLog.h"

namespace Tallyrook {

namespace {

bool loaded = false;

// The server's directory comes from the host in the system's narrow encoding.
std::filesystem::path ConfigFile() {
  return std::filesystem::path(ArkApi::Tools::GetCurrentDir() + kConfigPath);
}

// Reads config.json into ConfigDocument; false when it does not open or parse.
bool LoadConfiguration() {
  try {
    ConfigDocument = ParseConfigurationFile(ConfigFile());
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// The audit file, when the configuration asks for one, in its folder below the plugin's own.
// Opening it never fails the load: what goes wrong is said in the log and costs only records.
void OpenAuditLog() {
  if (!InstalledAuditSettings) return;
  InstalledAuditLog = std::make_unique<AuditLog>(
      AuditFolder(ConfigFile().parent_path(), *InstalledAuditSettings), *InstalledAuditSettings,
      [](const std::string& warning) { PluginLog::Get()->warn("{}", warning); });
}

}  // namespace

bool Load() noexcept {
  try {
    PluginLog::Create();
  } catch (...) {
    return false;  // with no log there is nowhere to say why; the host's load fails
  }
  try {
    if (!LoadConfiguration()) throw std::runtime_error("Can't parse configuration");
    if (!InitializeManager()) throw std::runtime_error("Can't initialize manager");
    OpenAuditLog();
    InstallHooks();
    RegisterAuditCommand();
    loaded = true;
    return true;
  } catch (const std::exception& error) {
    PluginLog::Get()->error("Exception: {}", error.what());
  } catch (...) {
    PluginLog::Get()->error("Exception: {}", "unknown exception");
  }
  InstalledAuditLog.reset();
  return false;
}

void Unload() noexcept {
  RemoveAuditCommand();
  if (loaded) RemoveHooks();
  InstalledAuditLog.reset();
}

}  // namespace Tallyrook
