// The audit file: every reported command appended as one line to the day's file, so that the
// record outlives the relay plugin, Discord and whoever deletes messages there.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "AuditRecord.h"
#include "AuditSettings.h"
#include "DayFiles.h"
#include "UtcTime.h"

namespace Tallyrook {

class AuditLog {
 public:
  using Clock = std::int64_t (*)() noexcept;  // milliseconds since 1970-01-01T00:00:00Z
  using Warn = std::function<void(const std::string&)>;

  // Deletes the day files older than KeepDays and opens today's file. A failure is warned, never
  // thrown: it costs records, not the load.
  AuditLog(std::filesystem::path folder, const AuditSettings& settings, Warn warn,
           Clock clock = SystemMilliseconds);
  ~AuditLog();
  AuditLog(const AuditLog&) = delete;
  AuditLog& operator=(const AuditLog&) = delete;

  // Writes the record with the time of writing, which also names its day's file, and hands its
  // line to the operating system before returning. A failure loses the record and is warned at
  // most once an hour; the next record tries again.
  void Write(AuditRecord record) noexcept;

  // The command in hand, named by the host's object that holds its text: the records written
  // until the next call are its record, which the lookup answering it leaves out.
  void Handling(const void* command);
  // Where the record of `command` went, when it is the command in hand and was recorded.
  std::optional<LinePlace> RecordOf(const void* command);

  // The folder of the day files.
  const std::filesystem::path& Folder() const noexcept { return folder_; }

 private:
  void StartDay(std::int64_t day, std::int64_t now);
  bool Open(std::int64_t now);
  // Writes the line; false when it failed, the file then closed.
  bool Append(const std::string& line, std::int64_t now);
  void Close() noexcept;
  void Fail(const std::string& what, std::int64_t now);

  std::mutex mutex_;
  const std::filesystem::path folder_;
  const std::int64_t keep_days_;
  const std::uint64_t max_bytes_;
  const Warn warn_;
  const Clock clock_;
  std::int64_t day_ = 0;
  std::filesystem::path path_;  // the day's file
  std::FILE* file_ = nullptr;
  std::uint64_t size_ = 0;
  bool dropped_ = false;        // the day's file ends in the dropped line
  bool ends_mid_line_ = false;  // a write or a crash left a part of a line
  std::optional<std::int64_t> last_warning_;
  std::string line_;
  const void* handling_ = nullptr;
  std::optional<LinePlace> handled_record_;
};

}  // namespace Tallyrook
