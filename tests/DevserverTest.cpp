// The devserver and the admin's program run as a tester and an admin run them: separate
// processes, their exit status and their output.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include "CheckAndExplain.h"
#include "Configuration.h"
#include "EmulatedServerFixture.h"
#include "ModuleLoader.h"
#include "Replay.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// Reads the whole file as raw bytes. For a file that does not exist, nothing is inserted into
// `text`, so the result is an empty string. That is how a run that wrote nothing comes back with
// "" for its output.
std::string Read(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

#ifdef _WIN32
// Appended to each program name before it is run or copied, so the same name finds the built
// program on either platform.
const std::string kExecutableSuffix = ".exe";
#else
// Empty here: the program's file name is used as it stands.
const std::string kExecutableSuffix;
#endif

// Each test gets a folder of its own for every file it writes. The helpers reach the code in two
// ways: by starting the devserver or the admin's program as a child process with redirected
// streams, or by calling check, explain and replay directly in this process.
class DevserverTest : public ::testing::Test {
 protected:
  // `directory_` holds every file a test writes (inputs, redirected streams, server folders);
  // TearDown removes it whole.
  void SetUp() override {
    directory_ = UniqueTestFolder();
    // The in-process replays make players of their own: each test starts from a new game.
    Game::Instance().ForgetPlayers();
  }
  // Removes the folder and everything under it, so neither stdin.txt nor an audit folder reaches
  // the next test.
  void TearDown() override { fs::remove_all(directory_); }

  // Writes in binary mode, so bytes such as CRLF, a byte-order mark or NUL reach the file
  // unchanged. A file of the same name is overwritten. The temporary stream is closed at the end
  // of the statement, so the file is complete before the path is returned.
  fs::path File(const std::string& name, const std::string& content) {
    const fs::path path = directory_ / name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  // Runs the devserver with `arguments` (quoted by the caller) and `input` on standard input.
  Outcome Devserver(const std::string& arguments, const std::string& input = "") {
    // The name carries no suffix: Run adds kExecutableSuffix and looks in
    // ModuleLoader::ProgramDirectory().
    return Run("tallyrook-devserver", arguments, input);
  }
  // Runs the admin's program, tallyrook, as the devserver.
  Outcome Admin(const std::string& arguments) { return Run("tallyrook", arguments, ""); }

  // Turns a bare program name into the file in the folder that ModuleLoader::ProgramDirectory()
  // gives, and leaves the running to RunFile.
  Outcome Run(const std::string& name, const std::string& arguments, const std::string& input) {
    return RunFile(fs::path(ModuleLoader::ProgramDirectory()) / (name + kExecutableSuffix),
                   arguments, input);
  }
  // Builds one shell line that quotes the program and the three redirections, runs it, and reads
  // the redirected streams back. `arguments` is pasted in without quoting, so each caller quotes
  // the paths it passes, and they may hold spaces.
  Outcome RunFile(const fs::path& file, const std::string& arguments, const std::string& input) {
    // The input file is written even when `input` is empty, so the child never waits on the
    // terminal for standard input.
    const fs::path in = File("stdin.txt", input);
    const fs::path out = directory_ / "stdout.txt";
    const fs::path err = directory_ / "stderr.txt";
    const std::string program = file.string();
    // For example, program /p/tallyrook with arguments `audit x` gives: "/p/tallyrook" audit x <
    // "<dir>/stdin.txt" > "<dir>/stdout.txt" 2> "<dir>/stderr.txt".
    const std::string command = "\"" + program + "\" " + arguments + " < \"" + in.string() +
                                "\" > \"" + out.string() + "\" 2> \"" + err.string() + "\"";
    // A run that never wrote must not show the previous run's output as its own.
    fs::remove(out);
    fs::remove(err);
#ifdef _WIN32
    // cmd.exe drops the first and the last quote of the line it is given. Under load, wine's
    // cmd.exe now and then fails to start a program that is there, with its status for a command
    // it does not know (9009, which none of ours returns): that run alone is made once more.
    constexpr int kNotStarted = 9009;
    // The whole line is wrapped in one more pair of quotes, so the pair that cmd.exe drops is this
    // outer one and the quotes around each path survive.
    int status = std::system(("\"" + command + "\"").c_str());
    // The retry happens only when the program file exists. A program that is truly missing still
    // reports 9009 after a single attempt.
    if (status == kNotStarted && fs::is_regular_file(file))
      status = std::system(("\"" + command + "\"").c_str());
    // Here std::system gives the command's exit code directly, so there is no signal case to
    // decode.
    return {status, Read(out), Read(err)};
#else
    // On POSIX, std::system returns a wait status. It is split below into a signal or an exit
    // code.
    const int raw = std::system(command.c_str());
    // -1 means that no child status could be had; errno says why. Status -1 is never an exit code
    // that WEXITSTATUS can yield (0 to 255), so a test sees it as a failure.
    if (raw == -1)
      return {-1, Read(out),
              "the shell could not be waited for: " + std::string(std::strerror(errno))};
    // A child killed by a signal gets status -1, and the signal number is appended to its standard
    // error so a failed expectation prints it.
    if (WIFSIGNALED(raw)) {
      return {-1, Read(out),
              Read(err) + "[killed by signal " + std::to_string(WTERMSIG(raw)) + "]"};
    }
    // WEXITSTATUS keeps the low eight bits of the exit code, so a program that exits with 2 or 3
    // gives exactly the 2 or 3 the tests compare.
    return {WEXITSTATUS(raw), Read(out), Read(err)};
#endif
  }

  // check and explain run in this process, as a library.
  static Outcome Check(const fs::path& config, bool strict = false) {
    // CheckConfig writes its whole report to one stream, so `err` stays empty for this in-process
    // call.
    std::ostringstream out;
    // Without `strict`, warnings leave the status at 0. With it, the tests below expect any
    // warning to give 1, and a config that cannot load gives 1 in both modes.
    const int status = Tallyrook::CheckConfig(config.string(), strict, out);
    return {status, out.str(), ""};
  }
  static Outcome Explain(const fs::path& config, const std::string& kind,
                         const std::string& command, const Tallyrook::ExplainedSender& sender) {
    // As with Check: one stream, and the status 0 or 1 that ExplainCommand returns.
    std::ostringstream out;
    // `sender` carries the admin flag and the player's groups that the explanation takes into
    // account (see ExplainedSender built from c.admin and c.groups below).
    const int status = Tallyrook::ExplainCommand(config.string(), kind, command, sender, out);
    return {status, out.str(), ""};
  }
  // Replays one session line through the plugin in the emulated server of this process.
  Outcome ReplayLine(const fs::path& config, const Tallyrook::Players& players,
                     const std::string& line) {
    // A fresh server folder is built for each call: the config is copied to kConfigPath inside it,
    // and the replay runs with that folder as the server's.
    const fs::path server = directory_ / "server";
    // Without this removal, copy_file below would throw, because its default options refuse an
    // existing target. Records written to an audit folder by an earlier replay in the same test
    // would also remain.
    fs::remove_all(server);
    // kConfigPath is appended as text, not joined as a path, in the same way as the copy below.
    // Both build the same folder.
    fs::create_directories(server.string() +
                           fs::path(Tallyrook::kConfigPath).parent_path().string());
    fs::copy_file(config, server.string() + Tallyrook::kConfigPath);
    Tallyrook::ReplayOptions options;
    options.server_directory = server.string();
    options.players = players;
    // A fixed clock text, so every report reads "Date / Time: T" and outputs compare byte for
    // byte.
    options.clock = "T";
    // One JSON packet per line; callers parse each line and read ChannelTag, BotName and Content.
    options.format = Tallyrook::OutputFormat::JsonLines;
    // The given text is the whole session. "line" is the name that parse errors are prefixed with,
    // in the form "<name>:<line>:".
    std::istringstream session(line);
    std::ostringstream out;
    std::ostringstream err;
    const int status =
        Tallyrook::Replay(options, Tallyrook::ReadSession(session, "line"), out, err);
    return {status, out.str(), err.str()};
  }

  // TALLYROOK_SOURCE_DIR is a build-time macro that names the source tree, so the examples are
  // read in place and never copied.
  static fs::path ExamplePath(const char* name) {
    return fs::path(TALLYROOK_SOURCE_DIR) / "examples" / name;
  }
  // The same path wrapped in double quotes, ready to paste into a command line.
  static std::string Example(const char* name) {
    return "\"" + ExamplePath(name).string() + "\"";
  }

  // Set in SetUp, removed in TearDown. Every path a test builds lies under it.
  fs::path directory_;
};

// Each example session is replayed by the devserver with the example config and players, and its
// JSON-lines output must equal its golden file exactly. The pair gives the session's name and its
// golden file's name; only the first pair's names differ.
TEST_F(DevserverTest, TheExampleSessionsGiveExactlyTheExpectedPackets) {
  for (const auto& [session, golden] :
       {std::pair{"session.jsonl", "example-session.jsonl"},
        std::pair{"attacks.jsonl", "attacks.jsonl"}, std::pair{"siblings.jsonl", "siblings.jsonl"},
        std::pair{"reload.jsonl", "reload.jsonl"},
        std::pair{"host-commands.jsonl", "host-commands.jsonl"}}) {
    // The clock is fixed, so the golden files do not depend on when the test runs.
    const Outcome run =
        Devserver("--config " + Example("config.json") + " --players " + Example("players.json") +
                  " --clock \"2026-12-09 20:15:00\" --format jsonl " + Example(session));
    // On failure the child's standard error is printed beside the status.
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, Read(fs::path(TALLYROOK_SOURCE_DIR) / "tests" / "golden" / golden))
        << session;
  }
}

// The example config records to audit/: a replay into a server folder leaves a record for each
// command it reports and no other, which `audit` reads back and replays to the same packets.
TEST_F(DevserverTest, TheAuditHoldsWhatTheReplayReportedAndReplaysToTheSamePackets) {
  // Each session gets its own server folder, named after it, so the audit folders of the three
  // replays never mix.
  for (const char* session : {"session.jsonl", "attacks.jsonl", "siblings.jsonl"}) {
    const fs::path server = directory_ / session;
    // Creates the folder that will hold config.json inside the server folder, as ReplayLine does.
    fs::create_directories(server.string() +
                           fs::path(Tallyrook::kConfigPath).parent_path().string());
    fs::copy_file(ExamplePath("config.json"), server.string() + Tallyrook::kConfigPath);
    // The shared tail of both replays: the example players, the fixed clock and JSON-lines output.
    const std::string replay =
        " --players " + Example("players.json") + " --clock T --format jsonl ";
    // With --server-dir, the devserver reads the copied config from the folder and leaves audit
    // records in it. The lines below read those records back.
    const Outcome run =
        Devserver("--server-dir \"" + server.string() + "\"" + replay + Example(session));
    // ASSERT stops here: without a successful replay, the audit folder has nothing to compare.
    ASSERT_EQ(run.status, 0) << run.err;
    // The folder that check reports for the example config, ArkApi/Plugins/Tallyrook/audit, quoted
    // for the command line.
    const std::string folder = "\"" + server.string() + "/ArkApi/Plugins/Tallyrook/audit\"";
    // Reads every record back, one JSON object per line, in the order they were written.
    const Outcome audit = Admin("audit " + folder + " --format jsonl");
    EXPECT_EQ(audit.status, 0);
    EXPECT_EQ(audit.err, "");
    // Packets and records are walked in step. Each relayed record consumes one packet per channel,
    // in order, and a record that was not relayed consumes none.
    std::istringstream packets(run.out);
    std::istringstream records(audit.out);
    std::string packet;
    std::string record;
    // Counts the records written for commands that went to no channel.
    std::size_t unrelayed = 0;
    while (std::getline(records, record)) {
      const auto parsed = nlohmann::json::parse(record);
      if (!parsed["relayed"].get<bool>()) {
        ++unrelayed;
        continue;
      }
      // A line of several commands goes once to each of its channels.
      const nlohmann::json channels = parsed.contains("channels")
                                          ? parsed["channels"]
                                          : nlohmann::json::array({parsed["channel"]});
      // The first of a record's channels is also the one its "channel" field names.
      EXPECT_EQ(channels.at(0), parsed["channel"]) << record;
      for (const auto& channel : channels) {
        // ASSERT ends the test at the first record that finds no packet left.
        ASSERT_TRUE(std::getline(packets, packet)) << "a record without a report: " << record;
        EXPECT_EQ(nlohmann::json::parse(packet)["ChannelTag"], channel) << record;
      }
    }
    // Once every record is matched, no packet may be left over.
    EXPECT_FALSE(std::getline(packets, packet)) << "a report without a record: " << packet;
    // Only the siblings' session has commands the relay could not take, while it was unloaded.
    EXPECT_EQ(unrelayed != 0, std::string(session) == "siblings.jsonl") << session;
    // Only a fully relayed audit is exported and replayed again. A session with records that went
    // nowhere could not give back the same packets.
    if (unrelayed != 0) continue;
    // `audit --session` writes the commands as a new session file, and `--players` writes the
    // players they name. Replaying both with the example config must give byte for byte the
    // packets of the first replay.
    const fs::path again = directory_ / "again.jsonl";
    const fs::path players = directory_ / "players.json";
    const Outcome exported = Admin("audit " + folder + " --session \"" + again.string() +
                                   "\" --players \"" + players.string() + "\"");
    EXPECT_EQ(exported.status, 0) << exported.err;
    // This replay uses --config rather than a server folder, so it writes no audit of its own into
    // the folder just read.
    const Outcome replayed =
        Devserver("--config " + Example("config.json") + " --players \"" + players.string() +
                  "\" --clock T --format jsonl \"" + again.string() + "\"");
    EXPECT_EQ(replayed.status, 0) << replayed.err;
    EXPECT_EQ(replayed.out, run.out) << session;
  }
}

// Two day files are built, holding records, junk lines and a line cut short, beside files that are
// not day files. Then `audit` runs with each option in the table below, and output and errors are
// compared exactly.
TEST_F(DevserverTest, AuditFiltersTheRecordsAndNamesEachLineThatIsNotOne) {
  using Tallyrook::CommandKind;
  // A chat record whose command holds double quotes and a newline. The text form shows them
  // escaped, as "/tp \"home\"\nnow".
  const std::string chat = AuditLine("2026-12-11T23:59:59.999Z", CommandKind::Chat, "1", "Ada",
                                     "/tp \"home\"\nnow", "/tp", true);
  // A console record with no name and relayed set to false. The text form shows "(name unknown)"
  // and ends with "(not relayed)".
  const std::string console = AuditLine("2026-12-12T08:00:00.000Z", CommandKind::Console, "2",
                                        nullptr, "cheat GiveItem 1", "GiveItem", false);
  // An RCON record with neither ID nor name shows as "RCON" in the text form.
  const std::string rcon = AuditLine("2026-12-12T18:03:07.250Z", CommandKind::Rcon, nullptr,
                                     nullptr, "SaveWorld", "SaveWorld", true);
  // The line written when a day's size limit stops the records. It shows as "records dropped:
  // MaxMegabytesPerDay reached".
  const std::string dropped = Tallyrook::DroppedLine("2026-12-12T23:00:00.000Z");
  const fs::path folder = directory_ / "audit";
  fs::create_directories(folder);
  // Lines that look like records but are not: a time that is no real time, a value of the
  // wrong type; and a name holding a NUL, which is another player's.
  const std::string not_records =
      "{\"time\":\"zzzz\",\"kind\":\"rcon\",\"command\":\"a\",\"word\":\"a\",\"group\":\"g\","
      "\"channel\":\"c\",\"relayed\":true}\n" +
      AuditLine("2026-12-11T24:00:00.000Z", CommandKind::Rcon, nullptr, nullptr, "a", "a", true) +
      "{\"time\":\"2026-12-11T10:00:00.000Z\",\"kind\":\"rcon\",\"command\":\"a\",\"word\":7,"
      "\"group\":\"g\",\"channel\":\"c\",\"relayed\":true}\n";
  std::string other_ada =
      AuditLine("2026-12-11T23:59:59.999Z", CommandKind::Chat, "3", "Ada|Evil", "/tp", "/tp", true);
  // The replacement works on the JSON text AuditLine built, so the escape is read as one NUL
  // character, not as six characters.
  other_ada.replace(other_ada.find('|'), 1, "\\u0000");
  std::ofstream(folder / "2026-12-11.jsonl", std::ios::binary) << chat << "not a record\n"
                                                               << not_records;
  // The second day holds three whole lines, then a fourth without a newline, cut in the middle of
  // its time.
  std::ofstream(folder / "2026-12-12.jsonl", std::ios::binary)
      << console << rcon << dropped << "{\"time\":\"2026-12-12T23:0";
  // Neither file has a day's name, so neither is read. Their "{}" would otherwise be named as a
  // line that is not a record.
  std::ofstream(folder / "notes.txt", std::ios::binary) << "{}\n";
  std::ofstream(folder / "2000-01x01.jsonl", std::ios::binary) << "{}\n";  // no day's name
  // The expected text forms: time, kind, sender, quoted command and channel, separated by two
  // spaces.
  const std::string chat_text =
      "2026-12-11T23:59:59.999Z  chat  \"Ada\" (1)  \"/tp \\\"home\\\"\\nnow\"  #log\n";
  const std::string console_text =
      "2026-12-12T08:00:00.000Z  console  (name unknown) (2) admin  \"cheat GiveItem 1\"  #log "
      "(not relayed)\n";
  const std::string rcon_text = "2026-12-12T18:03:07.250Z  rcon  RCON  \"SaveWorld\"  #log\n";
  const std::string dropped_text =
      "2026-12-12T23:00:00.000Z  records dropped: MaxMegabytesPerDay reached\n";
  std::string first_day_errors;
  for (int line = 2; line <= 5; ++line) {
    first_day_errors += (folder / "2026-12-11.jsonl").string() + ":" + std::to_string(line) +
                        ": not a record, skipped\n";
  }
  // The cut fourth line of the second day gets the longer reason, because it is the file's last
  // line and has no newline.
  const std::string second_day_errors = (folder / "2026-12-12.jsonl").string() +
                                        ":4: not a record, skipped (the last line, cut short: "
                                        "the server stopped while writing it)\n";
  const std::string both_days_errors = first_day_errors + second_day_errors;
  // When a search text is given, a line is named by the byte it starts at, not by its number. Here
  // that is the length of the three whole lines before it: console, rcon and dropped.
  const std::string second_day_at_byte =
      (folder / "2026-12-12.jsonl").string() + " at byte " +
      std::to_string(console.size() + rcon.size() + dropped.size()) +
      ": not a record, skipped (the last line, cut short: the server stopped while writing it)\n";
  const fs::path session = directory_ / "session.jsonl";
  const fs::path players = directory_ / "players.json";
  struct Case {
    std::string options;
    std::string out;
    std::string err;  // the day files out of the range of days are not read
  };
  // A filter that skips a day's file also skips its errors. For example, --since 2026-12-12
  // reports only the second day's cut line, and --kind console reads lines only where "console" is
  // found.
  const Case cases[] = {
      {"", chat_text + console_text + rcon_text + dropped_text, both_days_errors},
      {"--format jsonl", chat + console + rcon + dropped, both_days_errors},
      {"--kind console", console_text, ""},  // as its JSON string, "console"
      // A name, command or text is looked for before a line is read: a line that does not hold
      // it is passed over unread, and one that does is named by its byte.
      {"--player ADA", chat_text, ""},
      {"--player 2", console_text, ""},  // as its JSON string, "2"
      {"--command giveitem", console_text, ""},
      {"--command cheat", "", ""},  // the prefix is not the command's name
      {"--text 2026-12-12T23:0", "", second_day_at_byte},
      {"--since 2026-12-12", console_text + rcon_text + dropped_text, second_day_errors},
      // Records are in time order: the day of --until is read up to the first record after it,
      // and the day of --since from its first record.
      {"--until 2026-12-12T08:00", chat_text + console_text, first_day_errors},
      {"--since 2026-12-12T18:03:07.250Z --until 2026-12-12T18:03:07.250", rcon_text, ""},
      {"--until 2026-12-11", chat_text, first_day_errors},
      {"--since 2026-12-13", "", ""},
      // The line that ends a full day is no command without a Steam ID.
      {"--session \"" + session.string() + "\" --players \"" + players.string() + "\"",
       "wrote 3 commands to " + session.string() + " and 2 players to " + players.string() + "\n",
       both_days_errors},
  };
  // Every case ends with 0 even when lines are skipped: skipped lines are reported on standard
  // error only.
  for (const Case& c : cases) {
    // The folder is quoted; the case's options are pasted after it as they stand.
    const Outcome run = Admin("audit \"" + folder.string() + "\" " + c.options);
    EXPECT_EQ(run.status, 0) << c.options;
    EXPECT_EQ(run.out, c.out) << c.options;
    EXPECT_EQ(run.err, c.err) << c.options;
  }
  // Appended after the first day's lines, and only after the table, so none of the expected
  // outputs above have to account for it.
  std::ofstream(folder / "2026-12-11.jsonl", std::ios::binary | std::ios::app) << other_ada;
  // A lookup that ignores case still returns only the first chat record: the name with the NUL is
  // another player's.
  EXPECT_EQ(Admin("audit \"" + folder.string() + "\" --player ada").out, chat_text);
  // Each of these is a usage error: an impossible date, a badly formed or out-of-range time, an
  // unknown kind or format, a missing or empty value, an option given twice, or options that
  // cannot go together. Each must end with 2 before anything is printed.
  for (const char* usage :
       {"--since 2026-02-30", "--until 2026-12-12T8:00", "--since 2026-12-02T99:99",
        "--until 2026-12-02T20:15:99.999", "--until 2026-12-02T24:00", "--since 2026-12-02T20",
        "--kind boss", "--session x.jsonl", "--format csv", "--player", "--player \"\"",
        "--kind chat --kind rcon", "--since 2h --since 3h",
        "--follow --session x.jsonl --players y.json"}) {
    const Outcome run = Admin("audit \"" + folder.string() + "\" " + usage);
    EXPECT_EQ(run.status, 2) << usage;
    EXPECT_EQ(run.out, "") << usage;
  }
  // A folder that does not exist is a usage error too.
  EXPECT_EQ(Admin("audit \"" + (directory_ / "none").string() + "\"").status, 2);
  // --session without --players is refused before anything is written, so the session file must
  // not exist afterwards.
  const fs::path alone = directory_ / "alone.jsonl";
  const Outcome half =
      Admin("audit \"" + folder.string() + "\" --session \"" + alone.string() + "\"");
  EXPECT_EQ(half.status, 2);
  EXPECT_NE(half.err.find("--session and --players go together"), std::string::npos) << half.err;
  EXPECT_FALSE(fs::exists(alone));
  // `audit --help` prints the whole program's usage, which starts with the check command, on
  // standard output, and exits with 0.
  const Outcome help = Admin("audit --help");
  EXPECT_EQ(help.status, 0);
  // `rfind(x, 0) == 0` checks that the output starts with x.
  EXPECT_EQ(help.out.rfind("usage: tallyrook check", 0), 0u) << help.out;
  EXPECT_EQ(help.err, "");
}

// An admin in the plugin's folder names neither the file nor the folder: the program finds the
// config.json beside itself (saved by Notepad: a byte-order mark, CRLF) and its audit folder.
TEST_F(DevserverTest, TheAdminProgramUsesTheConfigBesideItselfAndItsAuditFolder) {
#ifdef _WIN32
  // cmd.exe would pass other letters in the system's code page; the package's test has them.
  const std::string name = "Zoe", asked = "zoe";
#else
  // Elsewhere, the record's name and the asked name are the same UTF-8 bytes, passed through the
  // shell unchanged.
  const std::string name = "Zo\xC3\xAB", asked = "zo\xC3\xAB";
#endif
  // A folder name with a space, so each path the program builds and prints must survive quoting.
  const fs::path folder = directory_ / "Server Folder" / "Tallyrook";
  fs::create_directories(folder / "audit");
  // The program is copied into the folder, so it finds config.json beside its own file rather than
  // in the working directory.
  const fs::path program = folder / ("tallyrook" + kExecutableSuffix);
  fs::copy_file(fs::path(ModuleLoader::ProgramDirectory()) / ("tallyrook" + kExecutableSuffix),
                program);
  // Before any config exists, check fails with 2 and names the path where it looked.
  const Outcome missing = RunFile(program, "check", "");
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("no config.json beside this program (" +
                             (folder / "config.json").string() + ")"),
            std::string::npos)
      << missing.err;
  // The config starts with a UTF-8 byte-order mark and uses CRLF line ends. The strict check below
  // passing with 0 shows that neither gives an error or a warning.
  std::ofstream(folder / "config.json", std::ios::binary)
      << "\xEF\xBB\xBF{\r\n  \"ChannelGroups\": [{\"Identifier\": \"Default\",\r\n"
         "    \"Chat\": {\"ChannelTag\": \"chat\", \"BotName\": \"b\"},\r\n"
         "    \"Console\": {\"ChannelTag\": \"c\", \"BotName\": \"b\"},\r\n"
         "    \"Rcon\": {\"ChannelTag\": \"r\", \"BotName\": \"b\"}}],\r\n"
         "  \"RedactConsoleCommands\": [\"EnableCheats\"],\r\n"
         "  \"AuditLog\": {\"Folder\": \"audit\"}\r\n}\r\n";
  // With the audit folder present but empty, audit shows nothing and still exits with 0.
  EXPECT_EQ(RunFile(program, "audit", "").status, 0);  // an empty folder: nothing to show
  // A single record for player 7, for the name lookup below to find.
  std::ofstream(folder / "audit" / "2026-12-12.jsonl", std::ios::binary)
      << AuditLine("2026-12-12T08:00:00.000Z", Tallyrook::CommandKind::Chat, "7", name.c_str(),
                   "/tp", "/tp", true);

  // Under --strict any warning would make the status 1.
  const Outcome check = RunFile(program, "check --strict", "");
  EXPECT_EQ(check.status, 0) << check.out;
  // The report starts with the path of the config beside the program, followed by its verdict.
  EXPECT_EQ(check.out.rfind((folder / "config.json").string() + ": the plugin would load.\n", 0),
            0u)
      << check.out;
  // explain with no config named also uses the file beside the program: a chat command goes to the
  // only group's chat channel, "chat", as bot "b".
  const Outcome explain = RunFile(program, "explain chat /tp", "");
  EXPECT_EQ(explain.status, 0) << explain.err;
  EXPECT_NE(explain.out.find("-> reported to #chat as b\n"), std::string::npos) << explain.out;
  // The record is found by its player's name, and shown in the text form with the name and ID as
  // they were recorded.
  const Outcome audit = RunFile(program, "audit --player " + asked, "");
  EXPECT_EQ(audit.out, "2026-12-12T08:00:00.000Z  chat  \"" + name + "\" (7)  \"/tp\"  #log\n");
  EXPECT_EQ(audit.err, "");

  // With the folder gone, audit fails with 2 and names the folder it resolved from the config
  // beside it.
  fs::remove_all(folder / "audit");
  const Outcome no_folder = RunFile(program, "audit", "");
  EXPECT_EQ(no_folder.status, 2);
  EXPECT_NE(no_folder.err.find("the config's audit folder " + (folder / "audit").string() +
                               " does not exist yet"),
            std::string::npos)
      << no_folder.err;
  // A config without AuditLog gives audit no folder to read, which is also a usage error.
  std::ofstream(folder / "config.json", std::ios::binary) << "{}";
  const Outcome no_audit = RunFile(program, "audit", "");
  EXPECT_EQ(no_audit.status, 2);
  EXPECT_NE(no_audit.err.find("sets no AuditLog"), std::string::npos) << no_audit.err;
}

// Tallyrook.Audit as an admin asks the server over RCON and a player from the console: the
// replies show under the commands, from the records the server's audit folder holds.
TEST_F(DevserverTest, TheServerAnswersALookupOverRconAndRefusesAPlayersConsole) {
  using Tallyrook::CommandKind;
  // A server folder with the example config and an audit folder at the path that config names.
  const fs::path server = directory_ / "server";
  const fs::path folder = server / "ArkApi" / "Plugins" / "Tallyrook" / "audit";
  fs::create_directories(folder);
  fs::copy_file(ExamplePath("config.json"), server.string() + Tallyrook::kConfigPath);
  std::string records;
  // Six console records, one a minute from 08:00 to 08:05, with commands "giveitemnum 0" to
  // "giveitemnum 5".
  for (int minute = 0; minute < 6; ++minute) {
    const std::string time = "2026-12-12T08:0" + std::to_string(minute) + ":00.000Z";
    const std::string command = "giveitemnum " + std::to_string(minute);
    records += AuditLine(time.c_str(), CommandKind::Console, "76561198000000011", "Ada",
                         command.c_str(), "giveitemnum", true);
  }
  // The part each expected reply line shares after its time; only the command's number follows it.
  const std::string ada = "  console  \"Ada\" (76561198000000011) admin  \"giveitemnum ";
  // `--last 5` returns the five newest records, newest first: minutes 5 down to 1, with minute 0
  // left out. The first line follows "reply: " and the rest are indented by two spaces.
  const std::string expected = "  reply: 2026-12-12T08:05:00.000Z" + ada + "5\"  #log\n" +
                               "  2026-12-12T08:04:00.000Z" + ada + "4\"  #log\n" +
                               "  2026-12-12T08:03:00.000Z" + ada + "3\"  #log\n" +
                               "  2026-12-12T08:02:00.000Z" + ada + "2\"  #log\n" +
                               "  2026-12-12T08:01:00.000Z" + ada + "1\"  #log";
  std::ofstream(folder / "2026-12-12.jsonl", std::ios::binary) << records;
  // Player 5 is not an administrator, so the same lookup from his console is refused.
  const fs::path players = File("players.json", "{\"5\": {\"name\": \"Pip\", \"admin\": false}}");
  // Text format, since no --format is given. The session comes on standard input: an RCON lookup,
  // then the same lookup from player 5's console.
  const Outcome run = Devserver(
      "--server-dir \"" + server.string() + "\" --players \"" + players.string() + "\" --clock T",
      "{\"rcon\": \"Tallyrook.Audit --player Ada --last 5\"}\n"
      "{\"console\": \"Tallyrook.Audit --player Ada\", \"player\": 5}\n");
  EXPECT_EQ(run.status, 0) << run.err;
  // Each event is echoed first; "type 2" is how the text form labels an RCON command.
  EXPECT_NE(run.out.find("> rcon (type 2): Tallyrook.Audit --player Ada --last 5\n"),
            std::string::npos)
      << run.out;
  // The reply lines follow straight after the report's closing backticks, and a blank line ends
  // the event.
  EXPECT_NE(run.out.find("Tallyrook.Audit --player Ada --last 5```\n" + expected + "\n\n"),
            std::string::npos)
      << run.out;
  // The refused console lookup is still reported. Only its reply says no.
  EXPECT_NE(run.out.find("Command: Tallyrook.Audit --player Ada```\n"
                         "  reply: Tallyrook.Audit is for administrators\n\n"),
            std::string::npos)
      << run.out;
}

// Two groups: Watch lists DestroyWildDinos for the console, and Default catches the rest.
// ListPlayers is blacklisted and EnableCheats is redacted.
TEST_F(DevserverTest, ExplainListsEachCommandOfALineAndTheChannelsTheReplayReportsTo) {
  const fs::path config = File("config.json", R"({"ChannelGroups":[
    {"Identifier":"Watch","Chat":{"ChannelTag":"w","BotName":"W"},
     "Console":{"ChannelTag":"watch","BotName":"Warden","Commands":["DestroyWildDinos"]},
     "Rcon":{"ChannelTag":"w","BotName":"W"}},
    {"Identifier":"Default","Chat":{"ChannelTag":"c","BotName":"T"},
     "Console":{"ChannelTag":"console","BotName":"Tally"},"Rcon":{"ChannelTag":"r","BotName":"T"}}],
    "BlacklistConsoleCommands":["ListPlayers"],"RedactConsoleCommands":["EnableCheats"]})");
  // Four console commands on one line, separated by '|', with ListPlayers both first and last.
  const std::string line = "ListPlayers|DestroyWildDinos|EnableCheats pw|ListPlayers";
  // The sender is empty: not an administrator and in no group.
  const Outcome explained = Explain(config, "console", line, {});
  EXPECT_EQ(explained.status, 0);
  // Each fragment is one step of the explanation. Every command is decided "alone" before the line
  // as a whole: DestroyWildDinos alone goes to #watch, ListPlayers alone is not reported, and
  // EnableCheats alone falls to #console.
  for (const char* step :
       {"  The console runs 4 commands from this line", "  command 2: \"DestroyWildDinos\"\n",
        "    -> alone: reported to #watch\n", "    -> alone: not reported\n",
        "    -> alone: reported to #console\n",
        "  1. the blacklisted command shows as \"[blacklisted command]\"\n"}) {
    EXPECT_NE(explained.out.find(step), std::string::npos) << step << "\n" << explained.out;
  }
  // The final decision reports the whole line once to each channel it touches, in routing order.
  // The shown text replaces the blacklisted command, and the redaction hides everything after
  // "EnableCheats", including the last "|ListPlayers".
  EXPECT_EQ(explained.out.substr(explained.out.rfind("-> ")),
            "-> reported to #watch as Warden, #console as Tally, as "
            "\"[blacklisted command]|DestroyWildDinos|EnableCheats [arguments hidden]\"\n");
  // The same line from player 5 replayed through the plugin, with no players known.
  const Outcome replayed =
      ReplayLine(config, {}, nlohmann::json{{"console", line}, {"player", 5}}.dump() + "\n");
  EXPECT_EQ(replayed.status, 0) << replayed.err;
  std::istringstream packets(replayed.out);
  std::vector<std::string> channels;
  for (std::string packet; std::getline(packets, packet);) {
    channels.push_back(nlohmann::json::parse(packet).at("ChannelTag").get<std::string>());
  }
  // The replay's packets go to the same two channels, in the order explain gave.
  EXPECT_EQ(channels, (std::vector<std::string>{"watch", "console"}));
}

TEST_F(DevserverTest, TheTextFormatShowsTheReportAsDiscordWould) {
  // A single Default group with chat on #cmds as Rook.
  const fs::path config = File("config.json", R"({"ChannelGroups":[{"Identifier":"Default",
    "Chat":{"ChannelTag":"cmds","BotName":"Rook"},"Console":{"ChannelTag":"c","BotName":"b"},
    "Rcon":{"ChannelTag":"r","BotName":"b"}}]})");
  // Seven events in the text format. Chat from a player with no players file gives empty Ranks and
  // Steam Name. A player given as the string "5" is read like the number 5.
  const Outcome run =
      Devserver("--config \"" + config.string() + "\" --clock T",
                "{\"chat\": \"/say \\\"hi\\\"\", \"player\": 5}\n"
                "{\"chat\": \"hello\\u001b[2J\\u0085\\u202e\\n\", \"player\": \"5\"}\n"
                // an escape within six characters of the line's end
                "{\"rcon\": \"a\\n\"}\n"
                // the host and the game run commands only for a client that logged in: nothing
                // is reported of one that did not
                "{\"rcon\": \"plugins.unload Tallyrook\", \"authenticated\": false}\n"
                "{\"rcon\": \"plugins.unload Tallyrook\"}\n"
                "{\"host\": \"load Tallyrook\"}\n"
                "{\"host\": \"load Tallyrook\"}\n");
  EXPECT_EQ(run.status, 0) << run.err;
  // The whole output is compared byte for byte. Control characters in a command are shown as
  // other, visible characters. Plain chat that is not a command is not reported. Unloading the
  // plugin over RCON is reported before the plugin goes, and a second load of a loaded plugin
  // loads nothing.
  EXPECT_EQ(run.out,
            "> chat from (5): /say \"hi\"\n"
            "  #cmds as Rook\n"
            "  ```Chat Command Received\n"
            "  Date / Time: T\n"
            "  Ranks: \n"
            "  Steam Name: \n"
            "  SteamID: 5\n"
            "  Command: /say \"hi\"```\n"
            "\n"
            "> chat from (5): hello\xE2\x90\x9B[2J\xEF\xBF\xBD\xEF\xBF\xBD\xE2\x90\x8A\n"
            "  (not reported)\n"
            "\n"
            "> rcon (type 2): a\xE2\x90\x8A\n"
            "  #r as b\n"
            "  ```RCON Command Received\n"
            "  Date / Time: T\n"
            "  Command: a\xE2\x90\x8A```\n"
            "\n"
            "> rcon (type 2, not authenticated): plugins.unload Tallyrook\n"
            "  (not reported)\n"
            "\n"
            "> rcon (type 2): plugins.unload Tallyrook\n"
            "  #r as b\n"
            "  ```RCON Command Received\n"
            "  Date / Time: T\n"
            "  Command: plugins.unload Tallyrook```\n"
            "  reply: Successfully unloaded plugin\n"
            "\n"
            "> host: load Tallyrook\n"
            "  host log: [info] Loaded plugin Tallyrook V1 (No description)\n"
            "\n"
            "> host: load Tallyrook\n"
            "  (Tallyrook is loaded already: nothing was loaded, config.json is read at the next "
            "load)\n"
            "\n");
}

// Each case must end with its status and show its error before any packet or report is printed.
TEST_F(DevserverTest, BadUsageAndBadInputStopBeforeAnythingIsReplayed) {
  const std::string config = "--config " + Example("config.json");
  const fs::path players = File("players.json",
                                "{\n  \"1\": {\"name\": \"A\"},\n"
                                "  \"2\": {\"name\": 7}\n}\n");
  // Valid JSON the plugin cannot set up from: the devserver starts, and the plugin's own error
  // line ends the run with 3.
  const fs::path broken = File("broken.json", R"({"ChannelGroups": 5})");
  struct Case {
    std::string arguments;
    std::string input;
    int status;
    std::string error;
  };
  // Status 2 marks bad arguments or bad input found before replaying. Status 3 marks a plugin that
  // failed to load or reload while the session ran. In every case standard output stays empty: the
  // whole session is read before the first event runs, so a valid first line followed by a bad
  // second line prints nothing.
  const Case cases[] = {
      {config + " --bogus", "", 2, "unknown option --bogus"},
      {config + " --server-dir x", "", 2, "give exactly one of --config and --server-dir"},
      {"", "", 2, "give exactly one of --config and --server-dir"},
      {config + " --format xml", "", 2, "unknown format xml"},
      {config, "{\"rcon\": \"SaveWorld\"}\nnot json\n", 2, "<stdin>:2: "},
      {config, "# fine\n\n{\"chat\": \"/a\", \"rcon\": \"b\", \"player\": 1}\n", 2,
       "<stdin>:3: give exactly one of \"chat\", \"console\", \"rcon\", \"host\""},
      {config, "{\"console\": \"fly\", \"player\": \"Ada\"}\n", 2,
       "<stdin>:1: \"player\" must be a Steam ID in decimal"},
      {config, "{\"console\": \"fly\", \"player\": -3}\n", 2,
       "<stdin>:1: \"player\" must be a Steam ID in decimal"},
      {config, "{\"console\": \"fly\"}\n", 2, "<stdin>:1: a console event needs \"player\""},
      {config, "{\"rcon\": \"x\", \"typo\": 1}\n", 2, "<stdin>:1: unknown key \"typo\""},
      {config, "{\"rcon\": \"x\", \"authenticated\": 0}\n", 2,
       "<stdin>:1: \"authenticated\" must be true or false"},
      {config + " --players", "", 2, "--players needs a value"},
      {config + " a.jsonl b.jsonl", "", 2, "more than one session: b.jsonl"},
      {config, "{\"host\": \"unload Tally\"}\n", 2,
       "<stdin>:1: \"host\" must be \"load\", \"unload\" or \"reload\", a space and "
       "\"Skyparley\", \"Permissions\" or \"Tallyrook\""},
      {config, "{\"host\": \"load Skyparley\", \"player\": 1}\n", 2,
       "<stdin>:1: a \"host\" event takes no other key but \"config\""},
      {config, "{\"host\": \"load Skyparley\", \"config\": {}}\n", 2,
       "<stdin>:1: \"config\" belongs to a \"host\" event of Tallyrook, or to a console or RCON "
       "command"},
      {config, "{\"chat\": \"/a\", \"player\": 1, \"config\": {}}\n", 2,
       "<stdin>:1: \"config\" belongs to a \"host\" event of Tallyrook, or to a console or RCON "
       "command"},
      {"--server-dir x", "{\"host\": \"reload Tallyrook\", \"config\": {}}\n", 2,
       "a session that gives a new config.json needs --config: it would overwrite x's own"},
      // A reload that fails shows the plugin's line; the session goes on, and ends in 3.
      {config + " --format jsonl",
       "{\"host\": \"reload Tallyrook\", \"config\": \"{\"}\n{\"rcon\": \"SaveWorld\"}\n", 3,
       "[Tallyrook][error] Exception: Can't parse configuration"},
      // So does a load by the host's own command.
      {config + " --format jsonl",
       "{\"host\": \"unload Tallyrook\"}\n"
       "{\"rcon\": \"plugins.load Tallyrook\", \"config\": \"{\"}\n{\"rcon\": \"SaveWorld\"}\n",
       3, "[Tallyrook][error] Exception: Can't parse configuration"},
      // A config given as a value is written as it stands: a lone surrogate escape stays, and
      // the plugin cannot parse it, as on a server.
      {config + " --format jsonl",
       "{\"host\": \"reload Tallyrook\", \"config\": {\"ChannelGroups\": [], \"Note\": "
       "\"\\ud800\"}}\n",
       3, "[Tallyrook][error] Exception: Can't parse configuration"},
      {config + " --players \"" + players.string() + "\"", "", 2,
       players.string() + ":3: player 2: \"name\" must be a string"},
      {"--config \"" + broken.string() + "\"", "{\"rcon\": \"SaveWorld\"}\n", 3,
       "[Tallyrook][error] Exception: Can't initialize manager"},
      {"--config \"" + (directory_ / "missing.json").string() + "\"", "", 2, "no such config file"},
  };
  // Arguments come first in each failure message so the failing case is easy to find.
  for (const Case& c : cases) {
    const Outcome run = Devserver(c.arguments, c.input);
    EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.err;
    EXPECT_NE(run.err.find(c.error), std::string::npos) << c.arguments << "\n" << run.err;
    // Empty even for status 3, where the session goes on with the plugin not loaded.
    EXPECT_EQ(run.out, "") << c.arguments;
  }
}

TEST_F(DevserverTest, TheSessionReaderTakesAnyTextTheGameCanHandOverAndNamesTheLineOfWhatNot) {
  using Tallyrook::GameText;
  // Builds a GameText from raw UTF-16 code units, for values that no UTF-8 literal can spell, such
  // as a lone surrogate.
  const auto units = [](std::initializer_list<FChar> list) { return GameText(list); };
  struct Case {
    std::string line;
    GameText text;
    std::string error;  // what follows "session:2: "
  };
  const Case cases[] = {
      // Escapes anywhere in a line, the end included.
      {R"({"rcon": "a\n"})", FTEXT("a\n"), ""},
      {R"({"rcon": "\\"})", FTEXT("\\"), ""},
      {R"({"rcon": "\""})", FTEXT("\""), ""},
      {R"({"rcon":"\t"})", FTEXT("\t"), ""},
      {R"({"rcon": "x\u0041"})", FTEXT("xA"), ""},
      {R"({"rcon": "\\ud800"})", FTEXT("\\ud800"), ""},
      // Lone surrogates, which JSON refuses and the game can hand over.
      {R"({"rcon": "\ud800"})", units({0xD800}), ""},
      {R"({"rcon": "\udc00x"})", units({0xDC00, 'x'}), ""},
      {R"({"rcon": "\udc00\ud800"})", units({0xDC00, 0xD800}), ""},
      {R"({"rcon": "\ud83d\ude00"})", units({0xD83D, 0xDE00}), ""},
      {R"({"rcon": "\ud800\u0041"})", units({0xD800, 'A'}), ""},
      // An escaped NUL, and one followed by hex digits.
      {R"({"rcon": "\u0000"})", units({0}), ""},
      {R"({"rcon": "\u0000d800"})", units({0, 'd', '8', '0', '0'}), ""},
      {R"({"rcon": "\u0000\u0000"})", units({0, 0}), ""},
      {R"({"console": "\"EnableCheats\" hunter2", "player": 1})", FTEXT("\"EnableCheats\" hunter2"),
       ""},
      // What it cannot take, in plain words.
      {R"({"rcon": "\ud800)", {}, "not valid JSON: syntax error while parsing value"},
      {R"({"rcon": "a\u12"})", {}, "not valid JSON: syntax error while parsing value"},
      {R"({"rcon": 5})", {}, "\"rcon\" must be a string"},
      {R"([{"rcon": "a"}])", {}, "an event must be a JSON object"},
      {R"({"rcon": "a"} {)", {}, "not valid JSON: syntax error while parsing value"},
  };
  for (const Case& c : cases) {
    std::istringstream session("# first\n" + c.line + "\n");
    // A case passes either by reading one event with the expected text and no error, or by
    // throwing InputError with the expected message and a non-empty expected error.
    try {
      const auto events = Tallyrook::ReadSession(session, "session");
      ASSERT_EQ(events.size(), 1u) << c.line;
      EXPECT_EQ(events[0].text, c.text) << c.line;
      EXPECT_EQ(c.error, "") << c.line;
    } catch (const Tallyrook::InputError& error) {
      // The message must start with the prefix and the expected words; anything may follow.
      EXPECT_EQ(std::string(error.what()).rfind("session:2: " + c.error, 0), 0u) << c.line << "\n"
                                                                                 << error.what();
      EXPECT_NE(c.error, "") << c.line;
    }
  }
}

TEST_F(DevserverTest, CheckSummarisesAConfigThePluginWouldLoad) {
  // The example config has four groups, the last named Default, with one redacted console command
  // and an audit folder.
  const Outcome run = Check(ExamplePath("config.json"));
  EXPECT_EQ(run.status, 0);
  // The summary lists the groups in routing order with each kind's channel, bot and count of
  // commands.
  EXPECT_NE(run.out.find("the plugin would load.\nChannel groups, in routing order:\n"
                         "  1. \"Moderation\"\n"
                         "       chat    #mod-log as Tallyrook, 3 commands\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("  BlacklistConsoleCommands  0 entries\n"), std::string::npos);
  EXPECT_NE(run.out.find("  RedactConsoleCommands     1 entry\n"
                         "  RedactRconCommands        0 entries\n"),
            std::string::npos)
      << run.out;
  // One contiguous part of the summary: the redaction rule, the command prefixes, the audit file
  // with its limits, the lookup command, the fallback group, and no warnings.
  EXPECT_NE(run.out.find("  RedactRconCommands        0 entries\n"
                         "  A redacted word hides all that follows it, wherever it stands in the "
                         "command (words split at white space, NULs and double quotes).\n"
                         "Command prefixes, before a console or RCON command's name: "
                         "\"admincheat\" \"cheat\"\n"
                         "Audit file: each reported command is recorded in "
                         "ArkApi/Plugins/Tallyrook/audit/YYYY-MM-DD.jsonl (UTC days), kept 90 "
                         "days, at most 256 MB a day\n"
                         "  Tallyrook.Audit is registered with the host for administrators' "
                         "consoles and RCON: it reads back at most 4 MiB of the newest day files\n"
                         "Fallback for commands no group lists: group 4 \"Default\"\n"
                         "No warnings.\n"),
            std::string::npos)
      << run.out;
}

// Each config keeps the plugin from loading: check ends with 1 and names every error it finds, not
// only the first, in the words given.
TEST_F(DevserverTest, CheckNamesEachErrorThatStopsTheLoad) {
  struct Case {
    std::string config;
    std::vector<std::string> lines;
  };
  // An empty config fails while parsing; "[]" parses but is not an object, so the plugin cannot
  // set itself up. The UTF-16 case is built with an explicit length of 6 because it holds NUL
  // bytes that would end a plain literal. The UTF-8 cases name the line of the first bad byte.
  const Case cases[] = {
      {"{\"a\": // no\n}",
       {"syntax error", "The plugin would not load: Can't parse configuration"}},
      {"", {"unexpected end of input", "Can't parse configuration"}},
      {"[]", {"top level: expected an object, found an array", "Can't initialize manager"}},
      {R"({"ChannelGroups":[{"Identifier":"A"},{"Identifier":"B","Chat":{"ChannelTag":"t","BotName":null}},
          {"Identifier":"C","Chat":{"ChannelTag":"t"}}], "BlacklistChatCommands":["/x",{}]})",
       {"ChannelGroups[0].Chat: missing (an object with ChannelTag and BotName is required)",
        "ChannelGroups[1].Chat.BotName: expected a string, found null",
        "ChannelGroups[2].Chat.BotName: missing (a string is required)",
        "BlacklistChatCommands[1]: expected a string, found an object",
        "The plugin would not load: Can't initialize manager"}},
      {R"({"ChannelGroups":[{"Identifier":"A","Chat":{"ChannelTag":"t","BotName":"b"},
          "Console":{"ChannelTag":"t","BotName":"b"},"Rcon":"r"}, null]})",
       {"ChannelGroups[0].Rcon: expected an object with ChannelTag and BotName, found a string",
        "ChannelGroups[1].Identifier: missing (a string is required)"}},
      {R"({"ChannelGroups":"Default"})",
       {"ChannelGroups: expected a list of group objects, found a string"}},
      {R"({"RedactRconCommands":{"a":"SaveWorld","b":7}})",
       {"RedactRconCommands.b: expected a string, found a number", "Can't initialize manager"}},
      {R"({"AuditLog":{"Folder":"","KeepDays":0,"MaxMegabytesPerDay":"256"}})",
       {"AuditLog.Folder: expected a folder's path, not empty, found \"\"\n"
        "AuditLog.KeepDays: expected a whole number of at least 1, found 0\n"
        "AuditLog.MaxMegabytesPerDay: expected a whole number of at least 1, found a string\n"
        "The plugin would not load: Can't initialize manager"}},
      {R"({"AuditLog":{"Folder":"aud\u0000it"}})",
       {"AuditLog.Folder: must not hold a NUL: no file name can, found \"aud\\u0000it\"\n"
        "The plugin would not load: Can't initialize manager"}},
      {R"({"AuditLog":{"KeepDays":2.5}})",
       {"AuditLog.Folder: missing (a string is required)\n"
        "AuditLog.KeepDays: expected a whole number of at least 1, found 2.5\n"}},
      {R"({"AuditLog":["audit"]})",
       {"AuditLog: expected an object with Folder, found an array\nThe plugin"}},
      {std::string("\xFF\xFE{\0}\0", 6),
       {"saved as UTF-16 (it starts with a UTF-16 byte-order mark): save it as UTF-8",
        "Can't parse configuration"}},
      {"{\"a\":\n\"caf\xE9\"}", {": line 2: not UTF-8 text: save the file as UTF-8"}},
      // Overlong forms, a surrogate and a code point above U+10FFFF are not UTF-8 either.
      {"{\"a\":\n\n\"\xC0\xAF\"}", {": line 3: not UTF-8 text"}},
      {"{\"a\":\n\xFF}", {": line 2: not UTF-8 text"}},  // first on its line
      {"{\"a\":\"\xC1\xBF\"}", {": line 1: not UTF-8 text"}},
      {"{\"a\":\"\xE0\x80\xAF\"}", {": line 1: not UTF-8 text"}},
      {"{\"a\":\"\xED\xA0\x80\"}", {": line 1: not UTF-8 text"}},
      {"{\"a\":\"\xF4\x90\x80\x80\"}", {": line 1: not UTF-8 text"}},
  };
  // config.json is overwritten by each case, so only that case's text is checked.
  for (const Case& c : cases) {
    const fs::path config = File("config.json", c.config);
    const Outcome run = Check(config);
    EXPECT_EQ(run.status, 1) << c.config;
    // "type must be" is the JSON library's own wording; the report must say what it expected and
    // found instead.
    EXPECT_EQ(run.out.find("type must be"), std::string::npos) << run.out;  // plain words only
    for (const auto& line : c.lines) {
      EXPECT_NE(run.out.find(line), std::string::npos) << c.config << "\n" << run.out;
    }
  }
}

TEST_F(DevserverTest, CheckWarnsWhereAConfigWillSurpriseItsAuthor) {
  const std::string channel = R"({"ChannelTag":"t","BotName":"b"})";
  // Builds a group whose three kinds share channel t and bot b, with `chat_commands` as the JSON
  // list of its chat Commands.
  const auto group = [&](const std::string& identifier, const std::string& chat_commands) {
    return R"({"Identifier":")" + identifier +
           R"(","Chat":{"ChannelTag":"t","BotName":"b","Commands":)" + chat_commands +
           R"(},"Console":)" + channel + R"(,"Rcon":)" + channel + "}";
  };
  struct Case {
    std::string config;
    std::string warning;
  };
  // Each config loads, but holds something its author may not mean: names that are not the
  // fallback, entries that never match or never take effect, unknown keys with the closest known
  // one, text after the JSON, or keys given twice. Each line is named in the warning as it stands.
  const Case cases[] = {
      {"{\"ChannelGroups\":[" + group("default", "[]") + "]}",
       "warning: no group is named exactly \"Default\": commands that no group lists are not "
       "reported"},
      {"{\"ChannelGroups\":[" + group(" default", "[]") + "]}",
       "warning: ChannelGroups[0].Identifier (line 1): \" default\" is not the fallback: only a "
       "group named exactly \"Default\" is"},
      {"{\"ChannelGroups\":[" + group("Default", "[]") + "," + group("Default", "[]") + "]}",
       "warning: ChannelGroups[1] (line 1): the name \"Default\" is taken by ChannelGroups[0], "
       "which is the fallback"},
      {"{\"ChannelGroups\":[" + group("Default", R"(["/kick bob"])") + "]}",
       "warning: ChannelGroups[0].Chat.Commands[0] (line 1): \"/kick bob\" holds a space and "
       "never matches"},
      {R"({"IgnoreChatCommands":["/a",""]})",
       "warning: IgnoreChatCommands[1] (line 1): an empty entry never matches a command"},
      {"{\"ChannelGroups\":[" + group("Default", R"(["/LOGIN"])") +
           R"(],"BlacklistChatCommands":["/login"]})",
       "warning: ChannelGroups[0].Chat.Commands[0] (line 1): \"/LOGIN\" is blacklisted for chat "
       "commands by BlacklistChatCommands[0], so it is never reported"},
      {R"({"StaffGroups":["Admins",3]})", "warning: StaffGroups[1] (line 1): not a string"},
      {R"({"IgnoreRconCommands":["ListPlayers"]})",
       "warning: LogEverything is absent: ignored console and RCON commands are never reported"},
      {R"({"IgnoreConsoleCommands":["fly"],"LogEverything":"true"})",
       "warning: LogEverything is not true or false"},
      // null is a value, as the plugin reads it, not an absent key.
      {R"({"IgnoreConsoleCommands":["fly"],"LogEverything":null})",
       "warning: LogEverything is not true or false"},
      {R"({"RedactConsoleCommands":["EnableCheatz"]})",
       "warning: the console command EnableCheats is neither blacklisted nor redacted, so its "
       "argument is reported: its argument is the server's admin password"},
      {R"({"RedactChatCommands":["/pw x"]})",
       "warning: RedactChatCommands[0] (line 1): \"/pw x\" holds a space and never matches"},
      // Keys the plugin never reads, with the one most likely meant.
      {"{\n\"BlacklistChatCommand\": [\"/login\"]}",
       "warning: BlacklistChatCommand (line 2): unknown key \"BlacklistChatCommand\", which the "
       "plugin ignores; did you mean \"BlacklistChatCommands\"?"},
      {R"({"blacklistRconCommands": []})", "did you mean \"BlacklistRconCommands\"?"},
      {R"({"LogEverthing": true})", "did you mean \"LogEverything\"?"},
      {R"({"StaffGroup": []})", "did you mean \"StaffGroups\"?"},
      {R"({"StafGrup": []})", "unknown key \"StafGrup\", which the plugin ignores\n"},  // 3 edits
      {R"({"Whatever": []})", "unknown key \"Whatever\", which the plugin ignores\n"},
      {R"({"ChannelGroups":[{"Identifier":"Default","Chat":{"ChannelTag":"t","BotName":"b","Command":["/a"]},
         "Console":{"ChannelTag":"t","BotName":"b","commands":[]},"Rcon":{"ChannelTag":"t","BotName":"b"},"Rocn":{}}]})",
       "warning: ChannelGroups[0].Chat.Command (line 1): unknown key \"Command\", which the "
       "plugin ignores; did you mean \"Commands\"?"},
      {R"({"ChannelGroups":[{"Identifier":"Default","Chat":{"ChannelTag":"t","BotName":"b"},
         "Console":{"ChannelTag":"t","BotName":"b","commands":[]},"Rcon":{"ChannelTag":"t","BotName":"b"}}]})",
       "warning: ChannelGroups[0].Console.commands (line 2): unknown key"},
      {R"({"ChannelGroups":[{"Identifier":"Default","Chat":{"ChannelTag":"t","BotName":"b"},
         "Console":{"ChannelTag":"t","BotName":"b"},"Rcon":{"ChannelTag":"t","BotName":"b"},"Rocn":{}}]})",
       "warning: ChannelGroups[0].Rocn (line 2): unknown key \"Rocn\", which the plugin ignores; "
       "did you mean \"Rcon\"?"},
      // Two edits from both Chat and Rcon: the first the plugin reads wins.
      {R"({"ChannelGroups":[{"Identifier":"Default","Chat":{"ChannelTag":"t","BotName":"b"},
         "Console":{"ChannelTag":"t","BotName":"b"},"Rcon":{"ChannelTag":"t","BotName":"b"},"Chon":{}}]})",
       "unknown key \"Chon\", which the plugin ignores; did you mean \"Chat\"?"},
      // Chat entries without their slash, and entries that hold what never matches.
      {R"({"BlacklistChatCommands":["login"]})",
       "warning: BlacklistChatCommands[0] (line 1): \"login\" does not start with \"/\", so it "
       "never matches a chat command"},
      {"{\"ChannelGroups\":[" + group("Default", R"(["kick"])") + "]}",
       "ChannelGroups[0].Chat.Commands[0] (line 1): \"kick\" does not start with \"/\""},
      {R"({"RedactChatCommands":["/kick,/ban"]})",
       "\"/kick,/ban\" holds a comma: list each command as an entry of its own"},
      {R"({"IgnoreConsoleCommands":["fly\tx"]})", "\"fly\tx\" holds a tab and never matches"},
      {R"({"IgnoreConsoleCommands":["fly\u3000x"]})",
       "holds white space (U+3000) and never matches: white space separates words"},
      {R"({"IgnoreConsoleCommands":["\u00a0fly"]})",
       "has white space (U+00A0) before or after it and never matches"},
      // Command prefixes.
      {R"({"CommandPrefixes":["cheat"],"IgnoreRconCommands":["Cheat"]})",
       "warning: IgnoreRconCommands[0] (line 1): \"Cheat\" is a command prefix "
       "(CommandPrefixes[0]), so it matches only the prefix typed alone"},
      {R"({"CommandPrefixes":["cheat"],"ChannelGroups":[{"Identifier":"Default","Chat":{"ChannelTag":"t","BotName":"b"},
         "Console":{"ChannelTag":"t","BotName":"b","Commands":["cheat"]},"Rcon":{"ChannelTag":"t","BotName":"b"}}]})",
       "warning: ChannelGroups[0].Console.Commands[0] (line 2): \"cheat\" is a command prefix"},
      {R"({"CommandPrefixes":["admincheat","enablecheats"],"RedactConsoleCommands":["EnableCheats"]})",
       "warning: CommandPrefixes[1] (line 1): \"enablecheats\" is not a prefix: the word after it "
       "is the server's admin password"},
      {R"({"IgnoreRconCommands":["ListPlayers "]})",
       "\"ListPlayers \" has a space before or after it and never matches"},
      // Text the plugin never reads, and keys given twice.
      {"{\"StaffGroups\":[]}}\n{\"BlacklistChatCommands\":[\"/login\"]}",
       "warning: text after the first JSON value is ignored by the plugin: everything from line 1"},
      {"{}\n\n  \"BlacklistChatCommands\": [\"/login\"]",
       "ignored by the plugin: everything from line 3"},
      {"{\"IgnoreChatCommands\": [\"/a\"],\n\"IgnoreChatCommands\": [\"/b\"]}",
       "warning: top level (line 1): the key \"IgnoreChatCommands\" is given twice (lines 1 and "
       "2); the plugin uses the value from line 2"},
      // Entries that never take effect.
      {R"({"IgnoreChatCommands":["/x"],"BlacklistChatCommands":["/a","/X"]})",
       "warning: IgnoreChatCommands[0] (line 1): \"/x\" is also blacklisted by "
       "BlacklistChatCommands[1], so this ignore entry has no effect"},
      {"{\"IgnoreChatCommands\":[\"/help\"],\"ChannelGroups\":[" +
           group("Default", R"(["/HELP"])") + "]}",
       "warning: IgnoreChatCommands[0] (line 1): \"/help\" is also listed in "
       "ChannelGroups[0].Chat.Commands[0], but ignored chat commands are never reported"},
      {"{\"ChannelGroups\":[" + group("A", R"(["/tp","/kick"])") + "," +
           group("Default", R"(["/KICK"])") + "]}",
       "warning: ChannelGroups[1].Chat.Commands[0] (line 1): \"/KICK\" is taken first by "
       "ChannelGroups[0].Chat.Commands[1], so this entry never routes a command"},
  };
  // A warning leaves the load possible, so the plain check still ends with 0.
  for (const Case& c : cases) {
    const fs::path config = File("config.json", c.config);
    const Outcome run = Check(config);
    EXPECT_EQ(run.status, 0) << c.config << run.out;
    EXPECT_NE(run.out.find(c.warning), std::string::npos) << c.config << "\n" << run.out;
    // --strict turns any warning into a failure, for scripts that gate a config change.
    EXPECT_EQ(Check(config, true).status, 1) << c.config;
  }
  // The example config gives no warning, so even --strict passes it.
  EXPECT_EQ(Check(ExamplePath("config.json"), true).status, 0);
}

TEST_F(DevserverTest, ExplainGivesTheDecisionThatAReplayOfTheSameCommandShows) {
  // The example config's text, from which each variant changes one snippet.
  const std::string example = Read(ExamplePath("config.json"));
  // Replaces the first occurrence of `from` and writes the result under a name taken from the hash
  // of `to`, so variants of the same test do not overwrite each other's files.
  const auto variant = [&](const std::string& from, const std::string& to) {
    std::string text = example;
    text.replace(text.find(from), from.size(), to);
    return File("config-" + std::to_string(std::hash<std::string>()(to)) + ".json", text);
  };
  // These two snippets must appear word for word in the example config for the variants built from
  // them.
  const std::string log = "\"LogEverything\": true";
  const std::string staff = "\"StaffGroups\": [\"Admins\", \"Moderators\"]";
  // Each name maps to a config file. The cases below look their config up by name, and `at` fails
  // loudly on a name that is not here.
  std::map<std::string, fs::path> configs = {
      {"example", File("config-example.json", example)},
      {"log false", variant(log, "\"LogEverything\": false")},
      {"log absent", variant(log, "\"Unread\": true")},
      {"log null", variant(log, "\"LogEverything\": null")},
      {"log string", variant(log, "\"LogEverything\": \"true\"")},
      {"no Default", variant("\"Identifier\": \"Default\"", "\"Identifier\": \"Fallback\"")},
      {"console blacklist",
       variant("\"BlacklistConsoleCommands\": []", "\"BlacklistConsoleCommands\": [\"Summon\"]")},
      {"fly blacklisted",
       variant("\"BlacklistConsoleCommands\": []", "\"BlacklistConsoleCommands\": [\"fly\"]")},
      {"EnableCheats a prefix",
       variant("\"CommandPrefixes\": [\"admincheat\", \"cheat\"]",
               "\"CommandPrefixes\": [\"admincheat\", \"cheat\", \"EnableCheats\"]")},
      {"staff number first", variant(staff, "\"StaffGroups\": [7, \"Admins\"]")},
      {"staff number after", variant(staff, "\"StaffGroups\": [\"Admins\", 7]")},
      {"staff null", variant(staff, "\"StaffGroups\": null")},
      {"staff string", variant(staff, "\"StaffGroups\": \"Admins\"")},
      {"staff object", variant(staff, "\"StaffGroups\": {\"a\": \"Admins\", \"b\": {}}")},
      {"only Default, staff 7",
       File("config-7.json", R"({"ChannelGroups": [{"Identifier": "Default",
         "Chat": {"ChannelTag": "k", "BotName": "b"}, "Console": {"ChannelTag": "k", "BotName": "b"},
         "Rcon": {"ChannelTag": "k", "BotName": "b"}}], "StaffGroups": [7]})")},
  };
  // Player n is an administrator when n is 2 or 4, and in the group Admins when n is 3 or 4.
  Tallyrook::Players players;
  // Each name is "P" and the number, converted to the game's text, so the console reports below
  // can be matched against it.
  for (std::uint64_t n = 1; n <= 4; ++n) {
    players[n].name = Utf16("P" + std::to_string(n));
    if (n >= 3) players[n].groups.emplace_back(FTEXT("Admins"));
    players[n].admin = n % 2 == 0;
  }
  struct Case {
    std::string config;
    const char* kind;
    std::string command;
    bool admin;
    bool in_admins;  // --groups Admins
    std::string step;
    std::string outcome;  // empty: whatever the replay shows
  };
  // `step` is a fragment the explanation must hold; an empty one always matches. `outcome` is the
  // exact last line when given. Either way the replay must agree with it.
  std::vector<Case> cases = {
      // The host runs the plugin's registered command after the report, whatever the report.
      {"example", "rcon", "Tallyrook.Audit --player Ada", false, false,
       "  The host runs it as Tallyrook.Audit, which the plugin registers while AuditLog is set: a "
       "lookup in the audit file.\n",
       "-> reported to #rcon as Tallyrook"},
      {"example", "console", "TALLYROOK.AUDIT", false, false,
       "a lookup in the audit file, for administrators only.\n", ""},
      {"example", "rcon", "  tallyrook.audit --last 1", false, false,
       "  The host runs it as Tallyrook.Audit", ""},
      {"example", "chat", "/login pw", false, false,
       "blacklisted by BlacklistChatCommands[0] (\"/login\")", "-> not reported"},
      {"example", "chat", "hello", false, false, "plain chat, not a command", "-> not reported"},
      {"example", "chat", "/help", true, false, "ignored by IgnoreChatCommands[0] (\"/help\")",
       "-> not reported: ignored"},
      {"example", "console", "fly", false, false, "ignored by IgnoreConsoleCommands[0] (\"fly\")",
       "-> not reported: the player is not an administrator"},
      {"example", "console", "fly", true, false, "LogEverything is true: reported all the same",
       "-> reported to #commands as Tallyrook"},
      {"log false", "console", "fly", true, false, "", "-> not reported: LogEverything is false"},
      {"log absent", "console", "fly", true, false, "", "-> not reported: LogEverything is absent"},
      {"log string", "console", "fly", true, false, "",
       "-> not reported: LogEverything is not true or false"},
      {"example", "rcon", "ListPlayers", false, false, "ignored by IgnoreRconCommands[0]",
       "-> reported to #rcon as Tallyrook"},
      {"log false", "rcon", "ListPlayers", false, false, "",
       "-> not reported: LogEverything is false"},
      {"log absent", "rcon", "ListPlayers", false, false, "",
       "-> not reported: LogEverything is absent"},
      {"console blacklist", "console", "summon rex", true, false,
       "blacklisted by BlacklistConsoleCommands[0] (\"Summon\")", "-> not reported"},
      {"example", "rcon", "Broadcast hi", false, false,
       "blacklisted by BlacklistRconCommands[0] (\"Broadcast\")", "-> not reported"},
      {"example", "chat", "/ban bob", false, false,
       "routed to group \"Moderation\" by ChannelGroups[0].Chat.Commands[1] (\"/ban\")",
       "-> reported to #mod-log as Tallyrook"},
      {"example", "chat", "/ban bob", false, false,
       "recorded in the audit file in ArkApi/Plugins/Tallyrook/audit",
       "-> reported to #mod-log as Tallyrook"},
      {"example", "console", "giveitem 1", false, false,
       "routed to group \"Economy\" by ChannelGroups[1].Console.Commands[0] (\"GiveItem\")",
       "-> reported to #economy as Ledger"},
      {"example", "rcon", "SaveWorld", false, false,
       "routed to group \"World\" by ChannelGroups[2].Rcon.Commands[0] (\"SaveWorld\")",
       "-> reported to #world as Warden"},
      {"example", "chat", "/tp home", false, false,
       "no group lists \"/tp\": the \"Default\" group's channel",
       "-> reported to #commands as Tallyrook"},
      {"no Default", "chat", "/tp home", false, false,
       "no group lists \"/tp\", and no group is named \"Default\"", "-> not reported"},
      {"no Default", "console", "spawn", true, false, "", "-> not reported"},
      {"no Default", "rcon", "restart", false, false, "", "-> not reported"},
      {"example", "console", "EnableCheats pw", true, false,
       "redacted by RedactConsoleCommands[0] (\"EnableCheats\")",
       "-> reported to #commands as Tallyrook"},
      {"example", "console", "admincheat GiveItemNum 1 1 0 0", true, false,
       "the command's name is \"GiveItemNum\", the word after the prefix CommandPrefixes[0] "
       "(\"admincheat\")",
       "-> reported to #economy as Ledger"},
      {"example", "console", "cheat  fly", false, false, "ignored by IgnoreConsoleCommands[0]",
       "-> not reported: the player is not an administrator"},
      {"example", "console", "cheat", false, false,
       "the prefix CommandPrefixes[1] (\"cheat\") with nothing after it is the command's own name",
       "-> reported to #commands as Tallyrook"},
      {"example", "rcon", "cheat SaveWorld", false, false,
       "routed to group \"World\" by ChannelGroups[2].Rcon.Commands[0]",
       "-> reported to #world as Warden"},
      {"example", "chat", "cheat /ban", false, false, "plain chat", "-> not reported"},
      {"example", "console", "EnableCheats\thunter2", true, false,
       "redacted by RedactConsoleCommands[0]", "-> reported to #commands as Tallyrook"},
      // The blacklist before the ignore list: no need to ask whether the player is an admin.
      {"fly blacklisted", "console", "fly", false, false,
       "blacklisted by BlacklistConsoleCommands[0] (\"fly\"), which names the command's name",
       "-> not reported"},
      // A listed prefix fails closed: it hides what follows it, whatever the name.
      {"EnableCheats a prefix", "console", "EnableCheats hunter2", true, false,
       "redacted by RedactConsoleCommands[0] (\"EnableCheats\"), which names the prefix "
       "\"EnableCheats\": everything after it shows as \" [arguments hidden]\"",
       "-> reported to #commands as Tallyrook"},
      {"example", "console", "\"EnableCheats\" hunter2", true, false,
       "the command's name is \"EnableCheats\" (read between its double quotes)",
       "-> reported to #commands as Tallyrook"},
      {"example", "console", "admincheat ServerChat my pw is \"enablecheats pw", true, false,
       "redacted by RedactConsoleCommands[0] (\"EnableCheats\"), which names the word "
       "\"enablecheats\" in the command: everything after it shows as \" [arguments hidden]\"",
       "-> reported to #commands as Tallyrook"},
      {"example", "console", "cheat \"fly\"", false, false,
       "the command's name is \"fly\" (read between its double quotes), the word after the "
       "prefix CommandPrefixes[1] (\"cheat\")",
       "-> not reported: the player is not an administrator"},
      {"example", "console", "spawn", false, true,
       "a staff member by StaffGroups[0] (\"Admins\"): the report shows the Steam name",
       "-> reported to #commands as Tallyrook"},
      {"example", "console", "spawn", false, false,
       "no group of the player is on StaffGroups: the report shows \"Not a staff member\"",
       "-> reported to #commands as Tallyrook"},
      {"only Default, staff 7", "console", "summon rex", false, false,
       "the staff rule reaches StaffGroups[0] (7), which is not a string",
       "-> not reported: StaffGroups[0] is not a string"},
      {"staff number after", "console", "spawn", false, false, "",
       "-> not reported: StaffGroups[1] is not a string"},
      {"staff number after", "console", "spawn", false, true, "a staff member by StaffGroups[0]",
       "-> reported to #commands as Tallyrook"},
      {"staff object", "console", "spawn", false, false, "",
       "-> not reported: StaffGroups.b is not a string"},
  };
  // Every way StaffGroups and LogEverything can be written, for every kind of sender.
  for (const char* config :
       {"example", "log false", "log absent", "log null", "log string", "staff number first",
        "staff number after", "staff null", "staff string", "staff object"}) {
    // Ten configs times three commands times two admin flags times two group memberships gives 120
    // cases with no step or outcome. They check only that explain and the replay agree.
    for (const auto& [kind, command] : {std::pair{"console", "spawn"}, std::pair{"console", "fly"},
                                        std::pair{"rcon", "ListPlayers"}}) {
      for (const bool admin : {false, true}) {
        for (const bool in_admins : {false, true}) {
          cases.push_back({config, kind, command, admin, in_admins, "", ""});
        }
      }
    }
  }
  // For every case, explain's verdict is compared with what the plugin does with the same command
  // in the emulated server.
  for (const Case& c : cases) {
    // The label printed on failure, written as the explain command line would be.
    const std::string what = c.config + ", " + c.kind + " " + c.command +
                             (c.admin ? " --admin" : "") + (c.in_admins ? " --groups Admins" : "");
    const fs::path& config = configs.at(c.config);
    // The sender as explain sees it: the admin flag, plus the group Admins when the case asks for
    // it.
    Tallyrook::ExplainedSender sender{c.admin, {}};
    if (c.in_admins) sender.groups.push_back("Admins");
    const Outcome explained = Explain(config, c.kind, c.command, sender);
    EXPECT_EQ(explained.status, 0) << what;
    EXPECT_NE(explained.out.find(c.step), std::string::npos) << what << "\n" << explained.out;
    // The verdict is everything from the last "-> " to the end, newline included.
    const std::string outcome = explained.out.substr(explained.out.rfind("-> "));
    if (!c.outcome.empty()) {
      EXPECT_EQ(outcome, c.outcome + "\n") << what;
    }
    // The same command through the plugin in the emulated server.
    const int player = 1 + (c.admin ? 1 : 0) + (c.in_admins ? 2 : 0);
    nlohmann::json event = {{c.kind, c.command}};
    // An RCON command has no player.
    if (std::string(c.kind) != "rcon") event["player"] = player;
    const Outcome replayed = ReplayLine(config, players, event.dump() + "\n");
    EXPECT_EQ(replayed.status, 0) << what << replayed.err;
    // A case counts as reported only when the verdict starts with "-> reported to #". The replay
    // must print a packet exactly then.
    const bool reported = outcome.rfind("-> reported to #", 0) == 0;
    EXPECT_EQ(!replayed.out.empty(), reported) << what << "\n" << explained.out << replayed.out;
    if (!reported || replayed.out.empty()) continue;
    // The single reported command gives a single packet, so the whole output parses as one JSON
    // value.
    const auto packet = nlohmann::json::parse(replayed.out);
    // The channel and bot in the verdict must be the packet's.
    EXPECT_EQ(outcome, "-> reported to #" + packet.at("ChannelTag").get<std::string>() + " as " +
                           packet.at("BotName").get<std::string>() + "\n")
        << what;
    // Console reports show the Steam name only for staff. For example, player 3, who is in Admins,
    // shows "Steam Name: P3", and player 1 shows "Not a staff member".
    if (std::string(c.kind) == "console") {
      const bool named = explained.out.find("a staff member by") != std::string::npos;
      const std::string content = packet.at("Content").get<std::string>();
      EXPECT_NE(content.find(named ? "Steam Name: P" + std::to_string(player)
                                   : "Steam Name: Not a staff member"),
                std::string::npos)
          << what << "\n"
          << content;
    }
  }
  // A config that cannot load makes explain itself return 1 and say so, instead of giving a
  // verdict.
  std::ostringstream broken;
  EXPECT_EQ(
      Tallyrook::ExplainCommand(File("broken.json", "[]").string(), "chat", "/tp", {}, broken), 1);
  EXPECT_NE(broken.str().find("The plugin would not load"), std::string::npos) << broken.str();
}

}  // namespace
