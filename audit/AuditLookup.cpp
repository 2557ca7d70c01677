#include "AuditLookup.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "AuditText.h"
#include "CutMarker.h"
#include "DayFileSeek.h"
#include "DayFiles.h"
#include "PlatformFiles.h"
#include "ShownCharacters.h"
#include "UtcTime.h"

namespace Tallyrook {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMostSkippedShown = 5;

// The line cut to `limit` bytes, at a character's start, saying how much was left out.
std::string CutLine(std::string line, std::size_t limit) {
  constexpr std::size_t kRoom = 32;  // " … [NNNNNNNNNN more bytes]"
  if (line.size() > limit) CutUtf8(line, limit - kRoom, " ", "bytes");
  return line;
}

std::string Usage() {
  return std::string("usage: ") + kAuditCommand + " " + kAuditFilterUsage + " [--last N]";
}

// What is wrong, cut so that the reply stays within one RCON response, then the usage.
[[noreturn]] void Refuse(const std::string& problem) {
  throw std::invalid_argument(CutLine(problem, kReplyLineBytes) + "; " + Usage());
}

// The words of the arguments, split at spaces; a word in double quotes may hold them.
std::vector<std::string> ArgumentWords(std::string_view text) {
  std::vector<std::string> words;
  std::size_t at = 0;
  for (;;) {
    at = text.find_first_not_of(' ', at);
    if (at == std::string_view::npos) return words;
    if (text[at] == '"') {
      const std::size_t close = text.find('"', at + 1);
      if (close == std::string_view::npos) Refuse("a double quote is not closed");
      words.emplace_back(text.substr(at + 1, close - at - 1));
      at = close + 1;
      if (at < text.size() && text[at] != ' ') Refuse("a closing double quote ends a word");
    } else {
      const std::size_t end = std::min(text.find(' ', at), text.size());
      words.emplace_back(text.substr(at, end - at));
      at = end;
    }
  }
}

std::size_t RecordCount(const std::string& value) {
  std::size_t count = 0;
  const bool digits =
      !value.empty() && value.size() <= 2 &&
      std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (digits) count = std::stoul(value);
  if (count < 1 || count > kMostRecords)
    Refuse("--last takes a number from 1 to " + std::to_string(kMostRecords) + ", not " + value);
  return count;
}

// One lookup: the day files read from their end back, a chunk at a time, until enough records
// match, the bytes run out, or a record before --since is read. Within a chunk, the lines are
// read forward, and only those that hold the filters' literal, where there is one.
class Search {
 public:
  Search(const AuditLookup& lookup, std::uint64_t byte_bound)
      : lookup_(lookup), literal_(SearchedLiteral(lookup.query)), bytes_left_(byte_bound) {}

  bool Done() const noexcept { return found_.newest.size() >= lookup_.last || before_since_; }
  bool BytesLeft() const noexcept { return bytes_left_ > 0; }
  void Skipped(std::string why) { found_.skipped.push_back(std::move(why)); }

  // Reads the file from the byte `end` back. A line is whole once the line feed before it is
  // read; the file's first line once its first byte is.
  void ReadBackwards(std::FILE* file, std::uint64_t end, const fs::path& path, std::int64_t day) {
    day_ = day;
    std::string carry;      // the start of the line that the newer chunk began within
    bool too_long = false;  // that line is longer than any record, and is passed over
    std::size_t chunk = kFirstChunkBytes;
    while (end > 0 && !Done()) {
      if (bytes_left_ == 0) {
        stopped_ = true;
        return;
      }
      const auto count =
          static_cast<std::size_t>(std::min<std::uint64_t>({chunk, end, bytes_left_}));
      chunk = std::min(2 * chunk, kLastChunkBytes);
      end -= count;
      buffer_.resize(count);
      if (!Platform::ReadAt(file, end, buffer_.data(), count)) {
        const std::error_code error(errno, std::generic_category());
        throw std::runtime_error("cannot read " + path.u8string() + ": " + error.message());
      }
      bytes_left_ -= count;
      found_.bytes_read += count;
      std::size_t stop = count;  // the lines read end before it
      if (too_long) {
        // Only the lines before the long one's start are whole.
        const std::size_t feed = buffer_.rfind('\n');
        if (feed == std::string::npos) continue;
        stop = feed + 1;
        too_long = false;
      } else {
        buffer_ += carry;
        stop = buffer_.size();
      }
      // The chunk's first line goes on in the older one, unless the file starts here.
      std::size_t first = 0;
      if (end > 0) first = std::min(buffer_.find('\n'), stop - 1) + 1;
      TakeLines(first, stop, end);
      carry.assign(buffer_, 0, first);
      if (carry.size() > kMaxAuditLineBytes) {
        carry.clear();
        too_long = true;
      }
    }
  }

  LookupFound Finish(bool more_files) {
    if (found_.newest.size() > lookup_.last) found_.newest.resize(lookup_.last);
    if ((stopped_ || more_files) && !Done() && bytes_left_ == 0) {
      found_.searched_back_to =
          oldest_time_.empty() ? "" : oldest_time_.substr(0, 19) + "Z";  // to the second
    }
    return std::move(found_);
  }

 private:
  static constexpr std::size_t kFirstChunkBytes = 64 * 1024;
  static constexpr std::size_t kLastChunkBytes = 1024 * 1024;

  // The lines of the buffer in [first, stop), which starts at the file's byte `at`: the matching
  // records newest first after those found already, and the time of the oldest.
  void TakeLines(std::size_t first, std::size_t stop, std::uint64_t at) {
    std::vector<AuditEntry> matching;
    bool oldest_known = false;
    for (std::size_t start = first; start < stop;) {
      std::size_t next = start;
      if (literal_ && oldest_known) {
        const char* const data = buffer_.data();
        const char* const hit = literal_->Find(data + start, data + stop);
        if (hit == data + stop) break;
        next = static_cast<std::size_t>(LineStart(data + start, hit) - data);
      }
      const std::size_t feed = std::min(buffer_.find('\n', next), stop);
      const std::string_view line =
          WithoutCarriageReturn(std::string_view(buffer_.data() + next, feed - next));
      start = feed + 1;
      if (line.empty() || lookup_.leave_out == LinePlace{day_, at + next}) continue;
      std::optional<AuditEntry> parsed;
      const std::optional<AuditLineFields> fields = ReadLineFields(line, parsed);
      if (!fields) continue;
      if (!oldest_known) {
        oldest_known = true;
        oldest_time_.assign(fields->time);
        // Times rise through a day file: every record before this one is before --since too.
        const std::string& since = lookup_.query.since;
        before_since_ = !since.empty() && !IsPast(fields->time, since, TimeEdge::Since);
      }
      if (!MatchesQuery(*fields, lookup_.query)) continue;
      if (!parsed) parsed = ReadAuditLine(line);
      if (parsed) matching.push_back(std::move(*parsed));
    }
    std::move(matching.rbegin(), matching.rend(), std::back_inserter(found_.newest));
  }

  const AuditLookup& lookup_;
  const std::optional<LiteralSearch> literal_;
  std::uint64_t bytes_left_;
  std::string buffer_;
  std::int64_t day_ = 0;
  bool stopped_ = false;
  bool before_since_ = false;
  std::string oldest_time_;
  LookupFound found_;
};

}  // namespace

AuditLookup ReadLookupArguments(std::string_view arguments, std::int64_t now) {
  // What is wrong is said with the argument in it: only text that shows as it is.
  if (!IsShowable(arguments)) Refuse("the arguments hold a control or formatting character");
  const std::vector<std::string> words = ArgumentWords(arguments);
  if (words.size() == 1 && words[0] == "--help") throw std::invalid_argument(Usage());
  AuditLookup lookup;
  bool last_given = false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& option = words[i];
    const bool filter = std::any_of(std::begin(kAuditFilterOptions), std::end(kAuditFilterOptions),
                                    [&](const char* known) { return option == known; });
    if (!filter && option != "--last") Refuse("unknown argument " + option);
    if (i + 1 == words.size()) Refuse(option + " needs a value");
    const std::string& value = words[++i];
    if (!filter) {
      if (std::exchange(last_given, true)) Refuse("--last is given twice");
      lookup.last = RecordCount(value);
      continue;
    }
    try {
      SetAuditFilter(lookup.query, option, value, now);
    } catch (const std::invalid_argument& problem) {
      Refuse(problem.what());
    }
  }
  return lookup;
}

LookupFound FindNewestRecords(const fs::path& folder, const AuditLookup& lookup,
                              std::uint64_t byte_bound) {
  auto files = DayFilesOf(folder, lookup.query);
  std::reverse(files.begin(), files.end());  // newest first
  const std::string& until = lookup.query.until;
  const std::optional<std::int64_t> until_day =
      until.empty() ? std::nullopt : ParseDay(std::string_view(until).substr(0, 10));
  Search search(lookup, byte_bound);
  std::size_t next = 0;
  for (; next < files.size() && !search.Done() && search.BytesLeft(); ++next) {
    const auto& [day, path] = files[next];
    std::string problem;
    const DayFile file = OpenDayFile(path, problem);
    std::error_code error;
    std::uint64_t end = file ? fs::file_size(path, error) : 0;
    if (file && error) problem = "can't read its size (" + error.message() + ")";
    if (!problem.empty()) {
      search.Skipped(path.filename().u8string() + ": " + problem);
      continue;
    }
    // In the day of --until, reading starts where the records after it start.
    if (until_day == day)
      end = FirstRecordPast(file.get(), end, until, TimeEdge::Until).value_or(end);
    search.ReadBackwards(file.get(), end, path, day);
  }
  return search.Finish(next < files.size());
}

std::string LookupReply(const LookupFound& found) {
  std::string end;
  if (found.newest.empty()) end += "no records match\n";
  for (std::size_t i = 0; i < found.skipped.size() && i < kMostSkippedShown; ++i) {
    end += CutLine("skipped " + found.skipped[i], kReplyLineBytes / 4) + "\n";
  }
  if (found.skipped.size() > kMostSkippedShown) {
    end += "\xE2\x80\xA6 " + std::to_string(found.skipped.size() - kMostSkippedShown) +
           " more day files skipped\n";
  }
  if (found.searched_back_to) {
    end += found.searched_back_to->empty()
               ? "searched back " + std::to_string(found.bytes_read) + " bytes and found no record"
               : "searched back to " + *found.searched_back_to;
    end += "\n";
  }
  const std::string more_room = "\xE2\x80\xA6 " + std::to_string(kMostRecords) +
                                " more, narrow the search";  // the longest such line
  std::string reply;
  std::size_t shown = 0;
  for (const AuditEntry& entry : found.newest) {
    const std::string line = CutLine(AuditTextLine(entry), kReplyLineBytes) + "\n";
    if (reply.size() + line.size() + end.size() + more_room.size() > kReplyBytes) break;
    reply += line;
    ++shown;
  }
  reply += end;
  if (shown < found.newest.size()) {
    reply += "\xE2\x80\xA6 " + std::to_string(found.newest.size() - shown) +
             " more, narrow the search\n";
  }
  if (!reply.empty()) reply.pop_back();  // lines between, none after
  return reply;
}

}  // namespace Tallyrook
