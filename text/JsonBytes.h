// Byte tests for the JSON strings of audit lines, eight bytes at a time: the writer uses them to
// pass over what needs no escape, the reader to pass over what needs no checking.
#pragma once

#include <cstdint>

namespace Tallyrook {

inline constexpr std::uint64_t kEachByte = 0x0101010101010101u;
inline constexpr std::uint64_t kHighBits = 0x8080808080808080u;

// A byte of 0x80 or more: the start or the rest of a UTF-8 sequence.
constexpr bool HasNonAscii(std::uint64_t bytes) noexcept {
  return (bytes & kHighBits) != 0;
}

// Non-zero when any of eight bytes is a C0 control, a backslash, or 0x80 or more. A byte below
// 0x20 borrows in the first subtraction, a backslash (a zero byte once XORed with its value) in
// the second; a byte of 0x80 or more may set its bit in either, but is itself one to find.
constexpr std::uint64_t ControlBackslashOrNonAscii(std::uint64_t bytes) noexcept {
  const std::uint64_t backslashes = bytes ^ ('\\' * kEachByte);
  return ((bytes - 0x20 * kEachByte) | (backslashes - kEachByte) | bytes) & kHighBits;
}

static_assert(ControlBackslashOrNonAscii(0x7E7D21285B5D617Au) == 0 &&
              ControlBackslashOrNonAscii(0x615C616161616161u) != 0 &&
              ControlBackslashOrNonAscii(0x6161616161611F61u) != 0 &&
              ControlBackslashOrNonAscii(0x61616161616161C3u) != 0 &&
              ControlBackslashOrNonAscii(0x2020202020202020u) == 0);

// Whether any of eight bytes is a C0 control, a quote or a backslash: a byte below 0x20 borrows
// in the subtraction, and the other two are zero bytes once XORed with their value.
constexpr bool NeedsEscape(std::uint64_t bytes) noexcept {
  const auto zero_byte = [](std::uint64_t v) { return (v - kEachByte) & ~v & kHighBits; };
  return (((bytes - 0x20 * kEachByte) & ~bytes & kHighBits) | zero_byte(bytes ^ ('"' * kEachByte)) |
          zero_byte(bytes ^ ('\\' * kEachByte))) != 0;
}

static_assert(!NeedsEscape(0x7E7D2128FFC3617Au) && NeedsEscape(0x6161611F61616161u) &&
              NeedsEscape(0x2261616161616161u) && NeedsEscape(0x616161616161615Cu));

}  // namespace Tallyrook
