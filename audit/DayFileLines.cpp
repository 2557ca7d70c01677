#include "DayFileLines.h"

#include <algorithm>
#include <cstring>

namespace Tallyrook {

namespace {

// What one read takes: small enough that the bytes are still in the processor's cache when the
// lines are read from them, large enough that reads cost little.
constexpr std::size_t kBlock = 128 * 1024;

}  // namespace

DayFileLines::DayFileLines(std::FILE* file) : file_(file), buffer_(kMaxAuditLineBytes + kBlock) {
  std::setvbuf(file_, nullptr, _IONBF, 0);  // the blocks are read straight into the buffer
}

DayFileLines::~DayFileLines() {
  std::fclose(file_);
}

DayFileLines::Next DayFileLines::Read(bool more_to_come) {
  for (;;) {
    char* const data = buffer_.data();
    if (const auto* feed =
            static_cast<const char*>(std::memchr(data + begin_, '\n', end_ - begin_))) {
      const std::string_view line(data + begin_, static_cast<std::size_t>(feed - data) - begin_);
      begin_ += line.size() + 1;
      if (passing_over_) {
        passing_over_ = false;  // the end of the line named already
        continue;
      }
      if (line.size() > kMaxAuditLineBytes) return {Kind::TooLong, {}, ++number_};
      return {Kind::Line, line, ++number_};
    }
    if (passing_over_) {
      begin_ = end_ = 0;
    } else if (end_ - begin_ > kMaxAuditLineBytes) {
      passing_over_ = true;
      begin_ = end_ = 0;
      return {Kind::TooLong, {}, ++number_};
    }
    std::memmove(data, data + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
    const std::size_t read =
        std::fread(data + end_, 1, std::min(kBlock, buffer_.size() - end_), file_);
    end_ += read;
    if (read != 0) continue;
    if (std::ferror(file_)) return {Kind::Failed, {}, number_};
    // So that a later call reads what the writer appends meanwhile: a seek clears the end of
    // file, which Windows' C runtime otherwise keeps for the file's descriptor too.
    std::fseek(file_, 0, SEEK_CUR);
    if (more_to_come || passing_over_ || end_ == 0) return {Kind::End, {}, number_};
    const std::string_view last(data, end_);
    begin_ = end_;
    return {Kind::LastLine, last, ++number_};
  }
}

}  // namespace Tallyrook
