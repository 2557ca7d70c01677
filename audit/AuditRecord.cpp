/*
 * Builds each audit line as one JSON object appended to a string, field by field in the schema's
 * order. A separator helper checks the line's last byte to decide whether a comma is needed, and
 * overloads write text, booleans, text lists and optionals. Record lines and the dropped line both
 * end in a line feed.
 */
#include "AuditRecord.h"

#include <cstdint>
#include <cstring>

#include "JsonString.h"

namespace Tallyrook {

namespace {

// The line must not be empty: a field right after the opening brace takes no comma, and every
// later one does.
void AppendName(const char* name, std::string& line) {
  line += line.back() == '{' ? "\"" : ",\"";
  line += name;
  line += "\":";
}

void AppendField(const char* name, std::string_view text, std::string& line) {
  AppendName(name, line);
  AppendJsonString(text, line);
}

void AppendField(const char* name, bool value, std::string& line) {
  AppendName(name, line);
  line += value ? "true" : "false";
}

void AppendField(const char* name, const std::vector<std::string>& texts, std::string& line) {
  AppendName(name, line);
  line += '[';
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i != 0) line += ',';
    AppendJsonString(texts[i], line);
  }
  line += ']';
}

template <typename Value>
void AppendField(const char* name, const std::optional<Value>& value, std::string& line) {
  // An empty optional still writes its field, as null: a missing Steam name gives
  // "steamName":null.
  if (value) return AppendField(name, *value, line);
  AppendName(name, line);
  line += "null";
}

}  // namespace

void AppendAuditLine(const AuditRecord& record, std::string& line) {
  line += '{';
  AppendField(AuditField::kTime, record.time, line);
  AppendField(AuditField::kKind, std::string_view(SchemaOf(record.kind)->name), line);
  // RCON records leave the player fields out entirely rather than writing them as null.
  if (HasPlayer(record.kind)) {
    AppendField(AuditField::kSteamId, record.steam_id, line);
    AppendField(AuditField::kSteamName, record.steam_name, line);
    AppendField(AuditField::kGroups, record.groups, line);
  }
  if (HasAdmin(record.kind)) AppendField(AuditField::kAdmin, record.admin, line);
  AppendField(AuditField::kCommand, record.command, line);
  AppendField(AuditField::kWord, record.word, line);
  // Unlike the nulls written for other optionals, words and channels are left out when unset.
  if (record.words) AppendField(AuditField::kWords, *record.words, line);
  AppendField(AuditField::kGroup, record.group, line);
  AppendField(AuditField::kChannel, record.channel, line);
  if (record.channels) AppendField(AuditField::kChannels, *record.channels, line);
  AppendField(AuditField::kRelayed, record.relayed, line);
  line += "}\n";
}

std::string DroppedLine(const std::string& time) {
  std::string line = "{";
  AppendField(AuditField::kTime, time, line);
  AppendField(AuditField::kDropped, kDroppedReason, line);
  line += "}\n";
  return line;
}

}  // namespace Tallyrook
