// What `check` warns about in a config.json the plugin would load: a table of small checks, each
// adding the warnings of one kind of surprise, run in the table's order.
#pragma once

#include <string>
#include <vector>

#include "LoadedConfig.h"

namespace Tallyrook {

using Warnings = std::vector<std::string>;

// Adds the warnings of one kind of surprise.
using WarningCheck = void (*)(const Source& source, const Built& built, Warnings& warnings);

extern const std::vector<WarningCheck> kWarningChecks;

// Every check's warnings, in the table's order.
Warnings WarningsAbout(const Source& source, const Built& built);

}  // namespace Tallyrook
