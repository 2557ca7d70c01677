// The plugin's day files as every reader finds and opens them: their names, where a line starts,
// and the longest line read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "AuditQuery.h"

namespace Tallyrook {

// The longest line read, without its line feed. The plugin's own lines stay far below it: it
// cuts a command that would make a longer one.
inline constexpr std::size_t kMaxAuditLineBytes = 1024 * 1024;

// The day files' extension, and the day a file is named after ("2026-12-13.jsonl"); none for any
// other name, so that the folder's other files are neither pruned nor read.
inline constexpr std::string_view kDayFileExtension = ".jsonl";
std::optional<std::int64_t> DayFileDay(const std::filesystem::path& file);

// The day files of the folder in the query's days, by day, oldest first; the names that look like
// a day file's but are not one (no real date, another letter case) go to `misnamed`. Throws
// std::runtime_error when the folder cannot be read.
std::vector<std::pair<std::int64_t, std::filesystem::path>> DayFilesOf(
    const std::filesystem::path& folder, const AuditQuery& query,
    std::vector<std::filesystem::path>* misnamed = nullptr);

// The start of the line that holds `at`: just after the last line feed in [begin, at), or begin.
inline const char* LineStart(const char* begin, const char* at) noexcept {
  while (at > begin && at[-1] != '\n') --at;
  return at;
}

// A line without the CR of a CR LF end, as Windows' editors write one.
inline std::string_view WithoutCarriageReturn(std::string_view line) noexcept {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// Where a line of the audit folder starts: its day file's day, and the byte in it.
struct LinePlace {
  std::int64_t day;
  std::uint64_t offset;
  bool operator==(const LinePlace& other) const noexcept {
    return day == other.day && offset == other.offset;
  }
};

// A day file open to read, closed with its owner.
struct CloseFile {
  void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};
using DayFile = std::unique_ptr<std::FILE, CloseFile>;

// Opens a day file to read, or says in `problem` why it is passed over ("not a regular file",
// "can't open (reason)"): only a regular file is ever opened, so that a FIFO or a device cannot
// hang or feed the reading.
DayFile OpenDayFile(const std::filesystem::path& file, std::string& problem);

}  // namespace Tallyrook
