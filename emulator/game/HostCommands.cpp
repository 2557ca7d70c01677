/*
 * Places the host's own detours on the game's chat, console and RCON functions and serves the
 * registry that plugins reach through a thirteen-slot table. Each detour looks up the text's first
 * word in the matching Entries of the one running HostCommands, runs any callback found, and then
 * calls on to the next function in the chain. The constructor adds the host's own commands before
 * it hands the registry to the host, and the destructor withdraws the registry before unhooking.
 * Each Entries guards itself with its own mutex and hands out shared copies of its callbacks, so a
 * callback outlives a Remove made while it runs.
 */
#include "HostCommands.h"

#include <algorithm>
#include <stdexcept>

#include "EmulatedHost.h"
#include "FString.h"
#include "Game.h"

namespace {

// The HostCommands whose registry the detours read: set as the last step of its constructor and
// cleared by its destructor, so at most one is running at a time.
HostCommands* running = nullptr;

// Passed by address to SetOwnHook through kOwnHooks; each detour calls on through its own pointer.
Game::ChatFunction chat_original = nullptr;
Game::ConsoleFunction console_original = nullptr;
Game::RconFunction rcon_original = nullptr;

constexpr FChar kSpace = u' ';

// The text's space-separated words from `from` on: the first, and where the rest begins.
FStringView WordAt(FStringView text, std::size_t& from) {
  // The first call on "  plugins.load  Foo" with from 0 skips to 2, stops at the space at 14 and
  // returns "plugins.load". A second call skips to 16 and returns "Foo" with from at 19. Text with
  // no word left gives an empty view, with from at the end.
  from = std::min(text.find_first_not_of(kSpace, from), text.size());
  const std::size_t end = std::min(text.find(kSpace, from), text.size());
  const FStringView word = text.substr(from, end - from);
  from = end;
  return word;
}

// The host drops a player's chat message sent less than a second after the last one it let
// through: neither its chat commands nor the game run it. It keeps the time of each other.
void ChatDetour(EmulatedController* controller, GameText* message, std::int32_t mode) {
  Game& game = Game::Instance();
  const GameSeconds last = controller->last_chat_message_time;
  // A last time of 0 means the player has not chatted yet, so the first message always passes.
  // With last 10.0, a message at 10.5 is dropped (0.5 < 1), while one at 11.0 passes.
  if (last > 0 && game.Time() - last < 1.0) {
    game.HostDropsCall();
    return;
  }
  // Written only when it changes: a player's messages may come on several game threads at once
  // here, and plugins read the field in their own detours.
  if (controller->last_chat_message_time != game.Time()) {
    controller->last_chat_message_time = game.Time();
  }
  // A matching command runs first, and the message still goes on to the game whatever the command
  // did.
  if (const auto callback = running->chat.Find(TextOf(*message)))
    (*callback)(controller, message, mode);
  chat_original(controller, message, mode);
}

GameText* ConsoleDetour(EmulatedController* controller, GameText* result, GameText* command,
                        bool write_to_log) {
  // As with chat, the console line always reaches the game's function, and its result is what this
  // detour returns.
  if (const auto callback = running->console.Find(TextOf(*command)))
    (*callback)(controller, command, write_to_log);
  return console_original(controller, result, command, write_to_log);
}

void RconDetour(void* connection, GameRconPacket* packet, void* world) {
  // A packet on an unauthenticated connection runs no registered command, but it is still passed
  // down the chain.
  if (static_cast<const EmulatedRconConnection*>(connection)->authenticated) {
    if (const auto callback = running->rcon.Find(TextOf(packet->body)))
      (*callback)(connection, packet, world);
  }
  rcon_original(connection, packet, world);
}

// Pairs a game function's registered name with the detour placed on it and the pointer the detour
// calls on through.
struct OwnHook {
  const char* function;
  void* detour;
  void** original;
};

const OwnHook kOwnHooks[] = {
    {Game::kChatFunction, reinterpret_cast<void*>(&ChatDetour),
     reinterpret_cast<void**>(&chat_original)},
    {Game::kConsoleFunction, reinterpret_cast<void*>(&ConsoleDetour),
     reinterpret_cast<void**>(&console_original)},
    {Game::kRconFunction, reinterpret_cast<void*>(&RconDetour),
     reinterpret_cast<void**>(&rcon_original)},
};

// Sends `reply` as a text in the game's memory through `send`, a call of a reply function.
template <typename Send>
void SendReply(FStringView reply, Send send) {
  // The text is built in game memory and freed as soon as `send` returns, so a reply function must
  // not keep the pointer past the call.
  GameText text = MakeGameText(reply, TextShape::kExact);
  send(&text);
  FreeGameText(text);
}

// The registry's entries, as the host's table lists them; each enters its call in the host's
// call record ("ICommands::AddConsoleCommand Tallyrook.Audit").
using Registry = HostCommands::Registry;
using HC = HostCommands;

// The verb and kind are joined with no separator, as in "AddChatCommand" or
// "RemoveOnTimerCallback", followed by the name in UTF-8.
void Record(const char* verb, const char* kind, const GameText& name) {
  GetEmulatedHost().RecordCall(std::string("ICommands::") + verb + kind + " " +
                               ToUtf8(TextOf(name)));
}

// Fills slot 0 so that the Add entries start at index 1, where a caller of the host's table
// expects them.
void UnusedEntry(Registry* /*registry*/) {
  GetEmulatedHost().RecordCall("ICommands::<slot 0, the destructor, never called>");
}

// kKind picks which of the six Entries receives the call, and kName is only used for the call
// record.
template <typename Callback, HC::Entries<Callback> HC::*kKind, const char* kName>
void AddEntry(Registry* registry, const GameText& name, const Callback& callback) {
  Record("Add", kName, name);
  (registry->commands->*kKind).Add(TextOf(name), callback);
}

template <typename Callback, HC::Entries<Callback> HC::*kKind, const char* kName>
bool RemoveEntry(Registry* registry, const GameText& name) {
  Record("Remove", kName, name);
  // Only the first entry of that name goes; a duplicate added later stays and is then the one Find
  // returns.
  return (registry->commands->*kKind).Remove(TextOf(name));
}

constexpr char kChat[] = "ChatCommand";
constexpr char kConsole[] = "ConsoleCommand";
constexpr char kRcon[] = "RconCommand";
constexpr char kTick[] = "OnTickCallback";
constexpr char kTimer[] = "OnTimerCallback";
constexpr char kChatMessage[] = "OnChatMessageCallback";

template <typename Function>
const void* Slot(Function function) {
  return reinterpret_cast<const void*>(function);
}

// The order must match the host's: the destructor's slot, then Add and then Remove, each for chat,
// console, RCON, tick, timer and chat message. A plugin calls by index, so a swap would run the
// wrong kind.
const void* const kRegistryTable[] = {
    Slot(&UnusedEntry),
    Slot(&AddEntry<HC::ChatCallback, &HC::chat, kChat>),
    Slot(&AddEntry<HC::ConsoleCallback, &HC::console, kConsole>),
    Slot(&AddEntry<HC::RconCallback, &HC::rcon, kRcon>),
    Slot(&AddEntry<HC::TickCallback, &HC::tick, kTick>),
    Slot(&AddEntry<HC::TimerCallback, &HC::timer, kTimer>),
    Slot(&AddEntry<HC::ChatMessageCallback, &HC::chat_message, kChatMessage>),
    Slot(&RemoveEntry<HC::ChatCallback, &HC::chat, kChat>),
    Slot(&RemoveEntry<HC::ConsoleCallback, &HC::console, kConsole>),
    Slot(&RemoveEntry<HC::RconCallback, &HC::rcon, kRcon>),
    Slot(&RemoveEntry<HC::TickCallback, &HC::tick, kTick>),
    Slot(&RemoveEntry<HC::TimerCallback, &HC::timer, kTimer>),
    Slot(&RemoveEntry<HC::ChatMessageCallback, &HC::chat_message, kChatMessage>),
};

}  // namespace

template <typename Callback>
void HostCommands::Entries<Callback>::Add(FStringView name, const Callback& callback) {
  // The callback is copied before the lock is taken, so a plugin's copy constructor never runs
  // under the mutex. Names are not checked for duplicates.
  auto copy = std::make_shared<const Callback>(callback);
  const std::lock_guard lock(mutex_);
  entries_.emplace_back(std::basic_string<FChar>(name), std::move(copy));
}

template <typename Callback>
bool HostCommands::Entries<Callback>::Remove(FStringView name) {
  // Declared before the lock guard, so the guard unlocks first and the callback is destroyed
  // afterwards, outside the mutex.
  std::shared_ptr<const Callback> removed;  // its callback's code is a plugin's: gone unlocked
  const std::lock_guard lock(mutex_);
  const auto found = std::find_if(entries_.begin(), entries_.end(),
                                  [&](const auto& entry) { return entry.first == name; });
  if (found == entries_.end()) return false;
  removed = std::move(found->second);
  entries_.erase(found);
  return true;
}

template <typename Callback>
std::shared_ptr<const Callback> HostCommands::Entries<Callback>::Find(FStringView text) const {
  std::size_t at = 0;
  const FStringView word = WordAt(text, at);
  // A text that is empty or all spaces matches nothing, and returns before any lock is taken.
  if (word.empty()) return nullptr;
  const std::lock_guard lock(mutex_);
  for (const auto& [name, callback] : entries_) {
    // Entries are searched in the order they were added, so the host's own commands, added first,
    // win over any plugin entry with the same name. The shared_ptr handed out keeps the callback
    // alive after a Remove.
    if (EqualsIgnoringCase(name, word)) return callback;
  }
  return nullptr;
}

template <typename Callback>
std::vector<std::string> HostCommands::Entries<Callback>::Names() const {
  const std::lock_guard lock(mutex_);
  std::vector<std::string> names;
  for (const auto& entry : entries_) names.push_back(ToUtf8(entry.first));
  return names;
}

HostCommands::HostCommands(PluginManager manager)
    : manager_(std::move(manager)), registry_{kRegistryTable, this} {
  // The detours reach the registry through the single `running` pointer, so a second host would
  // take over the first one's hooks.
  if (running != nullptr) throw std::logic_error("the emulated host runs once at a time");
  Game::Instance();  // the game registers its functions before the host hooks them
  for (const OwnHook& hook : kOwnHooks) {
    if (!GetEmulatedHost().SetOwnHook(hook.function, hook.detour, hook.original))
      throw std::logic_error(std::string("the host cannot hook ") + hook.function);
  }
  // The host's own commands, before any plugin's; a player gets the reply in green.
  const auto chat_reply =
      reinterpret_cast<Game::ChatReplyFunction>(GetAddress(Game::kChatReplyFunction));
  const auto rcon_reply =
      reinterpret_cast<Game::RconReplyFunction>(GetAddress(Game::kRconReplyFunction));
  // Added before SetCommands hands the registry to plugins, so these are the first console and
  // RCON entries. The lambdas capture `verb` and the reply function pointers by value, because the
  // loop's locals do not outlive the constructor.
  for (const auto& own :
       {std::pair{"plugins.load", Verb::Load}, std::pair{"plugins.unload", Verb::Unload}}) {
    const std::basic_string<FChar> command = Utf16(own.first);
    const Verb verb = own.second;
    console.Add(command, [=](EmulatedController* player, GameText* text, bool) {
      RunOwn(verb, TextOf(*text), [&](FStringView reply) {
        SendReply(reply, [&](GameText* message) {
          chat_reply(player, message, GameColor{0, 1, 0, 1}, false);
        });
      });
    });
    // An RCON reply goes back on the same connection, with the packet's id and type 0.
    rcon.Add(command, [=](void* connection, GameRconPacket* packet, void*) {
      RunOwn(verb, TextOf(packet->body), [&](FStringView reply) {
        SendReply(reply,
                  [&](GameText* message) { rcon_reply(connection, packet->id, 0, message); });
      });
    });
  }
  // Only now can a plugin reach the registry, after the own commands are in.
  GetEmulatedHost().SetCommands(&registry_);
  running = this;
}

HostCommands::~HostCommands() {
  // The registry is withdrawn before the hooks are disabled, and `running` is cleared last, after
  // no detour of this host remains.
  GetEmulatedHost().SetCommands(nullptr);
  for (const OwnHook& hook : kOwnHooks) GetEmulatedHost().DisableHook(hook.function, hook.detour);
  running = nullptr;
}

std::vector<std::string> HostCommands::Registered() const {
  std::vector<std::string> all;
  const auto add = [&](const char* kind, std::vector<std::string> names) {
    // The parentheses build a std::string first, because `kind` is a plain pointer; "console" and
    // "plugins.load" give "console plugins.load".
    for (std::string& name : names) all.push_back(kind + (" " + name));
  };
  add("chat", chat.Names());
  add("console", console.Names());
  add("rcon", rcon.Names());
  add("tick", tick.Names());
  add("timer", timer.Names());
  add("chat message", chat_message.Names());
  return all;
}

void HostCommands::RunOwn(Verb verb, FStringView command,
                          const std::function<void(FStringView)>& reply) {
  std::size_t at = 0;
  // Skips the command word itself. For "plugins.load Foo extra" the plugin is "Foo", and anything
  // after it is ignored.
  WordAt(command, at);
  const FStringView plugin = WordAt(command, at);
  // With no plugin named, the manager is not asked and no reply is sent.
  if (plugin.empty()) return;  // a command of the host names its plugin
  reply(Utf16(manager_(verb, ToUtf8(plugin))));
}
