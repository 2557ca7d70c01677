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

// A quote, a `|`, or any unit below U+000E (the line breaks and the NUL, and a few other
// controls that SplitsLine then passes over): three comparisons where SplitsLine has five.
constexpr bool MaySplitLine(FChar c) noexcept {
  return static_cast<bool>(static_cast<unsigned>(c == kQuote) | static_cast<unsigned>(c == kBar) |
                           static_cast<unsigned>(c < 0x0E));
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
  const auto next = [line](std::size_t from) {
    return FindUnit(line, from, MaySplitLine, SplitsLine);
  };
  for (std::size_t at = next(0);; at = next(at + 1)) {
    if (at == FStringView::npos || line[at] == 0) {
      add(start, std::min(at, line.size()));  // the text ends here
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

}  // namespace Tallyrook
