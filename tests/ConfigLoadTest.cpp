/*
 * Tests how the plugin loads its configuration file in an emulated server. Each case writes a
 * config, loads the plugin, and compares the one exception text it logs, or no text, with the
 * expected outcome. Outside Windows, each case that is JSON as a whole also goes to an external
 * Python schema validator, whose verdict must agree with the load. Shipped, example, fuzz-corpus
 * and session configs must all satisfy that schema. On Linux, one test drops the thread's
 * file-override capabilities so that a read-only config really cannot be written before it is
 * loaded.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#ifdef __linux__
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include "CheckAndExplain.h"
#include "EmulatedHost.h"
#include "EmulatedServerFixture.h"

namespace {

class ConfigLoadTest : public EmulatedServerTest {
 protected:
  // Loads the plugin and returns the message of its one log line, or "" when it loaded.
  std::string LoadOutcome() {
    // A successful load must log nothing. A failed one must hook no functions and log exactly one
    // line.
    const bool loaded = LoadPlugin();
    const auto lines = PluginLines();
    if (loaded) {
      EXPECT_EQ(lines, std::vector<std::string>{});
      // Frees the loaded plugin so that the next case in a loop can load it again from scratch.
      server_->FreePlugin();
      return "";
    }
    EXPECT_EQ(GetEmulatedHost().HookedFunctions(), std::vector<std::string>{});
    // Returns the count instead of a message, so a wrong number of lines shows up as a mismatch
    // against any expected text.
    if (lines.size() != 1) return "lines: " + std::to_string(lines.size());
    // Cuts the line from "Exception: " through its last character before trailing CR or LF. For
    // example, "... Exception: Can't parse configuration\r\n" becomes "Exception: Can't parse
    // configuration".
    const auto start = lines[0].find("Exception: ");
    const auto end = lines[0].find_last_not_of("\r\n");
    return lines[0].substr(start, end + 1 - start);
  }
};

#ifndef _WIN32
// The editor's schema's verdict on each file ("valid", or "invalid: ..."), by a real validator.
std::vector<std::string> SchemaVerdicts(const std::vector<std::filesystem::path>& files,
                                        const std::filesystem::path& folder) {
  // The source directory comes from the build as a macro. The script and the schema are found
  // relative to it.
  const std::string source = TALLYROOK_SOURCE_DIR;
  const std::filesystem::path out = folder / "verdicts.txt";
  // The script takes the schema path first, then each file in order. It writes one verdict line
  // per file to stdout, and that output is redirected into verdicts.txt.
  std::string command = "/usr/bin/python3 \"" + source + "/tests/schema_verdicts.py\" \"" + source +
                        "/packaging/config.schema.json\"";
  for (const auto& file : files) command += " \"" + file.string() + "\"";
  // A nonzero exit status from the shell command fails the test, though the lines read so far are
  // still returned.
  EXPECT_EQ(std::system((command + " > \"" + out.string() + "\"").c_str()), 0) << command;
  std::ifstream verdicts(out);
  std::vector<std::string> lines;
  for (std::string line; std::getline(verdicts, line);) lines.push_back(line);
  return lines;
}
#endif

// The two fixed failure texts. The first is for a file that cannot be read or parsed as JSON. The
// second is for JSON whose shape or values are refused.
constexpr const char* kParse = "Exception: Can't parse configuration";
constexpr const char* kManager = "Exception: Can't initialize manager";

// A minimal channel with only the required tag and bot name, and a "Default" group that uses it
// for all three kinds.
const std::string kChannel = R"({"ChannelTag":"t","BotName":"b"})";
const std::string kGroup = R"({"Identifier":"Default","Chat":)" + kChannel + R"(,"Console":)" +
                           kChannel + R"(,"Rcon":)" + kChannel + "}";

TEST_F(ConfigLoadTest, EachFileLoadsOrStopsTheLoadWithItsFixedText) {
  struct Case {
    const char* what;
    std::string content;
    const char* outcome;
    // For a file that loads: the warning of `tallyrook check` that a value in it is ignored,
    // which the schema then flags too.
    const char* ignored = nullptr;
  };
  const Case cases[] = {
      {"empty object", "{}", ""},
      {"null", "null", ""},
      {"trailing text after the value", "{} and then some", ""},
      {"byte-order mark", "\xEF\xBB\xBF{}", ""},
      {"groups as an object, keyed",
       R"({"ChannelGroups":{"b":)" + kGroup + R"(,"a":)" + kGroup + "}}", ""},
      {"a list given as one string", R"({"IgnoreChatCommands":"/help"})", ""},
      {"staff groups and log everything as the plugin reads them",
       R"({"StaffGroups":{"a":"Admins"},"LogEverything":false})", ""},
      {"log everything not a boolean", R"({"LogEverything":"yes","IgnoreRconCommands":"x"})", "",
       "LogEverything is not true or false"},
      {"a staff group not a string", R"({"StaffGroups":["Admins",5]})", "",
       "StaffGroups[1] (line 1): not a string"},
      {"an unread key", R"({"Other":[]})", "", "unknown key \"Other\""},
      {"an unread key of the audit", R"({"AuditLog":{"Folder":"a","Foldr":1}})", "",
       "unknown key \"Foldr\""},
      {"an unread key of a group",
       R"({"ChannelGroups":[{"Identifier":"a","Chat":)" + kChannel + R"(,"Console":)" + kChannel +
           R"(,"Rcon":)" + kChannel + R"(,"Admin":1}]})",
       "", "unknown key \"Admin\""},
      {"an unread key of a channel",
       R"({"ChannelGroups":[{"Identifier":"a","Chat":{"ChannelTag":"t","BotName":"b","Tag":"u"},"Console":)" +
           kChannel + R"(,"Rcon":)" + kChannel + "}]}",
       "", "unknown key \"Tag\""},
      {"an editor's schema named", R"({"$schema":"./config.schema.json"})", ""},
      {"empty file", "", kParse},
      {"only white space", " \n\t", kParse},
      {"comment", "// admins\n{}", kParse},
      {"syntax error", R"({"ChannelGroups":[}")", kParse},
      {"ill-formed UTF-8 in a string", "{\"a\":\"\xC3\x28\"}", kParse},
      {"top-level array", "[]", kManager},
      {"top-level string", R"("config")", kManager},
      {"top-level number", "3", kManager},
      {"groups as a string", R"({"ChannelGroups":"Default"})", kManager},
      {"group that is null", R"({"ChannelGroups":[null]})", kManager},
      {"group that is a number", R"({"ChannelGroups":[1]})", kManager},
      {"identifier missing", R"({"ChannelGroups":[{"Chat":{}}]})", kManager},
      {"identifier a number",
       R"({"ChannelGroups":[{"Identifier":1,"Chat":)" + kChannel + R"(,"Console":)" + kChannel +
           R"(,"Rcon":)" + kChannel + "}]}",
       kManager},
      {"channel missing",
       R"({"ChannelGroups":[{"Identifier":"a","Chat":)" + kChannel + R"(,"Console":)" + kChannel +
           "}]}",
       kManager},
      {"channel an array",
       R"({"ChannelGroups":[{"Identifier":"a","Chat":[],"Console":)" + kChannel + R"(,"Rcon":)" +
           kChannel + "}]}",
       kManager},
      {"bot name null",
       R"({"ChannelGroups":[{"Identifier":"a","Chat":{"ChannelTag":"t","BotName":null},"Console":)" +
           kChannel + R"(,"Rcon":)" + kChannel + "}]}",
       kManager},
      {"channel command a number",
       R"({"ChannelGroups":[{"Identifier":"a","Chat":{"ChannelTag":"t","BotName":"b","Commands":["/a",2]},"Console":)" +
           kChannel + R"(,"Rcon":)" + kChannel + "}]}",
       kManager},
      {"list entry a boolean", R"({"BlacklistRconCommands":["a",true]})", kManager},
      {"list entry an object", R"({"IgnoreConsoleCommands":{"x":{}}})", kManager},
      {"redaction entry a number", R"({"RedactChatCommands":["/pw",3]})", kManager},
      {"redaction list as one string", R"({"RedactConsoleCommands":"EnableCheats"})", ""},
      {"audit file", R"({"AuditLog":{"Folder":"a","KeepDays":1,"MaxMegabytesPerDay":1}})", ""},
      {"audit file null", R"({"AuditLog":null})", ""},
      {"audit file a string", R"({"AuditLog":"audit"})", kManager},
      {"audit folder missing", R"({"AuditLog":{"KeepDays":3}})", kManager},
      {"audit folder empty", R"({"AuditLog":{"Folder":""}})", kManager},
      {"audit folder with a NUL", R"({"AuditLog":{"Folder":"aud\u0000it"}})", kManager},
      {"keep days 0", R"({"AuditLog":{"Folder":"a","KeepDays":0}})", kManager},
      {"keep days a fraction", R"({"AuditLog":{"Folder":"a","KeepDays":1.5}})", kManager},
      {"keep days a string", R"({"AuditLog":{"Folder":"a","KeepDays":"90"}})", kManager},
      {"megabytes negative", R"({"AuditLog":{"Folder":"a","MaxMegabytesPerDay":-1}})", kManager},
      {"megabytes above 2^63",
       R"({"AuditLog":{"Folder":"a","MaxMegabytesPerDay":9223372036854775808}})", kManager},
  };
  // A fresh captured log replaces every log output after each case, so the next LoadOutcome sees
  // only its own lines.
  for (const Case& c : cases) {
    WriteConfig(c.content);
    EXPECT_EQ(LoadOutcome(), c.outcome) << c.what;
    log_ = std::make_shared<CapturedLog>();
    GetEmulatedHost().RemoveLogOutputs();
    GetEmulatedHost().AddLogOutput(log_);
  }
#ifndef _WIN32
  // The schema editors read agrees with the load on every document that is JSON as a whole: what
  // loads is valid, unless tallyrook check warns that a value in it is ignored; what a wrong or
  // missing value refuses is invalid.
  std::vector<std::filesystem::path> files;
  // judged[i] is the case written to files[i], so the verdicts line up with both by index.
  std::vector<const Case*> judged;
  for (const Case& c : cases) {
    const std::string bom = "\xEF\xBB\xBF";  // the validator reads past it, as the plugin does
    // The BOM is stripped only for the JSON check here. The file itself is written with it, since
    // the validator reads past it.
    const bool with_bom = c.content.rfind(bom, 0) == 0;
    // Skips files the plugin cannot parse and files that are not whole JSON. For example, "{} and
    // then some" loads but fails accept, so the schema never judges it.
    if (c.outcome == kParse || !nlohmann::json::accept(c.content.substr(with_bom ? 3 : 0)))
      continue;
    // Numbering by files.size() keeps each name unique and equal to its index.
    files.push_back(directory_ / ("case" + std::to_string(files.size()) + ".json"));
    // Binary mode writes the bytes unchanged, including the BOM and any ill-formed UTF-8.
    std::ofstream(files.back(), std::ios::binary) << c.content;
    judged.push_back(&c);
  }
  const auto verdicts = SchemaVerdicts(files, directory_);
  ASSERT_EQ(verdicts.size(), judged.size());
  for (std::size_t i = 0; i < judged.size(); ++i) {
    const Case& c = *judged[i];
    // A file must be valid exactly when it loaded and carries no ignored value. "an unread key"
    // loads but has an ignored value, so its verdict must be invalid.
    EXPECT_EQ(verdicts[i] == "valid", std::string(c.outcome).empty() && c.ignored == nullptr)
        << c.what << ": " << verdicts[i];
    if (c.ignored == nullptr) continue;
    std::ostringstream checked;
    // CheckConfig must still return 0 for such a file, and its output must contain the expected
    // warning.
    EXPECT_EQ(Tallyrook::CheckConfig(files[i].string(), false, checked), 0) << c.what;
    EXPECT_NE(checked.str().find(c.ignored), std::string::npos) << c.what << ": " << checked.str();
  }
#endif
}

#ifndef _WIN32
TEST_F(ConfigLoadTest, TheSchemaAcceptsEveryShippedAndExampleConfig) {
  const std::filesystem::path source = TALLYROOK_SOURCE_DIR;
  std::vector<std::filesystem::path> files = {source / "packaging/config.example.json",
                                              source / "examples/config.json"};
  // Only .json entries of the fuzz corpus are judged. Other files in that folder are passed over.
  for (const auto& entry : std::filesystem::directory_iterator(source / "fuzz/corpus/config")) {
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  }
  // The configs that the example sessions give the plugin to load.
  for (const auto& entry : std::filesystem::directory_iterator(source / "examples")) {
    if (entry.path().extension() != ".jsonl") continue;
    std::ifstream session(entry.path());
    for (std::string line; std::getline(session, line);) {
      // Parses without throwing and with comments allowed. A line that fails yields a discarded
      // value, which is not an object and so is skipped.
      const auto event = nlohmann::json::parse(line, nullptr, false, true);
      if (!event.is_object() || !event.contains("config") || !event["config"].is_object()) continue;
      // Each session config is dumped into its own numbered file under the test directory so the
      // validator can read it.
      files.push_back(directory_ / ("session" + std::to_string(files.size()) + ".json"));
      std::ofstream(files.back(), std::ios::binary) << event["config"].dump();
    }
  }
  const auto verdicts = SchemaVerdicts(files, directory_);
  ASSERT_EQ(verdicts.size(), files.size());
  for (std::size_t i = 0; i < files.size(); ++i) EXPECT_EQ(verdicts[i], "valid") << files[i];
}
#endif

TEST_F(ConfigLoadTest, AMissingFileOrADirectoryStopsTheLoad) {
  // At this point no config file exists, and that alone must give the parse failure.
  EXPECT_EQ(LoadOutcome(), kParse);  // nothing written yet
  // A directory in place of the file must fail the same way as a missing file.
  std::filesystem::create_directory(ConfigPath());
  // A fresh log, as in the case loop, so the second LoadOutcome counts only its own lines.
  log_ = std::make_shared<CapturedLog>();
  GetEmulatedHost().RemoveLogOutputs();
  GetEmulatedHost().AddLogOutput(log_);
  EXPECT_EQ(LoadOutcome(), kParse);
  // Removes the directory so that nothing is left at the config path.
  std::filesystem::remove(ConfigPath());
}

#ifdef __linux__
// Drops, for this thread only, the capabilities that let root open any file for writing, so
// that a read-only file means read-only here as it does for a server's service account.
class WithoutFileOverrides {
 public:
  WithoutFileOverrides() {
    // Version 3 headers take two data words, covering capabilities above 31. capget fills saved_
    // so the destructor can restore it.
    header_.version = _LINUX_CAPABILITY_VERSION_3;
    syscall(SYS_capget, &header_, saved_);
    __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
    // All three bits are below 32, so clearing them in the first word's effective set removes
    // them. The permitted set is kept, which lets the destructor raise them again.
    reduced[0].effective &=
        ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
    syscall(SYS_capset, &header_, reduced);
  }
  // Restores the thread's capabilities exactly as capget read them.
  ~WithoutFileOverrides() { syscall(SYS_capset, &header_, saved_); }

 private:
  __user_cap_header_struct header_{};
  __user_cap_data_struct saved_[2]{};
};

TEST_F(ConfigLoadTest, AReadOnlyFileLoadsOnLinux) {
  WriteConfig(R"({"ChannelGroups":[)" + kGroup + "]}");
  // Mode 0444: nobody, owner included, has write permission.
  std::filesystem::permissions(ConfigPath(), std::filesystem::perms::owner_read |
                                                 std::filesystem::perms::group_read |
                                                 std::filesystem::perms::others_read);
  const WithoutFileOverrides as_an_ordinary_account;
  // If the file can still be opened for update, the capabilities were not dropped and the test
  // would prove nothing, so it stops here.
  ASSERT_EQ(std::fopen(ConfigPath().c_str(), "r+"), nullptr) << "the file is still writable";
  EXPECT_EQ(LoadOutcome(), "");
}
#endif

}  // namespace
