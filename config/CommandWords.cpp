#include "CommandWords.h"

#include <algorithm>

namespace Tallyrook {

namespace {

constexpr FChar kQuote = u'"';
constexpr FChar kBackslash = u'\\';
constexpr FChar kBar = u'|';

}  // namespace

CommandWord ReadWord(FStringView command, std::size_t from, bool quotes) {
  // The text ends at its first NUL; nothing is read past the word, however long the command.
  const auto ended = [command](std::size_t at) { return at >= command.size() || command[at] == 0; };
  std::size_t start = std::min(from, command.size());
  while (!ended(start) && IsWhiteSpace(command[start])) ++start;
  CommandWord word;
  word.start = start;
  if (!quotes || ended(start) || command[start] != kQuote) {
    std::size_t end = start;
    while (!ended(end) && !IsWhiteSpace(command[end])) ++end;
    word.typed = command.substr(start, end - start);
    word.end = end;
    return word;
  }
  word.quoted = true;
  std::size_t at = start + 1;
  while (!ended(at) && command[at] != kQuote) {
    if (command[at] == kBackslash) {
      if (!word.unescaped) word.unescaped.emplace(command.substr(start + 1, at - start - 1));
      if (ended(++at)) break;
    }
    if (word.unescaped) *word.unescaped += command[at];
    ++at;
  }
  word.typed = command.substr(start + 1, std::min(at, command.size()) - start - 1);
  word.end = ended(at) ? std::min(at, command.size()) : at + 1;
  return word;
}

namespace {

// Whether the console reads `c` in splitting a line: a quote, a `|`, a line break or a NUL.
constexpr bool SplitsLine(FChar c) noexcept {
  return c == kQuote || c == kBar || c == u'\r' || c == u'\n' || c == 0;
}

// The first unit from `from` on that SplitsLine; the text's size when there is none. Blocks of
// 16 units are tested first with three comparisons and no branch, so that the compiler takes
// several at once: a quote, a `|`, or any unit below U+000E (the line breaks and the NUL, and a
// few other controls that the exact test then passes over).
std::size_t NextSplitting(FStringView line, std::size_t from) noexcept {
  constexpr std::size_t kBlock = 16;
  for (; from + kBlock <= line.size(); from += kBlock) {
    unsigned found = 0;
    for (std::size_t k = 0; k < kBlock; ++k) {
      const FChar c = line[from + k];
      found |= static_cast<unsigned>(c == kQuote) | static_cast<unsigned>(c == kBar) |
               static_cast<unsigned>(c < 0x0E);
    }
    if (found != 0) break;
  }
  while (from < line.size() && !SplitsLine(line[from])) ++from;
  return from;
}

}  // namespace

std::vector<CommandPart> SplitCommandLine(FStringView line) {
  std::vector<CommandPart> parts;
  const auto add = [&parts, line](std::size_t first, std::size_t last) {
    while (first < last && IsWhiteSpace(line[first])) ++first;
    while (last > first && IsWhiteSpace(line[last - 1])) --last;
    if (first < last) parts.push_back({first, last});
  };
  std::size_t start = 0;
  bool quoted = false;
  for (std::size_t at = NextSplitting(line, 0);; at = NextSplitting(line, at + 1)) {
    if (at == line.size() || line[at] == 0) {
      add(start, at);  // the text ends here
      break;
    }
    if (line[at] == kQuote) {
      quoted = !quoted;
    } else if (!quoted || line[at] != kBar) {
      add(start, at);
      start = at + 1;
      quoted = false;  // a quote ends with its part
    }
  }
  if (parts.empty()) parts.push_back({0, line.size()});
  return parts;
}

CommandName NameOf(FStringView command, const CommandList& prefixes, bool quotes) {
  CommandName words;
  words.first = ReadWord(command, 0, quotes);
  words.prefix = FirstListed(words.first.Text(), prefixes);
  if (words.prefix) {
    CommandWord next = ReadWord(command, words.first.end, quotes);
    if (!next.Text().empty()) {
      words.name = std::move(next);
      return words;
    }
  }
  words.name = words.first;  // a prefix alone is its own name
  return words;
}

}  // namespace Tallyrook
