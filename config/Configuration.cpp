#include "Configuration.h"

#include <fstream>

namespace Tallyrook {

// Constructed in this order and destroyed in the reverse one.
Json ConfigDocument;
std::unique_ptr<ChannelGroupList> InstalledChannelGroups;
std::unique_ptr<CommandLists> InstalledCommandLists;
std::optional<AuditSettings> InstalledAuditSettings;

Json ParseConfiguration(std::istream& text) {
  Json document;
  text >> document;  // reads the first value only
  return document;
}

Json ParseConfigurationFile(const std::filesystem::path& path) {
  // Read-only: the plugin never writes its configuration, and a read-only file must load.
  std::ifstream file(path, std::ios::in | std::ios::binary);
  if (!file.is_open()) throw std::runtime_error("cannot open " + path.u8string());
  return ParseConfiguration(file);
}

bool InitializeManager() {
  try {
    InstalledChannelGroups = BuildChannelGroupList(ConfigDocument);
    InstalledCommandLists = std::make_unique<CommandLists>(BuildCommandLists(ConfigDocument));
    InstalledAuditSettings = ReadAuditSettings(ConfigDocument);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

ConfigurationView InstalledConfiguration() noexcept {
  return {ConfigDocument, *InstalledChannelGroups, *InstalledCommandLists};
}

}  // namespace Tallyrook
