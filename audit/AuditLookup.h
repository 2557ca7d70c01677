// `Tallyrook.Audit`, the server's own answer to "who ran what": the newest matching records of
// the audit folder, found by reading the newest day files backwards with a bound on the bytes
// read, so that a lookup on the game thread costs at most a few milliseconds however large the
// files are, and answered in one reply that an RCON response carries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "AuditQuery.h"
#include "DayFiles.h"

namespace Tallyrook {

inline constexpr const char* kAuditCommand = "Tallyrook.Audit";

// The most bytes of day files one lookup reads.
inline constexpr std::uint64_t kLookupByteBound = 4 * 1024 * 1024;
// The longest reply, what one RCON response carries; and the longest line in it.
inline constexpr std::size_t kReplyBytes = 4000;
inline constexpr std::size_t kReplyLineBytes = 1000;

struct AuditLookup {
  AuditQuery query;  // its filters
  std::size_t last = 10;
  std::optional<LinePlace> leave_out;  // the record of the command being answered
};
inline constexpr std::size_t kMostRecords = 50;

// Reads the arguments that follow the command's name: the audit filters and --last N, each value
// one word or a double-quoted text ("Ada Lovelace"); `now` is what a relative time counts from.
// Throws std::invalid_argument with the reply: what is wrong and the usage, or for --help the
// usage alone.
AuditLookup ReadLookupArguments(std::string_view arguments, std::int64_t now);

struct LookupFound {
  std::vector<AuditEntry> newest;               // newest first, at most the lookup's `last`
  std::optional<std::string> searched_back_to;  // when the bound stopped the search: the time of
                                                // the oldest record read, or "" for none
  std::uint64_t bytes_read = 0;
  std::vector<std::string> skipped;  // "2026-12-12.jsonl: can't open (Permission denied)"
};

// The newest matching records of the folder's day files in the lookup's days, read backwards from
// the first record after --until and no further back than --since, leaving out `leave_out`. Opens
// no file that is not a regular file, and says which day files it passed over; skips lines that
// are no record. Throws std::runtime_error when the folder cannot be listed or a day file cannot
// be read.
LookupFound FindNewestRecords(const std::filesystem::path& folder, const AuditLookup& lookup,
                              std::uint64_t byte_bound = kLookupByteBound);

// The reply: one line of text per record, newest first, each cut to kReplyLineBytes; then the day
// files passed over, and how far back the search got when the bound stopped it; at most
// kReplyBytes in all, the records that do not fit counted in a last line.
std::string LookupReply(const LookupFound& found);

}  // namespace Tallyrook
