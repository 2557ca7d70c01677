// What a text cut to fit says in place of what was left out: "… [N more WHAT]", WHAT the unit
// counted ("bytes", "characters", "bytes not recorded").
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Utf8.h"

namespace Tallyrook {

inline std::string CutMarker(std::uint64_t left_out, std::string_view what) {
  return "\xE2\x80\xA6 [" + std::to_string(left_out) + " more " + std::string(what) + "]";
}

// The decimal digits of a number, as the marker and the reports write it.
constexpr std::size_t DecimalDigits(std::uint64_t number) noexcept {
  std::size_t digits = 1;
  while (number >= 10) number /= 10, ++digits;
  return digits;
}

// The marker's length in characters, every one of them a single UTF-16 unit.
constexpr std::size_t CutMarkerCharacters(std::uint64_t left_out, std::string_view what) noexcept {
  return 3 + DecimalDigits(left_out) + 6 + what.size() + 1;  // "… [" N " more " WHAT "]"
}

// Cuts the UTF-8 `text`, when it is longer than `most` bytes, at the start of a character at or
// before `most`, and appends `separator` and the marker counting the bytes left out.
inline void CutUtf8(std::string& text, std::size_t most, std::string_view separator,
                    std::string_view what) {
  if (text.size() <= most) return;
  const std::size_t keep = Utf8CharacterStart(text, most);
  const std::size_t left_out = text.size() - keep;
  text.resize(keep);
  text.append(separator);
  text += CutMarker(left_out, what);
}

}  // namespace Tallyrook
