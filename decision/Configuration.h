// The plugin's configuration: the document read from config.json, and the channel groups,
// command lists and AuditLog settings built from it. Built whole or not at all, and only read
// once built.
#pragma once

#include <filesystem>
#include <istream>
#include <memory>
#include <optional>

#include "AuditSettings.h"
#include "ChannelGroups.h"
#include "CommandLists.h"
#include "Decision.h"
#include "JsonPlace.h"

namespace Tallyrook {

// Where the plugin reads its configuration below the server's directory.
inline constexpr const char* kConfigPath = "/ArkApi/Plugins/Tallyrook/config.json";

// Parses the first JSON value of the stream, ignoring what follows it; a leading UTF-8
// byte-order mark is skipped. Throws the JSON library's error when it does not parse.
Json ParseConfiguration(std::istream& text);
// The same for a file; throws std::runtime_error when the file does not open.
Json ParseConfigurationFile(const std::filesystem::path& path);

class Configuration {
 public:
  // Builds the channel groups, then the command lists, then reads AuditLog; throws the first
  // error any of them finds.
  explicit Configuration(Json document);
  Configuration(const Configuration&) = delete;
  Configuration& operator=(const Configuration&) = delete;

  // The configuration as the decision reads it.
  ConfigurationView View() const noexcept { return {document_, *groups_, lists_}; }
  const ChannelGroupList& Groups() const noexcept { return *groups_; }
  // None without AuditLog.
  const std::optional<AuditSettings>& Audit() const noexcept { return audit_; }

 private:
  Json document_;  // the decision reads LogEverything and StaffGroups from it as it stands
  std::unique_ptr<ChannelGroupList> groups_;
  CommandLists lists_;
  std::optional<AuditSettings> audit_;
};

}  // namespace Tallyrook
