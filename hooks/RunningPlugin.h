// What the detours and the lookup command read of the loaded plugin, through one pointer: the
// load sets it once everything it points to is built and the hooks are in, and the unload clears
// it before taking anything apart.
#pragma once

#include "AuditLog.h"
#include "Configuration.h"

namespace Tallyrook {

struct RunningPlugin {
  const Configuration& configuration;
  AuditLog* audit_log;  // none without AuditLog
};

// The loaded plugin; none before its load completes and from the start of its unload.
const RunningPlugin* Running() noexcept;
void SetRunning(const RunningPlugin* plugin) noexcept;

}  // namespace Tallyrook
