// The host's own lines among those a log output captured, told from the plugins' lines by the
// host's pattern.
#pragma once

#include <string>
#include <vector>

// The level and message of each line the host logged, "[info] Loaded plugin …", in order.
std::vector<std::string> HostMessages(const std::vector<std::string>& lines);
