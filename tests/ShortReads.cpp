#include "ShortReads.h"

#include <atomic>

namespace {

std::atomic<std::size_t> most_per_read{0};  // 0: as asked

}  // namespace

ShortReads::ShortReads(std::size_t most) {
  most_per_read = most;
}

ShortReads::~ShortReads() {
  most_per_read = 0;
}

#ifndef _WIN32
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

ssize_t ReadShort(int descriptor, void* into, std::size_t count, off_t offset) {
  const std::size_t most = most_per_read.load();
  if (most != 0 && count > most) count = most;
  return static_cast<ssize_t>(syscall(SYS_pread64, descriptor, into, count, offset));
}

}  // namespace

// Both names, as the C library's headers call either depending on the size of off_t.
extern "C" ssize_t pread(int descriptor, void* into, std::size_t count, off_t offset) {
  return ReadShort(descriptor, into, count, offset);
}

extern "C" ssize_t pread64(int descriptor, void* into, std::size_t count, off_t offset) {
  return ReadShort(descriptor, into, count, offset);
}
#endif
