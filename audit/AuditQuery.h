// What a search of the audit file asks for, the same in the admin's program and the server's
// command: the filters, how each is read from its option, and whether a line passes them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "AuditLine.h"
#include "LiteralSearch.h"

namespace Tallyrook {

struct AuditQuery {
  // Compared with a record's time to their common length: a day, or a time to the minute, second
  // or millisecond ("2026-12-12", "2026-12-12T18:03"), both ends included.
  std::string since;
  std::string until;
  std::string player;   // a Steam ID, or a whole Steam name, case-folded
  std::string command;  // a command word, A-Z folded, as the plugin compares names
  std::string text;     // a part of a command's text as shown, case-folded
  std::optional<CommandKind> kind;
};

// The filter options that the admin's program and the server's command both take.
inline constexpr const char* kAuditFilterOptions[] = {"--since",   "--until", "--player",
                                                      "--command", "--text",  "--kind"};
inline constexpr const char* kAuditFilterUsage =
    "[--player WHO] [--command WORD] [--text TEXT] [--kind chat|console|rcon] [--since TIME] "
    "[--until TIME]";
// Sets the filter of that option to `value`; `now` (milliseconds since 1970) is what a time
// before now (30m, 2h, 3d) and today or yesterday count from. Throws std::invalid_argument with
// one line when the value is not one the option takes, is empty, or the filter is set already.
void SetAuditFilter(AuditQuery& query, std::string_view option, const std::string& value,
                    std::int64_t now);

// The form of a --since or --until value, as AuditQuery compares it; none when it is not a real
// day or time, a time before `now`, today or yesterday.
std::optional<std::string> AuditTimeBound(const std::string& text, std::int64_t now);

// What every line that matches the query holds, looked for in a block before its lines are read:
// the longest literal part of the filters' texts, a whole name, command or kind as its JSON
// string; none where no filter gives one long enough to pass over lines.
std::optional<LiteralSearch> SearchedLiteral(const AuditQuery& query);

// A line's fields: by the scan where it can, by the full parse otherwise, whose entry is then
// kept in `parsed`; none for a line that is no record.
std::optional<AuditLineFields> ReadLineFields(std::string_view line,
                                              std::optional<AuditEntry>& parsed);

// Whether a line's fields pass the query's filters.
bool MatchesQuery(const AuditLineFields& fields, const AuditQuery& query);

// The first day of a --since or --until bound (a day or a time); none without a bound.
std::optional<std::int64_t> DayOfBound(const std::string& bound);

}  // namespace Tallyrook
