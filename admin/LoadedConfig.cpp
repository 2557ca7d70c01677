/*
 * Loads config.json as the plugin would and puts what it finds in the admin's words. Load reads
 * the raw bytes, then parses them with the plugin's parser. On a parse failure it guesses the
 * cause from the bytes: a UTF-16 mark first, then the first line that is not UTF-8, else the JSON
 * library's message. On success it records where each value stands and calls Build, which runs the
 * plugin's builders with notes that collect every error, then maps each string entry to its JSON
 * path. The remaining helpers turn settings, folders and ignore rules into text for the admin.
 */
#include "LoadedConfig.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Configuration.h"
#include "Utf8.h"

namespace Tallyrook {

namespace {

// Only string entries are kept, so an index into the result counts strings alone.
std::vector<Entry> EntriesOf(const JsonPlace& place) {
  std::vector<Entry> entries;
  place.ForEachInList([&entries](const JsonPlace& entry) {
    if (entry.Value().is_string()) entries.push_back({entry.Path(), entry.String()});
  });
  return entries;
}

// What the JSON library calls a type, as a reader would; a value found where another was
// wanted (0, "", 1.5) stays as it is.
std::string Plainly(const std::string& type) {
  // "array" gives "an array", "string" gives "a string"; anything else, such as "null", passes
  // through unchanged.
  if (type == "array" || type == "object") return "an " + type;
  if (type == "string" || type == "number" || type == "boolean") return "a " + type;
  return type;
}

// What the configuration wants at `path`, when the value there had to be `expected`.
std::string Wanted(const std::string& path, const std::string& expected) {
  if (expected == "string") return "a string";
  if (expected == "boolean") return "true or false";
  if (expected == "non-empty string") return "a folder's path, not empty";
  if (expected == "positive integer") return "a whole number of at least 1";
  if (path.empty()) return "an object";
  if (path == Tallyrook::kAuditLogKey) {
    return std::string("an object with ") + Tallyrook::kFolderKey;
  }
  if (path == Tallyrook::kChannelGroupsKey) return "a list of group objects";
  const std::string key = path.substr(path.find_last_of(".]") + 1);
  std::string group = std::string("a group object with ") + Tallyrook::kIdentifierKey;
  for (const Tallyrook::KindSchema& kind : Tallyrook::kKinds) {
    if (key == kind.group_key) {
      return std::string("an object with ") + Tallyrook::kChannelTagKey + " and " +
             Tallyrook::kBotNameKey;
    }
    group += std::string(&kind == &Tallyrook::kKinds[Tallyrook::kKindCount - 1] ? " and " : ", ") +
             kind.group_key;
  }
  return group;
}

// A build error in plain words, with its place.
std::string PlainError(const ConfigError& error) {
  // When the missing place is the error's own path, the expected type is reported; otherwise an
  // enclosing object is missing there.
  if (!error.MissingAt().empty()) {
    const std::string& at = error.MissingAt();
    const std::string wanted = Wanted(at, at == error.Path() ? error.Expected() : "object");
    return at + ": missing (" + wanted + " is required)";
  }
  if (error.Expected().empty()) return error.what();
  // An expected "path" keeps the builder's own message and the value found, verbatim.
  if (error.Expected() == "path") {
    return error.Path() + ": " + error.Message() + ", found " + error.Found();
  }
  return (error.Path().empty() ? std::string("top level") : error.Path()) + ": expected " +
         Wanted(error.Path(), error.Expected()) + ", found " + Plainly(error.Found());
}

// The plugin's own build, noting every error instead of stopping at the first, and where each
// entry it read stands.
Built Build(const Json& document) {
  Built built;
  Tallyrook::ConfigBuildNotes notes;
  built.groups = std::move(*Tallyrook::BuildChannelGroupList(document, &notes));
  // An error with an empty path means the top level is not an object; then the lists and audit
  // settings are not read, and no entry positions are recorded.
  const bool top_failed = !notes.errors.empty() && notes.errors.back().Path().empty();
  if (!top_failed) {
    built.lists = Tallyrook::BuildCommandLists(document, &notes);
    built.audit = Tallyrook::ReadAuditSettings(document, &notes);
  }
  for (const ConfigError& error : notes.errors) built.errors.push_back(PlainError(error));
  if (top_failed) return built;  // not an object at the top: nothing stands anywhere

  const JsonPlace top(document);
  std::size_t element_index = 0;
  auto built_element = notes.group_elements.begin();
  // Walks the list in step with the built elements' indexes, which must come in ascending order,
  // so that group_paths[i] and channel_entries[i] line up with the i-th built group.
  top.Member(Tallyrook::kChannelGroupsKey).ForEachInList([&](const JsonPlace& element) {
    if (built_element == notes.group_elements.end() || *built_element != element_index++) return;
    ++built_element;
    built.group_paths.push_back(element.Path());
    auto& entries = built.channel_entries.emplace_back();
    for (const Tallyrook::KindSchema& kind : Tallyrook::kKinds) {
      entries[static_cast<std::size_t>(kind.kind)] =
          EntriesOf(element.Member(kind.group_key).Member(Tallyrook::kCommandsKey));
    }
  });
  Tallyrook::ForEachListSchema([&](const Tallyrook::ListSchema& list) {
    built.list_entries[list.key] = EntriesOf(top.Member(list.key));  // an object: no error here
  });
  return built;
}

// The line of the first byte that is not part of well-formed UTF-8; 0 when every byte is.
std::size_t FirstNonUtf8Line(const std::string& text) {
  const std::size_t bad = Tallyrook::FirstNonUtf8Byte(text);
  if (bad == std::string::npos) return 0;
  return 1 + static_cast<std::size_t>(
                 std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(bad), '\n'));
}

}  // namespace

bool Load(const std::string& path, Source& source, Built& built, std::ostream& out) {
  const std::filesystem::path file_path = std::filesystem::u8path(path);
  std::ifstream file(file_path, std::ios::binary);
  source.path = path;
  source.text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  try {
    source.document = Tallyrook::ParseConfigurationFile(file_path);
  } catch (const std::exception& error) {
    const std::string& text = source.text;
    // A UTF-16 byte-order mark in either byte order gets its own message, before the UTF-8 check.
    const bool utf16 = text.size() >= 2 && ((text[0] == '\xFF' && text[1] == '\xFE') ||
                                            (text[0] == '\xFE' && text[1] == '\xFF'));
    const std::size_t bad_line = FirstNonUtf8Line(text);
    if (utf16) {
      out << path << ": saved as UTF-16 (it starts with a UTF-16 byte-order mark): save it as "
          << "UTF-8\n";
    } else if (bad_line != 0) {
      out << path << ": line " << bad_line << ": not UTF-8 text: save the file as UTF-8\n";
    } else {
      out << path << ": " << Tallyrook::JsonLibraryMessage(error) << "\n";
    }
    out << "The plugin would not load: Can't parse configuration\n";
    return false;
  }
  // Positions are scanned only from text that parsed, since callers of Source::At rely on them.
  source.where = ScanJson(source.text);
  built = Build(source.document);
  if (built.errors.empty()) return true;
  for (const auto& error : built.errors) out << error << "\n";
  out << "The plugin would not load: Can't initialize manager\n";
  return false;
}

std::string Quoted(const std::string& text) {
  return "\"" + text + "\"";
}

std::string SettingText(Tallyrook::Setting setting) {
  switch (setting) {
    case Tallyrook::Setting::True:
      return "true";
    case Tallyrook::Setting::False:
      return "false";
    case Tallyrook::Setting::Absent:
      return "absent";
    case Tallyrook::Setting::NotABoolean:
      return "not true or false";
    case Tallyrook::Setting::NotRead:
      break;
  }
  return "not read";
}

std::string AuditFolderText(const Tallyrook::AuditSettings& audit) {
  // A relative folder is joined to the config's folder: the config path without its first
  // character, up to and including its last '/'. With "/a/b/config.json" and "logs", rfind gives
  // 4, substr(1, 4) gives "a/b/", and the result is "a/b/logs".
  if (std::filesystem::path(audit.folder).is_absolute()) return audit.folder;
  const std::string config = Tallyrook::kConfigPath;
  return config.substr(1, config.rfind('/')) + audit.folder;
}

std::string IgnoreRuleText(const Tallyrook::KindSchema& kind) {
  // Gives an empty string for a value outside the three rules.
  switch (kind.ignore_rule) {
    case Tallyrook::IgnoreRule::Never:
      return std::string("ignored ") + kind.name + " commands are never reported";
    case Tallyrook::IgnoreRule::ForAdministratorAndLogEverything:
      return std::string("reported only for an administrator while ") +
             Tallyrook::kLogEverythingKey + " is true";
    case Tallyrook::IgnoreRule::WhileLogEverything:
      return std::string("reported only while ") + Tallyrook::kLogEverythingKey + " is true";
  }
  return "";
}

// The line comes from the scan of the text; an empty place reads as "top level".
std::string Source::At(const std::string& place) const {
  return (place.empty() ? std::string("top level") : place) + " (line " +
         std::to_string(where.LineOf(place)) + ")";
}

}  // namespace Tallyrook
