// Tallyrook.Audit as the host runs it from its command registry: lookups over RCON and from an
// administrator's console, the bound on what one lookup reads, the size of a reply, and the
// registry's own layout as the host lays it out.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "ArkApi.h"
#include "AuditLookup.h"
#include "DayFileLines.h"
#include "EmulatedHost.h"
#include "RelayTestSupport.h"
#include "ShortReads.h"
#include "ShownCharacters.h"
#include "UtcTime.h"

namespace {

namespace fs = std::filesystem;
using namespace relay_test;
using Tallyrook::CommandKind;

constexpr const char* kAdaId = "76561198000000011";
constexpr const char* kBobsId = "76561198000000002";

const std::vector<std::string> kHostsOwnCommands = {
    "console plugins.load", "console plugins.unload", "rcon plugins.load", "rcon plugins.unload"};

class AuditCommandTest : public RelayTest {
 protected:
  // The lookups blacklisted, as an admin keeps them out of Discord: so they are not recorded
  // either, and the audit holds only the test's records.
  void LoadWithAudit() {
    std::string config = Config(R"("AuditLog": {"Folder": "audit"})");
    for (const std::string list : {R"("EnableCheats"])", R"("Broadcast"])"}) {
      config.replace(config.find(list), list.size(),
                     list.substr(0, list.size() - 1) + R"(, "Tallyrook.Audit"])");
    }
    Load(config);
  }
  fs::path Folder() const { return ConfigPath().parent_path() / "audit"; }
  void WriteDay(const char* day, const std::vector<std::string>& lines) {
    std::ofstream file(Folder() / (std::string(day) + ".jsonl"), std::ios::binary);
    for (const std::string& line : lines) file << line;
  }

  // Sends a command from Alice's console (an administrator's), Bob's, or RCON, and returns the
  // replies it got.
  std::vector<std::string> Ask(const std::string& from, const std::string& command,
                               bool authenticated = true) {
    if (from == "rcon") {
      server_->game().ReceiveRconPacket(2, FString::FromUtf8(command).View(), authenticated);
    } else {
      server_->game().ConsoleCommand(Player(from == "alice" ? kAlice : kBob),
                                     FString::FromUtf8(command).View());
    }
    EXPECT_EQ(server_->game().TakeViolations(), std::vector<std::string>{});
    return server_->game().TakeReplies();
  }
};

TEST_F(AuditCommandTest, LookupsAnswerWithTheNewestMatchingRecordsAsTheProgramPrintsThem) {
  LoadWithAudit();
  WriteDay("2026-12-10", {AuditLine("2026-12-10T09:00:00.000Z", CommandKind::Console, kAdaId, "Ada",
                                    "giveitemnum 1", "giveitemnum", true),
                          AuditLine("2026-12-10T10:00:00.000Z", CommandKind::Chat, kBobsId, "Bob",
                                    "/tp home", "/tp", false)});
  WriteDay("2026-12-11", {AuditLine("2026-12-11T08:00:00.000Z", CommandKind::Rcon, nullptr, nullptr,
                                    "SaveWorld", "SaveWorld", true),
                          AuditLine("2026-12-11T09:00:00.000Z", CommandKind::Console, kAdaId, "Ada",
                                    "fly", "fly", true),
                          AuditLine("2026-12-11T10:00:00.000Z", CommandKind::Console, kAdaId, "Ada",
                                    "GiveItemNum 2", "GiveItemNum", true)});
  const std::string r1 =
      "2026-12-10T09:00:00.000Z  console  \"Ada\" (76561198000000011) admin  \"giveitemnum 1\"  "
      "#log";
  const std::string r2 =
      "2026-12-10T10:00:00.000Z  chat  \"Bob\" (76561198000000002)  \"/tp home\"  #log "
      "(not relayed)";
  const std::string r3 = "2026-12-11T08:00:00.000Z  rcon  RCON  \"SaveWorld\"  #log";
  const std::string r4 =
      "2026-12-11T09:00:00.000Z  console  \"Ada\" (76561198000000011) admin  \"fly\"  #log";
  const std::string r5 =
      "2026-12-11T10:00:00.000Z  console  \"Ada\" (76561198000000011) admin  \"GiveItemNum 2\"  "
      "#log";
  const std::string usage =
      "; usage: Tallyrook.Audit [--player WHO] [--command WORD] [--text TEXT] "
      "[--kind chat|console|rcon] [--since TIME] [--until TIME] [--last N]";
  struct Case {
    const char* from;
    std::string command;
    std::vector<std::string> replies;
  };
  const Case cases[] = {
      {"rcon", "Tallyrook.Audit", {r5 + "\n" + r4 + "\n" + r3 + "\n" + r2 + "\n" + r1}},
      {"rcon", "Tallyrook.Audit --player Ada --last 2", {r5 + "\n" + r4}},
      // The lookup's own command of the line: what follows a `|` is another command.
      {"rcon", "Tallyrook.Audit --player Ada --last 2|Broadcast x", {r5 + "\n" + r4}},
      {"rcon", "Tallyrook.Audit --player \"Ada|x\"", {"no records match"}},
      {"alice", "tallyrook.AUDIT --command giveitemnum", {r5 + "\n" + r1}},
      {"alice", "  Tallyrook.Audit   --kind CHAT", {r2}},
      {"rcon", "Tallyrook.Audit --text \"GIVEITEMNUM 2\"", {r5}},
      {"rcon", "Tallyrook.Audit --player ada --text fly", {r4}},
      {"rcon", "Tallyrook.Audit --help", {usage.substr(2)}},
      {"rcon", "Tallyrook.Audit --last 1 --last 2", {"--last is given twice" + usage}},
      {"rcon", "Tallyrook.Audit --kind chat --kind rcon", {"--kind is given twice" + usage}},
      {"rcon",
       "Tallyrook.Audit --player \"\"",
       {"--player takes a value, not an empty text" + usage}},
      // A reply says an argument back cut, so that it stays within one RCON response.
      {"rcon",
       "Tallyrook.Audit --kind " + std::string(9000, 'x'),
       {"KIND is chat, console or rcon, not " + std::string(933, 'x') +
        " \xE2\x80\xA6 [8067 more bytes]" + usage}},
      {"rcon", "Tallyrook.Audit --since 2026-12-11T09:00", {r5 + "\n" + r4}},
      {"rcon", "Tallyrook.Audit --until 2026-12-10 --last 1", {r2}},
      {"rcon", "Tallyrook.Audit --player 76561198000000002", {r2}},
      {"rcon", "Tallyrook.Audit --player \"Ada Lovelace\"", {"no records match"}},
      {"rcon", "Tallyrook.Audit --last 0", {"--last takes a number from 1 to 50, not 0" + usage}},
      {"rcon", "Tallyrook.Audit --last 51", {"--last takes a number from 1 to 50, not 51" + usage}},
      {"rcon", "Tallyrook.Audit --player", {"--player needs a value" + usage}},
      {"alice", "Tallyrook.Audit Ada", {"unknown argument Ada" + usage}},
      {"rcon", "Tallyrook.Audit --kind \"rcon", {"a double quote is not closed" + usage}},
      {"rcon",
       "Tallyrook.Audit --player \"Ada\"--last 5",
       {"a closing double quote ends a word" + usage}},
      // Said back in the reply, an argument may not reverse the line or end it.
      {"rcon",
       "Tallyrook.Audit --player Eve\xE2\x80\xAE",
       {"the arguments hold a control or formatting character" + usage}},
      {"rcon",
       "Tallyrook.Audit --since 2026-02-30",
       {"--since takes a real UTC day or time (2026-12-12, 2026-12-12T18:03, 2026-12-12T18:03:09 "
        "or 2026-12-12T18:03:09.250), a time before now (30m, 2h, 3d), today or yesterday, not "
        "2026-02-30" +
        usage}},
      // The host runs nothing for a client that has not authenticated, and only a whole word.
      {"rcon-unauthenticated", "Tallyrook.Audit", {}},
      {"rcon", "Tallyrook.AuditX", {}},
      {"bob", "Tallyrook.Audit --player Ada", {"Tallyrook.Audit is for administrators"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + ": " + c.command);
    const std::string from = c.from;
    EXPECT_EQ(Ask(from == "rcon-unauthenticated" ? "rcon" : from, c.command,
                  from != "rcon-unauthenticated"),
              c.replies);
  }
  // Only the command that is not the lookup was reported: the lookups are blacklisted.
  EXPECT_EQ(Shown(server_->relay()->TakeDeliveries()),
            "rcon|Tally|" + RconReport("Tallyrook.AuditX"));
}

// On a day of 20 MiB, where the bound reaches back a few hours only, --until makes the lookup
// start at that time, and each reply's "searched back to" is where the next one goes on.
TEST_F(AuditCommandTest, UntilReachesAnyTimeOfALongDayAndEachReplySaysWhereToGoOn) {
  LoadWithAudit();
  const std::int64_t midnight = *Tallyrook::ParseDay("2026-12-11") * Tallyrook::kMillisecondsPerDay;
  const std::string filler(300, 'x');
  std::string day;
  bool ada_written = false;
  for (std::int64_t at = midnight; day.size() < (20u << 20); at += 1370) {
    if (!ada_written && at >= midnight + 3'600'000) {
      ada_written = true;
      day += AuditLine("2026-12-11T01:00:00.000Z", CommandKind::Console, kAdaId, "Ada",
                       "giveitemnum 121", "giveitemnum", true);
    }
    day += AuditLine(Tallyrook::IsoTime(at).c_str(), CommandKind::Rcon, nullptr, nullptr,
                     filler.c_str(), "x", true);
  }
  WriteDay("2026-12-11", {day});
  const std::string ada =
      "2026-12-11T01:00:00.000Z  console  \"Ada\" (76561198000000011) admin  \"giveitemnum 121\"  "
      "#log";
  const auto reply = Ask("rcon", "Tallyrook.Audit --player Ada");
  ASSERT_EQ(reply.size(), 1u);
  EXPECT_EQ(reply[0].rfind("no records match\nsearched back to 2026-12-11T", 0), 0u) << reply[0];
  EXPECT_GT(reply[0], "no records match\nsearched back to 2026-12-11T12");
  EXPECT_EQ(Ask("rcon", "Tallyrook.Audit --player Ada --until 2026-12-11T02:00"),
            std::vector<std::string>{ada});
  EXPECT_EQ(Ask("rcon",
                "Tallyrook.Audit --since 2026-12-11T00:59:59 --until 2026-12-11T01:00 "
                "--kind console"),
            std::vector<std::string>{ada});

  // Walking back from the day's end: Ada is found once, and the walk ends at the day's start.
  std::string until = "2026-12-11T23:59:59";
  int found = 0;
  int steps = 0;
  for (; steps < 8; ++steps) {
    const auto replies = Ask("rcon", "Tallyrook.Audit --player Ada --until " + until);
    ASSERT_EQ(replies.size(), 1u);
    found += replies[0].rfind(ada + "\n", 0) == 0 || replies[0] == ada;
    const std::size_t at = replies[0].find("searched back to ");
    if (at == std::string::npos) break;
    const std::string next = replies[0].substr(at + 17, 20);
    ASSERT_LT(next, until + "Z");
    until = next;
  }
  EXPECT_EQ(found, 1);
  EXPECT_GE(steps, 4);  // 20 MiB in replies of at most 4 MiB read each
  EXPECT_LT(steps, 8);
}

TEST_F(AuditCommandTest, AFailedReadCostsOnlyTheReplyAndAPlayerIsRefusedWithoutAnyRead) {
  std::ofstream(Folder()) << "not a folder";  // so the audit's folder cannot be read
  LoadWithAudit();
  const std::size_t lines_before = PluginLines().size();
  EXPECT_EQ(Ask("bob", "Tallyrook.Audit"),
            std::vector<std::string>{"Tallyrook.Audit is for administrators"});
  EXPECT_EQ(PluginLines().size(), lines_before);  // nothing was read, so nothing failed
  EXPECT_EQ(Ask("rcon", "Tallyrook.Audit --last 3"),
            std::vector<std::string>{
                "Tallyrook.Audit could not read the audit file; the server's log says why"});
  const auto lines = PluginLines();
  ASSERT_EQ(lines.size(), lines_before + 1);
  EXPECT_NE(lines.back().find("[warning] Tallyrook.Audit: can't read the audit file: "),
            std::string::npos)
      << lines.back();
}

TEST_F(AuditCommandTest, TheCommandIsReportedLikeAnyOtherAndNotRegisteredWithoutAnAuditFile) {
  Load(Config());
  EXPECT_EQ(server_->RegisteredCommands(), kHostsOwnCommands);
  EXPECT_EQ(Rcon("Tallyrook.Audit"), "rcon|Tally|" + RconReport("Tallyrook.Audit"));
  EXPECT_EQ(server_->game().TakeReplies(), std::vector<std::string>{});

  server_->FreePlugin();
  Load(Config(R"("LogEverything": true, "AuditLog": {"Folder": "audit"})"));
  std::vector<std::string> registered = kHostsOwnCommands;
  registered.insert(registered.begin() + 2, "console Tallyrook.Audit");
  registered.push_back("rcon Tallyrook.Audit");
  EXPECT_EQ(server_->RegisteredCommands(), registered);
  EXPECT_EQ(Rcon("SaveWorld"), "admin-rcon|Rook|" + RconReport("SaveWorld"));
  for (int lookup = 0; lookup < 2; ++lookup) {
    EXPECT_EQ(Rcon("Tallyrook.Audit --kind rcon --last 1"),
              "rcon|Tally|" + RconReport("Tallyrook.Audit --kind rcon --last 1"));
    // Recorded before the host runs it, its own record is left out: the newest is the command
    // before it, and for the second lookup the first.
    const auto replies = server_->game().TakeReplies();
    ASSERT_EQ(replies.size(), 1u);
    const std::string shown = lookup == 0
                                  ? "  rcon  RCON  \"SaveWorld\"  #admin-rcon"
                                  : "  rcon  RCON  \"Tallyrook.Audit --kind rcon --last 1\"  #rcon";
    ASSERT_GE(replies[0].size(), shown.size());
    EXPECT_EQ(replies[0].substr(replies[0].size() - shown.size()), shown);
  }
}

// The time `n` seconds after 2026-12-11T08:00, for n below 16 hours.
std::string SecondsAfterEight(std::size_t n) {
  const auto two = [](std::size_t value) {
    return std::string(1, static_cast<char>('0' + value / 10)) +
           static_cast<char>('0' + value % 10);
  };
  return "2026-12-11T" + two(8 + n / 3600) + ":" + two(n / 60 % 60) + ":" + two(n % 60) + ".000Z";
}

TEST_F(AuditCommandTest, ALookupReadsAtMostItsBoundAndSaysHowFarBackItGot) {
  LoadWithAudit();
  std::vector<std::string> lines = {AuditLine("2026-12-11T07:59:00.000Z", CommandKind::Console,
                                              kAdaId, "Ada", "giveitemnum 1", "giveitemnum", true)};
  std::uint64_t size = lines[0].size();
  for (std::size_t n = 0; size <= Tallyrook::kLookupByteBound + 4096; ++n) {
    lines.push_back(AuditLine(SecondsAfterEight(n).c_str(), CommandKind::Rcon, nullptr, nullptr,
                              std::string(300, 'x').c_str(), "x", true));
    size += lines.back().size();
  }
  WriteDay("2026-12-11", lines);
  WriteDay("2026-12-10", {AuditLine("2026-12-10T07:00:00.000Z", CommandKind::Console, kAdaId, "Ada",
                                    "fly", "fly", true)});
  // A line is whole once the line feed before it is read: the oldest whole line within the bound.
  std::uint64_t start = size;
  std::size_t oldest = lines.size();
  while (size - (start - lines[oldest - 1].size()) + 1 <= Tallyrook::kLookupByteBound) {
    start -= lines[--oldest].size();
  }
  EXPECT_EQ(Ask("rcon", "Tallyrook.Audit --player Ada"),
            std::vector<std::string>{"no records match\nsearched back to " +
                                     SecondsAfterEight(oldest - 1).substr(0, 19) + "Z"});

  // With room for the whole file, the same lookup finds both of Ada's.
  Tallyrook::AuditLookup lookup;
  lookup.query.player = "Ada";
  const Tallyrook::LookupFound found = Tallyrook::FindNewestRecords(Folder(), lookup, 2 * size);
  ASSERT_EQ(found.newest.size(), 2u);
  EXPECT_EQ(found.newest[0].record.command, "giveitemnum 1");
  EXPECT_EQ(found.newest[1].record.command, "fly");
  EXPECT_FALSE(found.searched_back_to);
}

// Reading backwards: lines longer than any record, a last line cut short, an empty day file,
// something that is no regular file, reads that come back short; none of them stops the lookup
// or hangs it.
TEST_F(AuditCommandTest, ReadingBackwardsPassesOverWhatIsNoRecord) {
  const fs::path folder = UniqueTestFolder();
  const std::string a = AuditLine("2026-12-10T01:00:00.000Z", CommandKind::Rcon, nullptr, nullptr,
                                  "SaveWorld", "SaveWorld", true);
  const std::string b = AuditLine("2026-12-11T02:00:00.000Z", CommandKind::Rcon, nullptr, nullptr,
                                  "DoExit", "DoExit", true);
  const std::string c = AuditLine("2026-12-11T03:00:00.000Z", CommandKind::Rcon, nullptr, nullptr,
                                  "ListPlayers", "ListPlayers", true);
  const std::string too_long(Tallyrook::kMaxAuditLineBytes + 1, 'x');
  struct Case {
    const char* what;
    std::string newer;  // the 2026-12-11 file, after the 2026-12-10 one holding `a`
    std::vector<std::string> found;
  };
  const Case cases[] = {
      {"records around long lines, the last without its line feed",
       b + too_long + "\n" + std::string(3 * Tallyrook::kMaxAuditLineBytes, 'y') + "\n" +
           c.substr(0, c.size() - 1),
       {"ListPlayers", "DoExit", "SaveWorld"}},
      {"a long first line", too_long + "\n" + b, {"DoExit", "SaveWorld"}},
      {"a last line cut short", b + c.substr(0, 30), {"DoExit", "SaveWorld"}},
      {"an empty file", "", {"SaveWorld"}},
  };
  for (const Case& row : cases) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::ofstream(folder / "2026-12-10.jsonl", std::ios::binary) << a;
    std::ofstream(folder / "2026-12-11.jsonl", std::ios::binary) << row.newer;
    for (const std::size_t most : kMostPerRead) {
      SCOPED_TRACE(std::string(row.what) + ", reads of at most " + std::to_string(most));
      const ShortReads reads(most);
      const Tallyrook::LookupFound found =
          Tallyrook::FindNewestRecords(folder, Tallyrook::AuditLookup{}, 16 * 1024 * 1024);
      std::vector<std::string> commands;
      for (const auto& entry : found.newest) commands.push_back(entry.record.command);
      EXPECT_EQ(commands, row.found);
      EXPECT_FALSE(found.searched_back_to);
    }
  }
  // What is not a regular file is never opened, and the reply names it.
  struct Skipped {
    const char* what;
    std::function<void(const fs::path&)> make;
    const char* reason;
  };
  const Skipped skipped[] = {
      {"a folder", [](const fs::path& file) { fs::create_directory(file); }, "not a regular file"},
#ifndef _WIN32
      {"a FIFO", [](const fs::path& file) { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); },
       "not a regular file"},
      {"a dangling link", [&](const fs::path& file) { fs::create_symlink(folder / "gone", file); },
       "can't open (No such file or directory)"},
#endif
  };
  for (const Skipped& row : skipped) {
    SCOPED_TRACE(row.what);
    fs::remove_all(folder / "2026-12-11.jsonl");
    row.make(folder / "2026-12-11.jsonl");
    const Tallyrook::LookupFound found =
        Tallyrook::FindNewestRecords(folder, Tallyrook::AuditLookup{});
    ASSERT_EQ(found.newest.size(), 1u);
    EXPECT_EQ(Tallyrook::LookupReply(found),
              "2026-12-10T01:00:00.000Z  rcon  RCON  \"SaveWorld\"  #log\nskipped "
              "2026-12-11.jsonl: " +
                  std::string(row.reason));
  }
  fs::remove_all(folder);
}

TEST_F(AuditCommandTest, AReplyStaysWithinWhatOneRconResponseCarriesAndEachRecordOnOneLine) {
  LoadWithAudit();
  // A line break, a quote, a right-to-left override; in the commands a C1 control that a
  // terminal takes as an escape, DEL, and a line separator.
  const std::string hostile_name =
      "Eve\n2026-12-11T23:59:59.000Z  rcon  RCON  \"fake\"\xE2\x80\xAE";
  std::vector<std::string> lines;
  for (int n = 0; n < 50; ++n) {
    const std::string command =
        n == 49 ? std::string(5000, 'y')
                : "say \"hi\"\r\n2026-12-11T23:00:00.000Z  rcon  \x1b[2J\xC2\x9B"
                  "2J\x7F\xE2\x80\xA8 " +
                      std::to_string(n);
    lines.push_back(AuditLine(SecondsAfterEight(static_cast<std::size_t>(n)).c_str(),
                              CommandKind::Chat, "76561198000000066", hostile_name.c_str(),
                              command.c_str(), "say", true));
  }
  WriteDay("2026-12-11", lines);
  const auto replies = Ask("alice", "Tallyrook.Audit --last 50");
  ASSERT_EQ(replies.size(), 1u);
  const std::string& reply = replies[0];
  EXPECT_LE(reply.size(), Tallyrook::kReplyBytes);
  std::vector<std::string> shown;
  for (std::size_t at = 0, end; at <= reply.size(); at = end + 1) {
    end = std::min(reply.find('\n', at), reply.size());
    shown.push_back(reply.substr(at, end - at));
  }
  ASSERT_GE(shown.size(), 3u);
  // The newest, cut; then one line for each record that fits, with no control character.
  const std::string name = R"("Eve\n2026-12-11T23:59:59.000Z  rcon  RCON  \"fake\"\u202e")";
  EXPECT_EQ(shown[0].substr(0, 60), "2026-12-11T08:00:49.000Z  chat  " + name.substr(0, 28));
  EXPECT_NE(shown[0].find("yyy \xE2\x80\xA6 ["), std::string::npos) << shown[0];
  EXPECT_EQ(shown[0].substr(shown[0].size() - 12), " more bytes]");
  EXPECT_LE(shown[0].size(), Tallyrook::kReplyLineBytes);
  for (std::size_t i = 1; i + 1 < shown.size(); ++i) {
    SCOPED_TRACE(shown[i]);
    EXPECT_EQ(shown[i].rfind(SecondsAfterEight(49 - i), 0), 0u);
    EXPECT_NE(shown[i].find("  chat  " + name +
                            " (76561198000000066)  \"say \\\"hi\\\"\\r\\n"
                            "2026-12-11T23:00:00.000Z  rcon  \\u001b[2J\\u009b2J\\u007f\\u2028 " +
                            std::to_string(49 - i) + "\"  #log"),
              std::string::npos);
  }
  EXPECT_EQ(shown.back(),
            "\xE2\x80\xA6 " + std::to_string(50 - (shown.size() - 1)) + " more, narrow the search");
  // A line cut for its length is cut between characters, wherever they fall.
  for (std::size_t shift = 0; shift < 3; ++shift) {
    Tallyrook::LookupFound found;
    found.newest.emplace_back();
    Tallyrook::AuditRecord& record = found.newest.back().record;
    record.time = "2026-12-11T08:00:00.000Z";
    record.kind = CommandKind::Rcon;
    record.command = std::string(shift, 'x');
    for (int i = 0; i < 1000; ++i) record.command += "\xE2\x82\xAC";  // the euro sign
    EXPECT_TRUE(Tallyrook::IsShowable(Tallyrook::LookupReply(found))) << shift;
  }
}

// The registry's thirteen slots in the host's order, as its public header declares them.
const std::vector<std::string> kHostSlots = {
    "<slot 0, the destructor, never called>",
    "AddChatCommand",
    "AddConsoleCommand",
    "AddRconCommand",
    "AddOnTickCallback",
    "AddOnTimerCallback",
    "AddOnChatMessageCallback",
    "RemoveChatCommand",
    "RemoveConsoleCommand",
    "RemoveRconCommand",
    "RemoveOnTickCallback",
    "RemoveOnTimerCallback",
    "RemoveOnChatMessageCallback",
};

// Calls slot `slot` of an object's table with a name and an empty callback, as each slot takes.
void CallSlot(void* object, std::size_t slot, const void* name) {
  const std::function<void()> empty;
  using Slot = void (*)(void*, const void*, const void*);
  reinterpret_cast<Slot>((*static_cast<void* const* const*>(object))[slot])(object, name, &empty);
}

// The plugin's declaration, implemented here: each slot says which function it is.
class DeclaredSlots final : public ArkApi::ICommands {
 public:
  std::vector<std::string> called;
  void Unused() override { called.push_back(kHostSlots[0]); }
  void AddChatCommand(const FString&, const std::function<void(AShooterPlayerController*, FString*,
                                                               EChatSendMode::Type)>&) override {
    called.push_back("AddChatCommand");
  }
  void AddConsoleCommand(const FString&,
                         const std::function<void(APlayerController*, FString*, bool)>&) override {
    called.push_back("AddConsoleCommand");
  }
  void AddRconCommand(
      const FString&,
      const std::function<void(RCONClientConnection*, RCONPacket*, UWorld*)>&) override {
    called.push_back("AddRconCommand");
  }
  void AddOnTickCallback(const FString&, const std::function<void(float)>&) override {
    called.push_back("AddOnTickCallback");
  }
  void AddOnTimerCallback(const FString&, const std::function<void()>&) override {
    called.push_back("AddOnTimerCallback");
  }
  void AddOnChatMessageCallback(
      const FString&, const std::function<bool(AShooterPlayerController*, FString*,
                                               EChatSendMode::Type, bool, bool)>&) override {
    called.push_back("AddOnChatMessageCallback");
  }
  bool RemoveChatCommand(const FString&) override { return Removed("RemoveChatCommand"); }
  bool RemoveConsoleCommand(const FString&) override { return Removed("RemoveConsoleCommand"); }
  bool RemoveRconCommand(const FString&) override { return Removed("RemoveRconCommand"); }
  bool RemoveOnTickCallback(const FString&) override { return Removed("RemoveOnTickCallback"); }
  bool RemoveOnTimerCallback(const FString&) override { return Removed("RemoveOnTimerCallback"); }
  bool RemoveOnChatMessageCallback(const FString&) override {
    return Removed("RemoveOnChatMessageCallback");
  }

 private:
  bool Removed(const char* name) {
    called.push_back(name);
    return true;
  }
};

TEST_F(AuditCommandTest, BothSidesOfTheRegistryHaveTheHostsSlotOrder) {
  DeclaredSlots declared;
  for (std::size_t slot = 0; slot < kHostSlots.size(); ++slot) CallSlot(&declared, slot, nullptr);
  EXPECT_EQ(declared.called, kHostSlots);

  Start();
  GetEmulatedHost().TakeCallRecord();
  void* registry = &ArkApi::GetCommands();
  const FString name("Slot.Test");
  for (std::size_t slot = 0; slot < kHostSlots.size(); ++slot) CallSlot(registry, slot, &name);
  std::vector<std::string> expected = {"ArkApi::GetCommands", "ICommands::" + kHostSlots[0]};
  for (std::size_t slot = 1; slot < kHostSlots.size(); ++slot)
    expected.push_back("ICommands::" + kHostSlots[slot] + " Slot.Test");
  EXPECT_EQ(GetEmulatedHost().TakeCallRecord(), expected);
  EXPECT_EQ(server_->RegisteredCommands(), kHostsOwnCommands);  // each Add undone by its Remove
}

}  // namespace
