// Letter case set aside. The game and the host compare command names with A-Z folded alone, as the
// C runtime does; the admin's search compares names and texts as Unicode's simple case folding
// makes them, so that a moderator's "zoë ärkwright" finds "Zoë Ärkwright" and "σοφια" finds
// "ΣΟΦΙΑ": each character folded alone, the text's length in characters kept.
#pragma once

#include <string>
#include <string_view>

namespace Tallyrook {

// A to Z as a to z; every other unit, of any width, as it is.
template <typename Unit>
constexpr Unit FoldAZ(Unit unit) noexcept {
  return unit >= Unit('A') && unit <= Unit('Z') ? static_cast<Unit>(unit - 'A' + 'a') : unit;
}

// The character's simple case folding; itself when it has none.
char32_t FoldCase(char32_t code) noexcept;

// The UTF-8 text with each character folded; a byte that starts no valid sequence is kept as it
// is.
std::string FoldCase(std::string_view utf8);

}  // namespace Tallyrook
