#include "AuditLog.h"

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <vector>

#include "CutMarker.h"
#include "PlatformFiles.h"

namespace Tallyrook {

namespace {

constexpr std::int64_t kWarningInterval = 3'600'000;  // one hour

std::uint64_t BytesOf(std::int64_t megabytes) noexcept {
  constexpr std::uint64_t kMegabyte = 1024 * 1024;
  const auto count = static_cast<std::uint64_t>(megabytes);
  return count > UINT64_MAX / kMegabyte ? UINT64_MAX : count * kMegabyte;
}

// A text of a record whose line would be longer than the reader takes, cut at a character and
// followed by how much was cut: escaped as a whole, the player's texts kept still fit.
void CutToFit(std::string& text) {
  CutUtf8(text, kMaxAuditLineBytes / 32, "", "bytes not recorded");
}

// A list of texts of such a record (the names of a line's commands), each cut as above and as
// many kept as fit in the same bytes as one text, followed by how many more there were.
void CutToFit(std::vector<std::string>& texts) {
  std::size_t left = kMaxAuditLineBytes / 32;
  std::size_t kept = 0;
  for (; kept < texts.size(); ++kept) {
    CutToFit(texts[kept]);
    if (texts[kept].size() + 3 > left) break;  // with its quotes and comma
    left -= texts[kept].size() + 3;
  }
  if (kept == texts.size()) return;
  const std::size_t cut = texts.size() - kept;
  texts.resize(kept);
  texts.push_back(CutMarker(cut, "not recorded"));
}

std::string SystemReason() {
  return std::error_code(errno, std::generic_category()).message();
}

}  // namespace

AuditLog::AuditLog(std::filesystem::path folder, const AuditSettings& settings, Warn warn,
                   Clock clock)
    : folder_(std::move(folder)),
      keep_days_(settings.keep_days),
      max_bytes_(BytesOf(settings.max_megabytes_per_day)),
      warn_(std::move(warn)),
      clock_(clock) {
  const std::int64_t now = clock_();
  StartDay(DayOf(now), now);
}

AuditLog::~AuditLog() {
  Close();
}

void AuditLog::Write(AuditRecord record) noexcept {
  try {
    const std::lock_guard<std::mutex> lock(mutex_);
    const std::int64_t now = clock_();
    if (DayOf(now) != day_) StartDay(DayOf(now), now);
    if (file_ == nullptr && !Open(now)) return;
    record.time = IsoTime(now);
    const bool full = size_ >= max_bytes_;
    if (full && dropped_) return;
    // After a part of a line, a record starts on a line of its own.
    line_.assign(ends_mid_line_ ? "\n" : "");
    if (full) {
      line_ += DroppedLine(record.time);
    } else {
      AppendAuditLine(record, line_);
      if (line_.size() > kMaxAuditLineBytes) {
        CutToFit(record.command);
        CutToFit(record.word);
        if (record.steam_name) CutToFit(*record.steam_name);
        if (record.words) CutToFit(*record.words);
        line_.assign(ends_mid_line_ ? "\n" : "");
        AppendAuditLine(record, line_);
      }
    }
    const LinePlace place{day_, size_ + (ends_mid_line_ ? 1 : 0)};
    const bool written = Append(line_, now);
    dropped_ = written && full;
    if (written && !full) handled_record_ = place;
  } catch (...) {
    // Out of memory for the line: the record is lost, the command goes on.
  }
}

void AuditLog::Handling(const void* command) {
  const std::lock_guard<std::mutex> lock(mutex_);
  handling_ = command;
  handled_record_.reset();
}

std::optional<LinePlace> AuditLog::RecordOf(const void* command) {
  const std::lock_guard<std::mutex> lock(mutex_);
  return command == handling_ ? handled_record_ : std::nullopt;
}

void AuditLog::StartDay(std::int64_t day, std::int64_t now) {
  Close();
  day_ = day;
  path_ = folder_ / (DayText(day) + std::string(kDayFileExtension));
  std::error_code error;
  std::vector<std::filesystem::path> expired;
  for (std::filesystem::directory_iterator entry(folder_, error), end; !error && entry != end;
       entry.increment(error)) {
    const auto file_day = DayFileDay(entry->path());
    std::error_code type_error;
    if (file_day && day - *file_day > keep_days_ && entry->is_regular_file(type_error)) {
      expired.push_back(entry->path());
    }
  }
  for (const auto& file : expired) {
    if (!std::filesystem::remove(file, error) && error) {
      Fail("can't delete the expired " + file.u8string() + ": " + error.message(), now);
    }
  }
  Open(now);
}

bool AuditLog::Open(std::int64_t now) {
  std::error_code error;
  std::filesystem::create_directories(folder_, error);
  if (error) {
    Fail("can't create the folder " + folder_.u8string() + ": " + error.message(), now);
    return false;
  }
  // Appending whatever the position, and readable for the end of what is already there.
  file_ = Platform::OpenToAppend(path_);
  if (file_ == nullptr) {
    Fail("can't open " + path_.u8string() + ": " + SystemReason(), now);
    return false;
  }
  // Unbuffered: each line goes to the operating system in the call that writes it.
  std::setvbuf(file_, nullptr, _IONBF, 0);
  size_ = std::filesystem::file_size(path_, error);
  if (error) size_ = 0;
  static const std::string kDroppedEnd = DroppedLine("").substr(sizeof "{\"time\":\"\"" - 1);
  std::string end(std::min<std::uint64_t>(size_, kDroppedEnd.size()), '\0');
  if (!end.empty() && std::fseek(file_, -static_cast<long>(end.size()), SEEK_END) == 0) {
    end.resize(std::fread(end.data(), 1, end.size(), file_));
  }
  std::fseek(file_, 0, SEEK_END);  // a write after a read needs a seek between them
  ends_mid_line_ = !end.empty() && end.back() != '\n';
  dropped_ = end == kDroppedEnd;
  return true;
}

bool AuditLog::Append(const std::string& line, std::int64_t now) {
  const std::size_t written = std::fwrite(line.data(), 1, line.size(), file_);
  size_ += written;
  if (written == line.size()) {
    ends_mid_line_ = false;
    return true;
  }
  Fail("can't write to " + path_.u8string() + ": " + SystemReason(), now);
  Close();  // the next record opens the file again, and finds how it ends
  return false;
}

void AuditLog::Close() noexcept {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

void AuditLog::Fail(const std::string& what, std::int64_t now) {
  if (last_warning_ && now - *last_warning_ < kWarningInterval) return;
  last_warning_ = now;
  warn_("Audit log: " + what + "; commands are not recorded while this lasts");
}

}  // namespace Tallyrook
