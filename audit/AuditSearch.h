// `tallyrook audit FOLDER...`: the records of servers' audit folders, searched, printed, followed
// as they are written, or turned into a session and a players file that the replay reads. Paths
// are UTF-8.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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
  bool jsonl = false;       // the lines as written, instead of one line of text each
  std::string session_out;  // with players_out: write a session and a players file instead
  std::string players_out;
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

// The day files of the folder in the query's days, by day, oldest first; the names that look like
// a day file's but are not one (no real date, another letter case) go to `misnamed`. Throws
// std::runtime_error when the folder cannot be read.
std::vector<std::pair<std::int64_t, std::filesystem::path>> DayFilesOf(
    const std::filesystem::path& folder, const AuditQuery& query,
    std::vector<std::filesystem::path>* misnamed = nullptr);

// What every line that matches the query holds, looked for in a block before its lines are read:
// the longest literal part of the filters' texts, a whole name, command or kind as its JSON
// string; none where no filter gives one long enough to pass over lines.
std::optional<LiteralSearch> SearchedLiteral(const AuditQuery& query);

// A line's fields: by the scan where it can, by the full parse otherwise, whose entry is then
// kept in `parsed`; none for a line that is no record.
std::optional<AuditLineFields> ReadLineFields(std::string_view line,
                                              std::optional<AuditEntry>& parsed);

// One line of text: the time, the kind, who, the command as a JSON string (so that no command
// can make two lines or hide where it ends), the channel.
std::string AuditTextLine(const AuditEntry& entry);

// Whether a line's fields pass the query's filters.
bool MatchesQuery(const AuditLineFields& fields, const AuditQuery& query);

// Asked when every record written so far has been printed: true once there may be more to read,
// false to stop.
using WaitForRecords = std::function<bool()>;

// Prints the matching records of the folders' day files, oldest first (the folders' records
// merged by time; in text, each line then starts with its folder), or writes them as a session.
// Only the day files in the query's range of days are opened. Each line or file that is not read
// is named on `errors` with its reason. With `wait`, it then goes on printing the records written
// after, across days, until `wait` returns false. Throws std::runtime_error when a folder or an
// output cannot be opened.
void ShowAudit(const std::vector<std::string>& folders, const AuditQuery& query, std::ostream& out,
               std::ostream& errors, const WaitForRecords& wait = nullptr);

}  // namespace Tallyrook
