// The audit search as the admin's program runs it: what it reads, what it names and passes
// over, several folders at once, and records followed as the plugin's writer appends them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "AuditLog.h"
#include "AuditSearch.h"
#include "DayFileLines.h"
#include "EmulatedServerFixture.h"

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

Shown Show(const std::vector<fs::path>& folders, const AuditQuery& query,
           const Tallyrook::WaitForRecords& wait = nullptr) {
  std::vector<std::string> names;
  for (const fs::path& folder : folders) names.push_back(folder.u8string());
  std::ostringstream out;
  std::ostringstream err;
  Tallyrook::ShowAudit(names, query, out, err, wait);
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
  AuditQuery query;
  query.jsonl = true;
  const Shown shown = Show({folder_}, query);
  EXPECT_EQ(shown.out, first + second);
  EXPECT_EQ(shown.err, expected_err);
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
  query.jsonl = true;
  EXPECT_EQ(Show({island, center}, query).out, RconLine("2026-12-01T10:00:00.000Z", "a") +
                                                   RconLine("2026-12-01T11:00:00.000Z", "b") +
                                                   RconLine("2026-12-01T12:00:00.000Z", "c") +
                                                   RconLine("2026-12-01T13:00:00.000Z", "d") +
                                                   RconLine("2026-12-02T09:00:00.000Z", "e"));
  query.jsonl = false;
  query.command = "D";
  EXPECT_EQ(Show({island, center}, query).out,
            center.u8string() + "  2026-12-01T13:00:00.000Z  rcon  RCON  \"d\"  #log\n");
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
  AuditQuery query;
  query.jsonl = true;
  Tallyrook::ShowAudit({folder_.u8string()}, query, out, err, wait);
  EXPECT_EQ(out.str(), before + RconLine("2026-12-01T23:59:59.999Z", "Broadcast") + half +
                           RconLine("2026-12-02T00:00:00.000Z", "DestroyWildDinos"));
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(waits, 4);
}

}  // namespace
