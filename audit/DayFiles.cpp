#include "DayFiles.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "CaseFolding.h"
#include "PlatformFiles.h"
#include "UtcTime.h"

namespace Tallyrook {

namespace {

namespace fs = std::filesystem;

// The part of a file's name before the day files' extension; none for a name without one.
std::optional<std::string_view> StemOf(std::string_view name) noexcept {
  if (name.size() <= kDayFileExtension.size()) return std::nullopt;
  const std::size_t stem = name.size() - kDayFileExtension.size();
  if (name.substr(stem) != kDayFileExtension) return std::nullopt;
  return name.substr(0, stem);
}

// A name of digits and dashes with the day files' extension in any letter case, which the
// plugin would not have written: no real date, or a letter case that Windows would take for
// another file's name.
bool LooksLikeADayFile(const fs::path& file) {
  const std::string name = FoldCase(file.filename().u8string());
  const std::optional<std::string_view> stem = StemOf(name);
  return stem && (*stem)[0] >= '0' && (*stem)[0] <= '9' &&
         std::all_of(stem->begin(), stem->end(),
                     [](char c) { return (c >= '0' && c <= '9') || c == '-'; });
}

}  // namespace

std::optional<std::int64_t> DayFileDay(const std::filesystem::path& file) {
  const std::string name = file.filename().u8string();  // any name: string() may throw on Windows
  const std::optional<std::string_view> stem = StemOf(name);
  if (!stem) return std::nullopt;
  return ParseDay(*stem);
}

DayFile OpenDayFile(const std::filesystem::path& file, std::string& problem) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(file, error);
  if (error) {
    problem = "can't open (" + error.message() + ")";
  } else if (!std::filesystem::is_regular_file(status)) {
    problem = "not a regular file";
  } else if (std::FILE* opened = Platform::OpenRegularToRead(file)) {
    // Before any other use of the stream, as the C library asks: the readers read blocks
    // straight into their own buffers.
    std::setvbuf(opened, nullptr, _IONBF, 0);
    return DayFile(opened);
  } else {
    problem = errno == EINVAL ? "not a regular file"
                              : "can't open (" +
                                    std::error_code(errno, std::generic_category()).message() + ")";
  }
  return nullptr;
}

std::vector<std::pair<std::int64_t, fs::path>> DayFilesOf(const fs::path& folder,
                                                          const AuditQuery& query,
                                                          std::vector<fs::path>* misnamed) {
  const std::optional<std::int64_t> first = DayOfBound(query.since);
  const std::optional<std::int64_t> last = DayOfBound(query.until);
  std::vector<std::pair<std::int64_t, fs::path>> found;
  std::error_code error;
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    const std::optional<std::int64_t> day = DayFileDay(entry->path());
    if (!day && misnamed != nullptr && LooksLikeADayFile(entry->path())) {
      misnamed->push_back(entry->path());
    }
    if (!day) continue;
    if ((first && *day < *first) || (last && *day > *last)) continue;
    found.emplace_back(*day, entry->path());
  }
  if (error) {
    throw std::runtime_error("cannot read the folder " + folder.u8string() + ": " +
                             error.message());
  }
  std::sort(found.begin(), found.end());
  if (misnamed != nullptr) std::sort(misnamed->begin(), misnamed->end());
  return found;
}

}  // namespace Tallyrook
