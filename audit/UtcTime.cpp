/*
 * Converts between days counted from 1970-01-01 and proleptic Gregorian dates, and formats and
 * checks the date and time texts of the audit files. DaysFromCivil and CivilFromDays are inverses,
 * checked at compile time; ParseDay rests on that round trip to reject dates that do not exist,
 * and IsRealTimePart uses ParseDay for its day.
 */
#include "UtcTime.h"

#include <chrono>
#include <cstdio>

namespace Tallyrook {

namespace {

struct CivilDate {
  std::int64_t year;
  unsigned month;
  unsigned day;
};

// The proleptic Gregorian calendar counted in 400-year eras, which repeat exactly; the year is
// taken to start on 1 March so that a leap day ends it.
constexpr std::int64_t DaysFromCivil(CivilDate date) noexcept {
  // January and February count with the year before, so that a year starts on 1 March and 29
  // February is its last day.
  const std::int64_t year = date.year - (date.month <= 2 ? 1 : 0);
  // Floor division: year -1 gives (-1 - 399) / 400 = -1, so era -1 holds the years -400 to -1.
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t year_of_era = year - era * 400;
  const std::int64_t day_of_year =
      (153 * (date.month > 2 ? date.month - 3 : date.month + 9) + 2) / 5 + date.day - 1;
  const std::int64_t day_of_era =
      year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  // An era has 146097 days; the shift makes 1970-01-01 come out as 0, as the first static_assert
  // checks.
  return era * 146097 + day_of_era - 719468;
}

constexpr CivilDate CivilFromDays(std::int64_t days) noexcept {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t day_of_era = days - era * 146097;
  // Takes out the era's leap days before dividing by 365: one per 1460 days, one back per 36524,
  // and one for the era's last day.
  const std::int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const std::int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const std::int64_t shifted_month = (5 * day_of_year + 2) / 153;
  const auto day = static_cast<unsigned>(day_of_year - (153 * shifted_month + 2) / 5 + 1);
  const auto month =
      static_cast<unsigned>(shifted_month < 10 ? shifted_month + 3 : shifted_month - 9);
  // Months 1 and 2 belong to the next calendar year, undoing the shift of DaysFromCivil.
  return {year_of_era + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

static_assert(DaysFromCivil({1970, 1, 1}) == 0);
static_assert(DaysFromCivil({2000, 3, 1}) == 11017);
static_assert(CivilFromDays(11016).month == 2 && CivilFromDays(11016).day == 29);

}  // namespace

std::string DayText(std::int64_t day) {
  const CivilDate date = CivilFromDays(day);
  char text[32];
  std::snprintf(text, sizeof text, "%04lld-%02u-%02u", static_cast<long long>(date.year),
                date.month, date.day);
  return text;
}

std::string IsoTime(std::int64_t unix_milliseconds) {
  const std::int64_t day = DayOf(unix_milliseconds);
  // DayOf floors, so in_day stays in [0, 86399999]: -1 ms gives day -1 and in_day 86399999,
  // 23:59:59.999.
  const std::int64_t in_day = unix_milliseconds - day * kMillisecondsPerDay;
  char time[32];
  std::snprintf(time, sizeof time, "T%02d:%02d:%02d.%03dZ", static_cast<int>(in_day / 3'600'000),
                static_cast<int>(in_day / 60'000 % 60), static_cast<int>(in_day / 1000 % 60),
                static_cast<int>(in_day % 1000));
  return DayText(day) + time;
}

std::optional<std::int64_t> ParseDay(std::string_view text) noexcept {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const auto number = [&](std::size_t from, std::size_t count) -> std::optional<unsigned> {
    unsigned value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
      if (text[i] < '0' || text[i] > '9') return std::nullopt;
      value = value * 10 + static_cast<unsigned>(text[i] - '0');
    }
    return value;
  };
  const auto year = number(0, 4);
  const auto month = number(5, 2);
  const auto day = number(8, 2);
  if (!year || !month || !day) return std::nullopt;
  const std::int64_t days = DaysFromCivil({*year, *month, *day});
  const CivilDate back = CivilFromDays(days);  // 2021-02-30 comes back as another date
  if (back.year != *year || back.month != *month || back.day != *day) return std::nullopt;
  return days;
}

bool IsRealTimePart(std::string_view text, bool check_day) noexcept {
  static constexpr std::string_view kForm = "0000-00-00T00:00:00.000";
  const std::size_t size = text.size();
  // Only the lengths of a day, a minute, a second or a millisecond are taken, each a leading part
  // of kForm.
  if (size != 10 && size != 16 && size != 19 && size != kForm.size()) return false;
  for (std::size_t i = 0; i < size; ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (kForm[i] == '0' ? !digit : text[i] != kForm[i]) return false;
  }
  const auto two = [text](std::size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); };
  // An hour above 23, or a minute or second above 59, is rejected.
  if (size >= 16 && (two(11) > 23 || two(14) > 59)) return false;
  if (size >= 19 && two(17) > 59) return false;
  return !check_day || ParseDay(text.substr(0, 10)).has_value();
}

bool IsRecordTime(std::string_view text) noexcept {
  return text.size() == 24 && text.back() == 'Z' && IsRealTimePart(text.substr(0, 23));
}

std::int64_t SystemMilliseconds() noexcept {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace Tallyrook
