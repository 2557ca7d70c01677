// What the library does when the host loads and frees it.
#pragma once

namespace Tallyrook {

// Creates the log, then the plugin. False, after one line in the log, when an exception stopped
// it; false with no line when the log itself could not be made. Never throws.
bool Load() noexcept;
// Takes the plugin apart, if its load completed.
void Unload() noexcept;

}  // namespace Tallyrook
