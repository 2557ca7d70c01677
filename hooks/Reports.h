// The report texts: three fixed templates, filled left to right with values that are inserted
// literally, and the player details that chat and console reports carry.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ArkApi.h"
#include "AuditRecord.h"
#include "FString.h"

namespace Tallyrook {

// Each \n is the two characters backslash and n: the relay plugin passes them on as they are.
inline constexpr std::string_view ChatReportTemplate =
    "```Chat Command Received\\nDate / Time: {}\\nRanks: {}\\nSteam Name: {}\\nSteamID: "
    "{}\\nCommand: {}```";
inline constexpr std::string_view ConsoleReportTemplate =
    "```Console Command Received\\nDate / Time: {}\\nRanks: {}\\nStaff Member Steam Name: "
    "{}\\nSteamID: {}\\nCommand: {}```";
inline constexpr std::string_view RconReportTemplate =
    "```RCON Command Received\\nDate / Time: {}\\nCommand: {}```";

// A player's details as the reports show them, gathered in the order of the outside calls: the
// time, the Steam ID, the Steam name, the permission groups. Each is none when its call failed.
struct PlayerDetails {
  std::optional<std::string> time;
  std::optional<uint64> steam_id;
  std::optional<FString> steam_name;
  std::optional<TArray<FString>> groups;
  FString joined_groups;  // the groups separated by ", "

  bool Complete() const noexcept { return time && steam_id && steam_name && groups; }
};

// What a failed call does to the gathering: ends it with its exception, as a report needs; or
// nothing, so that the audit record gets whatever the other calls give (still in their order).
enum class Gathering : std::uint8_t { StopAtFailure, EverythingPossible };

PlayerDetails GatherPlayerDetails(AController* controller, Gathering gathering);

// The controller's administrator bit, as the game holds it.
bool HasAdministratorBit(APlayerController* controller);

// The player's fields of an audit record: what of the details could be had.
void DescribePlayer(const PlayerDetails& player, AuditRecord& record);

// The groups separated by ", ", with nothing after the last; an empty name keeps its place.
FString JoinGroups(const TArray<FString>& groups);

// Fills a chat or console template; throws before any outside call when a detail is missing. The
// command, the shown name and the groups are made inert,
// fitted into one Discord message, converted to UTF-8 and escaped by the relay plugin.
std::string FillPlayerReport(std::string_view report_template, const PlayerDetails& player,
                             FStringView shown_name, FStringView command);
std::string FillRconReport(const std::string& time, FStringView command);

}  // namespace Tallyrook
