/*
 * Gathers a player's details through the host and the permissions plugin, and turns them and a
 * command into report text for the relay plugin. Each value a player or connection controls is
 * made inert, shortened so the report fits in one Discord message, converted to UTF-8 and escaped,
 * then fills a template left to right. Gathering either ends at the first failed call, as a report
 * needs, or keeps whatever the other calls give, for the audit record.
 */
#include "Reports.h"

#include <spdlog/fmt/fmt.h>

#include <stdexcept>

#include "CutMarker.h"
#include "Permissions.h"
#include "ReportText.h"
#include "Skyparley.h"
#include "Utf8.h"

namespace Tallyrook {

namespace {

// Fills a template known only at run time, as both fmt lines take one: fmt 4 (the host's
// spdlog 0.x) formats any string, later versions through vformat.
template <typename... Values>
std::string Fill(std::string_view report_template, const Values&... values) {
#if FMT_VERSION >= 50000
  return fmt::vformat(report_template, fmt::make_format_args(values...));
#else
  return fmt::format(std::string(report_template), values...);
#endif
}

std::string Escaped(const ReportValue& value) {
  std::string utf8 = ToUtf8(value);
  Skyparley::EscapeString(utf8);
  return utf8;
}

// With StopAtFailure the call's exception leaves the gathering and no later call runs; otherwise
// the field stays none and the next calls still run.
template <typename Field, typename Call>
void Ask(Field& field, Gathering gathering, Call call) {
  if (gathering == Gathering::StopAtFailure) {
    field = call();
    return;
  }
  try {
    field = call();
  } catch (...) {
    // left none: the record says the value could not be had
  }
}

}  // namespace

PlayerDetails GatherPlayerDetails(AController* controller, Gathering gathering) {
  PlayerDetails player;
  Ask(player.time, gathering, [] { return Skyparley::MakeTimeString(); });
  Ask(player.steam_id, gathering, [controller] {
    ArkApi::GetApiUtils();
    return ArkApi::IApiUtils::GetSteamIdFromController(controller);
  });
  Ask(player.steam_name, gathering, [controller] {
    ArkApi::GetApiUtils();
    return ArkApi::IApiUtils::GetSteamName(controller);
  });
  // Groups are looked up by Steam ID, so without one they stay none and the details are not
  // Complete.
  if (player.steam_id) {
    Ask(player.groups, gathering,
        [&player] { return Permissions::GetPlayerGroups(*player.steam_id); });
  }
  if (player.groups) player.joined_groups = JoinGroups(*player.groups);
  return player;
}

bool HasAdministratorBit(APlayerController* controller) {
  return ReadBitField(GetBitField(controller, "APlayerController.bIsAdmin")) != 0;
}

void DescribePlayer(const PlayerDetails& player, AuditRecord& record) {
  if (player.steam_id) record.steam_id = std::to_string(*player.steam_id);
  if (player.steam_name) record.steam_name = player.steam_name->ToUtf8();
  if (player.groups) {
    record.groups.emplace();
    for (const FString& group : *player.groups) record.groups->push_back(group.ToUtf8());
  }
}

FString JoinGroups(const TArray<FString>& groups) {
  static constexpr FStringView kSeparator = FTEXT(", ");
  FString joined;
  for (const FString& group : groups) {
    joined += group;
    joined += kSeparator;
  }
  // Drops the separator after the last group: {"a", "b"} becomes "a, b, " and then "a, b". With no
  // groups the text has no block and the chop does nothing.
  joined.LeftChopInline(static_cast<std::int32_t>(kSeparator.size()));
  return joined;
}

std::string FillPlayerReport(std::string_view report_template, const PlayerDetails& player,
                             FStringView shown_name, FStringView command) {
  if (!player.Complete()) throw std::runtime_error("a detail of the player could not be had");
  ReportValue inert_command = InertText(command);
  ReportValue inert_name = InertText(shown_name);
  ReportValue inert_groups = InertText(player.joined_groups.View());
  // The Steam name is a player's choice too, so it is cut last rather than trusted.
  FitInOneMessage(DeliveredTemplateLength(report_template) + Utf16Length(*player.time) +
                      DecimalDigits(*player.steam_id),
                  {&inert_command, &inert_groups, &inert_name});
  // Escaping comes after fitting, since the lengths fitted are those delivered once the relay
  // decodes its JSON string.
  const std::string escaped_command = Escaped(inert_command);
  const std::string escaped_name = Escaped(inert_name);
  const std::string escaped_groups = Escaped(inert_groups);
  // Argument order is the placeholder order of both player templates: time, ranks, Steam name,
  // Steam ID, command.
  return Fill(report_template, *player.time, escaped_groups, escaped_name, *player.steam_id,
              escaped_command);
}

std::string FillRconReport(const std::string& time, FStringView command) {
  ReportValue inert_command = InertText(command);
  // Only the command can be cut; the template and the time are fixed.
  FitInOneMessage(DeliveredTemplateLength(RconReportTemplate) + Utf16Length(time),
                  {&inert_command});
  const std::string escaped_command = Escaped(inert_command);
  return Fill(RconReportTemplate, time, escaped_command);
}

}  // namespace Tallyrook
