// How the game's console reads a command's words: any white space ends a word, a NUL ends the
// text, and a word in double quotes is the text between them. Lists and groups know a command by
// its name: its first word, or the word after a command prefix.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "CommandLists.h"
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

// The words lists and groups test. `name` is `first`, or, when `first` is one of the prefixes
// (A-Z folded) and a word follows it, that word.
struct CommandName {
  CommandWord first;
  CommandWord name;
  std::optional<std::size_t> prefix;  // the prefix's entry, when the first word is one

  // Whether the name is a word of its own after a prefix.
  bool AfterPrefix() const noexcept { return name.end != first.end; }
};
CommandName NameOf(FStringView command, const CommandList& prefixes, bool quotes);

}  // namespace Tallyrook
