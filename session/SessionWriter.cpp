/*
 * Writes a session the devserver can replay. The constructor opens the session file at once. Add
 * appends each command as one JSON line and merges what is known of its sender into an in-memory
 * object keyed by Steam ID. Finish writes that object as the players file, so it must follow the
 * last Add.
 */
#include "SessionWriter.h"

#include <filesystem>
#include <stdexcept>
#include <utility>

namespace Tallyrook {

SessionWriter::SessionWriter(std::string session_path, std::string players_path)
    : session_path_(std::move(session_path)),
      players_path_(std::move(players_path)),
      session_(std::filesystem::u8path(session_path_), std::ios::binary) {
  if (!session_) throw std::runtime_error("cannot write " + session_path_);
}

void SessionWriter::Add(EventKind kind, const std::string& command, const SessionPlayer* player) {
  nlohmann::json event = {{KindName(kind), command}};
  if (player != nullptr) {
    // The ID is written as a string, which ReadSession accepts as a decimal Steam ID.
    event["player"] = player->steam_id;
    nlohmann::json& known = players_[player->steam_id];
    if (known.is_null()) {
      // A new player starts with the same defaults ReadPlayer gives. A field left empty in the
      // SessionPlayer keeps whatever an earlier command set.
      known = {{"name", ""}, {"groups", nlohmann::json::array()}, {"admin", false}};
    }
    if (player->name) known["name"] = *player->name;
    if (player->groups) known["groups"] = *player->groups;
    if (player->admin) known["admin"] = *player->admin;
  }
  session_ << event.dump() << "\n";
  ++commands_;
}

void SessionWriter::Finish() {
  std::ofstream players_file(std::filesystem::u8path(players_path_), std::ios::binary);
  if (!players_file) throw std::runtime_error("cannot write " + players_path_);
  players_file << players_.dump(2) << "\n";
}

}  // namespace Tallyrook
