// The audit search as the admin's program runs it: what it reads, what it names and passes
// over, several folders at once, and records followed as the plugin's writer appends them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "AuditLineAgreement.h"
#include "AuditLog.h"
#include "AuditSearch.h"
#include "AuditText.h"
#include "DayFileLines.h"
#include "EmulatedServerFixture.h"
#include "LiteralSearch.h"
#include "ShortReads.h"
#include "UtcTime.h"

namespace {

namespace fs = std::filesystem;
using Tallyrook::AuditQuery;

std::string RconLine(const char* time, const char* command) {
  return AuditLine(time, Tallyrook::CommandKind::Rcon, nullptr, nullptr, command, command, true);
}

struct Shown {
  std::string out;
  std::string err;
};

// One line of text each, or with `jsonl` the lines as written.
Shown Show(const std::vector<fs::path>& folders, const AuditQuery& query, bool jsonl = false) {
  std::vector<std::string> names;
  for (const fs::path& folder : folders) names.push_back(folder.u8string());
  std::ostringstream out;
  std::ostringstream err;
  Tallyrook::AuditOutput output;
  output.jsonl = jsonl;
  Tallyrook::ShowAudit(names, query, output, out, err);
  return {out.str(), err.str()};
}

class AuditSearchTest : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = UniqueTestFolder(); }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_;
};

TEST_F(AuditSearchTest, EveryFileAndLineNotReadIsNamedAndNothingHangs) {
  const std::string first = RconLine("2026-12-01T10:00:00.000Z", "SaveWorld");
  const std::string second = RconLine("2026-12-01T11:00:00.000Z", "ListPlayers");
  // Lines over the bound between records, one just over it and one longer than what is read
  // at once: passed over without being kept whole.
  std::ofstream(folder_ / "2026-12-01.jsonl", std::ios::binary)
      << first << std::string(Tallyrook::kMaxAuditLineBytes + 1, 'x') << "\n"
      << std::string(3 * Tallyrook::kMaxAuditLineBytes, 'y') << "\n"
      << second;
  fs::create_directories(folder_ / "2026-12-02.jsonl");
  std::string expected_err;
  for (const char* line : {":2", ":3"}) {
    expected_err += (folder_ / "2026-12-01.jsonl").u8string() + line + ": longer than " +
                    std::to_string(Tallyrook::kMaxAuditLineBytes) +
                    " bytes, so not a record the plugin wrote; skipped unread\n";
  }
  expected_err += (folder_ / "2026-12-02.jsonl").u8string() + ": not a regular file, skipped\n";
#ifndef _WIN32
  // A FIFO would wait for a writer for good if it were opened; a dangling link has no file.
  ASSERT_EQ(mkfifo((folder_ / "2026-12-03.jsonl").c_str(), 0600), 0);
  fs::create_symlink(folder_ / "gone.jsonl", folder_ / "2026-12-04.jsonl");
  expected_err += (folder_ / "2026-12-03.jsonl").u8string() + ": not a regular file, skipped\n" +
                  (folder_ / "2026-12-04.jsonl").u8string() +
                  ": can't open (No such file or directory), skipped\n";
#endif
  // Names the plugin would not write: no real date, or another letter case.
  std::string misnamed_err;
  for (const char* name :
       {"2026-01-01.JSONL", "2026-02-30.jsonl", "2026-1-07.jsonl", "2026-13-01.jsonl"}) {
    std::ofstream(folder_ / name, std::ios::binary) << first;
    misnamed_err += (folder_ / name).u8string() +
                    ": not a day file (the plugin names them YYYY-MM-DD.jsonl, of a real date), "
                    "not read\n";
  }
  std::ofstream(folder_ / "notes.jsonl", std::ios::binary) << first;  // not named like one
  // A record of another day, and one that gives a key twice: named, and read.
  std::string other_day = RconLine("2026-12-04T23:00:00.000Z", "Broadcast");
  std::string twice = RconLine("2026-12-05T01:00:00.000Z", "DoExit");
  twice.insert(twice.size() - 2, ",\"relayed\":false");
  std::ofstream(folder_ / "2026-12-05.jsonl", std::ios::binary) << other_day << twice;
  // A last line over the bound with no line feed after it: one line, passed over.
  std::ofstream(folder_ / "2026-12-06.jsonl", std::ios::binary)
      << std::string(Tallyrook::kMaxAuditLineBytes + 10, 'z');
  const std::string fifth = (folder_ / "2026-12-05.jsonl").u8string();
  const Shown shown = Show({folder_}, AuditQuery(), true);
  EXPECT_EQ(shown.out, first + second + other_day + twice);
  EXPECT_EQ(shown.err, misnamed_err + expected_err + fifth +
                           ":1: a record of 2026-12-04 in the file of 2026-12-05; matched by its "
                           "own time\n" +
                           fifth +
                           ":2: the key \"relayed\" is given twice; its last value is read\n" +
                           (folder_ / "2026-12-06.jsonl").u8string() + ":1: longer than " +
                           std::to_string(Tallyrook::kMaxAuditLineBytes) +
                           " bytes, so not a record the plugin wrote; skipped unread\n");
}

TEST_F(AuditSearchTest, SeveralFoldersAreMergedByTimeAndEachTextLineNamesItsFolder) {
  const fs::path island = folder_ / "island";
  const fs::path center = folder_ / "center";
  fs::create_directories(island);
  fs::create_directories(center);
  std::ofstream(island / "2026-12-01.jsonl", std::ios::binary)
      << RconLine("2026-12-01T10:00:00.000Z", "a") << RconLine("2026-12-01T12:00:00.000Z", "c");
  std::ofstream(island / "2026-12-02.jsonl", std::ios::binary)
      << RconLine("2026-12-02T09:00:00.000Z", "e");
  std::ofstream(center / "2026-12-01.jsonl", std::ios::binary)
      << RconLine("2026-12-01T11:00:00.000Z", "b") << RconLine("2026-12-01T13:00:00.000Z", "d");
  AuditQuery query;
  EXPECT_EQ(Show({island, center}, query, true).out, RconLine("2026-12-01T10:00:00.000Z", "a") +
                                                         RconLine("2026-12-01T11:00:00.000Z", "b") +
                                                         RconLine("2026-12-01T12:00:00.000Z", "c") +
                                                         RconLine("2026-12-01T13:00:00.000Z", "d") +
                                                         RconLine("2026-12-02T09:00:00.000Z", "e"));
  query.command = "D";
  EXPECT_EQ(Show({island, center}, query).out,
            center.u8string() + "  2026-12-01T13:00:00.000Z  rcon  RCON  \"d\"  #log\n");
}

// Names in five scripts and beyond, each asked in another letter case; the match is of a whole
// name, by simple case folding, which maps one character to one.
TEST_F(AuditSearchTest, PlayersAreFoundInAnyLetterCaseAndCommandsByTheirText) {
  struct Row {
    const char* name;
    const char* asked;
    bool found;
  };
  const Row rows[] = {
      {"Zo\xC3\xAB \xC3\x84rkwright", "zo\xC3\xAB \xC3\xA4RKWRIGHT", true},  // Latin
      {"\xCE\xA3\xCE\x9F\xCE\xA6\xCE\x99\xCE\x91", "\xCF\x83\xCE\xBF\xCF\x86\xCE\xB9\xCE\xB1",
       true},  // Greek
      {"\xD0\x94\xD0\x9C\xD0\x98\xD0\xA2\xD0\xA0\xD0\x98\xD0\x99",
       "\xD0\xB4\xD0\xBC\xD0\xB8\xD1\x82\xD1\x80\xD0\xB8\xD0\xB9", true},
      {"\xD4\xB1\xD5\x90\xD4\xB1\xD5\x84", "\xD5\xA1\xD6\x80\xD5\xA1\xD5\xB4", true},  // Armenian
      {"\xE1\x8E\xA0\xE1\x8E\xA1", "\xEA\xAD\xB0\xEA\xAD\xB1", true},  // Cherokee folds to capitals
      {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8", true},                  // Deseret, four bytes
      {"\xE2\x84\xAA"
       "elvin",
       "KELVIN", true},  // the Kelvin sign is a K
      {"Stra\xC3\x9F"
       "e",
       "STRASSE", false},              // no character becomes two
      {"Ada Lovelace", "ada", false},  // a whole name
  };
  std::string day;
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const std::string time = "2026-12-01T10:00:0" + std::to_string(i) + ".000Z";
    day += AuditLine(time.c_str(), Tallyrook::CommandKind::Chat, std::to_string(i + 1).c_str(),
                     rows[i].name, "/tp", "/tp", true);
  }
  std::ofstream(folder_ / "2026-12-01.jsonl", std::ios::binary) << day;
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].asked);
    AuditQuery query;
    Tallyrook::SetAuditFilter(query, "--player", rows[i].asked, 0);
    const std::string out = Show({folder_}, query).out;
    EXPECT_EQ(out.find("(" + std::to_string(i + 1) + ")") != std::string::npos, rows[i].found)
        << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), rows[i].found ? 1 : 0) << out;
  }

  std::ofstream(folder_ / "2026-12-02.jsonl", std::ios::binary)
      << AuditLine("2026-12-02T10:00:00.000Z", Tallyrook::CommandKind::Console, "7", "Ada",
                   "admincheat GiveItemNum 121 1 0 0", "GiveItemNum", true)
      << AuditLine("2026-12-02T11:00:00.000Z", Tallyrook::CommandKind::Console, "8", "Bob",
                   "KickPlayer Griefer", "KickPlayer", true)
      << AuditLine("2026-12-02T12:00:00.000Z", Tallyrook::CommandKind::Console, "8", "Bob",
                   "say \"\xC3\x84h\" [hidden]", "say", true);
  const struct {
    std::vector<std::pair<const char*, const char*>> filters;
    std::vector<const char*> commands;
  } searches[] = {
      {{{"--text", "giveitemnum 121"}}, {"admincheat GiveItemNum 121 1 0 0"}},
      {{{"--text", "GRIEFER"}}, {"KickPlayer Griefer"}},
      {{{"--text", "\"\xC3\xA4H\""}}, {"say \"\xC3\x84h\" [hidden]"}},  // escaped in the line
      {{{"--text", "GiveItemNum 121"}, {"--player", "bob"}}, {}},       // every filter must match
      {{{"--text", "i"}, {"--player", "bob"}, {"--kind", "CONSOLE"}},
       {"KickPlayer Griefer", "say \"\xC3\x84h\" [hidden]"}},
  };
  for (const auto& search : searches) {
    AuditQuery query;
    query.since = "2026-12-02";
    for (const auto& [option, value] : search.filters) {
      Tallyrook::SetAuditFilter(query, option, value, 0);
    }
    std::string expected;
    std::istringstream lines(Show({folder_}, query, true).out);
    std::vector<std::string> commands;
    for (std::string line; std::getline(lines, line);) {
      commands.push_back(Tallyrook::ReadAuditLine(line)->record.command);
    }
    EXPECT_EQ(commands, std::vector<std::string>(search.commands.begin(), search.commands.end()))
        << search.filters[0].second;
  }
}

// The block search against the plainest one, on texts made of few bytes so that near misses,
// letters in both cases and hits at either end of a sixteen-byte step are common.
TEST(LiteralSearchTest, FindsTheFirstPlaceAPlainSearchFinds) {
  std::mt19937 random(7);
  const std::string bytes = "aAbB\"\n\xC3\xA4";
  const auto text_of = [&](std::size_t size) {
    std::string text;
    for (std::size_t i = 0; i < size; ++i) text += bytes[random() % bytes.size()];
    return text;
  };
  const auto same = [](char x, char y) {
    const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return fold(x) == fold(y);
  };
  for (int round = 0; round < 20000; ++round) {
    const std::string literal = text_of(1 + random() % 5);
    const std::string text = text_of(random() % 80);
    const Tallyrook::LiteralSearch search(literal, true);
    const auto found = std::search(text.begin(), text.end(), literal.begin(), literal.end(), same);
    const char* const end = text.data() + text.size();
    ASSERT_EQ(search.Find(text.data(), end) - text.data(), found - text.begin())
        << literal << " in " << text;
  }
}

// The fuzzer's check, on each of its seeds and on the shapes where the scan once took what the
// parse refuses or read a field in its escaped form.
TEST(AuditLineAgreementTest, TheScanAndTheParseAgreeOnEverySeedAndShape) {
  std::vector<std::string> lines;
  for (const auto& seed :
       fs::directory_iterator(fs::path(TALLYROOK_SOURCE_DIR) / "fuzz" / "corpus" / "audit")) {
    std::ifstream file(seed.path(), std::ios::binary);
    lines.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  ASSERT_GE(lines.size(), 7u);
  const auto without_feed = [](std::string line) { return line.substr(0, line.size() - 1); };
  const std::string record = without_feed(RconLine("2026-12-01T10:00:00.000Z", "SaveWorld"));
  const std::string chat =
      without_feed(AuditLine("2026-12-01T10:00:00.000Z", Tallyrook::CommandKind::Chat, "76", "Ada",
                             "/tp home", "/tp", true));
  const auto replaced = [](std::string line, const std::string& from, const std::string& to) {
    return line.replace(line.find(from), from.size(), to);
  };
  for (const std::string& shape : {
           record, chat, replaced(record, "Save", "Sa\x1Fve"),  // a raw control
           replaced(record, "12-01T", "12-99T"),                // no such day
           replaced(record, "00.000Z", "00.0000Z"),             // a digit too many
           record + "x",                                        // bytes after the record
           without_feed(Tallyrook::DroppedLine("2026-12-01T10:00:00.000Z")) + "x",
           replaced(record, "\"word\":\"SaveWorld", "\"word\":\"Save\\u0001World"),
           replaced(chat, "\"76\"", "\"7\\\"6\""),          // an escaped Steam ID
           replaced(chat, "\"Ada\"", "\"A\\\\da\""),        // an escaped name
           replaced(chat, "/tp home", "/tp \\\"HOME\\\""),  // an escaped command
       }) {
    lines.push_back(shape);
  }
  for (const std::string& line : lines) EXPECT_EQ(audit_check::Disagreement(line), "") << line;
}

// Whatever a field holds, a record shows as one line that nothing in it can break or reverse:
// none of the characters that would stands in it as it is.
TEST(AuditTextLineTest, NoFieldCanBreakOrReverseItsLine) {
  for (const char* hostile : {"\n", "\r", "\x1B", "\x7F", "\xC2\x85", "\xD8\x9C", "\xE2\x80\x8E",
                              "\xE2\x80\x8F", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAA",
                              "\xE2\x80\xAE", "\xE2\x81\xA6", "\xE2\x81\xA9"}) {
    SCOPED_TRACE(::testing::PrintToString(std::string(hostile)));
    Tallyrook::AuditEntry entry;
    Tallyrook::AuditRecord& record = entry.record;
    record.time = "2026-12-01T10:00:00.000Z";
    record.steam_id = std::string("76") + hostile;
    record.steam_name = std::string("Ada") + hostile;
    record.command = std::string("fly") + hostile;
    record.channel = std::string("log") + hostile;
    EXPECT_EQ(Tallyrook::AuditTextLine(entry).find(hostile), std::string::npos);
    record.channels = std::vector<std::string>{"a", std::string("b") + hostile};
    EXPECT_EQ(Tallyrook::AuditTextLine(entry).find(hostile), std::string::npos);
    entry.dropped = std::string("full") + hostile;
    EXPECT_EQ(Tallyrook::AuditTextLine(entry).find(hostile), std::string::npos);
  }
}

TEST(AuditTimeBoundTest, TimesBeforeNowCountFromTheClockGiven) {
  const std::int64_t now =
      *Tallyrook::ParseDay("2026-12-13") * Tallyrook::kMillisecondsPerDay + 37'230'456;
  const std::pair<const char*, std::optional<std::string>> rows[] = {
      {"30m", "2026-12-13T09:50:30.456"},
      {"2H", "2026-12-13T08:20:30.456"},
      {"3d", "2026-12-10T10:20:30.456"},
      {"today", "2026-12-13"},
      {"Yesterday", "2026-12-12"},
      {"2026-12-12T18:03Z", "2026-12-12T18:03"},
      {"2026-12-12T23:59:59.999", "2026-12-12T23:59:59.999"},
      {"2026-12-12T23:59:60", std::nullopt},
      {"2026-12-12T23:60", std::nullopt},
      {"2w", std::nullopt},
      {"h", std::nullopt},
      {"-2h", std::nullopt},
      {"1234567h", std::nullopt},
      {"tomorrow", std::nullopt},
  };
  for (const auto& [text, bound] : rows)
    EXPECT_EQ(Tallyrook::AuditTimeBound(text, now), bound) << text;
}

// The day of --since is read from its first record at that time, found without reading the day;
// the day of --until up to the first record after it.
TEST_F(AuditSearchTest, TheSinceAndUntilOfOneDayAreFoundByBisectingItsFile) {
  std::string day;
  std::vector<std::string> lines;
  std::size_t no_record_at = 0;
  for (std::int64_t minute = 0; minute < 600; ++minute) {
    const std::string time = Tallyrook::IsoTime(
        *Tallyrook::ParseDay("2026-12-01") * Tallyrook::kMillisecondsPerDay + minute * 60'000);
    lines.push_back(RconLine(time.c_str(),
                             std::string(static_cast<std::size_t>(200 + minute % 7), 'x').c_str()));
    day += lines.back();
    if (minute == 300) {
      no_record_at = day.size();
      day += "a line that is no record\n";
    }
  }
  std::ofstream(folder_ / "2026-12-01.jsonl", std::ios::binary) << day;
  const struct {
    const char* since;
    const char* until;
    std::size_t first, last;  // the minutes of the first and last record printed
  } rows[] = {
      {"2026-12-01T00:00", "2026-12-01T09:59", 0, 599},
      {"2026-12-01T04:59", "2026-12-01T05:01", 299, 301},
      {"2026-12-01T05:00:30", "2026-12-01T05:02:59.999", 301, 302},
      {"2026-12-01T09:59", "2026-12-02", 599, 599},
  };
  for (const std::size_t most : kMostPerRead)
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(row.since) + " " + row.until + ", reads of at most " +
                   std::to_string(most));
      const ShortReads reads(most);
      AuditQuery query;
      query.since = row.since;
      query.until = row.until;
      const Shown shown = Show({folder_}, query, true);
      std::string expected;
      for (std::size_t i = row.first; i <= row.last; ++i) expected += lines[i];
      EXPECT_EQ(shown.out, expected);
      // The line that is no record is named only where it is read; after a seek by its byte, as
      // the lines before are not counted.
      std::string err;
      if (row.first <= 300 && row.last > 300) {
        err = (folder_ / "2026-12-01.jsonl").u8string() +
              (row.first == 0 ? ":302" : " at byte " + std::to_string(no_record_at)) +
              ": not a record, skipped\n";
      }
      EXPECT_EQ(shown.err, err);
    }
}

// Follows the folder, printing the lines as written, into streams that `wait` looks at.
void FollowLines(const fs::path& folder, std::ostream& out, std::ostream& err,
                 const Tallyrook::WaitForRecords& wait) {
  Tallyrook::AuditOutput output;
  output.jsonl = true;
  Tallyrook::ShowAudit({folder.u8string()}, AuditQuery(), output, out, err, wait);
}

std::int64_t follow_clock = 0;
std::int64_t FollowClock() noexcept {
  return follow_clock;
}

// Follows the folder while the plugin's own writer appends, across UTC midnight; a line being
// written is printed once it is whole, and never named as cut short.
TEST_F(AuditSearchTest, FollowingPrintsEachNewRecordOnceItIsWholeAcrossMidnight) {
  const std::int64_t day = *Tallyrook::ParseDay("2026-12-01") * Tallyrook::kMillisecondsPerDay;
  const std::string before = RconLine("2026-12-01T10:00:00.000Z", "SaveWorld");
  std::ofstream(folder_ / "2026-12-01.jsonl", std::ios::binary) << before;
  follow_clock = day + Tallyrook::kMillisecondsPerDay - 1;
  Tallyrook::AuditLog log(
      folder_, Tallyrook::AuditSettings{folder_.u8string(), 90, 256},
      [](const std::string& warning) { ADD_FAILURE() << warning; }, FollowClock);
  const std::string half = RconLine("2026-12-01T23:59:59.999Z", "half");
  std::ostringstream out;
  std::ostringstream err;
  int waits = 0;
  const auto write = [&](const char* command) {
    log.Write(
        AuditRecordOf("", Tallyrook::CommandKind::Rcon, nullptr, nullptr, command, command, true));
  };
  const auto append = [&](const std::string& text) {
    std::ofstream(folder_ / "2026-12-01.jsonl", std::ios::binary | std::ios::app) << text;
  };
  const Tallyrook::WaitForRecords wait = [&] {
    switch (++waits) {
      case 1:
        EXPECT_EQ(out.str(), before);
        write("Broadcast");
        return true;
      case 2:
        append(half.substr(0, 40));  // the writer in the middle of a line
        return true;
      case 3:
        EXPECT_EQ(out.str(), before + RconLine("2026-12-01T23:59:59.999Z", "Broadcast"));
        append(half.substr(40));
        follow_clock = day + Tallyrook::kMillisecondsPerDay;
        write("DestroyWildDinos");
        return true;
      default:
        return false;
    }
  };
  FollowLines(folder_, out, err, wait);
  EXPECT_EQ(out.str(), before + RconLine("2026-12-01T23:59:59.999Z", "Broadcast") + half +
                           RconLine("2026-12-02T00:00:00.000Z", "DestroyWildDinos"));
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(waits, 4);
}

// Following as tail -F does: a file truncated or replaced under the reader is read again from
// its start, a line still being written when the next day's file appears is completed, and a
// file for an earlier day that appears late is named.
TEST_F(AuditSearchTest, FollowingReadsARewrittenFileAgainAndCompletesALineAfterTheDayEnds) {
#ifdef _WIN32
  constexpr bool kReplaces = false;  // Windows renames nothing over a file open to read
#else
  constexpr bool kReplaces = true;
#endif
  const fs::path day = folder_ / "2026-12-01.jsonl";
  const std::string a = RconLine("2026-12-01T10:00:00.000Z", std::string(300, 'a').c_str());
  const std::string b = RconLine("2026-12-01T11:00:00.000Z", "b");
  const std::string c = RconLine("2026-12-01T12:00:00.000Z", "c");
  const std::string d = RconLine("2026-12-01T23:59:59.999Z", "d");
  const std::string e = RconLine("2026-12-02T00:00:00.000Z", "e");
  const std::string f = RconLine("2026-12-03T00:00:00.000Z", "f");
  std::ofstream(day, std::ios::binary) << a;
  std::ostringstream out;
  std::ostringstream err;
  std::string expected_err;
  const std::string rewritten =
      day.u8string() + ": truncated or replaced while followed; read again from its start\n";
  int waits = 0;
  const Tallyrook::WaitForRecords wait = [&] {
    switch (++waits) {
      case 1:
        EXPECT_EQ(out.str(), a);
        std::ofstream(day, std::ios::binary | std::ios::trunc) << b;
        expected_err += rewritten;
        return true;
      case 2:
        EXPECT_EQ(out.str(), a + b);
        if (kReplaces) {
          std::ofstream(folder_ / "new", std::ios::binary) << b << c;
          fs::rename(folder_ / "new", day);
          expected_err += rewritten;
        } else {
          std::ofstream(day, std::ios::binary | std::ios::app) << c;
        }
        return true;
      case 3:
        EXPECT_EQ(out.str(), a + b + (kReplaces ? b : "") + c);
        std::ofstream(day, std::ios::binary | std::ios::app) << d.substr(0, 30);
        std::ofstream(folder_ / "2026-12-02.jsonl", std::ios::binary) << e;
        std::ofstream(folder_ / "2026-11-30.jsonl", std::ios::binary) << a;
        expected_err += (folder_ / "2026-11-30.jsonl").u8string() +
                        ": appeared after later days were read; not read (search again to read "
                        "it)\n";
        return true;
      case 4:
        std::ofstream(day, std::ios::binary | std::ios::app) << d.substr(30);
        // A line that is never completed: once the next day's file is there and the line has
        // had its wait, it is named.
        std::ofstream(folder_ / "2026-12-02.jsonl", std::ios::binary | std::ios::app)
            << e.substr(0, 30);
        std::ofstream(folder_ / "2026-12-03.jsonl", std::ios::binary) << f;
        expected_err += (folder_ / "2026-12-02.jsonl").u8string() +
                        ":2: not a record, skipped (the last line, cut short: the server stopped "
                        "while writing it)\n";
        return true;
      case 5:
        return true;
      default:
        return false;
    }
  };
  FollowLines(folder_, out, err, wait);
  EXPECT_EQ(out.str(), a + b + (kReplaces ? b : "") + c + d + e + f);
  EXPECT_EQ(err.str(), expected_err);
  EXPECT_EQ(waits, 6);
}

}  // namespace
