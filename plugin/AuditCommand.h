// `Tallyrook.Audit` as a command of the host's registry, for an administrator's console and for
// RCON, while the configuration keeps an audit file.
#pragma once

namespace Tallyrook {

class RegisteredAuditCommand {
 public:
  // Registers the command for the console and RCON when `wanted`. A failure leaves neither
  // registered and is said in the log; the load goes on. Never throws.
  explicit RegisteredAuditCommand(bool wanted) noexcept;
  // Removes what was registered. Runs inside the host's own dispatch when the host's unload
  // command frees the plugin: it only asks the registry to erase the entries, and never waits.
  ~RegisteredAuditCommand();
  RegisteredAuditCommand(const RegisteredAuditCommand&) = delete;
  RegisteredAuditCommand& operator=(const RegisteredAuditCommand&) = delete;

 private:
  bool registered_ = false;
};

}  // namespace Tallyrook
