// Arbitrary bytes as config.json: parsing and building must answer yes or no, a built
// configuration must route any command without failing, and AuditLog must read the same with
// and without the admin's notes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>

#include "Configuration.h"
#include "Game.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Game& game = Game::Instance();  // the configuration's texts live in game memory
  (void)game;
  using namespace Tallyrook;
  std::istringstream text(std::string(reinterpret_cast<const char*>(data), size));
  Json document;
  try {
    document = ParseConfiguration(text);
  } catch (const Json::exception&) {
    return 0;
  }
  // The admin's tools read AuditLog with notes, never throwing, and must agree with the load.
  ConfigBuildNotes notes;
  const std::optional<AuditSettings> noted = ReadAuditSettings(document, &notes);
  if (!notes.errors.empty() && noted) std::abort();
  std::optional<Configuration> configuration;
  try {
    configuration.emplace(std::move(document));
  } catch (const std::exception&) {
    return 0;
  }
  const std::optional<AuditSettings>& audit = configuration->Audit();
  if (!notes.errors.empty() || noted.has_value() != audit.has_value()) std::abort();
  if (audit && (audit->folder.empty() || audit->keep_days < 1 || audit->max_megabytes_per_day < 1 ||
                audit->folder != noted->folder || audit->keep_days != noted->keep_days ||
                audit->max_megabytes_per_day != noted->max_megabytes_per_day)) {
    std::abort();
  }
  // Whatever the document holds, each decision answers: nothing it reads may throw.
  struct Player final : CommandSender {
    bool IsAdministrator() const override { return true; }
    const TArray<FString>& PermissionGroups() const override { return groups; }
    TArray<FString> groups;
  } player;
  player.groups.Add(FString::FromUtf8("Admins"));
  const FString commands[] = {FString::FromUtf8("/kick bob"),
                              FString::FromUtf8("saveworld"),
                              FString::FromUtf8("cheat \"fly\" x"),
                              FString::FromUtf8("\"Enable\\Cheats\" pw"),
                              FString::FromUtf8("kick bob|saveworld\n\"a|b\""),
                              FString()};
  for (const FString& command : commands) {
    for (const CommandKind kind : {CommandKind::Chat, CommandKind::Console, CommandKind::Rcon}) {
      const LineDecision decision = Decide(configuration->View(), kind, command.View(), player);
      for (const Destination& destination : decision.destinations) {
        if (!destination.channel) std::abort();
      }
    }
  }
  return 0;
}
