/*
 * Sorts command words from `first` on into positional words and known options, refusing unknown,
 * repeated or valueless ones with UsageError prefixed by `from`.
 */
#include "Options.h"

#include <algorithm>

namespace Tallyrook {

Options::Options(const std::vector<std::string>& words, std::size_t first,
                 const std::vector<KnownOption>& known, const std::string& from) {
  for (std::size_t i = first; i < words.size(); ++i) {
    const std::string& word = words[i];
    // A lone "-" is positional.
    if (word.size() < 2 || word[0] != '-') {
      positional.push_back(word);
      continue;
    }
    const auto option = std::find_if(known.begin(), known.end(),
                                     [&](const KnownOption& k) { return word == k.name; });
    if (option == known.end()) throw UsageError(from + "unknown option " + word);
    if (Has(word)) throw UsageError(from + word + " is given twice");
    if (!option->takes_value) {
      // A flag is stored with an empty value, so Has finds it.
      values_[word];
    } else if (i + 1 < words.size()) {
      // The next word is taken as the value even when it starts with "-".
      values_[word] = words[++i];
    } else {
      throw UsageError(from + word + " needs a value");
    }
  }
}

std::optional<std::string> Options::Value(const std::string& name) const {
  const auto found = values_.find(name);
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

bool Options::JsonLines() const {
  const std::string format = Value("--format").value_or("text");
  // Only "text", the default, or "jsonl"; this message has no `from` prefix.
  if (format != "text" && format != "jsonl") throw UsageError("unknown format " + format);
  return format == "jsonl";
}

}  // namespace Tallyrook
