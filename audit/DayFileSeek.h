// Where a time starts in a day file. The plugin appends records in the order it writes them, so
// their times rise through the file, and the first record past a time is found by bisecting the
// file on its line starts: a few small reads, however large the day.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>

namespace Tallyrook {

// What the bisection looks for: the first record whose time, compared to the bound's length
// (a day, or a time to the minute, second or millisecond), is at or after `since`, or after
// `until`.
enum class TimeEdge : std::uint8_t { Since, Until };

// The byte where the first line of such a record starts, or the file's size when there is none;
// lines whose start holds no record time are passed over. None when the file could not be read.
std::optional<std::uint64_t> FirstRecordPast(std::FILE* file, std::uint64_t size,
                                             std::string_view bound, TimeEdge edge);

// Whether a record's time is past the bound, as above.
bool IsPast(std::string_view time, std::string_view bound, TimeEdge edge) noexcept;

}  // namespace Tallyrook
