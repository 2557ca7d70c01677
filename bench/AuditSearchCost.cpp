// The admin's audit search against what an admin would use instead, in one run on one generated
// folder: the time and peak memory of `tallyrook audit` beside `grep -c -F`, `rg -c -F` (ripgrep,
// where installed) and jq for the same matches, the time of a search of the last day only, and
// the peak memory of the export and of a search over a 200 MiB line. Then the server's own lookup,
// Tallyrook.Audit, on one 256 MiB day file: the bytes it reads and its time beside tac and grep.
// Linux only: it runs the programs as an admin would.
//   tallyrook_audit_cost [MEGABYTES [WORK]]   (default 512; WORK, the folder made for the run,
//                   is kept when named, and otherwise made in the system's temp folder and removed)
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "AuditLookup.h"
#include "AuditRecord.h"
#include "PlatformProgram.h"
#include "UtcTime.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kDays = 30;
constexpr int kPlayers = 500;

// A record as the plugin writes it, with the mix of a busy server: mostly chat and console
// commands of 500 players, some RCON.
std::string RandomRecord(std::mt19937_64& random, std::int64_t time) {
  static const char* const kChat[] = {"/tp home", "/kit starter", "/shop buy 12", "/trade Ada",
                                      "/vote day"};
  static const char* const kConsole[] = {"admincheat GiveItemNum 121 100 0 0", "admincheat fly",
                                         "admincheat Summon Rex_Character_BP_C", "ListPlayers",
                                         "admincheat SetTimeOfDay 12:00"};
  static const char* const kConsoleWord[] = {"GiveItemNum", "fly", "Summon", "ListPlayers",
                                             "SetTimeOfDay"};
  Tallyrook::AuditRecord record;
  record.time = Tallyrook::IsoTime(time);
  const auto pick = random() % 10;
  const auto player = static_cast<int>(random() % kPlayers);
  if (pick < 9) {
    record.steam_id = std::to_string(76561198000000000u + static_cast<unsigned>(player));
    record.steam_name = player == 0 ? std::string("Ada") : "Player" + std::to_string(player);
    record.groups = std::vector<std::string>{"Default"};
  }
  if (pick < 5) {
    record.kind = Tallyrook::CommandKind::Chat;
    record.command = kChat[random() % 5];
    record.word = record.command.substr(0, record.command.find(' '));
  } else if (pick < 9) {
    record.kind = Tallyrook::CommandKind::Console;
    record.admin = player % 50 == 0;
    const auto which = random() % 5;
    record.command = kConsole[which];
    record.word = kConsoleWord[which];
  } else {
    record.kind = Tallyrook::CommandKind::Rcon;
    record.command = "SaveWorld";
    record.word = "SaveWorld";
  }
  record.group = "Default";
  record.channel = "commands";
  record.relayed = true;
  std::string line;
  Tallyrook::AppendAuditLine(record, line);
  return line;
}

std::vector<fs::path> Generate(const fs::path& folder, std::uint64_t bytes) {
  fs::create_directories(folder);
  std::mt19937_64 random(7);
  const std::int64_t first = *Tallyrook::ParseDay("2026-11-01") * Tallyrook::kMillisecondsPerDay;
  std::vector<fs::path> files;
  for (int day = 0; day < kDays; ++day) {
    files.push_back(folder /
                    (Tallyrook::DayText(first / Tallyrook::kMillisecondsPerDay + day) + ".jsonl"));
    std::ofstream out(files.back(), std::ios::binary);
    std::string block;
    std::uint64_t written = 0;
    for (std::int64_t time = first + day * Tallyrook::kMillisecondsPerDay; written < bytes / kDays;
         time += 15) {
      block += RandomRecord(random, time);
      if (block.size() > (64 << 10)) {
        out << block;
        written += block.size();
        block.clear();
      }
    }
    out << block;
  }
  return files;
}

struct Run {
  double seconds;
  long peak_kilobytes;
  std::size_t lines;
  std::string out;  // its first mebibyte: this process's own peak memory stays small
};

// Runs a program with its standard output in a file; its time and peak resident memory.
Run Measure(const std::vector<std::string>& arguments, const fs::path& output) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    std::fprintf(stderr, "cannot run %s\n", argv[0]);
    std::exit(1);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  posix_spawn_file_actions_destroy(&actions);
  std::ifstream in(output, std::ios::binary);
  Run run{seconds, usage.ru_maxrss, 0, {}};
  std::vector<char> block(1 << 20);
  while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0) {
    const auto read = static_cast<std::size_t>(in.gcount());
    run.lines += static_cast<std::size_t>(std::count(block.data(), block.data() + read, '\n'));
    if (run.out.empty()) run.out.assign(block.data(), read);
  }
  return run;
}

// The fastest of three runs, the page cache warm from the first.
Run Best(const std::vector<std::string>& arguments, const fs::path& output) {
  Run best = Measure(arguments, output);
  for (int i = 0; i < 2; ++i) {
    Run run = Measure(arguments, output);
    if (run.seconds < best.seconds) best = std::move(run);
  }
  return best;
}

// The server's lookup on one day file of `megabytes`, as the game thread would run it, beside
// what an admin with a shell on the server would type for the same answer.
void MeasureLookup(const fs::path& work, std::uint64_t megabytes) {
  const fs::path folder = work / "lookup";
  fs::create_directories(folder);
  const fs::path file = folder / "2026-12-01.jsonl";
  {
    std::mt19937_64 random(3);
    std::ofstream out(file, std::ios::binary);
    std::string block;
    std::uint64_t written = 0;
    for (std::int64_t time = *Tallyrook::ParseDay("2026-12-01") * Tallyrook::kMillisecondsPerDay;
         written < (megabytes << 20); time += 1) {
      block += RandomRecord(random, time);
      if (block.size() > (64 << 10)) {
        out << block;
        written += block.size();
        block.clear();
      }
    }
  }
  std::printf("\nTallyrook.Audit on one %.0f MiB day file (bound %llu MiB):\n\n",
              static_cast<double>(fs::file_size(file)) / (1 << 20),
              static_cast<unsigned long long>(Tallyrook::kLookupByteBound >> 20));
  std::printf("| lookup | bytes read | found | time | instead | its time |\n");
  std::printf("|---|---:|---:|---:|---|---:|\n");
  const struct {
    const char* arguments;
    const char* instead;
  } lookups[] = {
      {"--player Ada --last 5", "tac F | grep -m 5 -F '\"steamName\":\"Ada\"'"},
      {"--command giveitemnum --last 50", "tac F | grep -m 50 -F '\"word\":\"GiveItemNum\"'"},
      {"--player Nobody", "grep -F '\"steamName\":\"Nobody\"' F | tail -10"},
  };
  for (const auto& lookup : lookups) {
    const Tallyrook::AuditLookup asked = Tallyrook::ReadLookupArguments(lookup.arguments, 0);
    double best = 1e9;
    Tallyrook::LookupFound found;
    for (int i = 0; i < 3; ++i) {
      const auto start = std::chrono::steady_clock::now();
      found = Tallyrook::FindNewestRecords(folder, asked);
      const std::string reply = Tallyrook::LookupReply(found);
      best = std::min(
          best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      if (reply.size() > Tallyrook::kReplyBytes) std::printf("reply too long!\n");
    }
    std::string shell = lookup.instead;
    shell.replace(shell.find(" F"), 2, " '" + file.string() + "'");
    const Run instead = Best({"sh", "-c", shell}, work / "out");
    std::string cell = lookup.instead;  // a pipe in a Markdown table's cell is escaped
    for (std::size_t at = cell.find('|'); at != std::string::npos; at = cell.find('|', at + 2))
      cell.insert(at, "\\");
    std::printf("| %s | %llu | %zu%s | %.2f ms | `%s` | %.2f ms |\n", lookup.arguments,
                static_cast<unsigned long long>(found.bytes_read), found.newest.size(),
                found.searched_back_to ? ", searched back" : "", best * 1000, cell.c_str(),
                instead.seconds * 1000);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::uint64_t megabytes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 512;
  const bool keep = argc > 2;
  const fs::path work = keep ? fs::path(argv[2])
                             : fs::temp_directory_path() / ("tallyrook-audit-cost-" +
                                                            std::to_string(std::random_device()()));
  const fs::path folder = work / "audit";
  const std::vector<fs::path> files = Generate(folder, megabytes << 20);
  sync();  // so that no search is timed while the system writes the files out
  const std::string program = (Tallyrook::Platform::ProgramFolder() / "tallyrook").string();
  const fs::path output = work / "out";
  const auto with_files = [&](std::vector<std::string> arguments) {
    for (const fs::path& file : files) arguments.push_back(file.string());
    return arguments;
  };
  std::uintmax_t size = 0;
  for (const fs::path& file : files) size += fs::file_size(file);
  std::printf("%.0f MiB in %d day files, %d players\n\n", static_cast<double>(size) / (1 << 20),
              kDays, kPlayers);
  // ripgrep searches files on every core; -j1 on one, as tallyrook audit does.
  const bool ripgrep = std::system("rg --version >/dev/null 2>&1") == 0;
  if (!ripgrep) std::printf("(ripgrep is not installed: its columns are left out)\n\n");
  std::printf(
      "| search | tallyrook audit | peak memory | matches | grep -c -F | rg -c -F | rg -j1 "
      "-c -F | matches | to grep | to rg |\n");
  std::printf("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
  const struct {
    const char* label;
    std::vector<std::string> audit;
    std::string needle;
  } searches[] = {
      {"--player Ada", {"--player", "Ada"}, "\"steamName\":\"Ada\""},
      {"--command giveitemnum", {"--command", "giveitemnum"}, "\"word\":\"GiveItemNum\""},
  };
  double whole = 0;
  for (const auto& search : searches) {
    std::vector<std::string> audit = {program, "audit", folder.string()};
    audit.insert(audit.end(), search.audit.begin(), search.audit.end());
    audit.insert(audit.end(), {"--format", "jsonl"});
    const Run ours = Best(audit, output);
    const Run grep = Best(with_files({"grep", "-c", "-F", "-h", search.needle}), output);
    const auto counted = [](const Run& run) {
      std::size_t count = 0;
      for (std::size_t at = 0; at < run.out.size();) {
        const std::size_t end = run.out.find('\n', at);
        count += std::strtoull(run.out.substr(at, end - at).c_str(), nullptr, 10);
        at = end + 1;
      }
      return count;
    };
    Run rg{};
    Run rg_one{};
    if (ripgrep) {
      rg = Best(with_files({"rg", "-c", "-F", "--no-filename", search.needle}), output);
      rg_one = Best(with_files({"rg", "-j1", "-c", "-F", "--no-filename", search.needle}), output);
      if (counted(rg) != counted(grep) || counted(rg_one) != counted(grep))
        std::printf("ripgrep counted otherwise!\n");
    }
    std::printf(
        "| %s | %.2f s | %.1f MiB | %zu | %.2f s | %.2f s | %.2f s | %zu | %.2f× | %.2f× |\n",
        search.label, ours.seconds, static_cast<double>(ours.peak_kilobytes) / 1024, ours.lines,
        grep.seconds, rg.seconds, rg_one.seconds, counted(grep), ours.seconds / grep.seconds,
        ripgrep ? ours.seconds / rg.seconds : 0.0);
    whole = ours.seconds;
  }
  const std::string last_day = files.back().stem().string();
  const Run since = Best({program, "audit", folder.string(), "--command", "giveitemnum", "--since",
                          last_day, "--format", "jsonl"},
                         output);
  std::printf(
      "\n--command giveitemnum --since %s (the last day): %.3f s, %.2f of the whole "
      "search\n",
      last_day.c_str(), since.seconds, since.seconds / whole);
  if (std::system("jq --version >/dev/null 2>&1") == 0) {
    const Run jq = Measure(with_files({"jq", "-c", "select(.steamName == \"Ada\")"}), output);
    std::printf("jq -c 'select(.steamName == \"Ada\")': %.2f s, %zu matches\n", jq.seconds,
                jq.lines);
  }
  const Run exported =
      Measure({program, "audit", folder.string(), "--session", (work / "s.jsonl").string(),
               "--players", (work / "p.json").string()},
              output);
  std::printf("export of every record (--session): %.2f s, peak resident memory %.1f MiB\n",
              exported.seconds, static_cast<double>(exported.peak_kilobytes) / 1024);

  const fs::path long_folder = work / "long";
  fs::create_directories(long_folder);
  {
    std::mt19937_64 random(1);
    std::ofstream out(long_folder / "2026-12-01.jsonl", std::ios::binary);
    const std::int64_t time = *Tallyrook::ParseDay("2026-12-01") * Tallyrook::kMillisecondsPerDay;
    // Written a mebibyte at a time: a program started from here reports this one's peak memory
    // as its own where that peak is higher, so it must stay small.
    out << RandomRecord(random, time);
    const std::string mebibyte(1 << 20, 'x');
    for (int i = 0; i < 200; ++i) out << mebibyte;
    out << "\n" << RandomRecord(random, time + 1);
  }
  const Run long_line = Measure({program, "audit", long_folder.string()}, output);
  std::printf(
      "a 200 MiB line between two records: %zu records printed, %.2f s, peak resident "
      "memory %.1f MiB\n",
      long_line.lines, long_line.seconds, static_cast<double>(long_line.peak_kilobytes) / 1024);
  MeasureLookup(work, 256);
  if (!keep) fs::remove_all(work);
}
