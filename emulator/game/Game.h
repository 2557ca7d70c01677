// The emulated game server: its players, and the three game functions that plugins hook, each
// called through the host's hook table from whichever thread the caller is on. After every call
// the game checks that its own function ran exactly once with the arguments it was given, that
// the game's text came back unchanged and, when no other call overlapped it, that no game memory
// was left behind; each broken rule is kept as a violation.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

#include "GameObjects.h"
#include "GameRecords.h"

struct GameFunctionEntry;

class Game {
 public:
  static constexpr const char* kChatFunction =
      "AShooterPlayerController.ServerSendChatMessage_Implementation";
  static constexpr const char* kConsoleFunction = "APlayerController.ConsoleCommand";
  static constexpr const char* kRconFunction = "RCONClientConnection.ProcessRCONPacket";
  static constexpr const char* kAdminField = "APlayerController.bIsAdmin";
  // The replies to whoever sent a command: over RCON, and in a player's chat.
  static constexpr const char* kRconReplyFunction = "RCONClientConnection.SendMessageW";
  static constexpr const char* kChatReplyFunction =
      "AShooterPlayerController.ClientServerChatDirectMessage";

  // The one game of the process: its functions are registered with the one host.
  static Game& Instance();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // Adds a player, or returns the one with that Steam ID (its name and admin bit then unchanged).
  EmulatedController& Player(uint64 steam_id, FStringView name = {}, bool admin = false);
  // A new game: every player leaves (no controller of theirs may be in use), the world's time is 0
  // again, and no command has run.
  void ForgetPlayers();

  void SendChat(EmulatedController& player, FStringView message, std::int32_t mode = 0);
  void ConsoleCommand(EmulatedController& player, FStringView command, bool write_to_log = false);
  // From the one RCON client, whose connection has authenticated unless `authenticated` is false.
  void ReceiveRconPacket(std::int32_t type, FStringView body, bool authenticated = true);

  // Runs `change`, a plugin loaded or freed by the host, counting the game blocks it took or
  // returned as the host's, not as blocks the hooked call running on this thread left behind.
  void HostChangesPlugins(const std::function<void()>& change);

  // Makes the `nth` game allocation inside the next hooked call fail, as if memory ran out.
  void FailAllocationInNextCall(std::uint64_t nth) { fail_allocation_in_next_call_ = nth; }

  // The replies sent since the last call, in order, by anybody through the game's functions.
  std::vector<std::string> TakeReplies();

  // The commands the game ran since the last call, in order: "chat /tp home", and for the
  // console and RCON each command of a line, as the console splits it ("console fly").
  std::vector<std::string> TakeCommandsRun();

  // The world's time in seconds (UWorld.TimeSeconds); 0 at the start.
  void SetTime(GameSeconds seconds);
  GameSeconds Time() const;

  // The host's chat hook dropped the message of the call running on this thread: the game's own
  // function is not to run.
  void HostDropsCall();

  // Each run of a game function is entered in the host's call record as "game chat",
  // "game console" or "game rcon".
  std::vector<std::string> TakeViolations();

  // The game's hookable functions as the game declares them.
  using ChatFunction = void (*)(EmulatedController* controller, GameText* message,
                                std::int32_t mode);
  using ConsoleFunction = GameText* (*)(EmulatedController* controller, GameText* result,
                                        GameText* command, bool write_to_log);
  using RconFunction = void (*)(void* connection, GameRconPacket* packet, void* world);
  using RconReplyFunction = void (*)(void* connection, std::int32_t id, std::int32_t type,
                                     GameText* message);
  using ChatReplyFunction = void (*)(EmulatedController* controller, GameText* text,
                                     GameColor color, bool bold);

 private:
  // Registers the allocator, the hookable functions and the admin bit with the host.
  Game();
  template <typename Invoke>
  void Run(const char* kind, std::initializer_list<const void*> arguments, Invoke invoke);
  // The game's own functions, with the game's own records.
  static void ChatOriginal(EmulatedController* controller, GameText* message, std::int32_t mode);
  static GameText* ConsoleOriginal(EmulatedController* controller, GameText* result,
                                   GameText* command, bool write_to_log);
  static void RconOriginal(void* connection, GameRconPacket* packet, void* world);
  // The reply functions: a reply goes to the sender of the command whose call runs on this
  // thread, over RCON with that packet's Id and Type 0; any other is a violation.
  static void RconReply(void* connection, std::int32_t id, std::int32_t type, GameText* message);
  static void ChatReply(EmulatedController* controller, GameText* text, GameColor color, bool bold);
  void Reply(const char* problem, const GameText& text);
  // A text for the game's next call, in the next of the shapes the host allows.
  GameText NextText(FStringView text);

  // Returns false when the call is not the game's own.
  bool OwnFunctionRan(const char* kind, std::array<const void*, 4> arguments);
  void CommandsRan(const char* kind, FStringView line, bool chained);
  void Violation(std::string text);

  GameFunctionEntry& chat_;
  GameFunctionEntry& console_;
  GameFunctionEntry& rcon_;
  std::mutex players_mutex_;
  std::deque<EmulatedController> players_;  // controllers never move
  std::atomic<int> calls_in_flight_{0};
  std::atomic<std::uint64_t> calls_started_{0};
  std::atomic<std::uint64_t> text_shapes_{0};
  std::atomic<std::uint64_t> fail_allocation_in_next_call_{0};
  std::mutex record_mutex_;
  std::vector<std::string> violations_;
  std::vector<std::string> replies_;
  std::vector<std::string> commands_run_;
};
