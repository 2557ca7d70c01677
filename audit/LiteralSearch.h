// Finding a literal in a block of bytes before any line is read, as ripgrep does: sixteen places
// are tested at once for two of the literal's rarer bytes, and only where both are there is the
// whole literal compared. A search for a rare name so passes over almost every line unread.
#pragma once

#include <cstddef>
#include <string>

namespace Tallyrook {

class LiteralSearch {
 public:
  // `literal` must not be empty; with `any_letter_case`, A-Z and a-z match each other, every
  // other byte only itself.
  LiteralSearch(std::string literal, bool any_letter_case);

  // Where the literal first starts in [begin, end), or end.
  const char* Find(const char* begin, const char* end) const noexcept;

  std::size_t Size() const noexcept { return literal_.size(); }

 private:
  bool MatchesAt(const char* at) const noexcept;

  std::string literal_;  // its letters small where any letter case matches
  bool any_letter_case_;
  std::size_t first_;  // the two bytes tested at every place: their offsets in the literal
  std::size_t second_;
};

}  // namespace Tallyrook
