/*
 * Folds letter case: ASCII by A-Z alone, anything else by a lookup in a table of code-point pairs.
 * The text form decodes UTF-8 one character at a time and keeps bytes that start no valid
 * sequence.
 */
#include "CaseFolding.h"

#include <algorithm>
#include <iterator>

#include "Utf8.h"

namespace Tallyrook {

namespace {

struct Folding {
  char32_t from;
  char32_t to;
};

constexpr Folding kFoldings[] = {
#include "CaseFoldingTable.inc"
};

}  // namespace

char32_t FoldCase(char32_t code) noexcept {
  if (code < 0x80) return FoldAZ(code);
  // lower_bound needs the table sorted by `from`, ascending.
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
    // A byte that starts no valid sequence is copied alone, and decoding resumes at the next byte.
    if (length == 0) {
      folded += static_cast<char>(*at++);
      continue;
    }
    AppendUtf8(folded, FoldCase(Utf8Decode(at, length)));
    at += length;
  }
  return folded;
}

}  // namespace Tallyrook
