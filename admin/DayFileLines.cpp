#include "DayFileLines.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include "PlatformFiles.h"

namespace Tallyrook {

namespace {

// What one read takes: large enough that handing a block from the reading thread to the one
// reading its lines costs little beside the copy, small enough that memory stays flat.
constexpr std::size_t kBlock = 1024 * 1024;

}  // namespace

DayFileLines::DayFileLines(DayFile file, std::uint64_t start)
    : file_(std::move(file)),
      offset_(start),
      // Always: a bisection before may have moved the file (on Windows, ReadAt seeks).
      seek_failed_(!Platform::SeekTo(file_.get(), start)),
      blocks_(file_.get(), kMaxAuditLineBytes, kBlock),
      data_(blocks_.Start()) {}

DayFileLines::Next DayFileLines::Line(Kind kind, std::string_view text) {
  const std::uint64_t offset = offset_ + static_cast<std::uint64_t>(text.data() - data_);
  return {kind, WithoutCarriageReturn(text), ++number_, offset};
}

DayFileLines::Next DayFileLines::Read(bool more_to_come, const LiteralSearch* holding) {
  if (seek_failed_) return {Kind::Failed, {}, number_, offset_};
  for (;;) {
    const char* const data = data_;
    const char* const end = data + end_;
    const char* start = data + begin_;  // of the next line to read
    const char* feed = nullptr;
    if (holding != nullptr && !passing_over_) {
      const char* const hit = holding->Find(start, end);
      // The line around the first hit; without one, the part of a line after the last feed,
      // where the literal may go on in the next block.
      start = LineStart(start, hit);
      begin_ = static_cast<std::size_t>(start - data);
      if (hit != end) {
        feed =
            static_cast<const char*>(std::memchr(hit, '\n', static_cast<std::size_t>(end - hit)));
      }
    } else {
      feed = static_cast<const char*>(std::memchr(start, '\n', end_ - begin_));
    }
    if (feed != nullptr) {
      const std::string_view line(start, static_cast<std::size_t>(feed - start));
      begin_ = static_cast<std::size_t>(feed - data) + 1;
      if (passing_over_) {
        passing_over_ = false;  // the end of the line named already
        continue;
      }
      if (line.size() > kMaxAuditLineBytes) return Line(Kind::TooLong, {line.data(), 0});
      return Line(Kind::Line, line);
    }
    if (passing_over_) {
      offset_ += end_;
      begin_ = end_ = 0;
    } else if (end_ - begin_ > kMaxAuditLineBytes) {
      const Next too_long = Line(Kind::TooLong, {data + begin_, 0});
      passing_over_ = true;
      offset_ += end_;
      begin_ = end_ = 0;
      return too_long;
    }
    // The unread part of a line, at most as long as a line read, goes before the next block.
    const BlockReadAhead::Block block = blocks_.Next({data + begin_, end_ - begin_});
    data_ = block.start;
    offset_ += begin_;
    end_ = end_ - begin_ + block.read;
    begin_ = 0;
    if (block.read != 0) continue;
    if (block.failed) return {Kind::Failed, {}, number_, offset_};
    // So that a later call reads what the writer appends meanwhile: a seek clears the end of
    // file, which Windows' C runtime otherwise keeps for the file's descriptor too.
    std::fseek(file_.get(), 0, SEEK_CUR);
    if (more_to_come || end_ == 0) return {Kind::End, {}, number_, offset_};
    begin_ = end_;
    if (holding != nullptr && holding->Find(data_, data_ + end_) == data_ + end_) {
      return {Kind::End, {}, number_, offset_};
    }
    return Line(Kind::LastLine, {data_, end_});
  }
}

bool DayFileLines::StillReads(const std::filesystem::path& path) const {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  return !error && size >= offset_ + end_ && Platform::IsFileAt(file_.get(), path);
}

}  // namespace Tallyrook
