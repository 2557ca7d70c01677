/*
 * Hands out a file's blocks from two buffers in turn. Next takes the block the helper thread read
 * into the other buffer, or reads that block itself, puts the carried bytes just before it and,
 * after a whole block, asks the thread to fill the buffer it just left. The flags, read_ and
 * failed_ are shared with the thread under mutex_.
 */
#include "BlockReadAhead.h"

#include <cstring>

namespace Tallyrook {

BlockReadAhead::BlockReadAhead(std::FILE* file, std::size_t room, std::size_t block)
    : file_(file),
      room_(room),
      block_(block),
      buffers_{std::vector<char>(room + block), std::vector<char>(room + block)} {}

BlockReadAhead::~BlockReadAhead() {
  if (!reader_.joinable()) return;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  reader_.join();
}

BlockReadAhead::Block BlockReadAhead::Next(std::string_view carried) {
  const std::size_t into = 1 - current_;
  std::size_t read = 0;
  bool failed = false;
  if (asked_) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return done_; });
    asked_ = done_ = false;
    read = read_;
    failed = failed_;
  } else {
    read = std::fread(Place(into), 1, block_, file_);
    failed = std::ferror(file_) != 0;
  }
  char* const start = Place(into) - carried.size();
  // The copy must come before the read-ahead is asked for, since `carried` lies in the other
  // buffer, which the thread then overwrites.
  if (!carried.empty()) std::memcpy(start, carried.data(), carried.size());
  current_ = into;
  if (read == block_) {
    if (!reader_.joinable()) reader_ = std::thread(&BlockReadAhead::ReadAhead, this);
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      asked_ = true;
    }
    changed_.notify_all();
  }
  return {start, read, failed};
}

void BlockReadAhead::ReadAhead() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || (asked_ && !done_); });
    if (stopping_) return;
    char* const into = Place(1 - current_);
    // The lock is released during the read, so Next and the destructor can take it; the destructor
    // then waits for this read to end.
    lock.unlock();
    const std::size_t read = std::fread(into, 1, block_, file_);
    const bool failed = std::ferror(file_) != 0;
    lock.lock();
    read_ = read;
    failed_ = failed;
    done_ = true;
    lock.unlock();
    changed_.notify_all();
    lock.lock();
  }
}

}  // namespace Tallyrook
