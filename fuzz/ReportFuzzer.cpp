// Arbitrary game text, lone surrogates included, sent through the loaded plugin as a chat, a
// console and an RCON command, with an arbitrary Steam name and group, under a config with
// prefixes, blacklists and redaction lists: each is reported at most once, as valid UTF-8 in a
// body that parses, as exactly one code block with its template's lines and within Discord's
// limit. Plain text (printable ASCII without a backtick) must come through exactly as a reference
// reading of the lists gives it, a console or RCON line read as the commands the console runs, and
// a cut RCON command must keep a prefix of it, count what it cut, and be as full as the count
// allows.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "GameAllocator.h"
#include "ReferenceWords.h"
#include "Server.h"

namespace {

using Text = std::basic_string<FChar>;

// UTF-8 by another road: each unit written as a JSON \u escape (a lone surrogate as U+FFFD) and
// decoded by the JSON library.
std::string ReferenceUtf8(const Text& text) {
  std::string escaped = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned unit = text[i];
    const auto is_low = [](unsigned u) { return u >= 0xDC00 && u <= 0xDFFF; };
    const bool high = unit >= 0xD800 && unit <= 0xDBFF;
    char code[16];
    if (high && i + 1 < text.size() && is_low(text[i + 1])) {
      std::snprintf(code, sizeof code, "\\u%04x\\u%04x", unit, static_cast<unsigned>(text[++i]));
    } else {
      std::snprintf(code, sizeof code, "\\u%04x", high || is_low(unit) ? 0xFFFDu : unit);
    }
    escaped += code;
  }
  return nlohmann::json::parse(escaped + "\"").get<std::string>();
}

// The content as the relay plugin delivers it, JSON escapes decoded, if it was queued; the
// stand-in has already refused anything over Discord's limit or not one code block from first to
// last character.
std::optional<std::string> Delivered(Server& server, std::size_t lines) {
  const auto deliveries = server.relay()->TakeDeliveries();
  if (deliveries.empty()) return std::nullopt;
  if (deliveries.size() != 1 || !deliveries[0].Delivered()) std::abort();
  const auto content =
      nlohmann::json::parse(deliveries[0].webhook_body).at("content").get<std::string>();
  if (static_cast<std::size_t>(std::count(content.begin(), content.end(), '\n')) != lines - 1) {
    std::abort();
  }
  return content;
}

// The lists of the config below.
struct Lists {
  bool quotes;
  std::vector<std::string> prefixes, blacklist, redact;
};
const Lists kChatLists{false, {}, {"/no"}, {"/pw"}};
const Lists kConsoleLists{true, {"cheat", "pw"}, {"no"}, {"pw", "x"}};

bool Listed(const std::string& word, const std::vector<std::string>& list) {
  return std::any_of(list.begin(), list.end(),
                     [&](const std::string& entry) { return ReferenceNames(word, entry); });
}

// Where the commands of a plain console line stand: split at each `|` outside double quotes, each
// part without the spaces around it, a part of only spaces running nothing; a line of no command
// is one, the whole line.
std::vector<std::pair<std::size_t, std::size_t>> CommandsOf(const std::string& line) {
  std::vector<std::pair<std::size_t, std::size_t>> commands;
  std::size_t start = 0;
  bool quoted = false;
  for (std::size_t at = 0; at <= line.size(); ++at) {
    if (at < line.size() && line[at] == '"') quoted = !quoted;
    if (at < line.size() && (quoted || line[at] != '|')) continue;
    const std::size_t first = line.find_first_not_of(' ', start);
    if (first < at) commands.emplace_back(first, line.find_last_not_of(' ', at - 1) + 1);
    start = at + 1;
  }
  if (commands.empty()) commands.emplace_back(0, line.size());
  return commands;
}

// What the report of plain `line` shows, or nothing when it is not reported. Each command (the
// whole line for chat) is read alone: a listed prefix or name fails closed; a blacklisted command
// shows as "[blacklisted command]" and the line is reported when any other command is. The first
// listed word hides what follows it in the line, whether the console reads it as a prefix or a
// name of a command shown, or it is any word of the line split at spaces, double quotes and `|`.
std::optional<std::string> Shown(const std::string& line, const Lists& lists, bool chained) {
  const auto space = [](char c) { return c == ' '; };
  const auto commands = chained
                            ? CommandsOf(line)
                            : std::vector<std::pair<std::size_t, std::size_t>>{{0, line.size()}};
  std::vector<bool> blacklisted;
  std::size_t named_start = std::string::npos;
  std::size_t hidden_from = line.size();
  for (const auto& [start, end] : commands) {
    const std::string command = line.substr(start, end - start);
    const auto first = ReadReferenceWord(command, 0, lists.quotes, space);
    auto name = first;
    bool after_prefix = false;
    if (Listed(first.text, lists.prefixes)) {
      const auto next = ReadReferenceWord(command, first.end, lists.quotes, space);
      if (!next.text.empty()) name = next, after_prefix = true;
    }
    blacklisted.push_back((after_prefix && Listed(first.text, lists.blacklist)) ||
                          Listed(name.text, lists.blacklist));
    if (blacklisted.back() || named_start != std::string::npos) continue;
    if (after_prefix && Listed(first.text, lists.redact)) {
      named_start = start + first.start;
      hidden_from = start + first.end;
    } else if (Listed(name.text, lists.redact)) {
      named_start = start + name.start;
      hidden_from = start + name.end;
    }
  }
  if (std::all_of(blacklisted.begin(), blacklisted.end(), [](bool b) { return b; })) {
    return std::nullopt;
  }
  const auto splits = [](char c) { return c == ' ' || c == '"' || c == '|'; };
  for (std::size_t at = 0; at < line.size();) {
    while (at < line.size() && splits(line[at])) ++at;
    if (at >= named_start) break;
    std::size_t stop = at;
    while (stop < line.size() && !splits(line[stop])) ++stop;
    if (stop > at && Listed(line.substr(at, stop - at), lists.redact)) {
      hidden_from = stop;
      break;
    }
    at = stop;
  }
  const bool hides = line.find_first_not_of(' ', hidden_from) != std::string::npos;
  const std::size_t shown_end = hides ? hidden_from : line.size();
  std::string shown;
  std::size_t copied = 0;
  for (std::size_t i = 0; i < commands.size(); ++i) {
    if (!blacklisted[i] || commands[i].first >= shown_end) continue;
    shown += line.substr(copied, commands[i].first - copied) + "[blacklisted command]";
    copied = commands[i].second;
  }
  if (copied < shown_end) shown += line.substr(copied, shown_end - copied);
  return hides ? shown + " [arguments hidden]" : shown;
}

// UTF-16 units of UTF-8 text, as Discord counts.
std::size_t Units(const std::string& utf8) {
  std::size_t units = 0;
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    units += ((byte & 0xC0) != 0x80 ? 1 : 0) + (byte >= 0xF0 ? 1 : 0);
  }
  return units;
}

// A plain RCON command's report, whole or cut: at most 2,000 characters, the cut keeping a
// prefix of what it shows, counting the rest, with no room left for another character.
void CheckRconReport(const std::string& content, const std::string& shown) {
  const std::string start = "```RCON Command Received\nDate / Time: T\nCommand: ";
  if (content.rfind(start, 0) != 0) std::abort();
  const std::string command = content.substr(start.size(), content.size() - start.size() - 3);
  if (command == shown) return;
  const std::string ellipsis = "\xE2\x80\xA6 [";
  const std::size_t kept = command.rfind(ellipsis);
  if (kept == std::string::npos || shown.compare(0, kept, command, 0, kept) != 0) std::abort();
  const std::size_t cut = shown.size() - kept;
  if (command.substr(kept) != ellipsis + std::to_string(cut) + " more characters]") std::abort();
  const std::size_t length = Units(content);
  if (length > 2000) std::abort();
  if (length + 1 + std::to_string(cut - 1).size() - std::to_string(cut).size() <= 2000) {
    std::abort();
  }
}

// Text that no report changes: printable ASCII without the backtick.
bool Plain(const Text& text) {
  return std::all_of(text.begin(), text.end(),
                     [](FChar c) { return c >= 0x20 && c < 0x7F && c != FChar{'`'}; });
}

// The server folder, with its config.json.
std::string ServerFolder() {
  const auto directory = std::filesystem::temp_directory_path() / "tallyrook-report-fuzzer";
  const auto config = directory / "ArkApi" / "Plugins" / "Tallyrook" / "config.json";
  std::filesystem::create_directories(config.parent_path());
  std::ofstream(config) << R"({"ChannelGroups": [{"Identifier": "Default",
      "Chat": {"ChannelTag": "c", "BotName": "b"}, "Console": {"ChannelTag": "c", "BotName": "b"},
      "Rcon": {"ChannelTag": "c", "BotName": "b"}}],
      "CommandPrefixes": ["cheat", "pw"],
      "BlacklistChatCommands": ["/no"], "RedactChatCommands": ["/pw"],
      "BlacklistConsoleCommands": ["no"], "RedactConsoleCommands": ["pw", "x"],
      "BlacklistRconCommands": ["no"], "RedactRconCommands": ["pw", "x"]})";
  return directory.string();
}

// Kept for the whole run. The plugin is freed first thing at exit, as a host frees its plugins,
// while the game it returns its memory to is still there, so that the leak check finds none.
Server& TheServer() {
  static Server server(ServerOptions{ServerFolder()});
  static const bool loaded = [] {
    if (!server.LoadPlugin()) std::abort();
    server.relay()->SetClock("T");
    std::atexit([] { server.FreePlugin(); });
    return true;
  }();
  (void)loaded;
  return server;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Server& server = TheServer();
  Game& game = server.game();
  Text text;
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    text += static_cast<FChar>(data[i] | (data[i + 1] << 8));
  }
  // The first unit says how much of the rest is the Steam name; a group takes the same text.
  const std::size_t name_length = text.empty() ? 0 : text[0] % (text.size());
  const Text name = text.substr(text.empty() ? 0 : 1, name_length);
  const std::size_t live = GameAllocator::LiveBlocks();
  EmulatedController& player = game.Player(42);
  player.steam_name = name;
  server.permissions()->SetGroups(42, {name});

  // Chat and console reports carry the name and the group: exact when all fits.
  const bool plain = Plain(text) && Plain(name);
  const bool fits = plain && text.size() < 1000;
  const std::string utf8 = ReferenceUtf8(text);
  const auto expected = [&](const Lists& lists, const std::string& command, bool chained) {
    return plain ? Shown(command, lists, chained) : std::optional<std::string>(command);
  };
  game.SendChat(player, FTEXT("/") + text);
  const auto chat = Delivered(server, 6);
  const auto chat_shown = expected(kChatLists, "/" + utf8, false);
  if (plain && chat.has_value() != chat_shown.has_value()) std::abort();
  if (fits && chat &&
      *chat != "```Chat Command Received\nDate / Time: T\nRanks: " + ReferenceUtf8(name) +
                   "\nSteam Name: " + ReferenceUtf8(name) +
                   "\nSteamID: 42\nCommand: " + *chat_shown + "```") {
    std::abort();
  }
  game.ConsoleCommand(player, text);
  const auto console = Delivered(server, 6);
  const auto console_shown = expected(kConsoleLists, utf8, true);
  if (plain && console.has_value() != console_shown.has_value()) std::abort();
  if (fits && console && console->find("\nCommand: " + *console_shown + "```") == std::string::npos)
    std::abort();
  game.ReceiveRconPacket(2, text);
  const auto rcon = Delivered(server, 3);
  const auto rcon_shown = expected(kConsoleLists, utf8, true);
  if (plain && rcon.has_value() != rcon_shown.has_value()) std::abort();
  if (plain && rcon) CheckRconReport(*rcon, *rcon_shown);
  if (!game.TakeViolations().empty() || GameAllocator::LiveBlocks() != live) std::abort();
  return 0;
}
