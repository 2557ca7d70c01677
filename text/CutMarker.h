// What a text cut to fit says in place of what was left out: "… [N more WHAT]", WHAT the unit
// counted ("bytes", "characters", "bytes not recorded").
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Tallyrook {

inline std::string CutMarker(std::uint64_t left_out, std::string_view what) {
  return "\xE2\x80\xA6 [" + std::to_string(left_out) + " more " + std::string(what) + "]";
}

// The marker's length in characters, every one of them a single UTF-16 unit.
inline std::size_t CutMarkerCharacters(std::uint64_t left_out, std::string_view what) {
  return 3 + std::to_string(left_out).size() + 6 + what.size() + 1;  // "… [" N " more " WHAT "]"
}

}  // namespace Tallyrook
