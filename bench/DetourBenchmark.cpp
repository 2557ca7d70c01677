// What each command costs the game thread that sends it: the three detours end to end through
// the emulated host, with 0 to 64 channel groups, beside the floor of the routing structure
// (launching and joining as many no-op tasks) and an in-order scan of the same groups inline.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "AuditLog.h"
#include "BenchServer.h"
#include "ChannelGroups.h"
#include "GameAllocator.h"
#include "GameObjects.h"
#include "HostRules.h"
#include "Relay.h"
#include "Reports.h"
#include "Server.h"

namespace {

namespace fs = std::filesystem;

// One plugin loaded at a time. main frees it before the process exits: there the plugin's own
// statics die before anything the program made earlier, so freeing it later would unload a
// plugin whose statics are gone.
std::unique_ptr<LoadedServer> server;

LoadedServer& ServerWith(int groups, bool audit) {
  static int server_groups = -1;
  static bool server_audit = false;
  if (groups != server_groups || audit != server_audit) {
    server.reset();
    server = std::make_unique<LoadedServer>(groups, audit);
    server_groups = groups;
    server_audit = audit;
  }
  return *server;
}

enum Kind { kChat, kConsole, kRcon };
enum Path { kRouted, kFallback, kBlacklisted };

// `audit`: with AuditLog set, so that each reported command is also written to the day file.
void Detour(benchmark::State& state, Kind kind, Path path, bool audit = false) {
  const int groups = static_cast<int>(state.range(0));
  LoadedServer& loaded = ServerWith(groups, audit);
  Game& game = loaded.server().game();
  const char* word = path == kRouted ? "routed" : path == kFallback ? "unlisted" : "blocked";
  const std::string command = (kind == kChat ? "/" : "") + std::string(word) + " 12 1";
  const FString text = FString::FromUtf8(command);
  const auto queued = loaded.server().relay()->QueuedPackets();
  const auto allocations = GameAllocator::Allocations();
  for (auto _ : state) {
    if (kind == kChat) game.SendChat(loaded.player(), text.View());
    if (kind == kConsole) game.ConsoleCommand(loaded.player(), text.View());
    if (kind == kRcon) game.ReceiveRconPacket(2, text.View());
  }
  const auto iterations = static_cast<double>(state.iterations());
  state.counters["allocs/cmd"] =
      static_cast<double>(GameAllocator::Allocations() - allocations) / iterations;
  state.counters["reports/cmd"] =
      static_cast<double>(loaded.server().relay()->QueuedPackets() - queued) / iterations;
  if (!game.TakeViolations().empty()) state.SkipWithError("the game saw a broken rule");
}

// The floor of routing: as many asynchronous tasks as groups, launched and joined, doing nothing.
void AsyncFloor(benchmark::State& state) {
  const auto tasks = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    std::vector<std::future<int>> futures;
    futures.reserve(tasks);
    for (std::size_t i = 0; i < tasks; ++i)
      futures.push_back(std::async(std::launch::async, [] { return 0; }));
    for (auto& future : futures) benchmark::DoNotOptimize(future.get());
  }
}

// The same routing decision as an in-order scan on the calling thread.
void InlineScan(benchmark::State& state) {
  const int groups = static_cast<int>(state.range(0));
  Game::Instance();
  const auto list = Tallyrook::BuildChannelGroupList(Config(groups));
  const FString command = FString::FromUtf8("routed 12 1");
  for (auto _ : state) {
    Tallyrook::ChannelDataRef found;
    const FStringView name = Tallyrook::ReadWord(command.View(), 0, false).typed;
    for (const auto& group : list->Groups) {
      const auto* channel = group->ChannelFor(Tallyrook::CommandKind::Console);
      if (Tallyrook::FirstListed(name, channel->Commands)) {
        found = channel->ChannelData;
        break;
      }
    }
    benchmark::DoNotOptimize(found);
  }
}

// The detour's own work beyond routing, on the game thread: the blacklist, ignore and redaction
// tests, gathering the player's details, filling the report and queuing it, with the plugin's own
// code (linked in) calling the loaded sibling stand-ins; with `audit`, then the audit record:
// its fields in UTF-8, its line and the write to the day file. `length` pads the command with
// words to that many characters, so that a report over Discord's limit is measured with its cut;
// `chained` pads a console or RCON line with commands instead ("|word x"), each read alone.
void ReportWithoutRouting(benchmark::State& state, Kind kind, std::size_t length, bool audit,
                          bool chained = false) {
  LoadedServer& loaded = ServerWith(1, false);
  std::string text = kind == kChat ? "/routed 12 1" : "routed 12 1";
  while (text.size() < length) text += chained ? "|word x" : " word";
  text.resize(std::max(text.size(), length), 'x');
  const FString command = FString::FromUtf8(text);
  // The blacklist, the ignore list and a redaction list that names no word of the command, so
  // that the redaction reads every word.
  const Tallyrook::CommandList lists[3] = {{FString::FromUtf8("/blocked")},
                                           {FString::FromUtf8("fly")},
                                           {FString::FromUtf8("EnableCheats")}};
  const auto channel = std::make_shared<const Tallyrook::DiscordChannelData>("tag", "bot");
  const fs::path folder = fs::temp_directory_path() /
                          ("tallyrook-bench-audit-" + std::to_string(std::random_device()()));
  std::optional<Tallyrook::AuditLog> log;
  if (audit) {
    log.emplace(folder, Tallyrook::AuditSettings{folder.string(), 1, 1 << 20},
                [&state](const std::string& warning) { state.SkipWithError(warning.c_str()); });
  }
  const auto allocations = GameAllocator::Allocations();
  Tallyrook::LineDecision decision;  // what the record and the shown line read: all reported
  EmulatedRconConnection connection{1, true};
  for (auto _ : state) {
    if (kind == kChat && Tallyrook::HostDropsAsSpam(&loaded.player())) continue;
    if (kind == kRcon &&
        !Tallyrook::HasLoggedIn(reinterpret_cast<RCONClientConnection*>(&connection))) {
      continue;
    }
    const FStringView line = command.View();
    const std::vector<Tallyrook::CommandPart> parts =
        kind == kChat ? std::vector<Tallyrook::CommandPart>{{0, line.size()}}
                      : Tallyrook::SplitCommandLine(line);
    decision.commands.resize(parts.size());
    std::optional<Tallyrook::Redaction> named;
    bool listed = false;
    for (std::size_t i = 0; i < parts.size() && !listed; ++i) {
      Tallyrook::CommandDecision& one = decision.commands[i];
      one.part = parts[i];
      one.words = Tallyrook::NameOf(line.substr(parts[i].start, parts[i].end - parts[i].start), {},
                                    kind != kChat);
      const FStringView name = one.words.name.Text();
      listed = Tallyrook::FirstListed(name, lists[0]) || Tallyrook::FirstListed(name, lists[1]);
      if (!named) named = Tallyrook::NamedRedaction(one.words, parts[i].start, lists[2]);
    }
    if (listed) continue;
    decision.redacted = Tallyrook::FirstRedactedWord(line, named, lists[2]);
    const Tallyrook::ReportValue hidden =
        decision.HidesAnything() ? Tallyrook::ShownLine(line, decision) : Tallyrook::ReportValue();
    const FStringView shown = decision.HidesAnything() ? FStringView(hidden) : line;
    std::string content;
    std::optional<Tallyrook::PlayerDetails> player;
    if (kind == kRcon) {
      content = Tallyrook::FillRconReport(Skyparley::MakeTimeString(), shown);
    } else {
      player =
          Tallyrook::GatherPlayerDetails(&loaded.player(), Tallyrook::Gathering::StopAtFailure);
      content = Tallyrook::FillPlayerReport(
          kind == kChat ? Tallyrook::ChatReportTemplate : Tallyrook::ConsoleReportTemplate, *player,
          player->steam_name->View(), shown);
    }
    Skyparley::QueuePacket({channel->ChannelTag, channel->BotName, std::move(content)});
    if (!log) continue;
    Tallyrook::AuditRecord record;
    record.kind = static_cast<Tallyrook::CommandKind>(kind);
    record.command = ToUtf8(shown);
    record.word = ToUtf8(decision.ShownName(decision.commands.front()));
    record.group = "Default";
    record.channel = channel->ChannelTag;
    record.relayed = true;
    if (player) Tallyrook::DescribePlayer(*player, record);
    if (kind == kConsole) record.admin = true;
    log->Write(record);
  }
  state.counters["allocs/cmd"] = static_cast<double>(GameAllocator::Allocations() - allocations) /
                                 static_cast<double>(state.iterations());
  log.reset();
  fs::remove_all(folder);
}

void Sizes(benchmark::internal::Benchmark* benchmark) {
  for (const int groups : {0, 1, 4, 16, 64}) benchmark->Arg(groups);
  benchmark->ArgName("groups")->UseRealTime();
}

BENCHMARK_CAPTURE(Detour, chat_routed, kChat, kRouted)->Apply(Sizes);
BENCHMARK_CAPTURE(Detour, chat_fallback, kChat, kFallback)->Apply(Sizes);
BENCHMARK_CAPTURE(Detour, chat_blacklisted, kChat, kBlacklisted)->Apply(Sizes);
BENCHMARK_CAPTURE(Detour, console_routed, kConsole, kRouted)->Apply(Sizes);
BENCHMARK_CAPTURE(Detour, console_fallback, kConsole, kFallback)->Apply(Sizes);
BENCHMARK_CAPTURE(Detour, console_blacklisted, kConsole, kBlacklisted)->Apply(Sizes);
BENCHMARK_CAPTURE(Detour, rcon_routed, kRcon, kRouted)->Apply(Sizes);
BENCHMARK_CAPTURE(Detour, rcon_fallback, kRcon, kFallback)->Apply(Sizes);
BENCHMARK_CAPTURE(Detour, rcon_blacklisted, kRcon, kBlacklisted)->Apply(Sizes);
// A reported command with and without its audit record, in the same run.
BENCHMARK_CAPTURE(Detour, chat_routed_without_audit, kChat, kRouted, false)->Arg(1)->UseRealTime();
BENCHMARK_CAPTURE(Detour, chat_routed_with_audit, kChat, kRouted, true)->Arg(1)->UseRealTime();
BENCHMARK_CAPTURE(Detour, console_routed_without_audit, kConsole, kRouted, false)
    ->Arg(1)
    ->UseRealTime();
BENCHMARK_CAPTURE(Detour, console_routed_with_audit, kConsole, kRouted, true)
    ->Arg(1)
    ->UseRealTime();
BENCHMARK_CAPTURE(Detour, rcon_routed_without_audit, kRcon, kRouted, false)->Arg(1)->UseRealTime();
BENCHMARK_CAPTURE(Detour, rcon_routed_with_audit, kRcon, kRouted, true)->Arg(1)->UseRealTime();
BENCHMARK_CAPTURE(ReportWithoutRouting, chat, kChat, 0, false);
BENCHMARK_CAPTURE(ReportWithoutRouting, console, kConsole, 0, false);
BENCHMARK_CAPTURE(ReportWithoutRouting, rcon, kRcon, 0, false);
BENCHMARK_CAPTURE(ReportWithoutRouting, chat_2000_characters, kChat, 2000, false);
BENCHMARK_CAPTURE(ReportWithoutRouting, console_2000_characters, kConsole, 2000, false);
BENCHMARK_CAPTURE(ReportWithoutRouting, rcon_2000_characters, kRcon, 2000, false);
BENCHMARK_CAPTURE(ReportWithoutRouting, console_2000_characters_chained, kConsole, 2000, false,
                  true);
BENCHMARK_CAPTURE(ReportWithoutRouting, rcon_2000_characters_chained, kRcon, 2000, false, true);
// The same with the audit record, in the same run.
BENCHMARK_CAPTURE(ReportWithoutRouting, chat_with_audit, kChat, 0, true);
BENCHMARK_CAPTURE(ReportWithoutRouting, console_with_audit, kConsole, 0, true);
BENCHMARK_CAPTURE(ReportWithoutRouting, rcon_with_audit, kRcon, 0, true);
BENCHMARK_CAPTURE(ReportWithoutRouting, chat_2000_characters_with_audit, kChat, 2000, true);
BENCHMARK_CAPTURE(ReportWithoutRouting, console_2000_characters_with_audit, kConsole, 2000, true);
BENCHMARK_CAPTURE(ReportWithoutRouting, rcon_2000_characters_with_audit, kRcon, 2000, true);
BENCHMARK(AsyncFloor)->Apply(Sizes);
BENCHMARK(InlineScan)->Apply(Sizes);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  server.reset();
  return 0;
}
