// UTC dates and times as the audit file names and stamps them, from milliseconds since
// 1970-01-01T00:00:00Z, without the C runtime's time zone state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Tallyrook {

inline constexpr std::int64_t kMillisecondsPerDay = 86'400'000;

// The day a time falls on, counted from 1970-01-01.
constexpr std::int64_t DayOf(std::int64_t unix_milliseconds) noexcept {
  return (unix_milliseconds >= 0 ? unix_milliseconds
                                 : unix_milliseconds - (kMillisecondsPerDay - 1)) /
         kMillisecondsPerDay;
}

// "YYYY-MM-DD" of a day.
std::string DayText(std::int64_t day);
// "YYYY-MM-DDTHH:MM:SS.mmmZ".
std::string IsoTime(std::int64_t unix_milliseconds);
// The day that "YYYY-MM-DD" names; none for any other text or a date that does not exist.
std::optional<std::int64_t> ParseDay(std::string_view text) noexcept;

// Whether `text` is a whole leading part of "YYYY-MM-DDTHH:MM:SS.mmm" (a day, or a time to the
// minute, second or millisecond) that names a real day and time.
// `check_day` false takes the day as real without asking the calendar.
bool IsRealTimePart(std::string_view text, bool check_day = true) noexcept;
// Whether `text` is a time as records are stamped: "YYYY-MM-DDTHH:MM:SS.mmmZ", real.
bool IsRecordTime(std::string_view text) noexcept;

// The system clock, in milliseconds since 1970-01-01T00:00:00Z.
std::int64_t SystemMilliseconds() noexcept;

}  // namespace Tallyrook
