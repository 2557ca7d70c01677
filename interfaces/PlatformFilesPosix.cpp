/*
 * Opens, reads, seeks and compares files on POSIX systems through file descriptors, with 64-bit
 * offsets passed as off_t. OpenRegularToRead checks the file's type on the descriptor it has
 * already opened before wrapping it in a FILE. ReadAt reads by position with pread, which leaves
 * the stream's file offset where it was.
 */
#include "PlatformFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace Tallyrook::Platform {

std::FILE* OpenToAppend(const std::filesystem::path& file) {
  return std::fopen(file.c_str(), "a+b");
}

std::FILE* OpenRegularToRead(const std::filesystem::path& file) {
  // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
  const int descriptor = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return nullptr;
  struct stat status {};
  // fstat runs on the open descriptor, so the type checked is that of the very file opened, even
  // if the name changed in between.
  if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(descriptor);
    errno = EINVAL;
    return nullptr;
  }
  // O_NONBLOCK served only the open; clearing it leaves the descriptor as a plain blocking open
  // would.
  fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
  std::FILE* opened = fdopen(descriptor, "rb");
  // A failed fdopen leaves the descriptor owned by nothing, so it is closed here.
  if (opened == nullptr) close(descriptor);
  return opened;
}

bool ReadAt(std::FILE* file, std::uint64_t offset, char* into, std::size_t count) {
  while (count > 0) {
    const ssize_t got = pread(fileno(file), into, count, static_cast<off_t>(offset));
    // A signal that came before any byte was read retries the same call.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      if (got == 0) errno = EIO;  // the file is shorter than it was
      return false;
    }
    // A short read moves on: 4096 asked and 1000 got asks next for 3096 at offset + 1000.
    into += got;
    offset += static_cast<std::uint64_t>(got);
    count -= static_cast<std::size_t>(got);
  }
  return true;
}

bool IsFileAt(std::FILE* file, const std::filesystem::path& path) {
  struct stat open {};
  struct stat named {};
  // Device and inode together identify a file, so a rotated log's new file at the same name
  // compares unequal.
  return fstat(fileno(file), &open) == 0 && stat(path.c_str(), &named) == 0 &&
         open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

bool SeekTo(std::FILE* file, std::uint64_t offset) {
  return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
}

const char* PathTextProblem(std::string_view utf8) noexcept {
  if (utf8.find('\0') != std::string_view::npos) return "must not hold a NUL: no file name can";
  return nullptr;
}

}  // namespace Tallyrook::Platform
