#include "Plugin.h"

#include <exception>
#include <filesystem>
#include <stdexcept>

#include "ArkApi.h"
#include "PluginLog.h"

namespace Tallyrook {

namespace {

// The server's directory comes from the host in the system's narrow encoding.
std::filesystem::path ConfigFile() {
  return std::filesystem::path(ArkApi::Tools::GetCurrentDir() + kConfigPath);
}

Json ReadConfigurationFile() {
  try {
    return ParseConfigurationFile(ConfigFile());
  } catch (const std::exception&) {
    throw std::runtime_error("Can't parse configuration");
  }
}

Configuration BuildConfiguration(Json document) {
  try {
    return Configuration(std::move(document));
  } catch (const std::exception&) {
    throw std::runtime_error("Can't initialize manager");
  }
}

// The audit file, when the configuration asks for one, in its folder below the plugin's own.
// Opening it never fails the load: what goes wrong is said in the log and costs only records.
std::unique_ptr<AuditLog> OpenAuditLog(const Configuration& configuration) {
  const std::optional<AuditSettings>& settings = configuration.Audit();
  if (!settings) return nullptr;
  return std::make_unique<AuditLog>(
      AuditFolder(ConfigFile().parent_path(), *settings), *settings,
      [](const std::string& warning) { PluginLog::Get()->warn("{}", warning); });
}

}  // namespace

Plugin::Plugin()
    : configuration_(BuildConfiguration(ReadConfigurationFile())),
      audit_log_(OpenAuditLog(configuration_)),
      running_{configuration_, audit_log_.get()},
      audit_command_(audit_log_ != nullptr) {
  SetRunning(&running_);
}

Plugin::~Plugin() {
  SetRunning(nullptr);
}

}  // namespace Tallyrook
