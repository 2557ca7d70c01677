// Reads at an offset answered with fewer bytes than asked, as a network share or a busy disk may
// answer them, for as long as a ShortReads lives. POSIX only: there the test program's own pread
// stands before the C library's for every call the program makes.
#pragma once

#include <cstddef>

// The reads a table's rows run with: as asked (0), and where they can be shortened, at most
// 7 bytes each: less than a record's time, which no block or line here is a multiple of.
#ifdef _WIN32
inline constexpr std::size_t kMostPerRead[] = {0};
#else
inline constexpr std::size_t kMostPerRead[] = {0, 7};
#endif

class ShortReads {
 public:
  // Each read gives at most `most` bytes; 0 leaves reads as they are.
  explicit ShortReads(std::size_t most);
  ~ShortReads();
  ShortReads(const ShortReads&) = delete;
  ShortReads& operator=(const ShortReads&) = delete;
};
