#include "AuditRecord.h"

#include <cstdint>
#include <cstring>

#include "JsonBytes.h"

namespace Tallyrook {

namespace {

// A JSON string of valid UTF-8: quotes, backslashes and C0 controls escaped, everything else as
// it is, so that any command stays one line.
void AppendString(std::string_view text, std::string& line) {
  static constexpr char kHex[] = "0123456789abcdef";
  line += '"';
  std::size_t plain = 0;  // the start of the bytes not yet appended, none of them escaped
  for (std::size_t i = 0; i < text.size();) {
    // Most of any text needs no escape: eight bytes are tested at once.
    std::uint64_t block;
    if (i + sizeof block <= text.size()) {
      std::memcpy(&block, text.data() + i, sizeof block);
      if (!NeedsEscape(block)) {
        i += sizeof block;
        continue;
      }
    }
    const auto byte = static_cast<unsigned char>(text[i++]);
    if (byte >= 0x20 && byte != '"' && byte != '\\') continue;
    line.append(text, plain, i - 1 - plain);
    plain = i;
    if (byte >= 0x20) {
      line += '\\';
      line += static_cast<char>(byte);
    } else {
      const char escape[] = {'\\', 'u', '0', '0', kHex[byte >> 4], kHex[byte & 0xF]};
      line.append(escape, sizeof escape);
    }
  }
  line.append(text, plain, text.size() - plain);
  line += '"';
}

void AppendName(const char* name, std::string& line) {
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
  if (value) return AppendField(name, *value, line);
  AppendName(name, line);
  line += "null";
}

}  // namespace

void AppendAuditLine(const AuditRecord& record, std::string& line) {
  line += '{';
  AppendField(AuditField::kTime, record.time, line);
  AppendField(AuditField::kKind, std::string_view(SchemaOf(record.kind)->name), line);
  if (HasPlayer(record.kind)) {
    AppendField(AuditField::kSteamId, record.steam_id, line);
    AppendField(AuditField::kSteamName, record.steam_name, line);
    AppendField(AuditField::kGroups, record.groups, line);
  }
  if (HasAdmin(record.kind)) AppendField(AuditField::kAdmin, record.admin, line);
  AppendField(AuditField::kCommand, record.command, line);
  AppendField(AuditField::kWord, record.word, line);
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
