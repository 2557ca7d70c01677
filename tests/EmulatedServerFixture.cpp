/*
 * Provides the fixtures for tests that run the plugin inside the emulated host. GameMemoryTest
 * takes the game allocator's live block count and clears its misuse list in SetUp, then expects
 * the same count and no misuse in TearDown. EmulatedServerTest builds on it with a fresh temporary
 * folder and a captured log as the host's only output. Start creates the Server for that folder on
 * first use, and LoadPlugin and LoadWith load the plugin against the config.json the test wrote.
 * TearDown frees the plugin and destroys the server before the memory check, then restores
 * standard-error logging and deletes the folder.
 */
#include "EmulatedServerFixture.h"

#include <fstream>
#include <random>

#include "EmulatedHost.h"
#include "GameAllocator.h"
#include "HostLog.h"

namespace fs = std::filesystem;

fs::path UniqueTestFolder() {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string name =
      std::string("tallyrook-") + test->test_suite_name() + "-" + test->name() + "-";
  std::random_device random;
  // A name clash with another run only draws a new random suffix, so the loop ends on the first
  // folder this call itself created.
  for (;;) {
    const fs::path folder = fs::temp_directory_path() / (name + std::to_string(random()));
    if (fs::create_directories(folder)) return folder;  // false: it was there already
  }
}

void GameMemoryTest::SetUp() {
  // Each test starts from a new game, whatever players an earlier test of the process made.
  Game::Instance().ForgetPlayers();
  // Draining the list here leaves TearDown with only this test's misuse.
  GameAllocator::TakeMisuse();
  // The baseline is the count before the test, not zero, since blocks may already be live.
  live_blocks_at_start_ = GameAllocator::LiveBlocks();
}

void GameMemoryTest::TearDown() {
  EXPECT_EQ(GameAllocator::LiveBlocks(), live_blocks_at_start_) << "game memory left behind";
  EXPECT_EQ(GameAllocator::TakeMisuse(), std::vector<std::string>{});
}

void EmulatedServerTest::SetUp() {
  GameMemoryTest::SetUp();
  directory_ = UniqueTestFolder();
  // The ofstream in WriteConfig does not create folders, so the config's parent folders are made
  // here.
  fs::create_directories(ConfigPath().parent_path());
  EmulatedHost& host = GetEmulatedHost();
  // Removing the earlier outputs leaves log_ as the only output, so it holds only this test's
  // lines.
  host.RemoveLogOutputs();
  log_ = std::make_shared<CapturedLog>();
  host.AddLogOutput(log_);
  host.TakeCallRecord();
}

void EmulatedServerTest::TearDown() {
  if (server_) {
    // The plugin and server go before GameMemoryTest::TearDown, so their blocks count as returned.
    server_->FreePlugin();
    EXPECT_EQ(server_->game().TakeViolations(), std::vector<std::string>{});
    server_.reset();
  }
  GameMemoryTest::TearDown();
  EmulatedHost& host = GetEmulatedHost();
  host.OnCurrentDirRequested(nullptr);
  host.RemoveLogOutputs();
  host.AddLogOutput(std::make_shared<StandardErrorOutput>(), spdlog::level::info);
  std::error_code ignored;
  // Gives the owner full rights to config.json again, so remove_all can delete it if a test took
  // them away; errors are ignored.
  fs::permissions(ConfigPath(), fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(directory_, ignored);
}

fs::path EmulatedServerTest::ConfigPath() const {
  return directory_ / "ArkApi" / "Plugins" / "Tallyrook" / "config.json";
}

void EmulatedServerTest::WriteConfig(const std::string& text) {
  std::ofstream file(ConfigPath(), std::ios::binary | std::ios::trunc);
  file << text;
}

Server& EmulatedServerTest::Start(bool with_relay, bool with_permissions) {
  // Once the server exists, later calls return it and ignore both flags.
  if (!server_) server_.emplace(ServerOptions{directory_.string(), with_relay, with_permissions});
  return *server_;
}

bool EmulatedServerTest::LoadPlugin() {
  return Start().LoadPlugin();
}

void EmulatedServerTest::LoadWith(const std::string& config) {
  WriteConfig(config);
  ASSERT_TRUE(LoadPlugin()) << "the plugin did not load";
}

std::vector<std::string> EmulatedServerTest::PluginLines() const {
  std::vector<std::string> lines;
  for (const auto& line : log_->Lines()) {
    if (line.find("[Tallyrook]") != std::string::npos) lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> EmulatedServerTest::HostMessages() const {
  return ::HostMessages(log_->Lines());
}

Tallyrook::AuditRecord AuditRecordOf(const char* time, Tallyrook::CommandKind kind, const char* id,
                                     const char* name, const char* command, const char* word,
                                     bool relayed) {
  Tallyrook::AuditRecord record;
  record.time = time;
  record.kind = kind;
  // A null id or name leaves that field at its default.
  if (id != nullptr) record.steam_id = id;
  if (name != nullptr) record.steam_name = name;
  record.groups = std::vector<std::string>{"Admins"};
  record.admin = true;
  record.command = command;
  record.word = word;
  record.group = "Default";
  record.channel = "log";
  record.relayed = relayed;
  return record;
}

std::string AuditLine(const char* time, Tallyrook::CommandKind kind, const char* id,
                      const char* name, const char* command, const char* word, bool relayed) {
  std::string text;
  Tallyrook::AppendAuditLine(AuditRecordOf(time, kind, id, name, command, word, relayed), text);
  return text;
}
