// A file's blocks in order, the next one read on a thread of its own while the caller reads the
// last, so that the system's copy of the bytes costs the caller's thread nothing.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

namespace Tallyrook {

class BlockReadAhead {
 public:
  // Reads `file` from where it stands, `block` bytes at a time, each block with `room` bytes
  // before it for what the caller carries over from the block before.
  BlockReadAhead(std::FILE* file, std::size_t room, std::size_t block);
  // Waits for a read under way; the file stays open.
  ~BlockReadAhead();
  BlockReadAhead(const BlockReadAhead&) = delete;
  BlockReadAhead& operator=(const BlockReadAhead&) = delete;

  struct Block {
    char* start;       // `carried`, then the bytes read
    std::size_t read;  // as many as fread gave: fewer at the end of the file or on a failure
    bool failed;       // the file's error indicator was set
  };
  // The next block, with `carried` (at most `room` bytes, from the block before) copied just
  // before it. After a whole block the one after it is read meanwhile; after a short one nothing
  // is, so that the next call finds what was appended since and the caller may seek the file.
  Block Next(std::string_view carried);

  // Where the first block will start: bytes may be read there, none written.
  const char* Start() const noexcept { return buffers_[0].data() + room_; }

 private:
  void ReadAhead();  // the reading thread's loop
  char* Place(std::size_t buffer) noexcept { return buffers_[buffer].data() + room_; }

  std::FILE* const file_;
  const std::size_t room_;
  const std::size_t block_;
  std::vector<char> buffers_[2];
  std::size_t current_ = 0;  // the buffer of the block last handed out

  std::mutex mutex_;
  std::condition_variable changed_;
  bool asked_ = false;  // a read of the next block into the other buffer, under way or done
  bool done_ = false;
  bool stopping_ = false;
  std::size_t read_ = 0;
  bool failed_ = false;
  std::thread reader_;  // started at the first whole block
};

}  // namespace Tallyrook
