/*
 * Opens, reads, seeks and compares files on Windows through the CRT's wide-character calls and,
 * for identity, the Win32 file information. Names go as UTF-16, so any name opens, and offsets go
 * through _fseeki64, so files past 2 GB work. ReadAt seeks and then reads through the stream, so
 * it moves the stream's position.
 */
#include "PlatformFiles.h"

#include "WindowsInclude.h"

#include <io.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>

namespace Tallyrook::Platform {

std::FILE* OpenToAppend(const std::filesystem::path& file) {
  return _wfopen(file.c_str(), L"a+b");
}

std::FILE* OpenRegularToRead(const std::filesystem::path& file) {
  std::FILE* opened = _wfopen(file.c_str(), L"rb");
  if (opened == nullptr) return nullptr;
  struct _stat64 status {};
  // The type is checked on the file already open; any kind but a regular file is closed and
  // reported with errno EINVAL.
  if (_fstat64(_fileno(opened), &status) != 0 || (status.st_mode & _S_IFMT) != _S_IFREG) {
    std::fclose(opened);
    errno = EINVAL;
    return nullptr;
  }
  return opened;
}

bool IsFileAt(std::FILE* file, const std::filesystem::path& path) {
  BY_HANDLE_FILE_INFORMATION open{};
  BY_HANDLE_FILE_INFORMATION named{};
  // The CRT descriptor's own handle yields the open file's volume serial number and file index.
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &open)) return false;
  // Opened for its attributes only, sharing everything: the plugin may be writing to it.
  const HANDLE other =
      CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  // A name that no longer exists, or cannot be opened, counts as another file.
  if (other == INVALID_HANDLE_VALUE) return false;
  const bool got = GetFileInformationByHandle(other, &named) != 0;
  CloseHandle(other);
  // Volume serial number and the 64-bit file index, split into two halves, together identify a
  // file.
  return got && open.dwVolumeSerialNumber == named.dwVolumeSerialNumber &&
         open.nFileIndexHigh == named.nFileIndexHigh && open.nFileIndexLow == named.nFileIndexLow;
}

bool SeekTo(std::FILE* file, std::uint64_t offset) {
  return _fseeki64(file, static_cast<long long>(offset), SEEK_SET) == 0;
}

bool ReadAt(std::FILE* file, std::uint64_t offset, char* into, std::size_t count) {
  if (!SeekTo(file, offset)) return false;
  // A short count with no stream error means the file ended before `count` bytes.
  if (std::fread(into, 1, count, file) == count) return true;
  if (!std::ferror(file)) errno = EIO;  // the file is shorter than it was
  return false;
}

const char* PathTextProblem(std::string_view utf8) noexcept {
  if (utf8.find('\0') != std::string_view::npos) return "must not hold a NUL: no file name can";
  if (utf8.substr(0, 4) == "\\\\?\\") utf8.remove_prefix(4);  // \\?\C:\... takes long paths
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    // Only a colon at index 1 passes: in C:\a:b the colon at index 4 is refused.
    const bool drive = c == ':' && i == 1;  // C:\...
    // Bytes of multi-byte UTF-8 characters are 0x80 and above, so only ASCII is tested against the
    // refused set.
    if (c < 0x20 || (!drive && std::string_view("<>\"|?*:").find(static_cast<char>(c)) !=
                                   std::string_view::npos)) {
      return "must not hold a control character or any of < > \" | ? * : (but a drive's colon), "
             "which Windows refuses in a name";
    }
  }
  return nullptr;
}

}  // namespace Tallyrook::Platform
