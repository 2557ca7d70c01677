// One line of the audit file, as the plugin writes it and the admin's `audit` reads it. The names
// and their order are the file's schema: admins' log shippers depend on them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Schema.h"

namespace Tallyrook {

namespace AuditField {
inline constexpr const char* kTime = "time";
inline constexpr const char* kKind = "kind";
inline constexpr const char* kSteamId = "steamId";      // chat and console
inline constexpr const char* kSteamName = "steamName";  // chat and console
inline constexpr const char* kGroups = "groups";        // chat and console
inline constexpr const char* kAdmin = "admin";          // console
inline constexpr const char* kCommand = "command";
inline constexpr const char* kWord = "word";
inline constexpr const char* kWords = "words";  // a line of several commands
inline constexpr const char* kGroup = "group";
inline constexpr const char* kChannel = "channel";
inline constexpr const char* kChannels = "channels";  // a line of several commands
inline constexpr const char* kRelayed = "relayed";
// The line that ends a day's records once the file has reached its size.
inline constexpr const char* kDropped = "dropped";
}  // namespace AuditField

inline constexpr std::string_view kDroppedReason = "MaxMegabytesPerDay reached";

// A reported command. The player's fields are none where the call that gives them failed (or for
// RCON, which has no player); texts are UTF-8.
struct AuditRecord {
  std::string time;  // "YYYY-MM-DDTHH:MM:SS.mmmZ"
  CommandKind kind = CommandKind::Chat;
  std::optional<std::string> steam_id;  // in decimal
  std::optional<std::string> steam_name;
  std::optional<std::vector<std::string>> groups;
  std::optional<bool> admin;
  std::string command;  // the line as reported, hidden arguments hidden
  std::string word;     // the name the lists and routing matched, of the line's first command
  // For a line of several commands: the name of each that shows in the report, in order.
  std::optional<std::vector<std::string>> words;
  std::string group;    // the routing group's Identifier, of the line's first channel
  std::string channel;  // its channel's ChannelTag
  // For a line of several commands: the ChannelTag of each channel it was reported to, in order.
  std::optional<std::vector<std::string>> channels;
  bool relayed = false;  // every report of the line was handed to the relay plugin
};

// Whether a kind's records carry the player's fields, and the administrator bit.
constexpr bool HasPlayer(CommandKind kind) noexcept {
  return kind != CommandKind::Rcon;
}
constexpr bool HasAdmin(CommandKind kind) noexcept {
  return kind == CommandKind::Console;
}

// Appends the record as one JSON line, fields in the order above (words and channels only when
// set), ending in a line feed.
void AppendAuditLine(const AuditRecord& record, std::string& line);
// The line that says the rest of the day's records are dropped.
std::string DroppedLine(const std::string& time);

}  // namespace Tallyrook
