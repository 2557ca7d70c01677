// A session and its players file as the devserver reads them, written from commands that ran: the
// commands as they come, each player's latest name, groups and administrator bit at the end, so
// that only the players stay in memory.
#pragma once

#include <cstddef>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Session.h"

namespace Tallyrook {

// What is known of the player who sent a command, as the caller holds it; what is not known keeps
// what the players file has already, or its default.
struct SessionPlayer {
  const std::string& steam_id;
  const std::optional<std::string>& name;
  const std::optional<std::vector<std::string>>& groups;
  const std::optional<bool>& admin;
};

class SessionWriter {
 public:
  // Opens the session file; throws std::runtime_error "cannot write PATH" when it does not open.
  SessionWriter(std::string session_path, std::string players_path);

  // One command of that kind (chat, console or RCON), from the player where the kind has one.
  void Add(EventKind kind, const std::string& command, const SessionPlayer* player);
  // Writes the players file; throws std::runtime_error "cannot write PATH" when it does not open.
  void Finish();

  const std::string& SessionPath() const noexcept { return session_path_; }
  const std::string& PlayersPath() const noexcept { return players_path_; }
  std::size_t Commands() const noexcept { return commands_; }
  std::size_t Players() const noexcept { return players_.size(); }

 private:
  const std::string session_path_;
  const std::string players_path_;
  std::ofstream session_;
  nlohmann::json players_ = nlohmann::json::object();
  std::size_t commands_ = 0;
};

}  // namespace Tallyrook
