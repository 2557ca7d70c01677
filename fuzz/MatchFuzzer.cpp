// How a command's words are read and matched, against a reference written from the console's
// rules and Unicode's own property list (PropList.txt from Debian's unicode-data): words end at
// White_Space or at the text's first NUL; for console and RCON a word that starts with a double
// quote runs to the closing quote, a backslash taking the next character; the word after a
// prefix is the name; an entry matches a word equal to it with A-Z folded, up to the entry's
// first NUL, as the C runtime compares.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "CommandWords.h"
#include "Decision.h"
#include "Game.h"
#include "ReferenceWords.h"

namespace {

using Text = std::basic_string<FChar>;

// The code points with the White_Space property, as Unicode lists them.
const std::set<unsigned long>& WhiteSpace() {
  static const std::set<unsigned long> white_space = [] {
    std::ifstream list("/usr/share/unicode/PropList.txt");
    if (!list) {
      std::fprintf(stderr, "PropList.txt not found: install unicode-data\n");
      std::abort();
    }
    std::set<unsigned long> points;
    for (std::string line; std::getline(list, line);) {
      if (line.find("; White_Space") == std::string::npos) continue;
      const unsigned long first = std::stoul(line, nullptr, 16);
      const auto dots = line.find("..");
      const unsigned long last = dots != std::string::npos && dots < line.find(';')
                                     ? std::stoul(line.substr(dots + 2), nullptr, 16)
                                     : first;
      for (unsigned long c = first; c <= last; ++c) points.insert(c);
    }
    if (points.empty()) std::abort();
    return points;
  }();
  return white_space;
}

bool Space(FChar c) {
  return WhiteSpace().count(c) != 0;
}

// As the C runtime compares, the entry ends at its first NUL.
bool Equal(const Text& word, const Text& entry) {
  return ReferenceNames(word, entry.substr(0, entry.find(FChar{0})));
}

// A redaction list also names any word of the whole text split at white space, NULs and double
// quotes: the first such word an entry equals hides what follows it, unless the prefix or the
// name, as the console reads them, is named and starts no later.
void CheckRedaction(FStringView whole, const Tallyrook::CommandName& words,
                    const Tallyrook::CommandList& entries, const std::vector<Text>& parts) {
  // The console's `|` and the invisible characters a console may take for a space split too.
  const auto splits = [](FChar c) {
    return c == 0 || c == u'"' || c == u'|' || Space(c) || c == 0x180E || c == 0x200B ||
           c == 0x200C || c == 0x200D || c == 0x2060 || c == 0xFEFF;
  };
  std::size_t start = 0;
  std::size_t end = 0;
  bool found = false;
  for (std::size_t at = 0; at < whole.size() && !found;) {
    while (at < whole.size() && splits(whole[at])) ++at;
    std::size_t stop = at;
    while (stop < whole.size() && !splits(whole[stop])) ++stop;
    for (std::size_t p = 2; p < parts.size() && stop > at; ++p) {
      if (Equal(Text(whole.substr(at, stop - at)), parts[p])) {
        start = at;
        end = stop;
        found = true;
      }
    }
    at = stop;
  }
  const auto redaction =
      Tallyrook::FirstRedactedWord(whole, Tallyrook::NamedRedaction(words, 0, entries), entries);
  if (redaction && redaction->hit.word == Tallyrook::ListedWord::Other) {
    if (!found || redaction->hidden_from != end) std::abort();
  } else if (found) {
    // Only a named prefix or name that starts no later may stand before the split word.
    if (!redaction) std::abort();
    const Tallyrook::CommandWord& word =
        redaction->hit.word == Tallyrook::ListedWord::Prefix ? words.first : words.name;
    if (word.start > start) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Game& game = Game::Instance();
  (void)game;
  // Units of two bytes; a unit 0xFFFF separates the command, the prefix and the entries. Small
  // units are mapped onto white space, quotes, backslashes and A-Z to find the edges.
  std::vector<Text> parts(1);
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    const auto unit = static_cast<FChar>(data[i] | (data[i + 1] << 8));
    if (unit == 0xFFFF) {
      parts.emplace_back();
    } else {
      static constexpr FChar kEdges[] = {' ',  'a',    'A', 'b',  'B',  '\t',   '/',    0,
                                         0xA0, 0x3000, '"', '\\', 0x85, 0x2028, 0x180E, 0x200B};
      parts.back() += unit < 16 ? kEdges[unit] : unit;
    }
  }
  parts.resize(std::max<std::size_t>(parts.size(), 2));
  const Text text = parts[0].substr(0, parts[0].find(FChar{0}));
  const FString command{FStringView(parts[0])};
  Tallyrook::CommandList prefixes;
  prefixes.push_back(FString{FStringView(parts[1])});

  for (const bool quotes : {false, true}) {
    const auto first = ReadReferenceWord(text, 0, quotes, Space);
    auto name = first;
    if (Equal(first.text, parts[1])) {
      const auto next = ReadReferenceWord(text, first.end, quotes, Space);
      if (!next.text.empty()) name = next;
    }
    const Tallyrook::CommandName words = Tallyrook::NameOf(command.View(), prefixes, quotes);
    if (Text(words.first.Text()) != first.text || words.first.start != first.start ||
        words.first.end != first.end) {
      std::abort();
    }
    if (Text(words.name.Text()) != name.text || words.name.start != name.start ||
        words.name.end != name.end) {
      std::abort();
    }
    if (words.prefix.has_value() != Equal(first.text, parts[1])) std::abort();
    Tallyrook::CommandList entries;
    for (std::size_t p = 2; p < parts.size(); ++p) {
      const FString entry{FStringView(parts[p])};
      const bool listed = Tallyrook::FirstListed(words.name.Text(), {entry}).has_value();
      if (listed != Equal(name.text, parts[p])) std::abort();
      entries.push_back(entry);
    }
    CheckRedaction(command.View(), words, entries, parts);
  }
  return 0;
}
