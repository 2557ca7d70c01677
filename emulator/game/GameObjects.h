// The emulated game's objects, shared by the game and the permissions stand-in that reads them.
#pragma once

#include <cstdint>
#include <string>

#include "GameTypes.h"

// The game's times are `long double`, 8 bytes as the game's compiler (MSVC) lays them out.
using GameSeconds = double;
static_assert(sizeof(GameSeconds) == 8, "a long double of MSVC");

struct EmulatedController final : AShooterPlayerController {
  std::uint32_t flags = 0;  // holds APlayerController.bIsAdmin at kAdminBit
  uint64 steam_id = 0;
  std::basic_string<FChar> steam_name;
  // AShooterPlayerController.LastChatMessageTime: the world's time at the player's last chat
  // message that the host let through; 0 before the first.
  GameSeconds last_chat_message_time = 0;
};

inline constexpr std::uint32_t kAdminBit = 3;

// The game's side of an RCON client's connection: the host runs its commands only for one that
// has authenticated.
struct EmulatedRconConnection {
  std::uint64_t socket = 0;
  bool authenticated = false;  // RCONClientConnection.IsAuthenticated
};

// The game's world as far as the host reads it.
struct EmulatedWorld {
  std::uint64_t flags = 0;
  GameSeconds time_seconds = 0;  // UWorld.TimeSeconds
};
