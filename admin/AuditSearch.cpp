#include "AuditSearch.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <stdexcept>
#include <system_error>

#include "AuditText.h"
#include "DayFileLines.h"
#include "DayFileSeek.h"
#include "DayFiles.h"
#include "JsonString.h"
#include "PlatformFiles.h"
#include "SessionWriter.h"
#include "UtcTime.h"

namespace Tallyrook {

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// A matching line, in its reader's buffer until that reader reads on, which it does only once
// the line is printed.
struct Match {
  std::string_view line;
  std::string_view scanned_time;           // in the line, when the scan took it
  std::optional<std::string> parsed_time;  // when the scan did not take it
  const fs::path* file;                    // where it stands, named only where a message needs it
  std::uint64_t number;
  std::optional<std::uint64_t> byte;  // in a file read from after its start, instead of the number

  std::string_view Time() const noexcept {
    return parsed_time ? std::string_view(*parsed_time) : scanned_time;
  }
  std::string Where() const {
    return file->u8string() +
           (byte ? " at byte " + std::to_string(*byte) : ":" + std::to_string(number));
  }
};

// The day files of one folder in the query's days, read in order, and the next ones as they
// appear.
class FolderRecords {
 public:
  FolderRecords(std::string folder, const AuditQuery& query, std::ostream& errors)
      : folder_(std::move(folder)),
        query_(query),
        errors_(errors),
        literal_(SearchedLiteral(query)) {
    ListNewFiles();
  }

  const std::string& Folder() const noexcept { return folder_; }

  // The next matching line; none when there is nothing more to read for now. While following,
  // the newest file's last line is read only once it is whole.
  std::optional<Match> Next(bool following) {
    for (;;) {
      if (!lines_) {
        if (next_ == files_.size() && following) ListNewFiles();
        if (next_ == files_.size()) return std::nullopt;
        Open(files_[next_], days_[next_]);
        ++next_;
        continue;
      }
      const bool newest = next_ == files_.size();
      const DayFileLines::Next got =
          lines_->Read(following && (newest || finishing_), literal_ ? &*literal_ : nullptr);
      switch (got.kind) {
        case DayFileLines::Kind::Line:
        case DayFileLines::Kind::LastLine:
          if (auto match = Matching(got)) return match;
          break;
        case DayFileLines::Kind::TooLong:
          errors_ << Where(got) << ": longer than " << kMaxAuditLineBytes
                  << " bytes, so not a record the plugin wrote; skipped unread\n";
          break;
        case DayFileLines::Kind::Failed: {
          const std::error_code error(errno, std::generic_category());  // before any output
          errors_ << current_.u8string() << ": can't read on after line " << got.number << " ("
                  << error.message() << ")\n";
          lines_.reset();
          break;
        }
        case DayFileLines::Kind::End:
          if (following && newest) {
            if (!lines_->StillReads(current_)) {
              // As tail -F does: a file truncated or rotated under the reader is a new file.
              errors_ << current_.u8string()
                      << ": truncated or replaced while followed; read again from its start\n";
              Open(files_[next_ - 1], days_[next_ - 1]);
              break;
            }
            ListNewFiles();
            if (next_ == files_.size()) return std::nullopt;
            // A new day's file: the writer has moved on, but a line it was writing may still
            // be completing, and gets one more wait.
            if (lines_->HasPartLine()) {
              finishing_ = true;
              return std::nullopt;
            }
          } else if (finishing_) {
            finishing_ = false;  // the next read takes what is left as the file's last line
          } else {
            lines_.reset();
          }
          break;
      }
    }
  }

 private:
  std::string Where(const DayFileLines::Next& got) const {
    return Match{{}, {}, std::nullopt, &current_, got.number, Byte(got)}.Where();
  }
  std::optional<std::uint64_t> Byte(const DayFileLines::Next& got) const {
    return seeked_ || literal_ ? std::optional<std::uint64_t>(got.offset) : std::nullopt;
  }

  std::optional<Match> Matching(const DayFileLines::Next& got) {
    std::optional<AuditEntry> entry;
    const std::optional<AuditLineFields> fields = ReadLineFields(got.text, entry);
    if (!fields) {
      errors_ << Where(got) << ": not a record, skipped"
              << (got.kind == DayFileLines::Kind::LastLine
                      ? " (the last line, cut short: the server stopped while writing it)"
                      : "")
              << "\n";
      return std::nullopt;
    }
    if (entry && entry->repeated_key) {
      errors_ << Where(got) << ": the key " << ShownJson(*entry->repeated_key)
              << " is given twice; its last value is read\n";
    }
    if (fields->time.substr(0, day_text_.size()) != day_text_) {
      errors_ << Where(got) << ": a record of " << fields->time.substr(0, day_text_.size())
              << " in the file of " << day_text_ << "; matched by its own time\n";
    }
    if (until_day_ && IsPast(fields->time, query_.until, TimeEdge::Until)) {
      lines_.reset();  // the records after it are later still
      return std::nullopt;
    }
    if (!MatchesQuery(*fields, query_)) return std::nullopt;
    Match match{got.text, {}, std::nullopt, &files_[next_ - 1], got.number, Byte(got)};
    if (entry) {
      match.parsed_time = std::move(entry->record.time);
    } else {
      match.scanned_time = fields->time;
    }
    return match;
  }

  // Adds the day files in the query's days named after those already listed, oldest first, and
  // names each file named like a day file that is not one, once.
  void ListNewFiles() {
    std::vector<fs::path> misnamed;
    for (auto& [day, path] : DayFilesOf(fs::u8path(folder_), query_, &misnamed)) {
      if (!listed_until_ || day > *listed_until_) {
        files_.push_back(std::move(path));
        days_.push_back(day);
        listed_until_ = day;
      } else if (std::find(days_.begin(), days_.end(), day) == days_.end() &&
                 files_named_.insert(path).second) {
        errors_ << path.u8string()
                << ": appeared after later days were read; not read (search again to read it)\n";
      }
    }
    for (const fs::path& file : misnamed) {
      if (!files_named_.insert(file).second) continue;
      errors_ << file.u8string()
              << ": not a day file (the plugin names them YYYY-MM-DD.jsonl, of a real date), "
                 "not read\n";
    }
  }

  // Opens a day file, or names why it is passed over. In the day of --since, reading starts at
  // the first record of its time.
  void Open(const fs::path& file, std::int64_t day) {
    current_ = file;
    day_text_ = DayText(day);
    seeked_ = false;
    std::string problem;
    DayFile opened = OpenDayFile(file, problem);
    if (!opened) {
      errors_ << file.u8string() << ": " << problem << ", skipped\n";
      return;
    }
    std::uint64_t start = 0;
    std::error_code error;
    const std::uintmax_t size = fs::file_size(file, error);
    if (!error && !query_.since.empty() && DayOfBound(query_.since) == day) {
      start = FirstRecordPast(opened.get(), size, query_.since, TimeEdge::Since).value_or(0);
      seeked_ = start != 0;
    }
    lines_ = std::make_unique<DayFileLines>(std::move(opened), start);
    until_day_ = !query_.until.empty() && DayOfBound(query_.until) == day;
  }

  const std::string folder_;
  const AuditQuery& query_;
  std::ostream& errors_;
  const std::optional<LiteralSearch> literal_;
  std::deque<fs::path> files_;  // a deque: a match points at its file while more are listed
  std::deque<std::int64_t> days_;
  std::set<fs::path> files_named_;  // misnamed or late: each is named once
  std::size_t next_ = 0;
  std::optional<std::int64_t> listed_until_;
  fs::path current_;
  std::string day_text_;    // "YYYY-MM-DD" of the file read
  bool seeked_ = false;     // read from a record after its start: lines are named by their byte
  bool until_day_ = false;  // the day of --until: reading ends at the first record after it
  bool finishing_ = false;  // a later day's file appeared: the last line gets one more wait
  std::unique_ptr<DayFileLines> lines_;
};

// The matching commands as a session the replay reads, and their players as its players file.
class SessionExport {
 public:
  explicit SessionExport(const AuditOutput& output) : writer_(output.session, output.players) {}

  void Add(const AuditEntry& entry, const std::string& where, std::ostream& errors) {
    if (entry.dropped) return;
    const AuditRecord& record = entry.record;
    if (!HasPlayer(record.kind))
      return writer_.Add(EventKindOf(record.kind), record.command, nullptr);
    if (!record.steam_id) {
      errors << where << ": no Steam ID, so not in the session\n";
      return;
    }
    const SessionPlayer player{*record.steam_id, record.steam_name, record.groups, record.admin};
    writer_.Add(EventKindOf(record.kind), record.command, &player);
  }

  void Finish(std::ostream& out) {
    writer_.Finish();
    out << "wrote " << writer_.Commands() << " commands to " << writer_.SessionPath() << " and "
        << writer_.Players() << " players to " << writer_.PlayersPath() << "\n";
  }

 private:
  static EventKind EventKindOf(CommandKind kind) noexcept {
    switch (kind) {
      case CommandKind::Chat:
        return EventKind::Chat;
      case CommandKind::Console:
        return EventKind::Console;
      case CommandKind::Rcon:
        break;
    }
    return EventKind::Rcon;
  }

  SessionWriter writer_;
};

}  // namespace

void ShowAudit(const std::vector<std::string>& folders, const AuditQuery& query,
               const AuditOutput& output, std::ostream& out, std::ostream& errors,
               const WaitForRecords& wait) {
  std::vector<FolderRecords> sources;
  sources.reserve(folders.size());
  for (const std::string& folder : folders) sources.emplace_back(folder, query, errors);
  std::optional<SessionExport> session;
  if (!output.session.empty()) session.emplace(output);

  const bool following = static_cast<bool>(wait);
  std::vector<std::optional<Match>> heads(sources.size());
  for (;;) {
    std::optional<std::size_t> oldest;
    for (std::size_t i = 0; i < sources.size(); ++i) {
      if (!heads[i]) heads[i] = sources[i].Next(following);
      if (heads[i] && (!oldest || heads[i]->Time() < heads[*oldest]->Time())) oldest = i;
    }
    if (!oldest) {
      out.flush();
      if (following && wait()) continue;
      break;
    }
    const Match match = std::move(*heads[*oldest]);
    heads[*oldest].reset();
    if (output.jsonl && !session) {
      out << match.line << "\n";
      continue;
    }
    const std::optional<AuditEntry> entry = ReadAuditLine(match.line);
    if (!entry) continue;  // none: the scan takes only lines the parse takes
    if (session) {
      session->Add(*entry, match.Where(), errors);
    } else {
      if (sources.size() > 1) out << sources[*oldest].Folder() << "  ";
      out << AuditTextLine(*entry) << "\n";
    }
  }
  if (session) session->Finish(out);
}

}  // namespace Tallyrook
