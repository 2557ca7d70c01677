#include "CommandWords.h"

#include <algorithm>

namespace Tallyrook {

namespace {

constexpr FChar kQuote = u'"';
constexpr FChar kBackslash = u'\\';

}  // namespace

CommandWord ReadWord(FStringView command, std::size_t from, bool quotes) {
  const auto text_end = std::find(command.begin(), command.end(), FChar{0});
  const auto offset = [&](auto at) { return static_cast<std::size_t>(at - command.begin()); };
  const auto start = std::find_if_not(
      command.begin() + static_cast<std::ptrdiff_t>(std::min(from, offset(text_end))), text_end,
      IsWhiteSpace);
  CommandWord word;
  if (!quotes || start == text_end || *start != kQuote) {
    const auto end = std::find_if(start, text_end, IsWhiteSpace);
    word.typed = command.substr(offset(start), static_cast<std::size_t>(end - start));
    word.end = offset(end);
    return word;
  }
  word.quoted = true;
  auto at = start + 1;
  while (at != text_end && *at != kQuote) {
    if (*at == kBackslash) {
      if (!word.escaped) word.unescaped.assign(start + 1, at);
      word.escaped = true;
      if (++at == text_end) break;
    }
    if (word.escaped) word.unescaped += *at;
    ++at;
  }
  word.typed = command.substr(offset(start) + 1, static_cast<std::size_t>(at - start - 1));
  word.end = offset(at == text_end ? at : at + 1);
  return word;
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
