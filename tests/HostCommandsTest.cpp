#include <gtest/gtest.h>

#include "EmulatedHost.h"
#include "ModuleLoader.h"
#include "RelayTestSupport.h"

namespace {

using namespace relay_test;

// Another plugin's hooks on the console and RCON functions: each call enters "hook N" in the
// host's call record and goes on down the chain.
template <int N>
Game::ConsoleFunction console_next = nullptr;
template <int N>
Game::RconFunction rcon_next = nullptr;

template <int N>
GameText* ConsoleHook(EmulatedController* controller, GameText* result, GameText* command,
                      bool write_to_log) {
  GetEmulatedHost().RecordCall("hook " + std::to_string(N));
  return console_next<N>(controller, result, command, write_to_log);
}

template <int N>
void RconHook(void* connection, GameRconPacket* packet, void* world) {
  GetEmulatedHost().RecordCall("hook " + std::to_string(N));
  rcon_next<N>(connection, packet, world);
}

template <int N>
void InstallOtherPlugin() {
  EmulatedHost& host = GetEmulatedHost();
  ASSERT_TRUE(host.SetHook(Game::kConsoleFunction, reinterpret_cast<void*>(&ConsoleHook<N>),
                           reinterpret_cast<void**>(&console_next<N>)));
  ASSERT_TRUE(host.SetHook(Game::kRconFunction, reinterpret_cast<void*>(&RconHook<N>),
                           reinterpret_cast<void**>(&rcon_next<N>)));
}

template <int N>
void RemoveOtherPlugin() {
  GetEmulatedHost().DisableHook(Game::kConsoleFunction, reinterpret_cast<void*>(&ConsoleHook<N>));
  GetEmulatedHost().DisableHook(Game::kRconFunction, reinterpret_cast<void*>(&RconHook<N>));
}

// The other plugins' hooks and the game's functions that ran since the record was last taken.
std::vector<std::string> ChainCalls() {
  std::vector<std::string> calls;
  for (auto& call : GetEmulatedHost().TakeCallRecord()) {
    if (call.rfind("hook ", 0) == 0 || call.rfind("game ", 0) == 0) calls.push_back(call);
  }
  return calls;
}

// The sample configuration with an audit file, and the Default group's bot named after the load
// it is for.
std::string ConfigOfLoad(int load) {
  std::string config = Config(R"("LogEverything": true, "AuditLog": {"Folder": "audit"})");
  const std::string bot = R"("BotName": "Tally")";
  const std::string numbered = R"("BotName": "Tally )" + std::to_string(load) + "\"";
  for (auto at = config.find(bot); at != std::string::npos; at = config.find(bot, at + 1))
    config.replace(at, bot.size(), numbered);
  return config;
}

const std::vector<std::string> kHostsOwnCommands = {
    "console plugins.load", "console plugins.unload", "rcon plugins.load", "rcon plugins.unload"};
const std::vector<std::string> kWithTallyrook = {
    "console plugins.load", "console plugins.unload", "console Tallyrook.Audit",
    "rcon plugins.load",    "rcon plugins.unload",    "rcon Tallyrook.Audit"};

class HostCommandsTest : public RelayTest {
 protected:
  void TearDown() override {
    RemoveOtherPlugin<1>();
    RemoveOtherPlugin<2>();
    RemoveOtherPlugin<3>();
    RelayTest::TearDown();
  }

  // Sends `command` from an administrator's console or an RCON client; what reached the relay.
  std::string Send(bool rcon, const std::string& command) {
    return rcon ? Rcon(command) : Console(kAlice, command);
  }
};

TEST_F(HostCommandsTest, TheLastHookRunsFirstAndRemovingOneKeepsTheOthersInOrder) {
  Server& server = Start();
  InstallOtherPlugin<1>();
  InstallOtherPlugin<2>();
  InstallOtherPlugin<3>();
  GetEmulatedHost().TakeCallRecord();
  server.game().ReceiveRconPacket(2, FTEXT("SaveWorld"));
  EXPECT_EQ(ChainCalls(), (std::vector<std::string>{"hook 3", "hook 2", "hook 1", "game rcon"}));
  // The host's own hooks, below every plugin's, are not the plugins' hooks.
  EXPECT_EQ(
      GetEmulatedHost().HookedFunctions(),
      (std::vector<std::string>{Game::kConsoleFunction, Game::kRconFunction, Game::kConsoleFunction,
                                Game::kRconFunction, Game::kConsoleFunction, Game::kRconFunction}));

  RemoveOtherPlugin<2>();
  EXPECT_EQ(rcon_next<3>, &RconHook<1>);
  server.game().ReceiveRconPacket(2, FTEXT("SaveWorld"));
  server.game().ConsoleCommand(server.game().Player(kBob), FTEXT("fly"));
  EXPECT_EQ(ChainCalls(), (std::vector<std::string>{"hook 3", "hook 1", "game rcon", "hook 3",
                                                    "hook 1", "game console"}));
  EXPECT_FALSE(
      GetEmulatedHost().DisableHook(Game::kRconFunction, reinterpret_cast<void*>(&RconHook<2>)));

  RemoveOtherPlugin<1>();
  RemoveOtherPlugin<3>();
  server.game().ReceiveRconPacket(2, FTEXT("SaveWorld"));
  EXPECT_EQ(ChainCalls(), std::vector<std::string>{"game rcon"});
  EXPECT_EQ(GetEmulatedHost().HookedFunctions(), std::vector<std::string>{});
  EXPECT_EQ(server.game().TakeViolations(), std::vector<std::string>{});
}

// The host runs its plugins.unload in its own hook, below Tallyrook's, and frees the plugin
// there: the detour that passed the command on must be gone from the stack by then, and the
// plugin's own registered command out of the registry.
TEST_F(HostCommandsTest, PluginsUnloadFreesThePluginFromInsideItsOwnDetourThirtyTimesOver) {
  struct Case {
    const char* what;
    bool rcon;
  };
  for (const Case& c : {Case{"console", false}, Case{"rcon", true}}) {
    SCOPED_TRACE(c.what);
    const std::string game_call = std::string("game ") + c.what;
    Start();
    InstallOtherPlugin<1>();  // before Tallyrook
    Load(ConfigOfLoad(0));
    InstallOtherPlugin<2>();  // after it; after the first reload, before it
    for (int load = 0; load < 30; ++load) {
      SCOPED_TRACE("load " + std::to_string(load));
      const std::string bot = "Tally " + std::to_string(load);
      const std::string unload = "plugins.unload Tallyrook";
      GetEmulatedHost().TakeCallRecord();
      // Reported by the detour that ran it, on the config of this load.
      EXPECT_EQ(Send(c.rcon, unload),
                c.rcon ? "rcon|" + bot + "|" + RconReport(unload)
                       : "console|" + bot + "|" +
                             ConsoleReport("Admins, Players", "Alice", kAliceId, unload));
      EXPECT_EQ(ChainCalls(), (std::vector<std::string>{"hook 2", "hook 1", game_call}));
      EXPECT_EQ(server_->game().TakeReplies(),
                std::vector<std::string>{"Successfully unloaded plugin"});
      EXPECT_FALSE(server_->PluginLoaded());
      EXPECT_FALSE(ModuleLoader::IsLoaded("Tallyrook"));
      EXPECT_EQ(GetEmulatedHost().HookedFunctions().size(), 4u);  // the other plugins' hooks
      EXPECT_EQ(server_->RegisteredCommands(), kHostsOwnCommands);

      EXPECT_EQ(Send(c.rcon, "SaveWorld"), "");
      EXPECT_EQ(ChainCalls(), (std::vector<std::string>{"hook 2", "hook 1", game_call}));
      // Not a command any more: the game's own function, and no reply.
      EXPECT_EQ(Send(c.rcon, "Tallyrook.Audit"), "");
      EXPECT_EQ(ChainCalls(), (std::vector<std::string>{"hook 2", "hook 1", game_call}));
      EXPECT_EQ(server_->game().TakeReplies(), std::vector<std::string>{});

      WriteConfig(ConfigOfLoad(load + 1));
      EXPECT_EQ(Send(c.rcon, "plugins.load Tallyrook"), "");  // no Tallyrook when it began
      EXPECT_EQ(server_->game().TakeReplies(),
                std::vector<std::string>{"Successfully loaded plugin"});
      ASSERT_TRUE(server_->PluginLoaded());
      EXPECT_EQ(server_->RegisteredCommands(), kWithTallyrook);
    }
    EXPECT_EQ(
        Console(kBob, "summon Rex"),
        "console|Tally 30|" + ConsoleReport("Players", "Not a staff member", kBobId, "summon Rex"));
    // The command registered by the last load answers from the records of all thirty.
    EXPECT_NE(Send(c.rcon, "Tallyrook.Audit --command plugins.unload --last 1"), "");
    const std::string last_unload =
        std::string("\"plugins.unload Tallyrook\"  #") + (c.rcon ? "rcon" : "console");
    const auto replies = server_->game().TakeReplies();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].substr(replies[0].size() - last_unload.size()), last_unload);
    RemoveOtherPlugin<1>();
    RemoveOtherPlugin<2>();
    server_->FreePlugin();
    server_.reset();
  }
}

TEST_F(HostCommandsTest, TheHostAnswersItsOwnCommandsAndLeavesEveryOtherCommandAlone) {
  struct Case {
    const char* command;
    bool rcon;
    bool authenticated;
    std::vector<std::string> replies;
    bool loaded_after;
  };
  const Case cases[] = {
      {"plugins.unload Nothing", false, true, {"Plugin not found"}, true},
      {"plugins.load Tallyrook",
       true,
       true,
       {"Failed to load plugin - Tallyrook is already loaded"},
       true},
      {"PLUGINS.UNLOAD Tallyrook", false, true, {"Successfully unloaded plugin"}, false},
      {"plugins.unload Tallyrook", true, true, {"Successfully unloaded plugin"}, false},
      // The host runs no RCON command for a client that has not authenticated.
      {"plugins.unload Tallyrook", true, false, {}, true},
      {"plugins.unload", false, true, {}, true},
      {"plugins.unloadTallyrook", false, true, {}, true},
      {"say plugins.unload Tallyrook", false, true, {}, true},
      {"plugins.load Permissions",
       false,
       true,
       {"Failed to load plugin - Permissions is already loaded"},
       true},
      {"plugins.unload Permissions", false, true, {"Successfully unloaded plugin"}, true},
      {"plugins.load Permissions", false, true, {"Successfully loaded plugin"}, true},
  };
  Load(Config());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    if (!server_->PluginLoaded()) {
      ASSERT_TRUE(server_->LoadPlugin());
    }
    const FString command = FString::FromUtf8(c.command);
    if (c.rcon) {
      server_->game().ReceiveRconPacket(2, command.View(), c.authenticated);
    } else {
      server_->game().ConsoleCommand(Player(kAlice), command.View());
    }
    EXPECT_EQ(server_->game().TakeViolations(), std::vector<std::string>{});
    EXPECT_EQ(server_->game().TakeReplies(), c.replies);
    EXPECT_EQ(server_->PluginLoaded(), c.loaded_after);
  }
}

TEST_F(HostCommandsTest, ALoadThatFailsFromTheConsoleAnswersWithTheHostsReasonAndTheServerGoesOn) {
  Load(Config());
  EXPECT_NE(Console(kAlice, "plugins.unload Tallyrook"), "");
  server_->game().TakeReplies();
  WriteConfig("{\"ChannelGroups\": ");
  const auto earlier = static_cast<std::ptrdiff_t>(HostMessages().size());
  EXPECT_EQ(Console(kAlice, "plugins.load Tallyrook"), "");
  const auto replies = server_->game().TakeReplies();
  const auto all = HostMessages();
  const std::vector<std::string> messages(all.begin() + earlier, all.end());
  ASSERT_EQ(messages.size(), 1u);
  const std::string logged = "[warning] Failed to load plugin - Tallyrook: ";
  ASSERT_EQ(messages[0].rfind(logged, 0), 0u) << messages[0];
  EXPECT_EQ(replies, std::vector<std::string>{"Failed to load plugin - " +
                                              messages[0].substr(logged.size())});
  EXPECT_FALSE(server_->PluginLoaded());
  EXPECT_EQ(GetEmulatedHost().HookedFunctions(), std::vector<std::string>{});

  EXPECT_EQ(Rcon("SaveWorld"), "");
  WriteConfig(Config());
  EXPECT_EQ(Rcon("plugins.load Tallyrook"), "");
  EXPECT_EQ(server_->game().TakeReplies(), std::vector<std::string>{"Successfully loaded plugin"});
  EXPECT_EQ(Rcon("SaveWorld"), "admin-rcon|Rook|" + RconReport("SaveWorld"));
}

}  // namespace
