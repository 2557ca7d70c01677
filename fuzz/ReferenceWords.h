// The console's reading of a command's words and the lists' comparison, restated for the fuzzers'
// references from their rules rather than from the plugin's code: a word starts after white space
// and ends at white space; with quotes, a word that starts with a double quote runs to the closing
// quote (or the end), a backslash taking the next character as it is. The text ends where the
// caller cut it. A word names an entry equal to it with A-Z folded; an empty word names nothing.
#pragma once

#include <cstddef>

template <typename Text>
struct ReferenceWord {
  Text text;
  std::size_t start = 0;  // at the opening quote of a quoted word
  std::size_t end = 0;    // after the closing quote of a quoted word
};

template <typename Text, typename IsSpace>
ReferenceWord<Text> ReadReferenceWord(const Text& text, std::size_t at, bool quotes,
                                      IsSpace is_space) {
  using Char = typename Text::value_type;
  while (at < text.size() && is_space(text[at])) ++at;
  ReferenceWord<Text> word;
  word.start = at;
  if (quotes && at < text.size() && text[at] == Char('"')) {
    for (++at; at < text.size() && text[at] != Char('"'); ++at) {
      if (text[at] == Char('\\') && ++at == text.size()) break;
      word.text += text[at];
    }
    word.end = at < text.size() ? at + 1 : at;
    return word;
  }
  for (; at < text.size() && !is_space(text[at]); ++at) word.text += text[at];
  word.end = at;
  return word;
}

template <typename Text>
bool ReferenceNames(const Text& word, const Text& entry) {
  using Char = typename Text::value_type;
  const auto fold = [](Char c) {
    return c >= Char('A') && c <= Char('Z') ? Char(c - 'A' + 'a') : c;
  };
  if (word.empty() || word.size() != entry.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (fold(word[i]) != fold(entry[i])) return false;
  }
  return true;
}
