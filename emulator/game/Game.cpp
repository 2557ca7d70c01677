/*
 * Plays the game's side of the emulated server: a single Game registers its chat, console and RCON
 * functions, the allocator, the reply functions and member offsets with the emulated host, then
 * sends each player action by calling the function the host registered for it. Run brackets each
 * such call with a thread-local PendingCall, which the game's own functions check their arguments
 * against and count themselves in, and afterwards compares the live game blocks, the text or
 * packet bytes and the run count to record violations. Commands that ran, replies and violations
 * accumulate under a mutex until the replay takes them. HostChangesPlugins charges blocks that the
 * host's plugin loads take during a call to that call, so that Run's leak check leaves them out.
 */
#include "Game.h"

#include <array>
#include <cstring>
#include <exception>
#include <utility>
#include <vector>

#include "EmulatedHost.h"
#include "FString.h"
#include "GameAllocator.h"

namespace {

// The call the game is making on this thread, which its own function checks itself against.
struct PendingCall {
  // Which of the three game functions is running, checked by name in OwnFunctionRan and CallFrom.
  const char* kind;
  // The arguments as the game passed them, padded with null pointers for three-argument calls; the
  // game's own function compares what it receives against these.
  std::array<const void*, 4> arguments;
  // How often the game's own function ran; Run expects exactly one, or none when the host dropped
  // the call.
  int runs = 0;
  bool dropped_by_host = false;  // then the game's function is not to run
  bool arguments_match = true;
  // Game blocks the host's plugin manager took (or, below zero, returned) during the call.
  std::ptrdiff_t host_blocks = 0;
};

// Null between calls, so a game function reached outside the game's own call is reported; being
// per thread, each thread sees only its own call.
thread_local PendingCall* pending_call = nullptr;
// Set at the end of the constructor; the static game functions and reply functions reach the
// instance through it.
Game* the_game = nullptr;

// The connections of the one RCON client, and a stand-in for the world object the game passes
// with an RCON packet.
EmulatedRconConnection authenticated_connection{1, true};
EmulatedRconConnection unauthenticated_connection{2, false};
EmulatedWorld world_object;

// Where a member starts in its object.
template <typename Object, typename Member>
std::size_t OffsetOf(Member Object::*member) {
  // One default-constructed sample per Object and Member pair, so Object must be
  // default-constructible; the offset is the distance from the sample's start to its member.
  static Object sample;
  return static_cast<std::size_t>(reinterpret_cast<const char*>(&(sample.*member)) -
                                  reinterpret_cast<const char*>(&sample));
}

// The commands the player's console runs from a line: it splits the line at each `|` outside
// double quotes and at CR and LF, reads nothing after a NUL, and runs nothing for a part of
// only spaces and tabs.
std::vector<std::basic_string<FChar>> ConsoleCommands(FStringView line) {
  // For example `say "a|b" | kick x` gives `say "a|b"` and `kick x`: the quoted bar is kept, the
  // unquoted one ends the part, and each part is trimmed.
  std::vector<std::basic_string<FChar>> commands;
  std::basic_string<FChar> part;
  bool quoted = false;
  // Trims spaces and tabs at both ends and drops a part that is all of them; `quoted` is reset, so
  // an unclosed quote does not carry past a line break or bar.
  const auto end_part = [&] {
    const auto first = part.find_first_not_of(FTEXT(" \t"));
    if (first != std::basic_string<FChar>::npos) {
      commands.push_back(part.substr(first, part.find_last_not_of(FTEXT(" \t")) + 1 - first));
    }
    part.clear();
    quoted = false;
  };
  for (const FChar c : line) {
    // A NUL ends the line, but the part read so far is still ended below.
    if (c == 0) break;
    if (c == u'\r' || c == u'\n' || (c == u'|' && !quoted)) {
      end_part();
      continue;
    }
    if (c == u'"') quoted = !quoted;
    part += c;
  }
  end_part();
  return commands;
}

// The bytes of a game object, to tell whether anybody wrote to it.
template <typename T>
std::array<unsigned char, sizeof(T)> BytesOf(const T& object) {
  // Compared before and after a call, so any write to the object shows, even one the hook later
  // undoes to a different value.
  std::array<unsigned char, sizeof(T)> bytes{};
  std::memcpy(bytes.data(), &object, sizeof(T));
  return bytes;
}

}  // namespace

Game& Game::Instance() {
  static Game game;
  return game;
}

// The game calls each function through the registration the host returns rather than calling the
// original directly.
Game::Game()
    : chat_(GetEmulatedHost().RegisterFunction(kChatFunction,
                                               reinterpret_cast<void*>(&ChatOriginal))),
      console_(GetEmulatedHost().RegisterFunction(kConsoleFunction,
                                                  reinterpret_cast<void*>(&ConsoleOriginal))),
      rcon_(GetEmulatedHost().RegisterFunction(kRconFunction,
                                               reinterpret_cast<void*>(&RconOriginal))) {
  EmulatedHost& host = GetEmulatedHost();
  host.RegisterAddress("FMemory.Malloc", reinterpret_cast<void*>(&GameAllocator::Malloc));
  host.RegisterAddress("FMemory.Realloc", reinterpret_cast<void*>(&GameAllocator::Realloc));
  host.RegisterAddress("FMemory.Free", reinterpret_cast<void*>(&GameAllocator::Free));
  host.RegisterAddress(kRconReplyFunction, reinterpret_cast<void*>(&RconReply));
  host.RegisterAddress(kChatReplyFunction, reinterpret_cast<void*>(&ChatReply));
  // The flags offset comes from a sample controller, and the admin bit is registered as a one-bit
  // field in a field of that size.
  EmulatedController sample;
  const auto offset = static_cast<std::size_t>(reinterpret_cast<char*>(&sample.flags) -
                                               reinterpret_cast<char*>(&sample));
  host.RegisterBitField(kAdminField, offset, kAdminBit, 1, sizeof sample.flags);
  host.RegisterMember("AShooterPlayerController.LastChatMessageTime",
                      OffsetOf(&EmulatedController::last_chat_message_time));
  host.RegisterMember("RCONClientConnection.IsAuthenticated",
                      OffsetOf(&EmulatedRconConnection::authenticated));
  host.RegisterMember("UWorld.TimeSeconds", OffsetOf(&EmulatedWorld::time_seconds));
  host.SetWorld(&world_object);
  the_game = this;
}

// A new session starts with no players, the world clock at zero and no recorded commands;
// record_mutex_ is taken here while players_mutex_ is held.
void Game::ForgetPlayers() {
  const std::lock_guard lock(players_mutex_);
  players_.clear();
  SetTime(0);
  TakeCommandsRun();
}

// Finds the player by Steam ID; `name` and `admin` apply only when the player is created, and an
// existing player is returned unchanged.
EmulatedController& Game::Player(uint64 steam_id, FStringView name, bool admin) {
  const std::lock_guard lock(players_mutex_);
  for (EmulatedController& player : players_) {
    if (player.steam_id == steam_id) return player;
  }
  EmulatedController& player = players_.emplace_back();
  player.steam_id = steam_id;
  player.steam_name.assign(name);
  if (admin) player.flags |= 1u << kAdminBit;
  return player;
}

template <typename Invoke>
void Game::Run(const char* kind, std::initializer_list<const void*> arguments, Invoke invoke) {
  PendingCall call{kind, {}};
  std::copy(arguments.begin(), arguments.end(), call.arguments.begin());
  // The started count and the in-flight count let the end of the call tell whether another call
  // overlapped it.
  const std::uint64_t started = calls_started_.fetch_add(1) + 1;
  const bool alone_at_start = calls_in_flight_.fetch_add(1) == 0;
  const std::size_t live_before = GameAllocator::LiveBlocks();

  pending_call = &call;
  // An allocation failure armed for the next call is taken once and cleared, and any failure is
  // disarmed after the call.
  GameAllocator::FailAllocation(fail_allocation_in_next_call_.exchange(0));
  // No exception may reach the game's own frames; one that does is recorded as a violation and the
  // call goes on to its checks.
  try {
    invoke();
  } catch (const std::exception& error) {
    Violation(std::string(kind) + ": exception reached the game: " + error.what());
  } catch (...) {
    Violation(std::string(kind) + ": exception reached the game");
  }
  pending_call = nullptr;
  GameAllocator::FailAllocation(0);

  const std::size_t live_after = GameAllocator::LiveBlocks();
  // The call was alone if none was in flight when it began, none is left now, and no other started
  // meanwhile; only then is a change in live blocks its own.
  const bool alone =
      calls_in_flight_.fetch_sub(1) == 1 && alone_at_start && calls_started_.load() == started;
  const int runs_expected = call.dropped_by_host ? 0 : 1;
  if (call.runs != runs_expected) {
    Violation(std::string(kind) + ": game function ran " + std::to_string(call.runs) + " times");
  }
  if (!call.arguments_match) Violation(std::string(kind) + ": game function got other arguments");
  // For example 10 blocks live before, 13 after and 3 taken by the host's plugin changes leave 0
  // behind, so no violation.
  const auto left_behind = static_cast<std::ptrdiff_t>(live_after) -
                           static_cast<std::ptrdiff_t>(live_before) - call.host_blocks;
  if (alone && left_behind != 0) {
    Violation(std::string(kind) + ": game blocks live before " + std::to_string(live_before) +
              ", after " + std::to_string(live_after) + ", the host's change " +
              std::to_string(call.host_blocks));
  }
}

// Each text takes the next value of `text_shapes_`, so successive texts are given ShapeFor's next
// shape.
GameText Game::NextText(FStringView text) {
  return MakeGameText(text, ShapeFor(text, text_shapes_++));
}

void Game::SendChat(EmulatedController& player, FStringView message, std::int32_t mode) {
  GameText text = NextText(message);
  // The hook must leave the message untouched: both its bytes and its decoded text are compared
  // after the call.
  const auto object_before = BytesOf(text);
  // The mode travels as a pointer-sized integer to fit the arguments array; ChatOriginal converts
  // it the same way so the two compare equal.
  Run("chat", {&player, &text, reinterpret_cast<const void*>(std::intptr_t{mode})},
      [&] { chat_.Target<ChatFunction>()(&player, &text, mode); });
  if (BytesOf(text) != object_before || TextOf(text) != message) Violation("chat: text changed");
  FreeGameText(text);
}

void Game::ConsoleCommand(EmulatedController& player, FStringView command, bool write_to_log) {
  GameText text = NextText(command);
  GameText result;
  const auto object_before = BytesOf(text);
  GameText* returned = nullptr;
  Run("console",
      {&player, &result, &text, reinterpret_cast<const void*>(std::intptr_t{write_to_log})}, [&] {
        returned = console_.Target<ConsoleFunction>()(&player, &result, &text, write_to_log);
      });
  // The console function must return the result pointer it was given, as ConsoleOriginal does.
  if (returned != &result) Violation("console: result of the game function not returned");
  if (BytesOf(text) != object_before || TextOf(text) != command) Violation("console: text changed");
  FreeGameText(text);
}

void Game::ReceiveRconPacket(std::int32_t type, FStringView body, bool authenticated) {
  // RconReply checks a reply's Id against this packet's Id.
  GameRconPacket packet{static_cast<std::int32_t>(body.size() + 10), 7, type, 0, NextText(body)};
  const auto object_before = BytesOf(packet);
  void* connection = authenticated ? &authenticated_connection : &unauthenticated_connection;
  void* world = &world_object;
  Run("rcon", {connection, &packet, world},
      [&] { rcon_.Target<RconFunction>()(connection, &packet, world); });
  if (BytesOf(packet) != object_before || TextOf(packet.body) != body) {
    Violation("rcon: packet changed");
  }
  FreeGameText(packet.body);
}

// Chat is recorded as one command and not split, unlike console and RCON lines.
void Game::ChatOriginal(EmulatedController* controller, GameText* message, std::int32_t mode) {
  if (the_game->OwnFunctionRan(
          "chat",
          {controller, message, reinterpret_cast<const void*>(std::intptr_t{mode}), nullptr})) {
    the_game->CommandsRan("chat", TextOf(*message), false);
  }
}

GameText* Game::ConsoleOriginal(EmulatedController* controller, GameText* result, GameText* command,
                                bool write_to_log) {
  if (the_game->OwnFunctionRan("console",
                               {controller, result, command,
                                reinterpret_cast<const void*>(std::intptr_t{write_to_log})})) {
    the_game->CommandsRan("console", TextOf(*command), true);
  }
  return result;
}

void Game::RconOriginal(void* connection, GameRconPacket* packet, void* world) {
  // Like any RCON server, the game runs commands only for a connection that has logged in, and a
  // login packet's body is a password, not a command.
  if (the_game->OwnFunctionRan("rcon", {connection, packet, world, nullptr}) &&
      static_cast<const EmulatedRconConnection*>(connection)->authenticated && packet->type != 3) {
    the_game->CommandsRan("rcon", TextOf(packet->body), true);
  }
}

// Fails when no call is pending or it is of another kind; otherwise logs the call with the host,
// counts the run, and once any run gets other arguments `arguments_match` stays false.
bool Game::OwnFunctionRan(const char* kind, std::array<const void*, 4> arguments) {
  PendingCall* call = pending_call;
  if (call == nullptr || std::strcmp(call->kind, kind) != 0) {
    Violation(std::string(kind) + ": game function ran outside the game's call of it");
    return false;
  }
  GetEmulatedHost().RecordCall(std::string("game ") + kind);
  ++call->runs;
  call->arguments_match = call->arguments_match && call->arguments == arguments;
  return true;
}

// Console and RCON lines are split as the console splits them, each part recorded as "kind
// command"; Replay reads an empty record after a chat as the host having dropped it.
void Game::CommandsRan(const char* kind, FStringView line, bool chained) {
  std::vector<std::string> ran;
  if (chained) {
    for (const auto& command : ConsoleCommands(line)) {
      ran.push_back(std::string(kind) + " " + ToUtf8(command));
    }
  } else {
    ran.push_back(std::string(kind) + " " + ToUtf8(line));
  }
  const std::lock_guard lock(record_mutex_);
  commands_run_.insert(commands_run_.end(), ran.begin(), ran.end());
}

std::vector<std::string> Game::TakeCommandsRun() {
  const std::lock_guard lock(record_mutex_);
  return std::exchange(commands_run_, {});
}

void Game::SetTime(GameSeconds seconds) {
  world_object.time_seconds = seconds;
}

GameSeconds Game::Time() const {
  return world_object.time_seconds;
}

// Outside a game call this does nothing.
void Game::HostDropsCall() {
  if (pending_call != nullptr) pending_call->dropped_by_host = true;
}

namespace {

// The call running on this thread, when it is of one of `kinds` and was sent by `sender`.
const PendingCall* CallFrom(const void* sender, std::initializer_list<const char*> kinds) {
  // The sender is the first argument: the player for chat and console, the connection for RCON.
  const PendingCall* call = pending_call;
  if (call == nullptr || call->arguments[0] != sender) return nullptr;
  for (const char* kind : kinds) {
    if (std::strcmp(call->kind, kind) == 0) return call;
  }
  return nullptr;
}

}  // namespace

// The reply is recorded even when it breaks a rule, after the violation; it must go to the
// packet's connection with the packet's Id and Type 0.
void Game::RconReply(void* connection, std::int32_t id, std::int32_t type, GameText* message) {
  const PendingCall* call = CallFrom(connection, {"rcon"});
  const char* problem = nullptr;
  if (call == nullptr) {
    problem = "rcon reply: not to the connection whose packet is being run";
  } else if (id != static_cast<const GameRconPacket*>(call->arguments[1])->id || type != 0) {
    problem = "rcon reply: not with the packet's Id and Type 0";
  }
  the_game->Reply(problem, *message);
}

// Allowed only while that player's chat or console call runs, and in a colour with some alpha;
// `bold` is not checked.
void Game::ChatReply(EmulatedController* controller, GameText* text, GameColor color,
                     bool /*bold*/) {
  const char* problem = nullptr;
  if (CallFrom(controller, {"chat", "console"}) == nullptr) {
    problem = "chat reply: not to the player whose command is being run";
  } else if (!(color.alpha > 0)) {
    problem = "chat reply: an invisible colour";
  }
  the_game->Reply(problem, *text);
}

// The reply is kept even with a problem, so the replay still shows what the player was told.
void Game::Reply(const char* problem, const GameText& text) {
  if (problem != nullptr) Violation(problem);
  const std::lock_guard lock(record_mutex_);
  replies_.push_back(ToUtf8(TextOf(text)));
}

std::vector<std::string> Game::TakeReplies() {
  const std::lock_guard lock(record_mutex_);
  return std::exchange(replies_, {});
}

// Blocks the host's plugin changes take or free during a game call are added to that call, so
// Run's leak check does not count them; outside a call the change is attributed to nothing.
void Game::HostChangesPlugins(const std::function<void()>& change) {
  const auto live_before = static_cast<std::ptrdiff_t>(GameAllocator::LiveBlocks());
  change();
  if (pending_call != nullptr) {
    pending_call->host_blocks +=
        static_cast<std::ptrdiff_t>(GameAllocator::LiveBlocks()) - live_before;
  }
}

std::vector<std::string> Game::TakeViolations() {
  const std::lock_guard lock(record_mutex_);
  return std::exchange(violations_, {});
}

// Locked because a game call on any thread may record one.
void Game::Violation(std::string text) {
  const std::lock_guard lock(record_mutex_);
  violations_.push_back(std::move(text));
}
