/*
 * Folds UTF-8 text for case-insensitive comparison, one character at a time. ASCII bytes take the
 * A-Z shift directly. Other sequences are decoded, looked up by binary search in a table of
 * from/to pairs, and re-encoded, while bytes that start no valid sequence are copied unchanged.
 */
#include "CaseFolding.h"

#include <algorithm>
#include <iterator>

#include "ShownText.h"

namespace Tallyrook {

namespace {

struct Folding {
  char32_t from;
  char32_t to;
};

constexpr Folding kFoldings[] = {
#include "CaseFoldingTable.inc"
};

// Writes the code point as UTF-8 in one to four bytes, chosen by its range; 0xE9, for instance,
// becomes 0xC3 0xA9.
void Encode(char32_t code, std::string& into) {
  if (code < 0x80) {
    into += static_cast<char>(code);
  } else if (code < 0x800) {
    into += static_cast<char>(0xC0 | (code >> 6));
    into += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    into += static_cast<char>(0xE0 | (code >> 12));
    into += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    into += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    into += static_cast<char>(0xF0 | (code >> 18));
    into += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    into += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    into += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

char32_t FoldCase(char32_t code) noexcept {
  if (code < 0x80) return code >= 'A' && code <= 'Z' ? code - 'A' + 'a' : code;
  // lower_bound needs kFoldings sorted by from, ascending; a code absent from the table folds to
  // itself.
  const auto found = std::lower_bound(
      std::begin(kFoldings), std::end(kFoldings), code,
      [](const Folding& folding, char32_t wanted) { return folding.from < wanted; });
  return found != std::end(kFoldings) && found->from == code ? found->to : code;
}

std::string FoldCase(std::string_view utf8) {
  std::string folded;
  folded.reserve(utf8.size());
  const auto* at = reinterpret_cast<const unsigned char*>(utf8.data());
  const auto* const end = at + utf8.size();
  while (at < end) {
    if (*at < 0x80) {
      folded += static_cast<char>(FoldCase(static_cast<char32_t>(*at++)));
      continue;
    }
    const std::size_t length = Utf8Sequence(at, end);
    if (length == 0) {
      folded += static_cast<char>(*at++);
      continue;
    }
    Encode(FoldCase(Utf8Decode(at, length)), folded);
    at += length;
  }
  return folded;
}

}  // namespace Tallyrook
