#include "Lifecycle.h"

#include <exception>
#include <memory>

#include "Plugin.h"
#include "PluginLog.h"

namespace Tallyrook {

namespace {

std::unique_ptr<Plugin> plugin;

}  // namespace

bool Load() noexcept {
  try {
    PluginLog::Create();
  } catch (...) {
    return false;  // with no log there is nowhere to say why; the host's load fails
  }
  try {
    plugin = std::make_unique<Plugin>();
    return true;
  } catch (const std::exception& error) {
    PluginLog::Get()->error("Exception: {}", error.what());
  } catch (...) {
    PluginLog::Get()->error("Exception: {}", "unknown exception");
  }
  return false;
}

void Unload() noexcept {
  plugin.reset();
}

}  // namespace Tallyrook
