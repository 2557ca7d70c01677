/*
 * Builds one JSON Lines audit record per reported command by appending to a caller's string.
 * AppendAuditLine opens the object, and each AppendField overload writes its name through
 * AppendName and then its value; the line closes with "}\n". AppendName decides on a leading comma
 * by checking whether the last character is '{', so the opening brace must already be in `line`
 * before the first field. DroppedLine uses the same helpers for a line that holds only the time
 * and the dropped reason.
 */
#include "AuditRecord.h"

namespace Tallyrook {

namespace {

// A JSON string of valid UTF-8: quotes, backslashes and C0 controls escaped, everything else as
// it is, so that any command stays one line.
void AppendString(std::string_view text, std::string& line) {
  static constexpr char kHex[] = "0123456789abcdef";
  line += '"';
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      line += '\\';
      line += c;
    } else if (byte < 0x20) {
      line += "\\u00";
      line += kHex[byte >> 4];
      line += kHex[byte & 0xF];
    } else {
      line += c;
    }
  }
  line += '"';
}

void AppendName(const char* name, std::string& line) {
  // Only the first field, which comes straight after '{', goes without a comma. After an array's
  // ']' or any value, the next name is preceded by ",".
  line += line.back() == '{' ? "\"" : ",\"";
  line += name;
  line += "\":";
}

void AppendField(const char* name, std::string_view text, std::string& line) {
  AppendName(name, line);
  AppendString(text, line);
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
    AppendString(texts[i], line);
  }
  line += ']';
}

template <typename Value>
void AppendField(const char* name, const std::optional<Value>& value, std::string& line) {
  // A present value is written by the overload for its own type. An absent one still writes its
  // name, with null, so the key is there either way.
  if (value) return AppendField(name, *value, line);
  AppendName(name, line);
  line += "null";
}

}  // namespace

void AppendAuditLine(const AuditRecord& record, std::string& line) {
  line += '{';
  AppendField(AuditField::kTime, record.time, line);
  AppendField(AuditField::kKind, std::string_view(SchemaOf(record.kind)->name), line);
  // Player fields appear only for kinds HasPlayer accepts, and "admin" only for kinds HasAdmin
  // accepts. The fields from the command on are written for every kind.
  if (HasPlayer(record.kind)) {
    AppendField(AuditField::kSteamId, record.steam_id, line);
    AppendField(AuditField::kSteamName, record.steam_name, line);
    AppendField(AuditField::kGroups, record.groups, line);
  }
  if (HasAdmin(record.kind)) AppendField(AuditField::kAdmin, record.admin, line);
  AppendField(AuditField::kCommand, record.command, line);
  AppendField(AuditField::kWord, record.word, line);
  AppendField(AuditField::kGroup, record.group, line);
  AppendField(AuditField::kChannel, record.channel, line);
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
