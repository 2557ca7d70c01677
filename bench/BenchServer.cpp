/*
 * Builds a JSON channel-group configuration and a LoadedServer that writes it into a temporary
 * plugin folder, loads the plugin on it and readies one player for the benchmarks. The constructor
 * takes Config's document, adds AuditLog when asked, and writes the file before the Server exists,
 * since LoadPlugin reads it. Relay, clock and permissions are set after loading. The destructor
 * frees the server before deleting the folder.
 */
#include "BenchServer.h"

#include <fstream>
#include <string>
#include <vector>

#include "EmulatedHost.h"

namespace fs = std::filesystem;

namespace {

constexpr int kCommandsPerChannel = 10;

}  // namespace

nlohmann::json Config(int groups) {
  nlohmann::json config;
  config["ChannelGroups"] = nlohmann::json::array();
  for (int g = 0; g < groups; ++g) {
    nlohmann::json group;
    // The last group is always "Default"; with groups = 1 the only group, g = 0, is "Default".
    group["Identifier"] = g == groups - 1 ? "Default" : "G" + std::to_string(g);
    for (const char* kind : {"Chat", "Console", "Rcon"}) {
      std::vector<std::string> commands;
      for (int c = 0; c < kCommandsPerChannel; ++c) {
        // e.g. groups = 4 puts "routed" as group 2's tenth command, groups = 1 as group 0's; with
        // groups = 0 no group is made at all.
        const bool routed = g == std::max(groups - 2, 0) && c == kCommandsPerChannel - 1;
        commands.push_back(routed ? "routed" : "g" + std::to_string(g) + "c" + std::to_string(c));
      }
      if (std::string(kind) == "Chat") {
        for (auto& command : commands) command = "/" + command;
      }
      group[kind] = {{"ChannelTag", "tag"}, {"BotName", "bot"}, {"Commands", commands}};
    }
    config["ChannelGroups"].push_back(group);
  }
  config["BlacklistChatCommands"] = {"/blocked"};
  config["BlacklistConsoleCommands"] = {"blocked"};
  config["BlacklistRconCommands"] = {"blocked"};
  config["StaffGroups"] = {"Admins"};
  return config;
}

LoadedServer::LoadedServer(int groups, bool audit) {
  // The folder depends only on `groups`, e.g. groups = 16 gives tallyrook-bench-16 under the
  // system temp directory.
  directory_ = fs::temp_directory_path() / ("tallyrook-bench-" + std::to_string(groups));
  const fs::path config = directory_ / "ArkApi" / "Plugins" / "Tallyrook" / "config.json";
  fs::create_directories(config.parent_path());
  nlohmann::json document = Config(groups);
  // No day's cap within a run: every command measured is written.
  if (audit) document["AuditLog"] = {{"Folder", "audit"}, {"MaxMegabytesPerDay", 1 << 20}};
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // plugin reads it.
  std::ofstream(config) << document.dump();
  GetEmulatedHost().SetCallRecording(false);
  server_ = std::make_unique<Server>(ServerOptions{directory_.string()});
  server_->LoadPlugin();
  server_->relay()->KeepDeliveries(false);
  server_->relay()->SetClock("2026-12-09 20:15:00");
  server_->permissions()->SetGroups(7, {FTEXT("Admins"), FTEXT("Players")});
  // Id 7 matches the SetGroups call above, so this player is in Admins and Players.
  player_ = &server_->game().Player(7, FTEXT("Ada"), true);
}

LoadedServer::~LoadedServer() {
  // The plugin is unloaded first, so nothing of it still uses the folder, audit file included,
  // when the folder is removed.
  server_.reset();
  fs::remove_all(directory_);
}
