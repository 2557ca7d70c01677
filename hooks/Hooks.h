// The three hooks on the game's command functions, installed for the life of this object.
#pragma once

namespace Tallyrook {

class InstalledHooks {
 public:
  // Hooks the three functions in table order. Should one attempt throw, every hook attempted so
  // far, the one that threw included, is removed before the exception passes on, so a failed
  // load leaves no hook behind.
  InstalledHooks();
  // Removes the three hooks in table order; never throws.
  ~InstalledHooks();
  InstalledHooks(const InstalledHooks&) = delete;
  InstalledHooks& operator=(const InstalledHooks&) = delete;
};

}  // namespace Tallyrook
