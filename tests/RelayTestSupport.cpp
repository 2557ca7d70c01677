/*
 * Helpers for relay tests: a sample configuration text, the exact report strings the relay should
 * receive, and a fixture around the emulated server. Load writes the configuration, starts the
 * server, loads the plugin, then fixes the relay clock and the sample players' groups. Chat,
 * Console and Rcon each send one command through the game and pass through Outcome, which checks
 * the game's violations and turns the relay's deliveries into text.
 */
#include "RelayTestSupport.h"

#include <nlohmann/json.hpp>

namespace relay_test {

std::string Config(const std::string& extra) {
  // The separator is added only for a non-empty `extra`, so Config("") still closes as valid JSON;
  // the default adds ",\n    \"LogEverything\": true" before the closing brace.
  return R"({
    "ChannelGroups": [
      {"Identifier": "Admins",
       "Chat": {"ChannelTag": "admin-chat", "BotName": "Rook", "Commands": ["/kick", "/ban"]},
       "Console": {"ChannelTag": "admin-console", "BotName": "Rook", "Commands": ["GiveItem"]},
       "Rcon": {"ChannelTag": "admin-rcon", "BotName": "Rook", "Commands": ["SaveWorld"]}},
      {"Identifier": "Default",
       "Chat": {"ChannelTag": "chat", "BotName": "Tally"},
       "Console": {"ChannelTag": "console", "BotName": "Tally"},
       "Rcon": {"ChannelTag": "rcon", "BotName": "Tally"}}
    ],
    "IgnoreChatCommands": ["/help"],
    "IgnoreConsoleCommands": ["fly", "EnableCheats", "fly\uFFFD"],
    "IgnoreRconCommands": ["ListPlayers"],
    "BlacklistChatCommands": ["/login"],
    "BlacklistConsoleCommands": ["EnableCheats"],
    "BlacklistRconCommands": ["Broadcast"],
    "RedactChatCommands": ["/pw", "/login"],
    "RedactConsoleCommands": ["EnableCheats", "fly", "SetPassword"],
    "RedactRconCommands": ["SaveWorld"],
    "CommandPrefixes": ["admincheat", "cheat", "/cheat", "EnableCheats", "SetPassword"],
    "StaffGroups": ["admins"])" +
         std::string(extra.empty() ? "" : ",\n    " + extra) + "\n  }";
}

std::string Repeat(const std::string& text, std::size_t times) {
  std::string repeated;
  for (std::size_t i = 0; i < times; ++i) repeated += text;
  return repeated;
}

std::string ChatReport(const std::string& ranks, const std::string& name,
                       const std::string& steam_id, const std::string& command,
                       const std::string& clock) {
  // The line breaks are written as a backslash and an "n", so the report stays in JSON-escaped
  // form; DiscordLength decodes those escapes before counting.
  return "```Chat Command Received\\nDate / Time: " + clock + "\\nRanks: " + ranks +
         "\\nSteam Name: " + name + "\\nSteamID: " + steam_id + "\\nCommand: " + command + "```";
}

std::string ConsoleReport(const std::string& ranks, const std::string& name,
                          const std::string& steam_id, const std::string& command) {
  return "```Console Command Received\\nDate / Time: " + std::string(kClock) +
         "\\nRanks: " + ranks + "\\nStaff Member Steam Name: " + name + "\\nSteamID: " + steam_id +
         "\\nCommand: " + command + "```";
}

std::string RconReport(const std::string& command, const std::string& clock) {
  return "```RCON Command Received\\nDate / Time: " + clock + "\\nCommand: " + command + "```";
}

std::size_t DiscordLength(const std::string& content) {
  // Wrapping `content` in quotes lets the JSON parser decode its escapes; for example "a\\nb" is
  // four bytes but decodes to three characters, giving 3.
  return Utf16(nlohmann::json::parse("\"" + content + "\"").get<std::string>()).size();
}

// Each delivery becomes one "tag|bot|content" line, and lines are joined by "\n"; no deliveries
// give the empty string.
std::string Shown(const std::vector<Delivery>& deliveries) {
  std::string shown;
  for (const Delivery& delivery : deliveries) {
    if (!shown.empty()) shown += "\n";
    shown +=
        delivery.packet.ChannelTag + "|" + delivery.packet.BotName + "|" + delivery.packet.Content;
    // A delivery that failed keeps its line but adds the failure text, so a test can tell a
    // refused delivery from one that never happened.
    if (!delivery.Delivered()) shown += "|UNDELIVERABLE: " + delivery.failure;
  }
  return shown;
}

}  // namespace relay_test

using namespace relay_test;

void RelayTest::Load(const std::string& config, bool with_relay, bool with_permissions) {
  WriteConfig(config);
  Start(with_relay, with_permissions);
  // ASSERT_TRUE returns only from Load on failure, so the calling test goes on unless it checks
  // for a fatal failure itself.
  ASSERT_TRUE(server_->LoadPlugin());
  // With the clock fixed at kClock, the reports built by ChatReport, ConsoleReport and RconReport
  // can match the delivered text exactly.
  if (RelayStandIn* relay = server_->relay()) relay->SetClock(kClock);
  if (PermissionsStandIn* permissions = server_->permissions()) {
    // Carol is given no groups, and Max has the largest uint64 id, an edge for id formatting.
    permissions->SetGroups(kAlice, {FTEXT("Admins"), FTEXT("Players")});
    permissions->SetGroups(kBob, {FTEXT("Players")});
    permissions->SetGroups(kMax, {FTEXT("Admins")});
  }
}

EmulatedController& RelayTest::Player(uint64 steam_id) {
  Game& game = server_->game();
  // All four sample players are set up on every call, before the one asked for is looked up.
  game.Player(kAlice, FTEXT("Alice"), true);
  game.Player(kBob, FTEXT("Bob"), false);
  game.Player(kCarol, FTEXT("Carol"), false);
  game.Player(kMax, FTEXT("Max"), false);
  return game.Player(steam_id);
}

std::string RelayTest::Chat(uint64 player, const std::string& message) {
  server_->game().SendChat(Player(player), FString::FromUtf8(message).View(), 5);
  return Outcome();
}

std::string RelayTest::Console(uint64 player, const std::string& command) {
  server_->game().ConsoleCommand(Player(player), FString::FromUtf8(command).View(), true);
  return Outcome();
}

std::string RelayTest::Rcon(const std::string& body, std::int32_t type) {
  server_->game().ReceiveRconPacket(type, FString::FromUtf8(body).View());
  return Outcome();
}

std::string RelayTest::Outcome() {
  // Any violation the game recorded for the call fails the test here; the delivery text is still
  // returned.
  EXPECT_EQ(server_->game().TakeViolations(), std::vector<std::string>{});
  // Without a relay, loaded with with_relay false, every call shows "".
  return server_->relay() != nullptr ? Shown(server_->relay()->TakeDeliveries()) : "";
}
