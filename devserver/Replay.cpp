#include "Replay.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>

#include "Configuration.h"
#include "EmulatedHost.h"
#include "FString.h"
#include "GameAllocator.h"
#include "HostLog.h"
#include "ModuleLoader.h"
#include "Server.h"
#include "ShownCharacters.h"
#include "Utf8.h"

namespace Tallyrook {

namespace {

// `text` fit for a terminal: control characters shown as their control pictures, the other
// characters that change a line's layout as U+FFFD, a line break kept only with
// `keep_line_breaks`.
std::string Visible(const std::string& text, bool keep_line_breaks) {
  std::string visible;
  const auto* at = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = at + text.size();
  while (at < end) {
    const unsigned char byte = *at;
    // A byte that starts no character is passed on alone, as it is.
    const std::size_t length =
        byte < 0x80 ? 1 : std::max<std::size_t>(Tallyrook::Utf8Sequence(at, end), 1);
    if (byte == '\n' && keep_line_breaks) {
      visible += "\n  ";
    } else if (byte < 0x80 || length > 1) {
      Tallyrook::AppendUtf8(visible, Tallyrook::DisplayedAs(Tallyrook::Utf8Decode(at, length)));
    } else {
      visible += static_cast<char>(byte);
    }
    at += length;
  }
  return visible;
}

std::string Describe(const SessionEvent& event, const Players& players) {
  std::string who;  // a host action names nobody
  if (event.kind == EventKind::Rcon) {
    who = " (type " + std::to_string(event.type) +
          (event.authenticated ? ")" : ", not authenticated)");
  } else if (event.kind != EventKind::Host) {
    const auto found = players.find(event.player);
    const std::string name = found != players.end() ? ToUtf8(found->second.name) : "";
    who = " from " + (name.empty() ? "" : name + " ") + "(" + std::to_string(event.player) + ")";
  }
  static const char* const kVerbs[] = {"load ", "unload ", "reload "};
  const std::string what = event.kind == EventKind::Host
                               ? kVerbs[static_cast<int>(event.host.verb)] + event.host.module
                               : ToUtf8(event.text);
  return std::string("> ") + KindName(event.kind) +
         Visible(who + ": " + what + (event.config ? " with a new config.json" : ""), false);
}

// The content as Discord shows it: the webhook body's JSON escapes decoded, and why Discord
// would not show it so.
std::string Shown(const Delivery& delivery) {
  const auto body = nlohmann::json::parse(delivery.webhook_body, nullptr, false);
  const bool decoded =
      body.is_object() && body.contains("content") && body.at("content").is_string();
  std::string shown =
      Visible(decoded ? body.at("content").get<std::string>() : delivery.packet.Content, true);
  if (!delivery.Delivered()) shown += "\n  (not delivered: " + delivery.failure + ")";
  return shown;
}

// What an event left behind: the reports handed to the relay, what the host said, and `note`,
// for a host action that failed or did nothing.
struct ReplayedEvent {
  std::vector<Delivery> deliveries;
  std::vector<std::string> replies;   // to whoever sent the command, from the host or a plugin
  std::vector<std::string> host_log;  // its messages, "[info] Loaded plugin …"
  std::string note;
};

void Show(const SessionEvent& event, const ReplayedEvent& outcome, const ReplayOptions& options,
          std::ostream& out) {
  if (options.format == OutputFormat::JsonLines) {
    for (const Delivery& delivery : outcome.deliveries) {
      nlohmann::ordered_json line;
      line["ChannelTag"] = delivery.packet.ChannelTag;
      line["BotName"] = delivery.packet.BotName;
      line["Content"] = delivery.packet.Content;
      out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    }
    return;
  }
  out << Describe(event, options.players) << "\n";
  if (outcome.deliveries.empty() && event.kind != EventKind::Host) out << "  (not reported)\n";
  if (!outcome.note.empty()) out << "  (" << outcome.note << ")\n";
  for (const Delivery& delivery : outcome.deliveries) {
    out << "  #" << delivery.packet.ChannelTag << " as " << delivery.packet.BotName << "\n  "
        << Shown(delivery) << "\n";
  }
  // The host runs registered commands after every plugin's hook, and so after the report.
  for (const std::string& reply : outcome.replies)
    out << "  reply: " << Visible(reply, true) << "\n";
  for (const std::string& line : outcome.host_log) {
    out << "  host log: " << Visible(line, false) << "\n";
  }
  out << "\n";
}

// The host's log while the replay runs, so that each message shows under the event that made it.
class HostLogCapture {
 public:
  HostLogCapture() { GetEmulatedHost().AddLogOutput(output_, spdlog::level::info); }
  ~HostLogCapture() { GetEmulatedHost().RemoveLogOutput(output_); }
  HostLogCapture(const HostLogCapture&) = delete;
  HostLogCapture& operator=(const HostLogCapture&) = delete;

  // The host's messages since the last call.
  std::vector<std::string> Take() { return HostMessages(output_->TakeLines()); }

 private:
  std::shared_ptr<CapturedLog> output_ = std::make_shared<CapturedLog>();
};

// What the stand-ins know of this replay; given again after each event, which may have had the
// host load a sibling anew.
void SetUpSiblings(Server& server, const ReplayOptions& options) {
  if (RelayStandIn* relay = server.relay()) relay->SetClock(options.clock);
  if (PermissionsStandIn* permissions = server.permissions()) {
    for (const auto& [steam_id, player] : options.players) {
      permissions->SetGroups(steam_id, player.groups);
    }
  }
}

// The admin's edit of config.json, which the plugin reads at its next load.
void WriteConfig(const std::string& config, const ReplayOptions& options) {
  std::ofstream file(options.server_directory + Tallyrook::kConfigPath,
                     std::ios::binary | std::ios::trunc);
  file << config;
  if (!file.flush()) throw std::runtime_error("cannot write the new config.json");
}

// Loads the plugin as the host would; false, with the reason on `err` (the plugin's own log line
// is already there), when the load failed.
bool LoadPlugin(Server& server, std::ostream& err) {
  std::string error;
  if (server.LoadPlugin(&error)) return true;
  err << "tallyrook-devserver: the plugin did not load: " << error << "\n";
  return false;
}

// Frees the plugin; a module still mapped afterwards, or a hook left, is a broken invariant.
void FreePlugin(Server& server, std::vector<std::string>& problems) {
  server.FreePlugin();
  if (ModuleLoader::IsLoaded(kPluginModule)) problems.push_back("the plugin stayed loaded");
  for (const std::string& hooked : GetEmulatedHost().HookedFunctions()) {
    problems.push_back("a hook stayed on " + hooked + " after the plugin was freed");
  }
}

// Carries out a host action; a load of the plugin that fails counts among the server's failures.
// Returns a note for the admin when the action did nothing.
std::string Act(Server& server, const HostAction& action, std::vector<std::string>& problems,
                std::ostream& err) {
  const bool plugin = action.module == kPluginModule;
  if (plugin && action.verb == HostVerb::Load && server.PluginLoaded()) {
    return "Tallyrook is loaded already: nothing was loaded, config.json is read at the next load";
  }
  if (action.verb != HostVerb::Load) {
    plugin ? FreePlugin(server, problems) : server.UnloadSibling(action.module);
  }
  if (action.verb == HostVerb::Unload) return "";
  if (plugin) {
    LoadPlugin(server, err);
  } else {
    server.LoadSibling(action.module);
  }
  return "";
}

// The world's time from one event to the next, unless the session says otherwise: far enough
// apart that the host drops no chat message as sent too soon.
constexpr double kSecondsBetweenEvents = 2.0;

void Send(Server& server, const SessionEvent& event) {
  Game& game = server.game();
  const FString text{FStringView(event.text)};
  switch (event.kind) {
    case EventKind::Chat:
      game.SendChat(game.Player(event.player), text.View(), event.mode);
      break;
    case EventKind::Console:
      game.ConsoleCommand(game.Player(event.player), text.View(), event.flag);
      break;
    case EventKind::Rcon:
      game.ReceiveRconPacket(event.type, text.View(), event.authenticated);
      break;
    case EventKind::Host:
      break;  // see Act
  }
}

}  // namespace

int Replay(const ReplayOptions& options, const std::vector<SessionEvent>& events, std::ostream& out,
           std::ostream& err) {
  Game& game = Game::Instance();
  game.ForgetPlayers();  // a session starts a new game: no player has sent chat yet
  for (const auto& [steam_id, player] : options.players) {
    game.Player(steam_id, player.name, player.admin);
  }
  const std::size_t live_before = GameAllocator::LiveBlocks();
  std::vector<std::string> problems;
  bool load_failed = false;
  {
    HostLogCapture host_log;
    Server server(ServerOptions{options.server_directory});
    SetUpSiblings(server, options);
    if (!LoadPlugin(server, err)) return kPluginDidNotLoad;
    host_log.Take();  // the start, before the session
    for (const SessionEvent& event : events) {
      const int load_failures = server.PluginLoadFailures();
      if (event.config) WriteConfig(*event.config, options);
      game.SetTime(event.game_time.value_or(game.Time() + kSecondsBetweenEvents));
      ReplayedEvent outcome;
      if (event.kind != EventKind::Host) {
        game.TakeCommandsRun();
        Send(server, event);
        if (event.kind == EventKind::Chat && game.TakeCommandsRun().empty()) {
          outcome.note = "the host dropped it: sent less than a second after the player's last";
        }
      } else {
        outcome.note = Act(server, event.host, problems, err);
      }
      SetUpSiblings(server, options);
      if (server.PluginLoadFailures() != load_failures) {
        outcome.note = "the plugin did not load: the session goes on without it";
        load_failed = true;
      }
      // Without the relay plugin nothing can be delivered; with it freed but held by the
      // plugin, what was queued is still there.
      if (server.relay() != nullptr) outcome.deliveries = server.relay()->TakeDeliveries();
      outcome.replies = server.game().TakeReplies();
      outcome.host_log = host_log.Take();
      Show(event, outcome, options, out);
      for (const Delivery& delivery : outcome.deliveries) {
        if (!delivery.Delivered()) {
          problems.push_back("not delivered: " + delivery.failure + ": " +
                             Visible(delivery.webhook_body, false));
        }
      }
      for (auto& violation : game.TakeViolations()) problems.push_back(std::move(violation));
    }
    FreePlugin(server, problems);
  }
  const std::size_t live_after = GameAllocator::LiveBlocks();
  if (live_after != live_before) {
    problems.push_back(std::to_string(live_after - live_before) +
                       " game memory blocks still live after the plugin was freed");
  }
  for (auto& misuse : GameAllocator::TakeMisuse()) problems.push_back("game allocator: " + misuse);
  for (const auto& problem : problems)
    err << "tallyrook-devserver: invariant broken: " << problem << "\n";
  if (!problems.empty()) return kInvariantBroken;
  return load_failed ? kPluginDidNotLoad : kReplayed;
}

}  // namespace Tallyrook
