#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

#ifndef _WIN32
#include <sys/resource.h>

#include <csignal>
#endif

#include "AuditLine.h"
#include "AuditLog.h"
#include "AuditSearch.h"
#include "DayFileLines.h"
#include "EmulatedHost.h"
#include "RelayTestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace relay_test;
using Record = nlohmann::ordered_json;  // keeps the fields' order, which is the file's schema

std::string FileText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every line of the day files in `folder`, oldest file first.
std::vector<std::string> DayFileLines(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code missing;
  for (const auto& entry : fs::directory_iterator(folder, missing)) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  std::vector<std::string> lines;
  for (const fs::path& file : files) {
    const std::string text = FileText(file);
    EXPECT_TRUE(text.empty() || text.back() == '\n') << file << " ends mid-line";
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
      lines.push_back(text.substr(start, end - start));
      // The record's day names its file.
      EXPECT_EQ(lines.back().substr(9, 10), file.stem().string()) << lines.back();
    }
  }
  return lines;
}

class AuditLogTest : public RelayTest {
 protected:
  static std::string AuditConfig(const std::string& audit = R"({"Folder": "audit"})") {
    return Config(R"("LogEverything": true, "AuditLog": )" + audit);
  }
  fs::path AuditFolder() const { return ConfigPath().parent_path() / "audit"; }

  // The records written since the last call, each without its time once the time's form is
  // checked.
  std::vector<Record> TakeRecords() {
    std::vector<std::string> lines = DayFileLines(AuditFolder());
    std::vector<Record> records;
    const auto is_time = [](const std::string& time) {
      const std::string form = "0000-00-00T00:00:00.000Z";
      for (std::size_t i = 0; i < time.size() && time.size() == form.size(); ++i) {
        if (form[i] == '0' ? time[i] < '0' || time[i] > '9' : time[i] != form[i]) return false;
      }
      return time.size() == form.size();
    };
    for (std::size_t i = taken_; i < lines.size(); ++i) {
      Record record = Record::parse(lines[i]);
      EXPECT_TRUE(is_time(record["time"].get<std::string>())) << lines[i];
      record.erase("time");
      records.push_back(std::move(record));
    }
    taken_ = lines.size();
    return records;
  }
  std::vector<std::string> AuditWarnings() const {
    std::vector<std::string> warnings;
    for (const std::string& line : PluginLines()) {
      if (line.find("[warning] Audit log: ") != std::string::npos) warnings.push_back(line);
    }
    return warnings;
  }

 private:
  std::size_t taken_ = 0;
};

Record PlayerRecord(const char* kind, const std::string& id, const char* name,
                    std::vector<std::string> groups) {
  return {{"kind", kind}, {"steamId", id}, {"steamName", name}, {"groups", std::move(groups)}};
}

// The player's record with what a console record adds, then the command's fields.
Record With(Record record, const std::string& command, const char* word, const char* group,
            const char* channel, bool relayed = true) {
  record["command"] = command;
  record["word"] = word;
  record["group"] = group;
  record["channel"] = channel;
  record["relayed"] = relayed;
  return record;
}

Record Admin(Record player, bool admin) {
  player["admin"] = admin;
  return player;
}

TEST_F(AuditLogTest, EachReportedCommandLeavesOneExactRecordAndNothingElseDoes) {
  Load(AuditConfig());
  const Record bob = PlayerRecord("chat", kBobId, "Bob", {"Players"});
  const Record alice = PlayerRecord("chat", kAliceId, "Alice", {"Admins", "Players"});
  const Record bob_console = Admin(PlayerRecord("console", kBobId, "Bob", {"Players"}), false);
  const Record alice_console =
      Admin(PlayerRecord("console", kAliceId, "Alice", {"Admins", "Players"}), true);
  const Record rcon = {{"kind", "rcon"}};
  struct Case {
    std::function<std::string()> send;
    std::vector<Record> records;
  };
  const Case cases[] = {
      {[&] { return Chat(kBob, "/tp home"); }, {With(bob, "/tp home", "/tp", "Default", "chat")}},
      {[&] { return Chat(kAlice, "/KICK  bob"); },
       {With(alice, "/KICK  bob", "/KICK", "Admins", "admin-chat")}},
      {[&] { return Chat(kBob, "/pw hunter2"); },
       {With(bob, "/pw [arguments hidden]", "/pw", "Default", "chat")}},
      // The record names the player even where the report does not.
      {[&] { return Console(kBob, "summon Rex"); },
       {With(bob_console, "summon Rex", "summon", "Default", "console")}},
      {[&] { return Console(kAlice, "admincheat GiveItem 1"); },
       {With(alice_console, "admincheat GiveItem 1", "GiveItem", "Admins", "admin-console")}},
      {[&] { return Console(kAlice, "cheat \"fly\" high"); },
       {With(alice_console, "cheat \"fly\" [arguments hidden]", "fly", "Default", "console")}},
      // A redacted prefix hides the name after it, in the record's word too.
      {[&] { return Console(kAlice, "SetPassword hunter2"); },
       {With(alice_console, "SetPassword [arguments hidden]", "SetPassword", "Default",
             "console")}},
      {[&] { return Console(kAlice, "admincheat fly hunter2"); },
       {With(alice_console, "admincheat fly [arguments hidden]", "fly", "Default", "console")}},
      // A redacted word anywhere hides what follows; the word never shows the hidden text.
      {[&] { return Console(kAlice, "\"SetPassword hunter2\""); },
       {With(alice_console, "\"SetPassword [arguments hidden]", "SetPassword", "Default",
             "console")}},
      {[&] { return Console(kAlice, "admincheat ServerChat my pw is SetPassword hunter2"); },
       {With(alice_console, "admincheat ServerChat my pw is SetPassword [arguments hidden]",
             "ServerChat", "Default", "console")}},
      // Of two listed words, the one that comes first in the command hides, whatever the list's
      // order (fly is listed before SetPassword).
      {[&] { return Console(kAlice, "admincheat ServerChat a SetPassword hunter2 fly b"); },
       {With(alice_console, "admincheat ServerChat a SetPassword [arguments hidden]", "ServerChat",
             "Default", "console")}},
      {[&] { return Console(kAlice, "admincheat ServerChat a fly hunter2 SetPassword b"); },
       {With(alice_console, "admincheat ServerChat a fly [arguments hidden]", "ServerChat",
             "Default", "console")}},
      {[&] { return Rcon("cheat \"SaveWorld now"); },
       {With(rcon, "cheat \"SaveWorld [arguments hidden]", "SaveWorld", "Default", "rcon")}},
      {[&] { return Rcon("SaveWorld now"); },
       {With(rcon, "SaveWorld [arguments hidden]", "SaveWorld", "Admins", "admin-rcon")}},
      {[&] { return Rcon("ListPlayers"); },
       {With(rcon, "ListPlayers", "ListPlayers", "Default", "rcon")}},
      // What may not reach Discord does not reach the file either.
      {[&] { return Chat(kBob, "hello"); }, {}},
      {[&] { return Chat(kBob, "/help"); }, {}},
      {[&] { return Chat(kBob, "/login secret"); }, {}},
      {[&] { return Console(kBob, "fly"); }, {}},
      {[&] { return Console(kAlice, "EnableCheats hunter2"); }, {}},
      {[&] { return Rcon("Broadcast hi"); }, {}},
      {[&] { return Rcon("rcon-password", 3); }, {}},
  };
  for (const Case& c : cases) {
    const bool reported = !c.send().empty();
    const std::vector<Record> records = TakeRecords();
    EXPECT_EQ(records, c.records);
    EXPECT_EQ(reported, !records.empty()) << (records.empty() ? "" : records[0].dump());
  }
  EXPECT_EQ(AuditWarnings(), std::vector<std::string>{});
}

TEST_F(AuditLogTest, HostileTextStaysOneLineThatParsesBackToTheCommand) {
  Load(AuditConfig());
  // The game's text holds a lone surrogate where the record's UTF-8 holds U+FFFD.
  std::basic_string<FChar> command = FTEXT("/say \"x\\\" \n\r\t");
  std::string expected = "/say \"x\\\" \n\r\t";
  command += {FChar{0}, FChar{0xD800}};
  expected += std::string(1, '\0') + "\xEF\xBF\xBD";
  command += FTEXT("\u2028`@everyone\x7F");
  expected += "\xE2\x80\xA8`@everyone\x7F";
  while (command.size() < 10000) command += FTEXT("\"\\\n"), expected += "\"\\\n";
  Game& game = server_->game();
  game.SendChat(Player(kBob), command, 0);
  game.ConsoleCommand(Player(kBob), FStringView(command).substr(5), false);
  game.ReceiveRconPacket(2, FStringView(command).substr(5));
  server_->relay()->TakeDeliveries();
  const std::vector<std::string> lines = DayFileLines(AuditFolder());
  ASSERT_EQ(lines.size(), 3u);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(nlohmann::json::parse(lines[i])["command"], i == 0 ? expected : expected.substr(5));
  }
  // A command whose line would pass what the reader takes is cut, saying how much.
  game.ReceiveRconPacket(2, std::basic_string<FChar>(200'000, FChar{1}));
  server_->relay()->TakeDeliveries();
  const std::vector<std::string> all = DayFileLines(AuditFolder());
  ASSERT_EQ(all.size(), 4u);
  EXPECT_LE(all[3].size(), Tallyrook::kMaxAuditLineBytes);
  EXPECT_EQ(nlohmann::json::parse(all[3])["command"],
            std::string(32'768, '\x01') + "\xE2\x80\xA6 [167232 more bytes not recorded]");
  // Cut at a character's start, counting the bytes of the character cut through.
  game.ReceiveRconPacket(2, std::basic_string<FChar>(400'000, FChar{0x20AC}));
  server_->relay()->TakeDeliveries();
  std::string euros;
  for (int i = 0; i < 10'922; ++i) euros += "\xE2\x82\xAC";
  EXPECT_TRUE(nlohmann::json::parse(DayFileLines(AuditFolder()).at(4))["command"] ==
              euros + "\xE2\x80\xA6 [1167234 more bytes not recorded]");
}

TEST_F(AuditLogTest, AFailingSiblingCostsTheReportButTheRecordKeepsWhatCouldBeHad) {
  Load(AuditConfig());
  struct Case {
    const char* sibling;
    const char* operation;
    const char* null_field;  // the field the failing call would have given; none for the relay
  };
  const Case cases[] = {
      {"relay", "MakeTimeString", nullptr},
      {"relay", "QueuePacket", nullptr},
      {"permissions", "GetPlayerGroups", "groups"},
      {"permissions", "GetSteamName", "steamName"},
  };
  for (const Case& c : cases) {
    if (std::string(c.sibling) == "relay") {
      server_->relay()->FailOperation(c.operation);
    } else {
      server_->permissions()->FailOperation(c.operation);
    }
    EXPECT_EQ(Chat(kBob, "/tp home"), "") << c.operation;
    EXPECT_EQ(Console(kBob, "summon"), "") << c.operation;
    const bool rcon_fails = std::string(c.sibling) == "relay";
    EXPECT_EQ(Rcon("saveworld").empty(), rcon_fails) << c.operation;
    Record chat = With(PlayerRecord("chat", kBobId, "Bob", {"Players"}), "/tp home", "/tp",
                       "Default", "chat", false);
    Record console = With(Admin(PlayerRecord("console", kBobId, "Bob", {"Players"}), false),
                          "summon", "summon", "Default", "console", false);
    if (c.null_field != nullptr) chat[c.null_field] = console[c.null_field] = nullptr;
    const Record rcon =
        With({{"kind", "rcon"}}, "saveworld", "saveworld", "Admins", "admin-rcon", !rcon_fails);
    EXPECT_EQ(TakeRecords(), (std::vector<Record>{chat, console, rcon})) << c.operation;
    server_->relay()->FailOperation("");
    server_->permissions()->FailOperation("");
  }
  // Past a failure only the calls after it are still made, in their order, and nothing is
  // queued.
  server_->relay()->FailOperation("MakeTimeString");
  Player(kBob);
  GetEmulatedHost().TakeCallRecord();
  Console(kBob, "summon");
  const std::vector<std::string> calls = GetEmulatedHost().TakeCallRecord();
  const std::vector<std::string> expected = {"Skyparley::MakeTimeString",
                                             "ArkApi::GetApiUtils",
                                             "IApiUtils::GetSteamIdFromController",
                                             "ArkApi::GetApiUtils",
                                             "IApiUtils::GetSteamName",
                                             "Permissions::GetPlayerGroups",
                                             "GetBitField APlayerController.bIsAdmin",
                                             "game console"};
  EXPECT_EQ(calls, expected);
}

TEST_F(AuditLogTest, WithoutTheRelayEveryReportedCommandIsStillRecorded) {
  Load(AuditConfig(), /*with_relay=*/false);
  Chat(kBob, "/tp home");
  Console(kAlice, "giveitem 1");
  Rcon("saveworld");
  const std::vector<Record> records = TakeRecords();
  EXPECT_EQ(
      records,
      (std::vector<Record>{
          With(PlayerRecord("chat", kBobId, "Bob", {"Players"}), "/tp home", "/tp", "Default",
               "chat", false),
          With(Admin(PlayerRecord("console", kAliceId, "Alice", {"Admins", "Players"}), true),
               "giveitem 1", "giveitem", "Admins", "admin-console", false),
          With({{"kind", "rcon"}}, "saveworld", "saveworld", "Admins", "admin-rcon", false)}));
}

TEST_F(AuditLogTest, AFolderThatCannotBeMadeCostsOnlyTheRecordsUntilItCanBe) {
  // A file where the folder's parent should be: no folder can be made there.
  const fs::path blocker = ConfigPath().parent_path() / "blocked";
  std::ofstream(blocker) << "not a folder";
  Load(AuditConfig(R"({"Folder": "blocked/audit"})"));
  const std::string report = "chat|Tally|" + ChatReport("Players", "Bob", kBobId, "/tp home");
  EXPECT_EQ(Chat(kBob, "/tp home"), report);
  EXPECT_EQ(Chat(kBob, "/tp home"), report);
  const auto warnings = AuditWarnings();
  ASSERT_EQ(warnings.size(), 1u) << "one warning, not one a command";
  EXPECT_NE(warnings[0].find("can't create the folder " +
                             (blocker / "audit").lexically_normal().string() + ": "),
            std::string::npos)
      << warnings[0];
  fs::remove(blocker);
  EXPECT_EQ(Chat(kBob, "/tp home"), report);
  EXPECT_EQ(DayFileLines(blocker / "audit").size(), 1u);
}

TEST_F(AuditLogTest, ADaysFileStopsAtItsSizeWithOneLineThatSaysSo) {
  Load(AuditConfig(R"({"Folder": "audit", "MaxMegabytesPerDay": 1})"));
  const std::string command = "say " + std::string(20000, '\\');  // 40 KB a record
  for (int i = 0; i < 30; ++i) Rcon(command);
  std::vector<std::string> lines = DayFileLines(AuditFolder());
  ASSERT_FALSE(lines.empty());
  const std::size_t record = lines[0].size() + 1;
  const std::size_t fit = ((std::size_t{1} << 20) + record - 1) / record;  // the last one reaches
  ASSERT_EQ(lines.size(), fit + 1);
  EXPECT_EQ(lines[fit - 1],
            lines[0].substr(0, 9) + lines[fit - 1].substr(9, 24) + lines[0].substr(33));
  EXPECT_EQ(lines[fit].substr(34), R"(,"dropped":"MaxMegabytesPerDay reached"})");
  // Loaded again the same day, the plugin finds the file full and says it no second time.
  server_->FreePlugin();
  ASSERT_TRUE(server_->LoadPlugin());
  Rcon(command);
  EXPECT_EQ(DayFileLines(AuditFolder()), lines);
}

TEST_F(AuditLogTest, AReloadedPluginAppendsToTheDaysFile) {
  Load(AuditConfig());
  Chat(kBob, "/tp home");
  server_->FreePlugin();
  ASSERT_TRUE(server_->LoadPlugin());
  Chat(kBob, "/tp away");
  const std::vector<Record> records = TakeRecords();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1]["command"], "/tp away");
}

TEST_F(AuditLogTest, KeepDaysDeletesOnlyTheDayFilesOlderThanThat) {
  fs::create_directories(AuditFolder() / "2000-01-02.jsonl");  // a folder, not a day file
  std::vector<std::string> kept = {"2000-01-02.jsonl",     "2000-02-30.jsonl", "2000-1-01.jsonl",
                                   "2000-01-01.jsonl.bak", "2999-01-01.jsonl", "notes.txt",
                                   "2000-01x01.jsonl"};
  for (const std::string& name : kept) std::ofstream(AuditFolder() / name) << "{}\n";
  for (const char* name : {"2000-01-01.jsonl", "2020-02-29.jsonl"}) {
    std::ofstream(AuditFolder() / name) << "{}\n";
  }
  Load(AuditConfig(R"({"Folder": "audit", "KeepDays": 1})"));
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(AuditFolder())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  std::sort(kept.begin(), kept.end());
  // What is left: the files that are no day's, the future's, and the day file the load opened.
  std::vector<std::string> opened;
  std::set_difference(names.begin(), names.end(), kept.begin(), kept.end(),
                      std::back_inserter(opened));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_TRUE(Tallyrook::ParseDay(opened[0].substr(0, 10))) << opened[0];
  EXPECT_EQ(names.size(), kept.size() + 1);
}

TEST_F(AuditLogTest, WithoutTheKeyNoFileIsWritten) {
  Load(Config());
  Chat(kBob, "/tp home");
  Console(kAlice, "giveitem");
  Rcon("saveworld");
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(directory_)) {
    files.push_back(fs::relative(entry.path(), directory_).generic_string());
  }
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"ArkApi", "ArkApi/Plugins", "ArkApi/Plugins/Tallyrook",
                                             "ArkApi/Plugins/Tallyrook/config.json"}));
}

// The file's days and its warnings follow the clock it is given.
std::int64_t test_clock = 0;
std::int64_t TestClock() noexcept {
  return test_clock;
}

// Whatever the player's texts, the record is one line that every reader takes: each text that
// would make it longer is cut, saying how much.
TEST(AuditFileTest, ARecordOfAnySizeStaysALineTheReadersTake) {
  const fs::path folder = UniqueTestFolder();
  test_clock = *Tallyrook::ParseDay("2026-03-01") * Tallyrook::kMillisecondsPerDay;
  auto log = std::make_unique<Tallyrook::AuditLog>(
      folder, Tallyrook::AuditSettings{folder.string(), 90, 256},
      [](const std::string& warning) { ADD_FAILURE() << warning; }, TestClock);
  const std::string huge(2'000'000, 'n');
  const std::function<void(Tallyrook::AuditRecord&)> rows[] = {
      [&](Tallyrook::AuditRecord& record) { record.steam_name = huge; },
      [&](Tallyrook::AuditRecord& record) { record.command = huge; },
      [&](Tallyrook::AuditRecord& record) { record.word = huge; },
      [&](Tallyrook::AuditRecord& record) {
        record.words = std::vector<std::string>(100'000, "name");
      },
  };
  for (const auto& row : rows) {
    Tallyrook::AuditRecord record =
        AuditRecordOf("", Tallyrook::CommandKind::Chat, "76", "Ada", "/tp", "/tp", true);
    row(record);
    log->Write(record);
  }
  log.reset();  // Windows removes the day's file only once it is closed
  const std::vector<std::string> lines = DayFileLines(folder);
  ASSERT_EQ(lines.size(), std::size(rows));
  for (const std::string& line : lines) {
    EXPECT_LE(line.size(), Tallyrook::kMaxAuditLineBytes);
    EXPECT_TRUE(Tallyrook::ReadAuditLine(line).has_value());
  }
  fs::remove_all(folder);
}

#ifndef _WIN32
// A disk that fills, as the system's limit on a file's size makes one: a write that comes up
// short, one that fails, then room again. The next record starts a line of its own, and the
// search names the fragment and reads every record around it.
TEST(AuditFileTest, AFullDiskLeavesAFragmentThatNoRecordIsGluedTo) {
  const fs::path folder = UniqueTestFolder();
  test_clock = *Tallyrook::ParseDay("2026-03-01") * Tallyrook::kMillisecondsPerDay;
  std::vector<std::string> warnings;
  auto log = std::make_unique<Tallyrook::AuditLog>(
      folder, Tallyrook::AuditSettings{folder.string(), 90, 256},
      [&](const std::string& warning) { warnings.push_back(warning); }, TestClock);
  const auto write = [&](const char* command) {
    log->Write(
        AuditRecordOf("", Tallyrook::CommandKind::Rcon, nullptr, nullptr, command, command, true));
  };
  write("first");
  const fs::path file = folder / "2026-03-01.jsonl";
  const std::string first = FileText(file);
  rlimit unlimited{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &unlimited), 0);
  const auto ignored = std::signal(SIGXFSZ, SIG_IGN);  // a write past it fails with EFBIG
  rlimit full = unlimited;
  full.rlim_cur = first.size() + 40;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
  write("cut short");
  write("lost");
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &unlimited), 0);
  std::signal(SIGXFSZ, ignored);
  write("after");
  log.reset();
  const std::string text = FileText(file);
  const std::string after = AuditLine("2026-03-01T00:00:00.000Z", Tallyrook::CommandKind::Rcon,
                                      nullptr, nullptr, "after", "after", true);
  EXPECT_EQ(text.size(), first.size() + 40 + 1 + after.size());
  EXPECT_EQ(text.substr(first.size() + 40), "\n" + after);
  ASSERT_EQ(warnings.size(), 1u);  // at most one an hour
  EXPECT_NE(warnings[0].find("can't write to " + file.u8string() + ": File too large"),
            std::string::npos)
      << warnings[0];
  std::ostringstream out;
  std::ostringstream err;
  Tallyrook::AuditOutput output;
  output.jsonl = true;
  Tallyrook::ShowAudit({folder.u8string()}, Tallyrook::AuditQuery(), output, out, err);
  EXPECT_EQ(out.str(), first + after);
  EXPECT_EQ(err.str(), file.u8string() + ":2: not a record, skipped\n");
  fs::remove_all(folder);
}
#endif

TEST(AuditFileTest, DaysChangeAtUtcMidnightAndFailuresAreWarnedAtMostHourly) {
  const fs::path folder = UniqueTestFolder();
  const std::int64_t day = *Tallyrook::ParseDay("2026-03-01");
  const std::int64_t midnight = day * Tallyrook::kMillisecondsPerDay;
  // A part of a line left by a crash, and the files of the two days before.
  std::ofstream(folder / "2026-03-01.jsonl", std::ios::binary) << "{\"time\":\"2026-03-01T00:0";
  for (const char* name : {"2026-02-27.jsonl", "2026-02-28.jsonl"}) std::ofstream(folder / name);
  std::vector<std::string> warnings;
  test_clock = midnight + 5;
  Tallyrook::AuditSettings settings{folder.string(), 1, 1};
  auto log = std::make_unique<Tallyrook::AuditLog>(
      folder, settings, [&](const std::string& warning) { warnings.push_back(warning); },
      TestClock);
  EXPECT_FALSE(fs::exists(folder / "2026-02-27.jsonl"));  // two days old
  EXPECT_TRUE(fs::exists(folder / "2026-02-28.jsonl"));   // one day old
  Tallyrook::AuditRecord record;
  record.command = "a";
  log->Write(record);
  test_clock = midnight + 45'296'789;  // 12:34:56.789: every field of the time its own
  log->Write(record);
  test_clock = midnight + Tallyrook::kMillisecondsPerDay - 1;
  log->Write(record);
  test_clock = midnight + Tallyrook::kMillisecondsPerDay;
  log->Write(record);
  EXPECT_FALSE(fs::exists(folder / "2026-02-28.jsonl"));  // deleted when the day changed
  const std::string first = FileText(folder / "2026-03-01.jsonl");
  EXPECT_EQ(first.substr(0, 26), "{\"time\":\"2026-03-01T00:0\n{");
  EXPECT_NE(first.find("\"time\":\"2026-03-01T00:00:00.005Z\""), std::string::npos);
  EXPECT_NE(first.find("\"time\":\"2026-03-01T12:34:56.789Z\""), std::string::npos);
  EXPECT_NE(first.find("\"time\":\"2026-03-01T23:59:59.999Z\""), std::string::npos);
  EXPECT_EQ(FileText(folder / "2026-03-02.jsonl").substr(0, 35),
            "{\"time\":\"2026-03-02T00:00:00.000Z\",");
  EXPECT_EQ(DayFileLines(folder).size(), 5u);

  // A file where the next day's file should be: each write fails, warned once an hour.
  const std::int64_t third_day = midnight + 2 * Tallyrook::kMillisecondsPerDay;
  fs::create_directories(folder / "2026-03-03.jsonl");
  for (const auto& [later, warned] :
       {std::pair{0, 1}, std::pair{1, 1}, std::pair{360'000, 1}, std::pair{3'599'999, 1},
        std::pair{3'600'000, 2}, std::pair{3'600'001, 2}}) {
    test_clock = third_day + later;
    log->Write(record);
    EXPECT_EQ(warnings.size(), static_cast<std::size_t>(warned)) << later;
  }
  EXPECT_EQ(warnings[0].rfind(
                "Audit log: can't open " + (folder / "2026-03-03.jsonl").string() + ": ", 0),
            0u)
      << warnings[0];
  // Once the file can be opened again, the records are kept again.
  fs::remove(folder / "2026-03-03.jsonl");
  log->Write(record);
  EXPECT_EQ(
      FileText(folder / "2026-03-03.jsonl").rfind("{\"time\":\"2026-03-03T01:00:00.001Z\"", 0), 0u);

  // A day's file that has reached its size exactly takes the dropped line, and no record more.
  const std::string filled = std::string((std::size_t{1} << 20) - 1, 'x') + "\n";
  std::ofstream(folder / "2026-03-04.jsonl", std::ios::binary) << filled;
  test_clock = third_day + Tallyrook::kMillisecondsPerDay;
  log->Write(record);
  EXPECT_TRUE(FileText(folder / "2026-03-04.jsonl") ==
              filled + Tallyrook::DroppedLine("2026-03-04T00:00:00.000Z"));
  log.reset();
  fs::remove_all(folder);
}

}  // namespace
