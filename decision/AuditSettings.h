// Whether and where reported commands are also recorded on the server: the optional AuditLog
// object of config.json.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "JsonPlace.h"

namespace Tallyrook {

struct AuditSettings {
  std::string folder;  // relative to the plugin's folder, or absolute
  std::int64_t keep_days = 90;
  std::int64_t max_megabytes_per_day = 256;
};

// AuditLog as the document holds it: none when absent or null. Throws ConfigError for a value of
// the wrong type, a missing or empty Folder, or a number that is not a whole number of at least
// 1; with `notes`, the error is noted and there is no audit.
std::optional<AuditSettings> ReadAuditSettings(const Json& document,
                                               ConfigBuildNotes* notes = nullptr);

// The folder of the day files for a config.json in `config_folder`: Folder below it, or Folder
// itself when absolute. Folder is UTF-8 whatever the system's code page.
std::filesystem::path AuditFolder(const std::filesystem::path& config_folder,
                                  const AuditSettings& settings);

}  // namespace Tallyrook
