/*
 * Reads the audit-log section of a configuration document into AuditSettings, inside a BuildStep
 * that is given `notes`; a null section yields no settings, and keep_days and
 * max_megabytes_per_day are set only when their keys are not null.
 */
#include "AuditSettings.h"

#include "Schema.h"

namespace Tallyrook {

std::optional<AuditSettings> ReadAuditSettings(const Json& document, ConfigBuildNotes* notes) {
  std::optional<AuditSettings> settings;
  BuildStep(notes, [&] {
    const JsonPlace top(document);
    const JsonPlace audit = top.Member(kAuditLogKey);
    // A null section leaves `settings` empty; this return only ends the lambda, not the function.
    if (audit.Value().is_null()) return;
    AuditSettings read;
    read.folder = audit.Member(kFolderKey).NonEmptyString();
    const JsonPlace keep_days = audit.Member(kKeepDaysKey);
    if (!keep_days.Value().is_null()) read.keep_days = keep_days.PositiveInteger();
    const JsonPlace megabytes = audit.Member(kMaxMegabytesPerDayKey);
    if (!megabytes.Value().is_null()) read.max_megabytes_per_day = megabytes.PositiveInteger();
    settings = std::move(read);
  });
  return settings;
}

}  // namespace Tallyrook
