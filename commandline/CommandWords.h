// How the game and its host read a command line: the console's split into commands and its words
// (any white space ends a word, a NUL ends the text, a word in double quotes is the text between
// them), the words a redaction looks at, and the name the host finds a registered command by.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FString.h"

namespace Tallyrook {

// Whether `c` is Unicode White_Space: the game's console splits a command into words at any.
constexpr bool IsWhiteSpace(FChar c) noexcept {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// The first unit of `text` from `from` on for which `is_match` holds; npos when there is none.
// Blocks of 16 units are first tested with `may_match`, which holds wherever `is_match` does and
// is written without branches, so that the compiler tests several units at once: most blocks hold
// none.
template <typename MayMatch, typename IsMatch>
std::size_t FindUnit(FStringView text, std::size_t from, MayMatch may_match,
                     IsMatch is_match) noexcept {
  constexpr std::size_t kBlock = 16;
  for (; from + kBlock <= text.size(); from += kBlock) {
    unsigned found = 0;
    for (std::size_t k = 0; k < kBlock; ++k) {
      found |= static_cast<unsigned>(may_match(text[from + k]));
    }
    if (found != 0) break;
  }
  for (; from < text.size(); ++from) {
    if (is_match(text[from])) return from;
  }
  return FStringView::npos;
}

// One command of a line: where it starts and ends in the line, white space around it left out.
struct CommandPart {
  std::size_t start = 0;
  std::size_t end = 0;
};

// The commands the console runs from `line`, in order: it splits a line at each `|` outside
// double quotes and at each CR and LF, runs nothing for a part with no word, and reads nothing
// after the first NUL. A line of no command at all is read as one command, the whole line, so
// that it is decided (and reported) as the empty command it was before lines were split.
std::vector<CommandPart> SplitCommandLine(FStringView line);

// One word of a command.
struct CommandWord {
  FStringView typed;      // as typed; for a quoted word, what stands between the quotes
  std::size_t start = 0;  // where the word starts in the command, at its opening quote
  std::size_t end = 0;    // where the word ends in the command, after its closing quote
  bool quoted = false;
  std::optional<std::basic_string<FChar>> unescaped;  // a quoted word with a backslash

  // The word as the console reads it.
  FStringView Text() const noexcept { return unescaped ? FStringView(*unescaped) : typed; }
};

// The word after any white space from `from`; empty when there is none. It ends at white space
// or at a NUL. With `quotes`, a word that starts with a double quote is read as the console reads
// it: up to the closing quote (or the text's end), a backslash taking the next character as it is.
CommandWord ReadWord(FStringView command, std::size_t from, bool quotes);

// Where a redaction reads a command's words apart: any white space, a NUL, a double quote, the
// console's `|` (quoted or not, failing closed), and the invisible characters a console may take
// for a space.
constexpr bool SplitsWordsForRedaction(FChar c) noexcept {
  return c == 0 || c == u'"' || c == u'|' || IsWhiteSpace(c) || c == 0x180E ||
         (c >= 0x200B && c <= 0x200D) || c == 0x2060 || c == 0xFEFF;
}

// The name by which the host finds a registered command in a line of the console or of RCON: the
// first word, leading spaces passed over, up to the next space (only a space ends it). The host
// compares it with its registered names with A-Z folded, and hands the callback the whole line.
template <typename Char>
std::basic_string_view<Char> HostCommandName(std::basic_string_view<Char> line) noexcept {
  const std::size_t start = std::min(line.find_first_not_of(Char(' ')), line.size());
  const std::size_t end = std::min(line.find(Char(' '), start), line.size());
  return line.substr(start, end - start);
}

}  // namespace Tallyrook
