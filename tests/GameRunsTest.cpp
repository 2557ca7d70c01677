// What the game runs is what is reported: a console or RCON line is the commands the console runs
// from it, RCON from a connection that never logged in runs nothing, and chat the host drops as
// sent too soon runs nothing. Each is driven through the emulated game, whose own functions say
// what they ran.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include "AuditSearch.h"
#include "RelayTestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace relay_test;
using Json = nlohmann::json;

// A watch channel for the command that wipes the wild creatures, and the fallback for the rest.
std::string GameRunsConfig(const std::string& max_megabytes = "64") {
  return R"({
    "ChannelGroups": [
      {"Identifier": "Watch",
       "Chat": {"ChannelTag": "watch", "BotName": "Warden", "Commands": ["/wipe"]},
       "Console": {"ChannelTag": "watch", "BotName": "Warden", "Commands": ["DestroyWildDinos"]},
       "Rcon": {"ChannelTag": "watch", "BotName": "Warden", "Commands": ["DestroyWildDinos"]}},
      {"Identifier": "Default",
       "Chat": {"ChannelTag": "chat", "BotName": "Tally"},
       "Console": {"ChannelTag": "console", "BotName": "Tally"},
       "Rcon": {"ChannelTag": "rcon", "BotName": "Tally"}}
    ],
    "IgnoreConsoleCommands": ["fly"],
    "BlacklistConsoleCommands": ["ListPlayers"],
    "BlacklistRconCommands": ["ListPlayers"],
    "RedactConsoleCommands": ["EnableCheats"],
    "RedactRconCommands": ["EnableCheats"],
    "AuditLog": {"Folder": "audit", "MaxMegabytesPerDay": )" +
         max_megabytes + R"(}
  })";
}

// "tag: command" for each report, the command as the report shows it.
std::vector<std::string> Reported(const std::string& shown) {
  std::vector<std::string> reports;
  std::istringstream lines(shown);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t command = line.find("\\nCommand: ");
    const std::size_t fence = line.rfind("```");
    if (command == std::string::npos || fence < command) {
      ADD_FAILURE() << "not a report: " << line;
      continue;
    }
    if (line.find("|UNDELIVERABLE") != std::string::npos) ADD_FAILURE() << line;
    reports.push_back(line.substr(0, line.find('|')) + ": " +
                      line.substr(command + 11, fence - command - 11));
  }
  return reports;
}

class GameRunsTest : public RelayTest {
 protected:
  fs::path AuditFolder() const { return ConfigPath().parent_path() / "audit"; }

  // The records written since the last call.
  std::vector<Json> TakeRecords() {
    std::vector<Json> records;
    for (const auto& entry : fs::directory_iterator(AuditFolder())) {
      std::ifstream in(entry.path(), std::ios::binary);
      for (std::string line; std::getline(in, line);) records.push_back(Json::parse(line));
    }
    std::vector<Json> fresh(records.begin() + static_cast<std::ptrdiff_t>(taken_), records.end());
    taken_ = records.size();
    return fresh;
  }
  // Every line of the audit file, as written.
  std::string AuditText() const {
    std::string text;
    for (const auto& entry : fs::directory_iterator(AuditFolder())) {
      std::ifstream in(entry.path(), std::ios::binary);
      text += std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return text;
  }
  // What the admin's search prints for `--command`, one line a record.
  std::size_t Found(const std::string& command) const {
    Tallyrook::AuditQuery query;
    query.command = command;
    Tallyrook::AuditOutput output;
    output.jsonl = true;
    std::ostringstream out;
    std::ostringstream errors;
    Tallyrook::ShowAudit({AuditFolder().string()}, query, output, out, errors, {});
    EXPECT_EQ(errors.str(), "");
    const std::string text = out.str();
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  }
  std::string RconFrom(bool logged_in, const std::string& body) {
    server_->game().ReceiveRconPacket(2, FString::FromUtf8(body).View(), logged_in);
    EXPECT_EQ(server_->game().TakeViolations(), std::vector<std::string>{});
    return Shown(server_->relay()->TakeDeliveries());
  }
  std::string ChatAt(GameSeconds time, const std::string& message) {
    server_->game().SetTime(time);
    return Chat(kBob, message);
  }

 private:
  std::size_t taken_ = 0;
};

TEST_F(GameRunsTest, EachCommandOfALineIsDecidedAloneAndTheLineReportedOnceToEachOfTheirChannels) {
  Load(GameRunsConfig());
  struct Case {
    const char* kind;
    std::string line;
    std::vector<std::string> reports;  // "tag: command as shown"
    std::size_t commands_run;
    Json words;     // the record's, null for a line of one command (and no record: not reported)
    Json channels;  // likewise
  };
  const std::string chain_200 = Repeat("fly|", 199) + "DestroyWildDinos";
  std::string chain_2000 = "SaveWorld";
  while (chain_2000.size() < 2000) chain_2000 += "|SaveWorld";
  const Case cases[] = {
      // A blacklisted command cannot take the one behind it out of the audit, nor show itself.
      {"console",
       "ListPlayers|DestroyWildDinos",
       {"watch: [blacklisted command]|DestroyWildDinos"},
       2,
       Json::array({"DestroyWildDinos"}),
       Json::array({"watch"})},
      {"console", "ListPlayers|ListPlayers", {}, 2, nullptr, nullptr},
      // A redacted command hides what follows it, the rest of the line too.
      {"console",
       "fly|EnableCheats hunter2",
       {"console: fly|EnableCheats [arguments hidden]"},
       2,
       Json::array({"fly", "EnableCheats"}),
       Json::array({"console"})},
      {"console",
       "EnableCheats hunter2|DestroyWildDinos x",
       {"console: EnableCheats [arguments hidden]", "watch: EnableCheats [arguments hidden]"},
       2,
       Json::array({"EnableCheats"}),
       Json::array({"console", "watch"})},
      {"rcon",
       "SaveWorld|EnableCheats hunter2",
       {"rcon: SaveWorld|EnableCheats [arguments hidden]"},
       2,
       Json::array({"SaveWorld", "EnableCheats"}),
       Json::array({"rcon"})},
      // `|` in double quotes is text, and hides as a separator all the same.
      {"console",
       "\"fly|EnableCheats\" hunter2",
       {"console: \\\"fly|EnableCheats [arguments hidden]"},
       1,
       nullptr,
       nullptr},
      // An invisible character a console may take for a space.
      {"console",
       "EnableCheats\xE2\x80\x8Bhunter2",
       {"console: EnableCheats [arguments hidden]"},
       1,
       nullptr,
       nullptr},
      // A harmless command in front cannot steer a watched one into another channel.
      {"console",
       "SaveWorld|DestroyWildDinos",
       {"console: SaveWorld|DestroyWildDinos", "watch: SaveWorld|DestroyWildDinos"},
       2,
       Json::array({"SaveWorld", "DestroyWildDinos"}),
       Json::array({"console", "watch"})},
      {"console",
       "fly|DestroyWildDinos",
       {"watch: fly|DestroyWildDinos"},
       2,
       Json::array({"fly", "DestroyWildDinos"}),
       Json::array({"watch"})},
      {"rcon",
       "SaveWorld\r\nDestroyWildDinos",
       {"rcon: SaveWorld\xE2\x90\x8D\xE2\x90\x8A"
        "DestroyWildDinos",
        "watch: SaveWorld\xE2\x90\x8D\xE2\x90\x8A"
        "DestroyWildDinos"},
       2,
       Json::array({"SaveWorld", "DestroyWildDinos"}),
       Json::array({"rcon", "watch"})},
      // Empty commands run nothing: one command is left.
      {"console",
       "|| SaveWorld |\n|",
       {"console: || SaveWorld |\xE2\x90\x8A|"},
       1,
       nullptr,
       nullptr},
      {"console", "fly", {}, 1, nullptr, nullptr},
      // A name read between quotes, unescaped, among many commands.
      {"console",
       "\"s\\ave\"|a|b|c|\"Destroy\\WildDinos\"",
       {"console: \\\"s\\\\ave\\\"|a|b|c|\\\"Destroy\\\\WildDinos\\\"",
        "watch: \\\"s\\\\ave\\\"|a|b|c|\\\"Destroy\\\\WildDinos\\\""},
       5,
       Json::array({"save", "a", "b", "c", "DestroyWildDinos"}),
       Json::array({"console", "watch"})},
      // Chat is one command, `|` and all.
      {"chat", "/wipe|ListPlayers", {"chat: /wipe|ListPlayers"}, 1, nullptr, nullptr},
      {"console",
       chain_200,
       {"watch: " + chain_200},
       200,
       Json(std::vector<std::string>(199, "fly")),
       Json::array({"watch"})},
  };
  for (const Case& c : cases) {
    const std::string kind = c.kind;
    const std::string shown = kind == "chat"      ? Chat(kBob, c.line)
                              : kind == "console" ? Console(kBob, c.line)
                                                  : RconFrom(true, c.line);
    EXPECT_EQ(Reported(shown), c.reports) << c.line;
    EXPECT_EQ(server_->game().TakeCommandsRun().size(), c.commands_run) << c.line;
    const std::vector<Json> records = TakeRecords();
    ASSERT_EQ(records.size(), c.reports.empty() ? 0u : 1u) << c.line;
    if (records.empty()) continue;
    Json words = c.words;
    if (words.is_array() && words.size() == 199) words.push_back("DestroyWildDinos");
    EXPECT_EQ(records[0].value("words", Json()), words) << c.line;
    EXPECT_EQ(records[0].value("channels", Json()), c.channels) << c.line;
    EXPECT_EQ(records[0]["channel"], c.reports.front().substr(0, c.reports.front().find(':')));
  }
  // A 2,000-character chain is one report, cut to fit Discord, and one record naming each part.
  const std::vector<std::string> long_line = Reported(Console(kBob, chain_2000));
  ASSERT_EQ(long_line.size(), 1u);
  EXPECT_NE(long_line[0].find("more characters]"), std::string::npos);
  const std::vector<Json> records = TakeRecords();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0]["words"].size(), server_->game().TakeCommandsRun().size());

  // A line of 300,000 commands would make a record no reader takes: its names are cut to fit, and
  // say how many more there were.
  Console(kBob, Repeat("a|", 300000));
  const std::vector<Json> huge = TakeRecords();
  ASSERT_EQ(huge.size(), 1u);
  EXPECT_EQ(huge[0]["words"].size(), 8193u);
  EXPECT_EQ(huge[0]["words"].back(), "\xE2\x80\xA6 [291808 more not recorded]");
  server_->game().TakeCommandsRun();

  EXPECT_EQ(AuditText().find("hunter2"), std::string::npos);
  // The admin's search finds a line by any of its commands.
  EXPECT_EQ(Found("DestroyWildDinos"), 6u);
  EXPECT_EQ(Found("SaveWorld"), 5u);
}

TEST_F(GameRunsTest, RconFromAConnectionThatNeverLoggedInReportsRecordsAndRunsNothing) {
  Load(GameRunsConfig("1"));
  const std::string flood = "DestroyWildDinos " + std::string(100000, 'x');
  for (int i = 0; i < 12; ++i) EXPECT_EQ(RconFrom(false, flood), "");
  EXPECT_EQ(RconFrom(false, "plugins.unload Tallyrook"), "");
  EXPECT_TRUE(server_->PluginLoaded());
  EXPECT_EQ(server_->game().TakeCommandsRun(), std::vector<std::string>{});
  // The admin's next command is reported and is the day's first record: the flood left none and
  // never touched the day's cap.
  EXPECT_EQ(Reported(RconFrom(true, "admincheat GiveItemNum 121 1 0 0")),
            std::vector<std::string>{"rcon: admincheat GiveItemNum 121 1 0 0"});
  ASSERT_EQ(TakeRecords().size(), 1u);
}

TEST_F(GameRunsTest, ChatTheHostDropsAsSentTooSoonIsNotReported) {
  Load(GameRunsConfig());
  struct Case {
    GameSeconds first;
    GameSeconds second;
    bool second_runs;
  };
  const Case cases[] = {
      {10, 10.4, false},
      {20, 20.999, false},
      {30, 31, true},
      {40, 45, true},
      // A first message at time 0 leaves no time to compare with.
      {0, 0.4, true},
  };
  for (const Case& c : cases) {
    server_->game().ForgetPlayers();
    EXPECT_EQ(Reported(ChatAt(c.first, "/tp home")).size(), 1u) << c.first;
    EXPECT_EQ(Reported(ChatAt(c.second, "/tp home")).size(), c.second_runs ? 1u : 0u) << c.second;
    EXPECT_EQ(server_->game().TakeCommandsRun().size(), c.second_runs ? 2u : 1u) << c.second;
    EXPECT_EQ(TakeRecords().size(), c.second_runs ? 2u : 1u) << c.second;
  }
  // A player holding a key down: ten messages a tenth of a second apart run, and report, once.
  server_->game().ForgetPlayers();
  std::size_t reports = 0;
  for (int i = 0; i < 10; ++i) reports += Reported(ChatAt(50 + 0.1 * i, "/tp home")).size();
  EXPECT_EQ(reports, 1u);
  EXPECT_EQ(server_->game().TakeCommandsRun(), std::vector<std::string>{"chat /tp home"});
}

// Hostile lines of known commands, over every stream: whatever the game runs that would be
// reported alone is in a report and a record, nothing is that the game did not run, and what
// follows a redacted word shows nowhere.
TEST_F(GameRunsTest, WhatTheGameRunsIsWhatIsReportedOverGeneratedHostileLines) {
  Load(GameRunsConfig());
  std::mt19937 random(20261213);  // fixed: every run sends the same lines
  const auto pick = [&random](const auto& options) {
    return options[std::uniform_int_distribution<std::size_t>(0, std::size(options) - 1)(random)];
  };
  const char* const names[] = {"fly", "DestroyWildDinos", "ListPlayers", "EnableCheats",
                               "SaveWorld"};
  const char* const arguments[] = {"", " x", " \"a|b\"", " \"", "\t9", "\xC2\xA0y"};
  const char* const separators[] = {"|", "\r\n", "\n", " | ", "||", "\r"};
  const GameSeconds steps[] = {0.1, 0.5, 0.999, 1.0, 1.5};
  GameSeconds time = 1;
  for (int round = 0; round < 300; ++round) {
    const int stream = std::uniform_int_distribution<int>(0, 3)(random);  // chat, console, RCON
    if (stream == 0) {
      time += pick(steps);
      const std::vector<std::string> reports = Reported(ChatAt(time, "/tp home"));
      const std::size_t ran = server_->game().TakeCommandsRun().size();
      EXPECT_EQ(reports.size(), ran) << time;
      EXPECT_EQ(TakeRecords().size(), ran) << time;
      continue;
    }
    // A line of known commands, each split and trimmed by the console as written here; any
    // argument after an EnableCheats is the password.
    std::string line;
    std::vector<std::string> sent;
    bool after_password_word = false;
    for (int n = std::uniform_int_distribution<int>(1, 6)(random); n > 0; --n) {
      const std::string name = pick(names);
      after_password_word = after_password_word || name == "EnableCheats";
      std::string argument = after_password_word ? " hunter2" : pick(arguments);
      if (argument == " \"") argument = "";  // an open quote would join the next command
      if (!line.empty()) line += pick(separators);
      line += name + argument;
      sent.push_back(name);
    }
    const bool console = stream == 1;
    const bool logged_in = console || std::bernoulli_distribution(0.8)(random);
    const std::string shown = console ? Console(kBob, line) : RconFrom(logged_in, line);
    const std::vector<std::string> reports = Reported(shown);
    const std::vector<std::string> ran = server_->game().TakeCommandsRun();
    const std::vector<Json> records = TakeRecords();
    if (!logged_in) {
      EXPECT_EQ(ran, std::vector<std::string>{}) << line;
      EXPECT_EQ(reports, std::vector<std::string>{}) << line;
      EXPECT_EQ(records.size(), 0u) << line;
      continue;
    }
    ASSERT_EQ(ran.size(), sent.size()) << line;
    // What each command alone would do: blacklisted, ignored from a player who is no
    // administrator, or reported to its channel; the names a record may show end at the first
    // redacted word.
    std::set<std::string> channels;
    std::vector<std::string> named;
    bool hidden = false;
    for (std::size_t i = 0; i < sent.size(); ++i) {
      EXPECT_EQ(ran[i].substr(ran[i].find(' ') + 1, sent[i].size()), sent[i]) << line;
      const bool blacklisted = sent[i] == "ListPlayers";
      if (!blacklisted && !hidden) named.push_back(sent[i]);
      hidden = hidden || (!blacklisted && sent[i] == "EnableCheats");
      if (blacklisted || (console && sent[i] == "fly")) continue;
      channels.insert(sent[i] == "DestroyWildDinos" ? "watch" : console ? "console" : "rcon");
    }
    std::set<std::string> reported_to;
    for (const std::string& report : reports)
      reported_to.insert(report.substr(0, report.find(':')));
    EXPECT_EQ(reported_to, channels) << line;
    EXPECT_EQ(reports.size(), channels.size()) << line;
    ASSERT_EQ(records.size(), channels.empty() ? 0u : 1u) << line;
    if (records.empty()) continue;
    const Json& record = records[0];
    const Json words = sent.size() > 1 ? record["words"] : Json::array({record["word"]});
    EXPECT_EQ(words, Json(named)) << line;
    const Json recorded_channels =
        sent.size() > 1 ? record["channels"] : Json::array({record["channel"]});
    EXPECT_EQ(std::set<std::string>(recorded_channels.begin(), recorded_channels.end()), channels)
        << line;
    EXPECT_EQ(shown.find("hunter2"), std::string::npos) << line;
  }
  EXPECT_EQ(AuditText().find("hunter2"), std::string::npos);
}

}  // namespace
