// Text that the admin's program prints and the server's command replies with, shown as it is on
// a terminal or in the game: no name, command or argument may end a line there, reverse what
// follows it, or be taken as a terminal's escape.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Tallyrook {

// The length of the UTF-8 sequence that starts at `at` (a byte of 0x80 or more), as JSON takes
// it: no overlong form, no surrogate, nothing above U+10FFFF; 0 when it is none of those.
inline std::size_t Utf8Sequence(const unsigned char* at, const unsigned char* end) noexcept {
  const auto continues = [&](std::size_t i, unsigned char low, unsigned char high) {
    return at + i < end && at[i] >= low && at[i] <= high;
  };
  const unsigned char lead = at[0];
  if (lead >= 0xC2 && lead <= 0xDF) return continues(1, 0x80, 0xBF) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
    const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
    return continues(1, low, high) && continues(2, 0x80, 0xBF) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
    const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
    return continues(1, low, high) && continues(2, 0x80, 0xBF) && continues(3, 0x80, 0xBF) ? 4 : 0;
  }
  return 0;
}

// The character of a well-formed sequence of `length` bytes.
inline char32_t Utf8Decode(const unsigned char* at, std::size_t length) noexcept {
  char32_t code = length == 1 ? at[0] : at[0] & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) code = (code << 6) | (at[k] & 0x3F);
  return code;
}

// Whether a character ends a line in some viewer or changes the direction of what follows it: a
// C1 control, U+2028 and U+2029, U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069. No
// text that a player or an RCON client sends carries one as it is into a report, a record's
// shown form, a reply or a display.
constexpr bool ChangesLayout(char32_t code) noexcept {
  return (code >= 0x80 && code <= 0x9F) || code == 0x061C || code == 0x200E || code == 0x200F ||
         (code >= 0x2028 && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
}

// Whether a character shows as it is: no C0 control and no DEL, nor any of the above.
bool ShowsAsItIs(char32_t code) noexcept;

// Whether the text is UTF-8 whose every character shows as it is.
bool IsShowable(std::string_view text) noexcept;

// The text as a JSON string in which every character that does not show as it is is escaped
// (\u202e); the text must be UTF-8.
std::string ShownJson(const std::string& text);

}  // namespace Tallyrook
