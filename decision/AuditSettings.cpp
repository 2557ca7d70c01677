#include "AuditSettings.h"

#include "Schema.h"

namespace Tallyrook {

std::optional<AuditSettings> ReadAuditSettings(const Json& document, ConfigBuildNotes* notes) {
  // A document that is no object has already failed the channel groups' build.
  if (!document.is_object()) return std::nullopt;
  const JsonPlace top(document);
  const JsonPlace audit = top.Member(kAuditLogKey);
  if (audit.Value().is_null()) return std::nullopt;
  if (!audit.Value().is_object()) {
    BuildStep(notes, [&] { audit.Member(kFolderKey); });  // the error of a value not an object
    return std::nullopt;
  }
  // Each value is a step of its own, so that the admin's tools hear of every wrong one.
  AuditSettings settings;
  bool complete = true;
  const auto read = [&](const char* key, auto&& read_value) {
    bool read_it = false;
    BuildStep(notes, [&] {
      read_value(audit.Member(key));
      read_it = true;
    });
    complete = complete && read_it;
  };
  read(kFolderKey, [&](const JsonPlace& folder) { settings.folder = folder.PathText(); });
  read(kKeepDaysKey, [&](const JsonPlace& days) {
    if (!days.Value().is_null()) settings.keep_days = days.PositiveInteger();
  });
  read(kMaxMegabytesPerDayKey, [&](const JsonPlace& megabytes) {
    if (!megabytes.Value().is_null()) settings.max_megabytes_per_day = megabytes.PositiveInteger();
  });
  if (!complete) return std::nullopt;
  return settings;
}

std::filesystem::path AuditFolder(const std::filesystem::path& config_folder,
                                  const AuditSettings& settings) {
  return (config_folder / std::filesystem::u8path(settings.folder)).lexically_normal();
}

}  // namespace Tallyrook
