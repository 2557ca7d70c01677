/*
 * Reads the configuration's command lists and matches a command's words against them. FirstListed
 * scans a list in order for the first entry equal to a word, ignoring A-Z case. NameOf uses it to
 * tell whether the first word is a prefix, and if so, takes the following word as the name.
 * BuildCommandLists reads each list in its own BuildStep, so one bad list leaves the others built.
 */
#include "CommandLists.h"

#include <algorithm>

#include "Schema.h"

namespace Tallyrook {

std::optional<std::size_t> FirstListed(FStringView name, const CommandList& list) noexcept {
  // An empty word matches nothing, not even an empty entry.
  if (name.empty()) return std::nullopt;
  const auto found = std::find_if(list.begin(), list.end(), [name](const FString& entry) {
    return EqualsIgnoringCase(name, entry.View());
  });
  if (found == list.end()) return std::nullopt;
  return static_cast<std::size_t>(found - list.begin());
}

CommandList ReadCommandList(const JsonPlace& place) {
  CommandList list;
  place.ForEachInList(
      [&list](const JsonPlace& entry) { list.push_back(FString::FromUtf8(entry.String())); });
  return list;
}

CommandLists BuildCommandLists(const Json& document, ConfigBuildNotes* notes) {
  const JsonPlace top(document);
  CommandLists lists;
  ForEachListSchema([&](const ListSchema& schema) {
    BuildStep(notes, [&] { lists.*schema.list = ReadCommandList(top.Member(schema.key)); });
  });
  return lists;
}

CommandName NameOf(FStringView command, const CommandList& prefixes, bool quotes) {
  CommandName words;
  words.first = ReadWord(command, 0, quotes);
  words.prefix = FirstListed(words.first.Text(), prefixes);
  if (words.prefix) {
    // Reading resumes at the end of the first word, with the same quote rule.
    CommandWord next = ReadWord(command, words.first.end, quotes);
    if (!next.Text().empty()) {
      words.name = std::move(next);
      return words;
    }
  }
  // For example, a line holding only "admincheat": the prefix is found but no word follows, so
  // name and first are the same word and AfterPrefix is false.
  words.name = words.first;  // a prefix alone is its own name
  return words;
}

}  // namespace Tallyrook
