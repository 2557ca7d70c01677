// The game's objects as far as the plugin sees them. Controllers are opaque: the plugin only
// passes their addresses on and reads fields through the host's bit-field lookup.
#pragma once

#include <cstddef>
#include <cstdint>

#include "FString.h"

using uint64 = unsigned long long;  // The game's 64-bit integer, as the sibling plugins export it.

struct UObject {};
struct AController : UObject {};
struct APlayerController : AController {};
struct AShooterPlayerController : APlayerController {};
struct RCONClientConnection;
struct UWorld;

// One packet as the game reads it from an RCON connection.
struct RCONPacket {
  std::int32_t Length;  // byte 0
  std::int32_t Id;      // byte 4
  std::int32_t Type;    // byte 8: 3 asks to authenticate, and its body is the RCON password
  FString Body;         // byte 16
};

static_assert(offsetof(RCONPacket, Type) == 8, "RCON packet type at byte 8");
static_assert(offsetof(RCONPacket, Body) == 16, "RCON packet body at byte 16");

constexpr std::int32_t kRconAuthenticationRequest = 3;

// How a chat message was sent (to everyone, the tribe, those near); the registry's chat callbacks
// take it.
namespace EChatSendMode {
enum Type : std::int32_t {};
}

// A colour as the game passes it by value: four floats, red, green, blue and alpha.
struct FLinearColor {
  float R;
  float G;
  float B;
  float A;
};

static_assert(sizeof(FLinearColor) == 16, "four floats");

// The game functions that the plugin hooks, by their exact signatures.
using ChatMessageFunction = void (*)(AShooterPlayerController* controller, FString* message,
                                     std::int32_t mode);
using ConsoleCommandFunction = FString* (*)(APlayerController* controller, FString* result,
                                            FString* command, bool write_to_log);
using RconPacketFunction = void (*)(RCONClientConnection* connection, RCONPacket* packet,
                                    UWorld* world);

// The game functions through which a reply reaches whoever sent a command: the RCON client, with
// the packet's Id and Type 0, or the player, in the chat.
using RconReplyFunction = void (*)(RCONClientConnection* connection, std::int32_t id,
                                   std::int32_t type, FString* message);
using ChatReplyFunction = void (*)(AShooterPlayerController* controller, FString* text,
                                   FLinearColor color, bool bold);
