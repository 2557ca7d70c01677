#include "AuditQuery.h"

#include <algorithm>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "CaseFolding.h"
#include "DayFileSeek.h"
#include "UtcTime.h"

namespace Tallyrook {

namespace {

// Whole texts equal with A-Z folded; every other byte, a NUL too, is itself.
bool SameFoldingAZ(std::string_view a, std::string_view b) noexcept {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return FoldAZ(x) == FoldAZ(y); });
}

// Whether the name, case-folded, is `folded`: A-Z folded alone where the name is ASCII, as most
// are.
bool IsFoldedName(std::string_view name, std::string_view folded) {
  const bool ascii = std::all_of(name.begin(), name.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  return ascii ? SameFoldingAZ(name, folded) : FoldCase(name) == folded;
}

// Whether the record names the command `name`, as its line's first or any other.
bool NamesCommand(const AuditLineFields& fields, std::string_view name) noexcept {
  return SameFoldingAZ(fields.word, name) ||
         std::any_of(fields.words.begin(), fields.words.end(),
                     [name](std::string_view word) { return SameFoldingAZ(word, name); });
}

// The longest part of a filter's text that a matching line holds byte for byte, A-Z in any case:
// no byte the line may write escaped (a quote, a backslash, a control), and, for a text compared
// case-folded, nothing but ASCII and no s or k, which ſ and the Kelvin sign fold to.
std::string LiteralPart(std::string_view text, bool case_folded) {
  const auto plain = [case_folded](unsigned char c) {
    if (c < 0x20 || c == '"' || c == '\\') return false;
    return !case_folded || (c < 0x80 && c != 's' && c != 'k');
  };
  std::string_view best;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = at;
    while (end < text.size() && plain(static_cast<unsigned char>(text[end]))) ++end;
    if (end - at > best.size()) best = text.substr(at, end - at);
    at = end + 1;
  }
  return std::string(best);
}

}  // namespace

std::optional<std::int64_t> DayOfBound(const std::string& bound) {
  if (bound.empty()) return std::nullopt;
  return ParseDay(std::string_view(bound).substr(0, 10));
}

std::optional<LiteralSearch> SearchedLiteral(const AuditQuery& query) {
  std::string literal;
  for (const auto& [text, whole, case_folded] :
       {std::tuple{&query.player, true, true}, std::tuple{&query.command, true, false},
        std::tuple{&query.text, false, true}}) {
    if (text->empty()) continue;
    std::string part = LiteralPart(*text, case_folded);
    if (whole && part.size() == text->size()) part = '"' + part + '"';
    if (part.size() > literal.size()) literal = std::move(part);
  }
  if (query.kind && literal.empty()) literal = '"' + std::string(SchemaOf(*query.kind)->name) + '"';
  if (literal.size() < 2) return std::nullopt;
  return LiteralSearch(std::move(literal), true);
}

std::optional<AuditLineFields> ReadLineFields(std::string_view line,
                                              std::optional<AuditEntry>& parsed) {
  if (std::optional<AuditLineFields> fields = ScanAuditLine(line)) return fields;
  parsed = ReadAuditLine(line);
  if (!parsed) return std::nullopt;
  return FieldsOf(*parsed);
}

void SetAuditFilter(AuditQuery& query, std::string_view option, const std::string& value,
                    std::int64_t now) {
  const std::string name(option);
  if (value.empty()) throw std::invalid_argument(name + " takes a value, not an empty text");
  const auto set_once = [&name](std::string& filter, std::string to) {
    if (!filter.empty()) throw std::invalid_argument(name + " is given twice");
    filter = std::move(to);
  };
  if (option == "--since" || option == "--until") {
    const auto time = AuditTimeBound(value, now);
    if (!time) {
      throw std::invalid_argument(
          name +
          " takes a real UTC day or time (2026-12-12, 2026-12-12T18:03, 2026-12-12T18:03:09 or "
          "2026-12-12T18:03:09.250), a time before now (30m, 2h, 3d), today or yesterday, not " +
          value);
    }
    set_once(option == "--since" ? query.since : query.until, *time);
  } else if (option == "--player") {
    set_once(query.player, FoldCase(value));
  } else if (option == "--command") {
    set_once(query.command, value);
  } else if (option == "--text") {
    set_once(query.text, FoldCase(value));
  } else if (option == "--kind") {
    if (query.kind) throw std::invalid_argument(name + " is given twice");
    const KindSchema* schema = SchemaNamed(FoldCase(value));
    if (schema == nullptr)
      throw std::invalid_argument("KIND is chat, console or rcon, not " + value);
    query.kind = schema->kind;
  } else {
    throw std::invalid_argument("unknown option " + name);
  }
}

std::optional<std::string> AuditTimeBound(const std::string& text, std::int64_t now) {
  const std::string word = FoldCase(text);
  if (word == "today" || word == "yesterday")
    return DayText(DayOf(now) - (word == "today" ? 0 : 1));
  // A count of minutes, hours or days before now, as far back as a server keeps records.
  constexpr std::pair<char, std::int64_t> kUnits[] = {
      {'m', 60'000}, {'h', 3'600'000}, {'d', kMillisecondsPerDay}};
  const bool count =
      word.size() >= 2 && word.size() <= 6 &&
      std::all_of(word.begin(), word.end() - 1, [](char c) { return c >= '0' && c <= '9'; });
  for (const auto& [unit, milliseconds] : kUnits) {
    if (count && word.back() == unit) {
      const std::string time =
          IsoTime(now - std::stoll(word.substr(0, word.size() - 1)) * milliseconds);
      return time.substr(0, time.size() - 1);  // without its Z
    }
  }
  std::string bound = text;
  if (!bound.empty() && bound.back() == 'Z') bound.pop_back();
  if (!IsRealTimePart(bound)) return std::nullopt;
  return bound;
}

bool MatchesQuery(const AuditLineFields& fields, const AuditQuery& query) {
  const std::string_view time = fields.time;
  if (!query.since.empty() && !IsPast(time, query.since, TimeEdge::Since)) return false;
  if (!query.until.empty() && IsPast(time, query.until, TimeEdge::Until)) return false;
  const bool filters_commands =
      !query.player.empty() || !query.command.empty() || !query.text.empty() || query.kind;
  if (fields.dropped) return !filters_commands;
  if (query.kind && fields.kind != *query.kind) return false;
  if (!query.command.empty() && !NamesCommand(fields, query.command)) return false;
  if (!query.player.empty() && fields.steam_id != std::string_view(query.player) &&
      !(fields.steam_name && IsFoldedName(*fields.steam_name, query.player))) {
    return false;
  }
  return query.text.empty() || FoldCase(fields.CommandText()).find(query.text) != std::string::npos;
}

}  // namespace Tallyrook
