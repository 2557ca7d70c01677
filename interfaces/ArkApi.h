// What the plugin host (ArkApi, loaded as version.dll) gives plugins.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ApiExport.h"
#include "GameTypes.h"

// The host's objects (its hook manager, its command registry) are laid out as the host describes
// them but not built by this module's compiler (the real host is another compiler's build), so a
// sanitizer's check of their dynamic type against this module's class cannot apply to calls
// through them.
#if defined(__GNUC__) || defined(__clang__)
#define TALLYROOK_CALLS_HOST_OBJECT __attribute__((no_sanitize("vptr")))
#else
#define TALLYROOK_CALLS_HOST_OBJECT
#endif

namespace spdlog::sinks {
class sink;
}

// Where a bit-field member of a game object lives, as the host fills it: all four fields, so a
// caller's slot for it must be the host's 32 bytes.
struct BitField {
  std::uintptr_t Word;        // address of the 32-bit word holding the member
  std::uint32_t BitPosition;  // then 4 bytes of padding
  std::uint64_t NumBits;
  std::uint64_t Length;  // how many bytes hold the member
};

static_assert(sizeof(BitField) == 32, "BitField is the host's four fields");
static_assert(offsetof(BitField, NumBits) == 16 && offsetof(BitField, Length) == 24,
              "BitField's fields where the host writes them");

// The member's value: the word shifted right by the position, masked to the bit count.
std::uint32_t ReadBitField(const BitField& field) noexcept;

namespace ArkApi {

// The host's hook manager, three virtual slots in this order: one the plugin never calls,
// DisableHook, SetHook. Hooking routes every call of the named game function to `detour`; the
// game's own function stays callable through the address stored in `*original`. The host owns
// the object, so it has no virtual destructor, which would take slots of its own.
class IHooks {
 public:
  virtual void Unused() = 0;  // slot 0
  virtual bool DisableHook(const std::string& function_name, void* detour) = 0;
  virtual bool SetHook(const std::string& function_name, void* detour, void** original) = 0;

 protected:
  IHooks() = default;
  IHooks(const IHooks&) = default;
  IHooks& operator=(const IHooks&) = default;
  ~IHooks() = default;
};

// What the host offers about the game. The object is the host's: slot 0 is its destructor, which
// a plugin never calls, declared so that it takes one slot in every ABI; GetWorld is the next.
// The two static operations come from the permissions plugin's module and are bound at their
// first call (SiblingImports.cpp); they use no state of the object.
class IApiUtils {
 public:
  virtual void Unused() = 0;  // slot 0
  // The game's world; null before the game has one.
  virtual UWorld* GetWorld() = 0;

  SIBLING_API static uint64 GetSteamIdFromController(AController* controller);
  SIBLING_API static FString GetSteamName(AController* controller);

 protected:
  IApiUtils() = default;
  IApiUtils(const IApiUtils&) = default;
  IApiUtils& operator=(const IApiUtils&) = default;
  ~IApiUtils() = default;
};

// The host's command registry. The host runs a registered command from its own hooks when the
// first space-separated word of the text equals the name, A-Z folded: the first such entry only,
// a console command for any controller, an RCON command only on an authenticated connection.
// Each Remove erases the first entry of that name and says whether there was one. The registry
// keeps a copy of each callback, whose code is the plugin's: a plugin removes its entries before
// it is freed. Slots in the host's order; the first is the host's destructor, which a plugin
// never calls, declared so that it takes one slot in every ABI.
class ICommands {
 public:
  virtual void Unused() = 0;  // slot 0
  virtual void AddChatCommand(const FString& command,
                              const std::function<void(AShooterPlayerController*, FString*,
                                                       EChatSendMode::Type)>& callback) = 0;
  virtual void AddConsoleCommand(
      const FString& command,
      const std::function<void(APlayerController*, FString*, bool)>& callback) = 0;
  virtual void AddRconCommand(
      const FString& command,
      const std::function<void(RCONClientConnection*, RCONPacket*, UWorld*)>& callback) = 0;
  virtual void AddOnTickCallback(const FString& id, const std::function<void(float)>& callback) = 0;
  virtual void AddOnTimerCallback(const FString& id, const std::function<void()>& callback) = 0;
  virtual void AddOnChatMessageCallback(
      const FString& id, const std::function<bool(AShooterPlayerController*, FString*,
                                                  EChatSendMode::Type, bool, bool)>& callback) = 0;
  virtual bool RemoveChatCommand(const FString& command) = 0;
  virtual bool RemoveConsoleCommand(const FString& command) = 0;
  virtual bool RemoveRconCommand(const FString& command) = 0;
  virtual bool RemoveOnTickCallback(const FString& id) = 0;
  virtual bool RemoveOnTimerCallback(const FString& id) = 0;
  virtual bool RemoveOnChatMessageCallback(const FString& id) = 0;

 protected:
  ICommands() = default;
  ICommands(const ICommands&) = default;
  ICommands& operator=(const ICommands&) = default;
  ~ICommands() = default;
};

ARK_API IHooks& GetHooks();
ARK_API ICommands& GetCommands();
ARK_API IApiUtils& GetApiUtils();

namespace Tools {
// The server's directory, without a trailing separator.
ARK_API std::string GetCurrentDir();
}  // namespace Tools

}  // namespace ArkApi

// These the host exports from the global namespace.

// The callable address of a named game function, or null when the game has none of that name.
ARK_API void* GetAddress(const std::string& name);
// The address of a member of a game object, "Class.Member", from the game's own offsets: the
// object's address plus the member's offset.
ARK_API uint64 GetAddress(const void* base, const std::string& name);
ARK_API BitField GetBitField(const void* object, const std::string& member);
ARK_API std::vector<std::shared_ptr<spdlog::sinks::sink>>& GetLogSinks();
