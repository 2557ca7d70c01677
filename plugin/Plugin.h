// The loaded plugin, the one owner of everything it runs with: built piece by piece by the load,
// so that a load that fails part way takes apart what it built, and taken apart in the reverse
// order by the unload.
#pragma once

#include <memory>

#include "AuditCommand.h"
#include "AuditLog.h"
#include "Configuration.h"
#include "Hooks.h"
#include "RunningPlugin.h"

namespace Tallyrook {

class Plugin {
 public:
  // Reads the configuration, opens the audit file when it asks for one, installs the hooks and,
  // with an audit file, registers its lookup command; then lets the detours and the command see
  // it. Throws, with what was built taken apart, when the configuration does not read or build.
  Plugin();
  // Hides itself from the detours and the command first.
  ~Plugin();
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;

 private:
  Configuration configuration_;
  std::unique_ptr<AuditLog> audit_log_;
  RunningPlugin running_;
  InstalledHooks hooks_;
  RegisteredAuditCommand audit_command_;
};

}  // namespace Tallyrook
