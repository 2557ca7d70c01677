// tallyrook-devserver: runs the Tallyrook plugin in the emulated game server and replays a
// session of commands through it, so that a tester sees what a configuration reports, and where,
// without a live server.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "Configuration.h"
#include "Options.h"
#include "ProgramSetup.h"
#include "Replay.h"
#include "Session.h"

namespace {

namespace fs = std::filesystem;
using namespace Tallyrook;
using Tallyrook::UsageError;

// The exit status for bad usage or input, and also what main returns after any exception leaves
// Run, such as an unopenable session or a failed copy of the config file.
constexpr int kUsageError = 2;

constexpr const char* kUsage =
    "usage: tallyrook-devserver (--config FILE | --server-dir DIR) [--players FILE]\n"
    "                           [--clock TEXT] [--format text|jsonl] [SESSION]\n"
    "\n"
    "Loads the Tallyrook plugin into the emulated server, replays SESSION (JSON Lines; standard\n"
    "input when absent or -) and shows every report the plugin hands to the relay plugin.\n"
    "  --config FILE      use FILE as config.json in a temporary server directory\n"
    "  --server-dir DIR   use DIR as the server directory as it is\n"
    "  --players FILE     players by Steam ID: {\"<id>\": {\"name\", \"groups\", \"admin\"}}\n"
    "  --clock TEXT       the date and time the reports show (default: the local time)\n"
    "  --format FORMAT    text (default) or jsonl: one packet a line\n"
    "The admin's program, tallyrook, checks a config.json, explains a command and searches the\n"
    "audit folder; its audit --session and --players write what this program replays.\n"
    "Exit status: 0 replayed, 2 bad usage or input, 3 the plugin did not load (at the start, or\n"
    "on a host action, after the rest of the session), 4 an invariant of the game broke.\n";

// The command line as given: `session` stays "-" (standard input) unless a positional word names a
// file, and after Parse exactly one of `config` and `server_directory` is non-empty.
struct Arguments {
  std::string config;
  std::string server_directory;
  std::string players;
  std::string clock;
  std::string session = "-";
  OutputFormat format = OutputFormat::Text;
};

// Each of the five options takes a value, and the format is read through JsonLines rather than
// from the --format value here; at most one positional word is accepted, so "a.jsonl b.jsonl"
// fails with "more than one session: b.jsonl".
Arguments Parse(const std::vector<std::string>& words) {
  const Tallyrook::Options options(words, 0,
                                   {{"--config", true},
                                    {"--server-dir", true},
                                    {"--players", true},
                                    {"--clock", true},
                                    {"--format", true}},
                                   "");
  Arguments arguments;
  arguments.config = options.Value("--config").value_or("");
  arguments.server_directory = options.Value("--server-dir").value_or("");
  arguments.players = options.Value("--players").value_or("");
  arguments.clock = options.Value("--clock").value_or("");
  arguments.format = options.JsonLines() ? OutputFormat::JsonLines : OutputFormat::Text;
  if (options.positional.size() > 1) {
    throw UsageError("more than one session: " + options.positional[1]);
  }
  if (!options.positional.empty()) arguments.session = options.positional[0];
  // Comparing the two emptinesses catches both cases at once: neither given makes it true == true,
  // and both given makes it false == false.
  if (arguments.config.empty() == arguments.server_directory.empty()) {
    throw UsageError("give exactly one of --config and --server-dir");
  }
  return arguments;
}

// A fresh server directory holding FILE as the plugin's config.json, removed when it goes.
class TemporaryServer {
 public:
  // The directory name joins two draws of std::random_device; the config path is appended as a
  // string, its parent directories are created, and copy_file throws if the source cannot be
  // copied, which main reports with exit status 2.
  explicit TemporaryServer(const std::string& config) {
    std::random_device random;
    directory_ = fs::temp_directory_path() /
                 ("tallyrook-devserver-" + std::to_string(random()) + std::to_string(random()));
    const fs::path target = directory_.string() + Tallyrook::kConfigPath;
    fs::create_directories(target.parent_path());
    fs::copy_file(config, target);
  }
  // Removal takes an error_code so that a directory that cannot be removed never makes the
  // destructor throw; the failure is dropped.
  ~TemporaryServer() {
    std::error_code ignored;
    fs::remove_all(directory_, ignored);
  }
  // A copy would share `directory_`, so one copy's destructor would delete the directory while the
  // other still pointed at it.
  TemporaryServer(const TemporaryServer&) = delete;
  TemporaryServer& operator=(const TemporaryServer&) = delete;
  std::string Directory() const { return directory_.string(); }

 private:
  fs::path directory_;
};

int Run(const std::vector<std::string>& words) {
  const Arguments arguments = Parse(words);
  ReplayOptions options;
  options.clock = arguments.clock;
  options.format = arguments.format;
  if (!arguments.players.empty()) options.players = ReadPlayers(arguments.players);
  std::vector<SessionEvent> events;
  if (arguments.session == "-") {
    events = ReadSession(std::cin, "<stdin>");
  } else {
    std::ifstream session(arguments.session, std::ios::binary);
    if (!session) throw std::runtime_error("cannot open the session " + arguments.session);
    events = ReadSession(session, arguments.session);
  }
  // Checked before TemporaryServer copies it, so a missing file gets a plain message rather than a
  // filesystem error.
  if (!arguments.config.empty() && !fs::is_regular_file(arguments.config)) {
    throw std::runtime_error("no such config file " + arguments.config);
  }
  const bool replaces_config = std::any_of(
      events.begin(), events.end(), [](const SessionEvent& e) { return e.config.has_value(); });
  // Replay writes each new config.json into the server directory, so with --server-dir it would
  // overwrite the directory's own file; with --config it only touches the temporary copy.
  if (replaces_config && !arguments.server_directory.empty()) {
    throw UsageError("a session that gives a new config.json needs --config: it would overwrite " +
                     arguments.server_directory + "'s own");
  }
  std::unique_ptr<TemporaryServer> temporary;
  if (!arguments.config.empty()) {
    temporary = std::make_unique<TemporaryServer>(arguments.config);
    options.server_directory = temporary->Directory();
  } else {
    options.server_directory = arguments.server_directory;
  }
  return Replay(options, events, std::cout, std::cerr);
}

}  // namespace

// SetUpProgram runs before anything else; Run's status passes through as is, and every caught
// exception ends in kUsageError, with the usage text added only for a UsageError and no program
// prefix for an InputError, whose message is printed as it stands.
int main(int argc, char** argv) {
  SetUpProgram();
  try {
    return Run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const UsageError& error) {
    std::cerr << "tallyrook-devserver: " << error.what() << "\n\n" << kUsage;
  } catch (const InputError& error) {
    std::cerr << error.what() << "\n";
  } catch (const std::exception& error) {
    std::cerr << "tallyrook-devserver: " << error.what() << "\n";
  }
  return kUsageError;
}
