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
#include <tuple>

#include "AuditLog.h"
#include "CaseFolding.h"
#include "DayFileLines.h"
#include "DayFileSeek.h"
#include "Platform.h"
#include "JsonString.h"
#include "ShownCharacters.h"
#include "UtcTime.h"

namespace Tallyrook {

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Whole texts equal with A-Z folded; every other byte, a NUL too, is itself.
bool SameFoldingAZ(std::string_view a, std::string_view b) noexcept {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return FoldAZ(x) == FoldAZ(y); });
}

// Whether the name, case-folded, is `folded`: A-Z folded alone where the name is ASCII, as most
// are.
bool IsFoldedName(std::string_view name, std::string_view folded) {
  const bool ascii = std::all_of(name.begin(), name.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  return ascii ? SameFoldingAZ(name, folded) : FoldCase(name) == folded;
}

// Whether the record names the command `name`, as its line's first or any other.
bool NamesCommand(const AuditLineFields& fields, std::string_view name) noexcept {
  return SameFoldingAZ(fields.word, name) ||
         std::any_of(fields.words.begin(), fields.words.end(),
                     [name](std::string_view word) { return SameFoldingAZ(word, name); });
}

// The longest part of a filter's text that a matching line holds byte for byte, A-Z in any case:
// no byte the line may write escaped (a quote, a backslash, a control), and, for a text compared
// case-folded, nothing but ASCII and no s or k, which ſ and the Kelvin sign fold to.
std::string LiteralPart(std::string_view text, bool case_folded) {
  const auto plain = [case_folded](unsigned char c) {
    if (c < 0x20 || c == '"' || c == '\\') return false;
    return !case_folded || (c < 0x80 && c != 's' && c != 'k');
  };
  std::string_view best;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = at;
    while (end < text.size() && plain(static_cast<unsigned char>(text[end]))) ++end;
    if (end - at > best.size()) best = text.substr(at, end - at);
    at = end + 1;
  }
  return std::string(best);
}

// A name of digits and dashes with the day files' extension in any letter case, which the
// plugin would not have written: no real date, or a letter case that Windows would take for
// another file's name.
bool LooksLikeADayFile(const fs::path& file) {
  const std::string name = FoldCase(file.filename().u8string());
  const std::size_t stem = name.size() - std::min(name.size(), kDayFileExtension.size());
  return stem > 0 && name.compare(stem, std::string::npos, kDayFileExtension) == 0 &&
         name[0] >= '0' && name[0] <= '9' &&
         std::all_of(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(stem),
                     [](char c) { return (c >= '0' && c <= '9') || c == '-'; });
}

// The first day of `bound` (a day or a time); none without a bound.
std::optional<std::int64_t> DayOfBound(const std::string& bound) {
  if (bound.empty()) return std::nullopt;
  return ParseDay(std::string_view(bound).substr(0, 10));
}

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
    std::FILE* opened = OpenDayFile(file, problem);
    if (opened == nullptr) {
      errors_ << file.u8string() << ": " << problem << ", skipped\n";
      return;
    }
    std::uint64_t start = 0;
    std::error_code error;
    const std::uintmax_t size = fs::file_size(file, error);
    if (!error && !query_.since.empty() && DayOfBound(query_.since) == day) {
      start = FirstRecordPast(opened, size, query_.since, TimeEdge::Since).value_or(0);
      seeked_ = start != 0;
    }
    lines_ = std::make_unique<DayFileLines>(opened, start);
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

// The matching commands as a session the replay reads, written as they come, and each player's
// latest name, groups and administrator bit as its players file, written at the end: only the
// players stay in memory.
class SessionExport {
 public:
  explicit SessionExport(const AuditQuery& query)
      : query_(query), session_(fs::u8path(query.session_out), std::ios::binary) {
    if (!session_) throw std::runtime_error("cannot write " + query.session_out);
  }

  void Add(const AuditEntry& entry, const std::string& where, std::ostream& errors) {
    if (entry.dropped) return;
    const AuditRecord& record = entry.record;
    Json event = {{SchemaOf(record.kind)->name, record.command}};
    if (HasPlayer(record.kind)) {
      if (!record.steam_id) {
        errors << where << ": no Steam ID, so not in the session\n";
        return;
      }
      event["player"] = *record.steam_id;
      Json& player = players_[*record.steam_id];
      if (player.is_null()) player = {{"name", ""}, {"groups", Json::array()}, {"admin", false}};
      if (record.steam_name) player["name"] = *record.steam_name;
      if (record.groups) player["groups"] = *record.groups;
      if (record.admin) player["admin"] = *record.admin;
    }
    session_ << event.dump() << "\n";
    ++commands_;
  }

  void Finish(std::ostream& out) {
    std::ofstream players_file(fs::u8path(query_.players_out), std::ios::binary);
    if (!players_file) throw std::runtime_error("cannot write " + query_.players_out);
    players_file << players_.dump(2) << "\n";
    out << "wrote " << commands_ << " commands to " << query_.session_out << " and "
        << players_.size() << " players to " << query_.players_out << "\n";
  }

 private:
  const AuditQuery& query_;
  std::ofstream session_;
  Json players_ = Json::object();
  std::size_t commands_ = 0;
};

}  // namespace

namespace {

// A field that the plugin writes plain (a Steam ID, a channel's tag, a reason): as it is, unless a
// line not of the plugin's writing holds there a character that does not show as it is.
std::string Plain(const std::string& text) {
  return IsShowable(text) ? text : ShownJson(text);
}

// "#tag", or for a line reported to several channels "#tag1 #tag2".
std::string Channels(const AuditRecord& record) {
  if (!record.channels || record.channels->empty()) return "#" + Plain(record.channel);
  std::string shown;
  for (const std::string& channel : *record.channels) {
    shown += (shown.empty() ? "#" : " #") + Plain(channel);
  }
  return shown;
}

}  // namespace

std::string AuditTextLine(const AuditEntry& entry) {
  const AuditRecord& record = entry.record;
  if (entry.dropped) return record.time + "  records dropped: " + Plain(*entry.dropped);
  std::string who = "RCON";
  if (HasPlayer(record.kind)) {
    who = record.steam_name ? ShownJson(*record.steam_name) : "(name unknown)";
    who += " (" + (record.steam_id ? Plain(*record.steam_id) : "Steam ID unknown") + ")";
    if (record.admin.value_or(false)) who += " admin";
  }
  return record.time + "  " + SchemaOf(record.kind)->name + "  " + who + "  " +
         ShownJson(record.command) + "  " + Channels(record) +
         (record.relayed ? "" : " (not relayed)");
}

std::optional<LiteralSearch> SearchedLiteral(const AuditQuery& query) {
  std::string literal;
  for (const auto& [text, whole, case_folded] :
       {std::tuple{&query.player, true, true}, std::tuple{&query.command, true, false},
        std::tuple{&query.text, false, true}}) {
    if (text->empty()) continue;
    std::string part = LiteralPart(*text, case_folded);
    if (whole && part.size() == text->size()) part = '"' + part + '"';
    if (part.size() > literal.size()) literal = std::move(part);
  }
  if (query.kind && literal.empty()) literal = '"' + std::string(SchemaOf(*query.kind)->name) + '"';
  if (literal.size() < 2) return std::nullopt;
  return LiteralSearch(std::move(literal), true);
}

std::optional<AuditLineFields> ReadLineFields(std::string_view line,
                                              std::optional<AuditEntry>& parsed) {
  if (std::optional<AuditLineFields> fields = ScanAuditLine(line)) return fields;
  parsed = ReadAuditLine(line);
  if (!parsed) return std::nullopt;
  return FieldsOf(*parsed);
}

void SetAuditFilter(AuditQuery& query, std::string_view option, const std::string& value,
                    std::int64_t now) {
  const std::string name(option);
  if (value.empty()) throw std::invalid_argument(name + " takes a value, not an empty text");
  const auto set_once = [&name](std::string& filter, std::string to) {
    if (!filter.empty()) throw std::invalid_argument(name + " is given twice");
    filter = std::move(to);
  };
  if (option == "--since" || option == "--until") {
    const auto time = AuditTimeBound(value, now);
    if (!time) {
      throw std::invalid_argument(
          name +
          " takes a real UTC day or time (2026-12-12, 2026-12-12T18:03, 2026-12-12T18:03:09 or "
          "2026-12-12T18:03:09.250), a time before now (30m, 2h, 3d), today or yesterday, not " +
          value);
    }
    set_once(option == "--since" ? query.since : query.until, *time);
  } else if (option == "--player") {
    set_once(query.player, FoldCase(value));
  } else if (option == "--command") {
    set_once(query.command, value);
  } else if (option == "--text") {
    set_once(query.text, FoldCase(value));
  } else if (option == "--kind") {
    if (query.kind) throw std::invalid_argument(name + " is given twice");
    const KindSchema* schema = SchemaNamed(FoldCase(value));
    if (schema == nullptr)
      throw std::invalid_argument("KIND is chat, console or rcon, not " + value);
    query.kind = schema->kind;
  } else {
    throw std::invalid_argument("unknown option " + name);
  }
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

std::optional<std::string> AuditTimeBound(const std::string& text, std::int64_t now) {
  const std::string word = FoldCase(text);
  if (word == "today" || word == "yesterday")
    return DayText(DayOf(now) - (word == "today" ? 0 : 1));
  // A count of minutes, hours or days before now, as far back as a server keeps records.
  constexpr std::pair<char, std::int64_t> kUnits[] = {
      {'m', 60'000}, {'h', 3'600'000}, {'d', kMillisecondsPerDay}};
  const bool count =
      word.size() >= 2 && word.size() <= 6 &&
      std::all_of(word.begin(), word.end() - 1, [](char c) { return c >= '0' && c <= '9'; });
  for (const auto& [unit, milliseconds] : kUnits) {
    if (count && word.back() == unit) {
      const std::string time =
          IsoTime(now - std::stoll(word.substr(0, word.size() - 1)) * milliseconds);
      return time.substr(0, time.size() - 1);  // without its Z
    }
  }
  std::string bound = text;
  if (!bound.empty() && bound.back() == 'Z') bound.pop_back();
  if (!IsRealTimePart(bound)) return std::nullopt;
  return bound;
}

bool MatchesQuery(const AuditLineFields& fields, const AuditQuery& query) {
  const std::string_view time = fields.time;
  if (!query.since.empty() && !IsPast(time, query.since, TimeEdge::Since)) return false;
  if (!query.until.empty() && IsPast(time, query.until, TimeEdge::Until)) return false;
  const bool filters_commands =
      !query.player.empty() || !query.command.empty() || !query.text.empty() || query.kind;
  if (fields.dropped) return !filters_commands;
  if (query.kind && fields.kind != *query.kind) return false;
  if (!query.command.empty() && !NamesCommand(fields, query.command)) return false;
  if (!query.player.empty() && fields.steam_id != std::string_view(query.player) &&
      !(fields.steam_name && IsFoldedName(*fields.steam_name, query.player))) {
    return false;
  }
  return query.text.empty() || FoldCase(fields.CommandText()).find(query.text) != std::string::npos;
}

void ShowAudit(const std::vector<std::string>& folders, const AuditQuery& query, std::ostream& out,
               std::ostream& errors, const WaitForRecords& wait) {
  std::vector<FolderRecords> sources;
  sources.reserve(folders.size());
  for (const std::string& folder : folders) sources.emplace_back(folder, query, errors);
  std::optional<SessionExport> session;
  if (!query.session_out.empty()) session.emplace(query);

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
    if (query.jsonl && !session) {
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
