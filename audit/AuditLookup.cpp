#include "AuditLookup.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "DayFileLines.h"
#include "DayFileSeek.h"
#include "Platform.h"
#include "ShownText.h"
#include "UtcTime.h"

namespace Tallyrook {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kBlockBytes = 64 * 1024;
constexpr std::size_t kMostSkippedShown = 5;

// The line cut to `limit` bytes, at a character's start, saying how much was left out.
std::string CutLine(std::string line, std::size_t limit) {
  if (line.size() <= limit) return line;
  constexpr std::size_t kRoom = 32;  // " … [NNNNNNNNNN more bytes]"
  std::size_t cut = limit - kRoom;
  while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
  const std::size_t left_out = line.size() - cut;
  line.resize(cut);
  return line + " \xE2\x80\xA6 [" + std::to_string(left_out) + " more bytes]";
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

// One lookup: lines taken newest first until enough match, the bytes run out, or a record
// before --since is read.
class Search {
 public:
  Search(const AuditLookup& lookup, std::uint64_t byte_bound)
      : lookup_(lookup), bytes_left_(byte_bound) {}

  bool Done() const noexcept { return found_.newest.size() >= lookup_.last || before_since_; }
  bool BytesLeft() const noexcept { return bytes_left_ > 0; }
  void Skipped(std::string why) { found_.skipped.push_back(std::move(why)); }

  // Reads the file from the byte `end` back, line by line. A line is whole once the line feed
  // before it is read; the file's first line once its first byte is.
  void ReadBackwards(std::FILE* file, std::uint64_t end_of_reading, const fs::path& path,
                     std::int64_t day) {
    day_ = day;
    std::vector<char> block(kBlockBytes);
    std::string carry;      // the bytes read of the line whose start is not read yet
    bool too_long = false;  // that line is longer than any record, and is passed over
    std::uint64_t at = end_of_reading;
    while (at > 0 && !Done()) {
      if (bytes_left_ == 0) {
        stopped_ = true;
        return;
      }
      const auto count =
          static_cast<std::size_t>(std::min<std::uint64_t>({kBlockBytes, at, bytes_left_}));
      at -= count;
      if (!Platform::ReadAt(file, at, block.data(), count)) {
        const std::error_code error(errno, std::generic_category());
        throw std::runtime_error("cannot read " + path.u8string() + ": " + error.message());
      }
      bytes_left_ -= count;
      found_.bytes_read += count;
      std::size_t end = count;
      for (std::size_t feed = end; !Done() && feed-- > 0;) {
        if (block[feed] != '\n') continue;
        const std::string_view piece(block.data() + feed + 1, end - feed - 1);
        const std::uint64_t start = at + feed + 1;
        if (end == count && (!carry.empty() || too_long)) {
          if (!too_long) Take(carry.insert(0, piece), start);
          carry.clear();
          too_long = false;
        } else {
          Take(piece, start);
        }
        end = feed;
      }
      if (end == count) {
        carry.insert(0, block.data(), end);
      } else if (!Done()) {
        carry.assign(block.data(), end);
      }
      if (carry.size() > kMaxAuditLineBytes) {
        carry.clear();
        too_long = true;
      }
    }
    if (at == 0 && !too_long && !Done()) Take(carry, 0);
  }

  LookupFound Finish(bool more_files) {
    if ((stopped_ || more_files) && !Done() && bytes_left_ == 0) {
      found_.searched_back_to =
          oldest_time_.empty() ? "" : oldest_time_.substr(0, 19) + "Z";  // to the second
    }
    return std::move(found_);
  }

 private:
  void Take(std::string_view line, std::uint64_t start) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // a line ending CR LF
    if (line.empty() || lookup_.leave_out == LinePlace{day_, start}) return;
    std::optional<AuditEntry> parsed;
    const std::optional<AuditLineFields> fields = ReadLineFields(line, parsed);
    if (!fields) return;
    oldest_time_.assign(fields->time);
    const std::string& since = lookup_.query.since;
    if (!since.empty() && !IsPast(fields->time, since, TimeEdge::Since)) {
      before_since_ = true;  // and so is every record before it
      return;
    }
    if (!MatchesQuery(*fields, lookup_.query)) return;
    if (!parsed) parsed = ReadAuditLine(line);
    if (parsed) found_.newest.push_back(std::move(*parsed));
  }

  const AuditLookup& lookup_;
  std::uint64_t bytes_left_;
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
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(OpenDayFile(path, problem),
                                                               &std::fclose);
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
