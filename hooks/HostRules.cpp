#include "HostRules.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "ArkApi.h"

namespace Tallyrook {

namespace {

// A member of a game object, read through the host's offsets; none when the host has no address
// for it.
template <typename Value>
std::optional<Value> ReadMember(const void* object, const std::string& name) {
  if (object == nullptr) return std::nullopt;
  const uint64 address = GetAddress(object, name);
  if (address == 0) return std::nullopt;
  Value value;
  std::memcpy(&value, reinterpret_cast<const void*>(static_cast<std::uintptr_t>(address)),
              sizeof value);
  return value;
}

// The game's times are `long double`, which is 8 bytes in the host's compiler (MSVC) and wider
// in others: read as the 8-byte double they are.
using GameTime = double;
static_assert(sizeof(GameTime) == 8, "the game's long double, as MSVC lays it out");

}  // namespace

bool HasLoggedIn(RCONClientConnection* connection) {
  // A bool of one byte; any byte but 0 is true.
  return ReadMember<std::uint8_t>(connection, "RCONClientConnection.IsAuthenticated").value_or(1) !=
         0;
}

TALLYROOK_CALLS_HOST_OBJECT bool HostDropsAsSpam(AShooterPlayerController* controller) {
  const auto last =
      ReadMember<GameTime>(controller, "AShooterPlayerController.LastChatMessageTime");
  if (!last || !(*last > 0)) return false;
  const auto now = ReadMember<GameTime>(ArkApi::GetApiUtils().GetWorld(), "UWorld.TimeSeconds");
  return now && *now - *last < 1.0;
}

}  // namespace Tallyrook
