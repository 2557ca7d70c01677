// tallyrook: the admin's program on the server. Checks a config.json, explains what the plugin
// decides for a command, and searches the audit folder, with the plugin's own code and no game.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "AuditSearch.h"
#include "AuditSettings.h"
#include "CheckAndExplain.h"
#include "Configuration.h"
#include "Options.h"
#include "PlatformProgram.h"
#include "Schema.h"
#include "UtcTime.h"

namespace {

namespace fs = std::filesystem;
using Tallyrook::Options;
using Tallyrook::UsageError;

// The exit status for bad usage, a missing default file or folder, and any other exception that
// reaches main, as the usage text promises.
constexpr int kUsageError = 2;

// Printed alone on --help, and after a usage error's own message on standard error.
constexpr const char* kUsage =
    "usage: tallyrook check [--strict] [FILE]\n"
    "       tallyrook explain [FILE] chat|console|rcon COMMAND [--admin] [--groups A,B]\n"
    "       tallyrook audit [FOLDER...] [--since TIME] [--until TIME] [--player WHO]\n"
    "                       [--command WORD] [--text TEXT] [--kind KIND] [--format text|jsonl]\n"
    "                       [--follow | --session OUT.jsonl --players OUT.json]\n"
    "       tallyrook --help\n"
    "\n"
    "FILE is the plugin's config.json: by default the one beside this program. FOLDER is an\n"
    "audit folder: by default that config.json's AuditLog folder.\n"
    "check loads FILE as the plugin would and prints what it sets up, or why it fails;\n"
    "  --strict makes any warning fail too.\n"
    "explain shows each decision the plugin makes for the command COMMAND of that kind and\n"
    "  where its report goes; --admin sends it as an administrator, --groups from a player in\n"
    "  the permission groups A and B.\n"
    "audit prints the records of the audit folder, oldest first: those from --since to --until\n"
    "  (a UTC day, 2026-12-12, or time, 2026-12-12T18:03; 30m, 2h or 3d before now; today or\n"
    "  yesterday), of a player (Steam ID or whole name, in any letter case), of a command word,\n"
    "  whose command's text holds TEXT (in any letter case), of a kind (chat, console, rcon);\n"
    "  the filters given must all match; --format jsonl prints the lines as\n"
    "  written; --follow then prints each new record as the plugin writes it, until interrupted;\n"
    "  --session and --players write them as files that tallyrook-devserver replays. Several\n"
    "  FOLDERs are merged by time, each text line starting with its folder.\n"
    "Exit status: check: 0 the plugin would load, 1 it would not (or, with --strict, warned);\n"
    "explain: 0, or 1 when the plugin would not load FILE; audit: 0, with each line that is not\n"
    "a record named on standard error; 2 bad usage, or no default file or folder.\n";

// The config.json beside this program, where an admin unpacked it into the plugin's folder.
fs::path DefaultConfig() {
  // The program's own folder is used, not the working directory, so the same config is found
  // wherever the program is started from; only a regular file counts, and a folder named
  // config.json gives a usage error.
  const fs::path config = Tallyrook::Platform::ProgramFolder() / "config.json";
  if (!fs::is_regular_file(config)) {
    throw UsageError("no FILE given, and no config.json beside this program (" + config.u8string() +
                     ")");
  }
  return config;
}

// The audit folder of the default config.json, resolved as the plugin resolves it.
std::string DefaultAuditFolder() {
  const fs::path config = DefaultConfig();
  std::optional<Tallyrook::AuditSettings> audit;
  try {
    // Any exception from parsing the file or reading its audit settings becomes a usage error that
    // points at check, so audit exits 2 instead of printing a parse message.
    audit = Tallyrook::ReadAuditSettings(Tallyrook::ParseConfigurationFile(config));
  } catch (const std::exception&) {
    throw UsageError("no FOLDER given, and " + config.u8string() +
                     " does not load (see tallyrook check)");
  }
  // An empty result means the config sets no audit log key, so there is no folder to search.
  if (!audit) {
    throw UsageError("no FOLDER given, and " + config.u8string() + " sets no " +
                     Tallyrook::kAuditLogKey);
  }
  // The folder is resolved against the config's own folder, as the plugin resolves it, not against
  // the working directory.
  return Tallyrook::AuditFolder(config.parent_path(), *audit).u8string();
}

int Check(const std::vector<std::string>& words) {
  const Options options(words, 1, {{"--strict", false}}, "check: ");
  // More than one positional word is bad usage; none means the config beside this program.
  if (options.positional.size() > 1) throw UsageError("check takes [--strict] and one FILE");
  const std::string file =
      options.positional.empty() ? DefaultConfig().u8string() : options.positional[0];
  // CheckConfig's result is the exit status: 0 when the plugin would load the file, and 1 when it
  // would not or when --strict meets a warning.
  return Tallyrook::CheckConfig(file, options.Has("--strict"), std::cout);
}

int Explain(const std::vector<std::string>& words) {
  const Options options(words, 1, {{"--admin", false}, {"--groups", true}}, "explain: ");
  const std::vector<std::string>& positional = options.positional;
  // Two positional words are KIND and COMMAND, and three put FILE first: "explain rcon say" gives
  // kind rcon, and "explain my.json rcon say" gives kind rcon from my.json.
  if (positional.size() != 2 && positional.size() != 3) {
    throw UsageError("explain takes [FILE], KIND, COMMAND, [--admin] and [--groups A,B]");
  }
  const bool file_given = positional.size() == 3;
  const std::string& kind = positional[file_given ? 1 : 0];
  // The kind is checked before any file is sought, so a wrong kind is reported even when there is
  // no default config.
  if (Tallyrook::SchemaNamed(kind) == nullptr) {
    throw UsageError("KIND is chat, console or rcon, not " + kind);
  }
  Tallyrook::ExplainedSender sender;
  sender.admin = options.Has("--admin");
  // Each comma ends a group: "A,B" gives A and B, and "A,,B" gives A, an empty group and B.
  if (const auto groups = options.Value("--groups")) {
    std::stringstream list(*groups);
    for (std::string group; std::getline(list, group, ',');) sender.groups.push_back(group);
  }
  const std::string file = file_given ? positional[0] : DefaultConfig().u8string();
  // COMMAND is always the last positional word, whether or not FILE was given.
  return Tallyrook::ExplainCommand(file, kind, positional.back(), sender, std::cout);
}

int Audit(const std::vector<std::string>& words) {
  const Options options(words, 1,
                        {{"--since", true},
                         {"--until", true},
                         {"--player", true},
                         {"--command", true},
                         {"--text", true},
                         {"--kind", true},
                         {"--format", true},
                         {"--session", true},
                         {"--players", true},
                         {"--follow", false}},
                        "audit: ");
  Tallyrook::AuditQuery query;
  // One instant is taken for every filter, so relative times such as 30m and today are measured
  // from the same now.
  const std::int64_t now = Tallyrook::SystemMilliseconds();
  // Only the options named in kAuditFilterOptions are filters, and each one given is set on the
  // query in that list's order.
  for (const char* filter : Tallyrook::kAuditFilterOptions) {
    const auto value = options.Value(filter);
    if (!value) continue;
    try {
      Tallyrook::SetAuditFilter(query, filter, *value, now);
    } catch (const std::invalid_argument& problem) {
      throw UsageError(std::string("audit: ") + problem.what());
    }
  }
  Tallyrook::AuditOutput output;
  output.jsonl = options.JsonLines();
  output.session = options.Value("--session").value_or("");
  output.players = options.Value("--players").value_or("");
  // --session and --players must both be given or both left out.
  if (output.session.empty() != output.players.empty()) {
    throw UsageError("audit: --session and --players go together");
  }
  const bool follow = options.Has("--follow");
  // --follow only combines with printing; the filters and --format still apply to what it prints.
  if (follow && !output.session.empty()) {
    throw UsageError("audit: --follow prints records; it does not go with --session");
  }
  std::vector<std::string> folders = options.positional;
  if (folders.empty()) {
    folders.push_back(DefaultAuditFolder());
    // A missing default folder gets its own message, because the plugin creates it only when it
    // loads.
    if (!fs::is_directory(fs::u8path(folders[0]))) {
      throw UsageError("no FOLDER given, and the config's audit folder " + folders[0] +
                       " does not exist yet: the plugin makes it when it loads");
    }
  }
  // Every folder is checked before ShowAudit runs, so nothing is printed when any folder is
  // missing.
  for (const std::string& folder : folders) {
    if (!fs::is_directory(fs::u8path(folder))) throw UsageError("audit: no such folder " + folder);
  }
  // Polling, as tail -f does: cheap, and the same on every file system a server may write to.
  const Tallyrook::WaitForRecords poll = [] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    return true;
  };
  Tallyrook::ShowAudit(folders, query, output, std::cout, std::cerr, follow ? poll : nullptr);
  // Once ShowAudit returns, audit exits 0, even when lines that are not records were named on
  // standard error.
  return 0;
}

int Run(const std::vector<std::string>& words) {
  // --help anywhere among the words wins, even beside an unknown verb or bad options, and exits 0.
  if (std::find(words.begin(), words.end(), "--help") != words.end()) {
    std::cout << kUsage;
    return 0;
  }
  // With no words at all, the verb is empty and the usage error asks for one.
  const std::string verb = words.empty() ? "" : words[0];
  if (verb == "check") return Check(words);
  if (verb == "explain") return Explain(words);
  if (verb == "audit") return Audit(words);
  throw UsageError(verb.empty() ? "check, explain or audit?" : "unknown command " + verb);
}

}  // namespace

int main(int argc, char** argv) {
  // The standard streams buffer on their own: an audit search writes many lines.
  std::ios::sync_with_stdio(false);
  // The output setup and argument reading are inside the try, so their exceptions also end with
  // status 2.
  try {
    Tallyrook::Platform::WriteBytesAsUtf8();
    return Run(Tallyrook::Platform::ProgramArguments(argc, argv));
  } catch (const UsageError& error) {
    // Only a usage error is followed by the usage text; any other exception prints its message
    // alone.
    std::cerr << "tallyrook: " << error.what() << "\n\n" << kUsage;
  } catch (const std::exception& error) {
    std::cerr << "tallyrook: " << error.what() << "\n";
  }
  // Reached only after an exception; every normal exit status comes from Run.
  return kUsageError;
}
