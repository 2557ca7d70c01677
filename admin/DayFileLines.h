// The lines of a day file, read in large blocks into buffers of fixed size, the next block while
// the last one's lines are read, so that reading costs about what the page cache gives and its
// memory does not grow with a line.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "BlockReadAhead.h"
#include "DayFiles.h"
#include "LiteralSearch.h"

namespace Tallyrook {

class DayFileLines {
 public:
  enum class Kind : std::uint8_t {
    Line,      // a whole line
    LastLine,  // the file's last line, with no line feed after it
    TooLong,   // a line longer than kMaxAuditLineBytes, passed over unread
    End,       // nothing more for now
    Failed     // the system could not read the file: errno says why
  };
  struct Next {
    Kind kind;
    std::string_view text;  // for a line, without a CR before its line feed: valid until the
                            // next call
    std::uint64_t number;   // the line's number among those read, from 1
    std::uint64_t offset;   // the byte of the file where the line starts
  };

  // Takes the file and closes it; reads from the byte `start`, a line's start.
  explicit DayFileLines(DayFile file, std::uint64_t start = 0);
  DayFileLines(const DayFileLines&) = delete;
  DayFileLines& operator=(const DayFileLines&) = delete;

  // The next line. With `more_to_come`, a last line without its line feed is kept for a later
  // call, which reads on from where the file ended: the writer may be in the middle of it. With
  // `holding`, the next line that holds its literal: the lines between are passed over unread
  // (their number is not counted then: a line is known by its offset).
  Next Read(bool more_to_come, const LiteralSearch* holding = nullptr);

  // Whether a last line without its line feed waits to be completed.
  bool HasPartLine() const noexcept { return end_ > begin_; }
  // Whether `path` still names the file read, at least as long as what was read: false once it
  // was truncated or replaced under the reader.
  bool StillReads(const std::filesystem::path& path) const;

 private:
  Next Line(Kind kind, std::string_view text);

  DayFile file_;          // closed once blocks_ has stopped reading it
  std::uint64_t offset_;  // of data_[0] in the file
  bool seek_failed_;
  BlockReadAhead blocks_;
  const char* data_;       // the line carried over and the block last read
  std::size_t begin_ = 0;  // the unread bytes: [begin_, end_) of data_
  std::size_t end_ = 0;
  std::uint64_t number_ = 0;
  bool passing_over_ = false;  // in a line too long, already named
};

}  // namespace Tallyrook
