#include "DayFileSeek.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "PlatformFiles.h"
#include "UtcTime.h"

namespace Tallyrook {

namespace {

constexpr std::size_t kBlock = 4096;
constexpr std::string_view kTimeStart = "{\"time\":\"";
constexpr std::size_t kTimeBytes = 24;  // "YYYY-MM-DDTHH:MM:SS.mmmZ"

struct LineTime {
  std::uint64_t start;
  std::string time;
};

class Bisection {
 public:
  Bisection(std::FILE* file, std::uint64_t size) : file_(file), size_(size) {}

  // The first line starting at or after `from` and before `limit` whose record time can be read;
  // none when there is none, and `failed_` when a read failed.
  std::optional<LineTime> RecordFrom(std::uint64_t from, std::uint64_t limit) {
    for (std::uint64_t at = from; at < limit;) {
      const std::optional<std::uint64_t> start = LineStartFrom(at, limit);
      if (!start) return std::nullopt;
      char head[kTimeStart.size() + kTimeBytes];
      const std::size_t count =
          static_cast<std::size_t>(std::min<std::uint64_t>(sizeof head, size_ - *start));
      if (!Read(*start, head, count)) return std::nullopt;
      const std::string_view line(head, count);
      if (line.substr(0, kTimeStart.size()) == kTimeStart) {
        std::string time(line.substr(kTimeStart.size()));
        if (IsRecordTime(time)) return LineTime{*start, std::move(time)};
      }
      at = *start + 1;
    }
    return std::nullopt;
  }

  bool Failed() const noexcept { return failed_; }

 private:
  // The first line start at or after `at` and before `limit`: the file's start, or the byte after
  // a line feed.
  std::optional<std::uint64_t> LineStartFrom(std::uint64_t at, std::uint64_t limit) {
    if (at == 0) return 0;
    char block[kBlock];
    for (std::uint64_t from = at - 1; from + 1 < limit;) {
      const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, size_ - from));
      if (!Read(from, block, count)) return std::nullopt;
      if (const void* feed = std::memchr(block, '\n', count)) {
        const std::uint64_t start =
            from + static_cast<std::uint64_t>(static_cast<const char*>(feed) - block) + 1;
        if (start < limit) return start;
        return std::nullopt;
      }
      from += count;
    }
    return std::nullopt;
  }

  bool Read(std::uint64_t at, char* into, std::size_t count) {
    if (Platform::ReadAt(file_, at, into, count)) return true;
    failed_ = true;
    return false;
  }

  std::FILE* const file_;
  const std::uint64_t size_;
  bool failed_ = false;
};

}  // namespace

bool IsPast(std::string_view time, std::string_view bound, TimeEdge edge) noexcept {
  const std::string_view compared = time.substr(0, bound.size());
  return edge == TimeEdge::Since ? compared >= bound : compared > bound;
}

std::optional<std::uint64_t> FirstRecordPast(std::FILE* file, std::uint64_t size,
                                             std::string_view bound, TimeEdge edge) {
  Bisection bisection(file, size);
  // The answer lies in [low, high) or is `found`; every record starting before `low` is not past.
  std::uint64_t low = 0;
  std::uint64_t high = size;
  std::uint64_t found = size;
  while (low < high) {
    const std::uint64_t middle = low + (high - low) / 2;
    const std::optional<LineTime> record = bisection.RecordFrom(middle, high);
    if (bisection.Failed()) return std::nullopt;
    if (!record) {
      high = middle;  // no record starts in [middle, high)
    } else if (IsPast(record->time, bound, edge)) {
      found = record->start;
      high = middle;
    } else {
      low = record->start + 1;
    }
  }
  return found;
}

}  // namespace Tallyrook
