#include "AuditSearch.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "AuditLog.h"
#include "FString.h"
#include "UtcTime.h"

namespace Tallyrook {

namespace {

namespace fs = std::filesystem;
namespace field = Tallyrook::AuditField;
using Json = nlohmann::json;
using Tallyrook::CommandKind;

struct NotARecord {};

const Json& Member(const Json& line, const char* name) {
  const auto found = line.find(name);
  if (found == line.end()) throw NotARecord{};
  return *found;
}

std::string Text(const Json& line, const char* name) {
  const Json& value = Member(line, name);
  if (!value.is_string()) throw NotARecord{};
  return value.get<std::string>();
}

// A field that holds null where the plugin could not have its value.
template <typename Value>
std::optional<Value> Optional(const Json& line, const char* name) {
  const Json& value = Member(line, name);
  if (value.is_null()) return std::nullopt;
  try {
    return value.get<Value>();
  } catch (const Json::exception&) {
    throw NotARecord{};
  }
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return EqualsIgnoringCase(Utf16(a), Utf16(b));
}

bool Matches(const AuditEntry& entry, const AuditQuery& query) {
  const std::string& time = entry.record.time;
  if (!query.since.empty() && time.compare(0, query.since.size(), query.since) < 0) return false;
  if (!query.until.empty() && time.compare(0, query.until.size(), query.until) > 0) return false;
  const bool filters_commands = !query.player.empty() || !query.command.empty() || query.kind;
  if (entry.dropped) return !filters_commands;
  const Tallyrook::AuditRecord& record = entry.record;
  if (query.kind && record.kind != *query.kind) return false;
  if (!query.command.empty() && !SameIgnoringCase(record.word, query.command)) return false;
  if (!query.player.empty() && record.steam_id != query.player &&
      !(record.steam_name && SameIgnoringCase(*record.steam_name, query.player))) {
    return false;
  }
  return true;
}

// One line of text: the time, the kind, who, the command as a JSON string (so that no command
// can make two lines or hide where it ends), the channel.
std::string TextLine(const AuditEntry& entry) {
  const Tallyrook::AuditRecord& record = entry.record;
  if (entry.dropped) return record.time + "  records dropped: " + *entry.dropped;
  std::string who = "RCON";
  if (Tallyrook::HasPlayer(record.kind)) {
    who = record.steam_name ? Json(*record.steam_name).dump() : "(name unknown)";
    who += " (" + record.steam_id.value_or("Steam ID unknown") + ")";
    if (record.admin.value_or(false)) who += " admin";
  }
  return record.time + "  " + Tallyrook::SchemaOf(record.kind)->name + "  " + who + "  " +
         Json(record.command).dump() + "  #" + record.channel +
         (record.relayed ? "" : " (not relayed)");
}

// The matching commands as a session the replay reads, and each player's latest name, groups
// and administrator bit as its players file.
void WriteSession(const std::vector<std::pair<std::string, AuditEntry>>& entries,
                  const AuditQuery& query, std::ostream& out, std::ostream& errors) {
  std::ofstream session(fs::u8path(query.session_out), std::ios::binary);
  if (!session) throw std::runtime_error("cannot write " + query.session_out);
  Json players = Json::object();
  std::size_t commands = 0;
  for (const auto& [where, entry] : entries) {
    if (entry.dropped) continue;
    const Tallyrook::AuditRecord& record = entry.record;
    Json event = {{Tallyrook::SchemaOf(record.kind)->name, record.command}};
    if (Tallyrook::HasPlayer(record.kind)) {
      if (!record.steam_id) {
        errors << where << ": no Steam ID, so not in the session\n";
        continue;
      }
      event["player"] = *record.steam_id;
      Json& player = players[*record.steam_id];
      if (player.is_null()) player = {{"name", ""}, {"groups", Json::array()}, {"admin", false}};
      if (record.steam_name) player["name"] = *record.steam_name;
      if (record.groups) player["groups"] = *record.groups;
      if (record.admin) player["admin"] = *record.admin;
    }
    session << event.dump() << "\n";
    ++commands;
  }
  std::ofstream players_file(fs::u8path(query.players_out), std::ios::binary);
  if (!players_file) throw std::runtime_error("cannot write " + query.players_out);
  players_file << players.dump(2) << "\n";
  out << "wrote " << commands << " commands to " << query.session_out << " and " << players.size()
      << " players to " << query.players_out << "\n";
}

}  // namespace

std::optional<AuditEntry> ReadAuditLine(const std::string& line) {
  try {
    const Json parsed = Json::parse(line);
    if (!parsed.is_object()) return std::nullopt;
    AuditEntry entry;
    Tallyrook::AuditRecord& record = entry.record;
    record.time = Text(parsed, field::kTime);
    if (parsed.contains(field::kDropped)) {
      entry.dropped = Text(parsed, field::kDropped);
      return entry;
    }
    const Tallyrook::KindSchema* kind = Tallyrook::SchemaNamed(Text(parsed, field::kKind));
    if (kind == nullptr) return std::nullopt;
    record.kind = kind->kind;
    if (Tallyrook::HasPlayer(record.kind)) {
      record.steam_id = Optional<std::string>(parsed, field::kSteamId);
      record.steam_name = Optional<std::string>(parsed, field::kSteamName);
      record.groups = Optional<std::vector<std::string>>(parsed, field::kGroups);
    }
    if (Tallyrook::HasAdmin(record.kind)) record.admin = Optional<bool>(parsed, field::kAdmin);
    record.command = Text(parsed, field::kCommand);
    record.word = Text(parsed, field::kWord);
    record.group = Text(parsed, field::kGroup);
    record.channel = Text(parsed, field::kChannel);
    const Json& relayed = Member(parsed, field::kRelayed);
    if (!relayed.is_boolean()) return std::nullopt;
    record.relayed = relayed.get<bool>();
    return entry;
  } catch (const Json::exception&) {
    return std::nullopt;
  } catch (const NotARecord&) {
    return std::nullopt;
  }
}

std::optional<std::string> AuditTimeBound(const std::string& text) {
  std::string bound = text;
  if (!bound.empty() && bound.back() == 'Z') bound.pop_back();
  // The digits and separators of "YYYY-MM-DDTHH:MM:SS.mmm", any whole part of it from the day on.
  static const std::string kForm = "0000-00-00T00:00:00.000";
  const bool whole_part = bound.size() == 10 || bound.size() == 16 || bound.size() == 19 ||
                          bound.size() == kForm.size();
  if (!whole_part || !Tallyrook::ParseDay(bound.substr(0, 10))) return std::nullopt;
  for (std::size_t i = 0; i < bound.size(); ++i) {
    const bool digit = bound[i] >= '0' && bound[i] <= '9';
    if (kForm[i] == '0' ? !digit : bound[i] != kForm[i]) return std::nullopt;
  }
  return bound;
}

void ShowAudit(const std::string& folder, const AuditQuery& query, std::ostream& out,
               std::ostream& errors) {
  std::error_code error;
  std::vector<fs::path> files;
  for (fs::directory_iterator entry(fs::u8path(folder), error), end; !error && entry != end;
       entry.increment(error)) {
    if (Tallyrook::DayFileDay(entry->path())) files.push_back(entry->path());
  }
  if (error) throw std::runtime_error("cannot read the folder " + folder + ": " + error.message());
  std::sort(files.begin(), files.end());  // day names sort as their days

  std::vector<std::pair<std::string, AuditEntry>> matching;
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    std::size_t number = 0;
    for (std::string line; std::getline(in, line);) {
      const std::string where = file.u8string() + ":" + std::to_string(++number);
      const std::optional<AuditEntry> entry = ReadAuditLine(line);
      if (!entry) {
        errors << where << ": not a record, skipped"
               << (in.eof() ? " (the last line, cut short: the server stopped while writing it)"
                            : "")
               << "\n";
        continue;
      }
      if (!Matches(*entry, query)) continue;
      if (!query.session_out.empty()) {
        matching.emplace_back(where, *entry);
      } else {
        out << (query.jsonl ? line : TextLine(*entry)) << "\n";
      }
    }
  }
  if (!query.session_out.empty()) WriteSession(matching, query, out, errors);
}

}  // namespace Tallyrook
