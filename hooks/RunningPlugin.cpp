/*
 * Holds the loaded plugin's pointer; the release store and acquire load make whatever was built
 * before SetRunning visible to a detour's thread that reads it.
 */
#include "RunningPlugin.h"

#include <atomic>

namespace Tallyrook {

namespace {

std::atomic<const RunningPlugin*> running{nullptr};

}  // namespace

const RunningPlugin* Running() noexcept {
  return running.load(std::memory_order_acquire);
}

void SetRunning(const RunningPlugin* plugin) noexcept {
  running.store(plugin, std::memory_order_release);
}

}  // namespace Tallyrook
