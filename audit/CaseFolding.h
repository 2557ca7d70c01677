// Names and texts compared as Unicode's simple case folding makes them, so that a moderator's
// "zoë ärkwright" finds "Zoë Ärkwright" and "σοφια" finds "ΣΟΦΙΑ": each character folded alone,
// the text's length in characters kept.
#pragma once

#include <string>
#include <string_view>

namespace Tallyrook {

// The character's simple case folding; itself when it has none.
char32_t FoldCase(char32_t code) noexcept;

// The UTF-8 text with each character folded; a byte that starts no valid sequence is kept as it
// is.
std::string FoldCase(std::string_view utf8);

}  // namespace Tallyrook
