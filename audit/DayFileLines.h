// The lines of a day file, read in large blocks into a buffer of fixed size, so that reading
// costs about what the page cache gives and its memory does not grow with a line.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

namespace Tallyrook {

// The longest line read, without its line feed. The plugin's own lines stay far below it: it
// cuts a command that would make a longer one.
inline constexpr std::size_t kMaxAuditLineBytes = 1024 * 1024;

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
    std::string_view text;  // for a line: valid until the next call
    std::uint64_t number;   // the line's number in the file, from 1
  };

  // Takes the file, and closes it.
  explicit DayFileLines(std::FILE* file);
  ~DayFileLines();
  DayFileLines(const DayFileLines&) = delete;
  DayFileLines& operator=(const DayFileLines&) = delete;

  // The next line. With `more_to_come`, a last line without its line feed is kept for a later
  // call, which reads on from where the file ended: the writer may be in the middle of it.
  Next Read(bool more_to_come);

 private:
  std::FILE* file_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;  // the unread bytes: [begin_, end_)
  std::size_t end_ = 0;
  std::uint64_t number_ = 0;
  bool passing_over_ = false;  // in a line too long, already named
};

}  // namespace Tallyrook
