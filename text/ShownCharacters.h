// The characters a text may hold as they are where it is shown: the admin's program's output, the
// server command's replies, the reports in Discord and the devserver's display. No name, command
// or argument may end a line there, reverse what follows it, or be taken as a terminal's escape.
#pragma once

#include <string_view>

namespace Tallyrook {

// Whether a character ends a line in some viewer or changes the direction of what follows it: a
// C1 control, U+2028 and U+2029, U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069. No
// text that a player or an RCON client sends carries one as it is into a report, a record's
// shown form, a reply or a display.
constexpr bool ChangesLayout(char32_t code) noexcept {
  return (code >= 0x80 && code <= 0x9F) || code == 0x061C || code == 0x200E || code == 0x200F ||
         (code >= 0x2028 && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
}

// The character displayed for `code`: a C0 control or DEL as its control picture (U+2400 to
// U+241F, U+2421), a character that changes the layout as U+FFFD, any other as itself.
constexpr char32_t DisplayedAs(char32_t code) noexcept {
  if (code < 0x20) return 0x2400 + code;
  if (code == 0x7F) return 0x2421;
  return ChangesLayout(code) ? 0xFFFD : code;
}

// Whether a character shows as it is: no C0 control and no DEL, nor any of the above.
constexpr bool ShowsAsItIs(char32_t code) noexcept {
  return DisplayedAs(code) == code;
}

// Whether the text is UTF-8 whose every character shows as it is.
bool IsShowable(std::string_view text) noexcept;

}  // namespace Tallyrook
