#include "AuditLine.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>

#include "JsonBytes.h"
#include "UtcTime.h"
#include "Utf8.h"

namespace Tallyrook {

namespace {

namespace field = AuditField;
using Json = nlohmann::json;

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

// A list of texts that only a line of several commands has.
std::optional<std::vector<std::string>> Texts(const Json& line, const char* name) {
  const auto found = line.find(name);
  if (found == line.end()) return std::nullopt;
  if (!found->is_array()) throw NotARecord{};
  std::vector<std::string> texts;
  for (const Json& text : *found) {
    if (!text.is_string()) throw NotARecord{};
    texts.push_back(text.get<std::string>());
  }
  return texts;
}

std::string Time(const Json& line) {
  std::string time = Text(line, field::kTime);
  if (!IsRecordTime(time)) throw NotARecord{};
  return time;
}

// Reads a line left to right, taking only what the plugin's writer writes.
class Scanner {
 public:
  explicit Scanner(std::string_view line) noexcept
      : at_(reinterpret_cast<const unsigned char*>(line.data())),
        end_(at_ + line.size()),
        plain_(IsPlain(line)) {}

  bool AtEnd() const noexcept { return at_ == end_; }

  // A literal text: its length known here, the compiler compares it in a word or two.
  template <std::size_t N>
  bool Literal(const char (&text)[N]) noexcept {
    constexpr std::size_t kSize = N - 1;
    if (static_cast<std::size_t>(end_ - at_) < kSize || std::memcmp(at_, text, kSize) != 0) {
      return false;
    }
    at_ += kSize;
    return true;
  }

  // A JSON string of valid UTF-8 with only the writer's escapes (\", \\ and \u00XX for a
  // control); `escaped` tells whether it held one.
  bool String(std::string_view& text, bool& escaped) noexcept {
    escaped = false;
    if (!Literal("\"")) return false;
    const unsigned char* const start = at_;
    if (plain_) {
      // No escape, control or UTF-8 sequence in the line: the next quote ends the string.
      const void* quote = std::memchr(at_, '"', static_cast<std::size_t>(end_ - at_));
      if (quote == nullptr) return false;
      at_ = static_cast<const unsigned char*>(quote);
      text = std::string_view(reinterpret_cast<const char*>(start),
                              static_cast<std::size_t>(at_ - start));
      ++at_;
      return true;
    }
    for (;;) {
      std::uint64_t block;
      while (end_ - at_ >= static_cast<std::ptrdiff_t>(sizeof block)) {
        std::memcpy(&block, at_, sizeof block);
        if (NeedsEscape(block) || HasNonAscii(block)) break;
        at_ += sizeof block;
      }
      if (at_ == end_) return false;
      const unsigned char byte = *at_;
      if (byte == '"') {
        text = std::string_view(reinterpret_cast<const char*>(start),
                                static_cast<std::size_t>(at_ - start));
        ++at_;
        return true;
      }
      if (byte == '\\') {
        if (!Escape()) return false;
        escaped = true;
      } else if (byte >= 0x80) {
        const std::size_t length = Utf8Sequence(at_, end_);
        if (length == 0) return false;
        at_ += length;
      } else if (byte < 0x20) {
        return false;
      } else {
        ++at_;
      }
    }
  }

  bool StringOrNull(std::optional<std::string_view>& text, bool& escaped) noexcept {
    escaped = false;
    if (Literal("null")) {
      text.reset();
      return true;
    }
    std::string_view value;
    if (!String(value, escaped)) return false;
    text = value;
    return true;
  }

  bool Boolean(bool null_too) noexcept {
    return Literal("true") || Literal("false") || (null_too && Literal("null"));
  }

  // null, or a list of strings.
  bool Groups() noexcept {
    return Literal("null") || List([](std::string_view, bool) { return true; });
  }

  // A list of strings, each handed to `take(text, escaped)`, which may refuse it.
  template <typename Take>
  bool List(Take take) {
    if (!Literal("[")) return false;
    if (Literal("]")) return true;
    do {
      std::string_view text;
      bool escaped;
      if (!String(text, escaped) || !take(text, escaped)) return false;
    } while (Literal(","));
    return Literal("]");
  }

 private:
  bool Escape() noexcept {
    if (Literal("\\\"") || Literal("\\\\")) return true;
    if (end_ - at_ < 6 || std::memcmp(at_, "\\u00", 4) != 0) return false;
    const unsigned char high = at_[4];
    const unsigned char low = at_[5];
    if ((high != '0' && high != '1') ||
        !((low >= '0' && low <= '9') || (low >= 'a' && low <= 'f'))) {
      return false;
    }
    at_ += 6;
    return true;
  }

  // Whether no byte of the line is a control, a backslash or a part of a UTF-8 sequence, as
  // for most lines. Eight bytes are tested at once, and the answers gathered without branches.
  static bool IsPlain(std::string_view line) noexcept {
    std::uint64_t special = 0;
    std::size_t i = 0;
    for (std::uint64_t block; i + sizeof block <= line.size(); i += sizeof block) {
      std::memcpy(&block, line.data() + i, sizeof block);
      special |= ControlBackslashOrNonAscii(block);
    }
    std::uint64_t tail = 0x2020202020202020u;  // spaces where the line has no more bytes
    std::memcpy(&tail, line.data() + i, line.size() - i);
    return (special | ControlBackslashOrNonAscii(tail)) == 0;
  }

  const unsigned char* at_;
  const unsigned char* const end_;
  const bool plain_;
};

// `,"name":` for each field of a record, in the order the writer writes them.
constexpr char kDroppedKey[] = ",\"dropped\":";
constexpr char kKindKey[] = ",\"kind\":";
constexpr char kSteamIdKey[] = ",\"steamId\":";
constexpr char kSteamNameKey[] = ",\"steamName\":";
constexpr char kGroupsKey[] = ",\"groups\":";
constexpr char kAdminKey[] = ",\"admin\":";
constexpr char kCommandKey[] = ",\"command\":";
constexpr char kWordKey[] = ",\"word\":";
constexpr char kWordsKey[] = ",\"words\":";
constexpr char kGroupKey[] = ",\"group\":";
constexpr char kChannelKey[] = ",\"channel\":";
constexpr char kChannelsKey[] = ",\"channels\":";
constexpr char kRelayedKey[] = ",\"relayed\":";

constexpr bool IsKeyOf(std::string_view key, std::string_view name) {
  return key.size() == name.size() + 4 && key.substr(0, 2) == ",\"" &&
         key.substr(2, name.size()) == name && key.substr(2 + name.size()) == "\":";
}
static_assert(IsKeyOf(kDroppedKey, field::kDropped) && IsKeyOf(kKindKey, field::kKind) &&
              IsKeyOf(kSteamIdKey, field::kSteamId) && IsKeyOf(kSteamNameKey, field::kSteamName) &&
              IsKeyOf(kGroupsKey, field::kGroups) && IsKeyOf(kAdminKey, field::kAdmin) &&
              IsKeyOf(kCommandKey, field::kCommand) && IsKeyOf(kWordKey, field::kWord) &&
              IsKeyOf(kWordsKey, field::kWords) && IsKeyOf(kGroupKey, field::kGroup) &&
              IsKeyOf(kChannelKey, field::kChannel) && IsKeyOf(kChannelsKey, field::kChannels) &&
              IsKeyOf(kRelayedKey, field::kRelayed));

// IsRecordTime, remembering the last day found real: a day file's lines share their day. The
// memory is plain bytes: a thread-local object with a destructor would keep the plugin's module
// from being freed while the thread that used it lives.
bool IsRecordTimeOfKnownDay(std::string_view time) noexcept {
  constexpr std::size_t kDay = 10;
  thread_local char known_day[kDay] = {};  // none yet: no time starts with a NUL
  if (time.size() == 24 && time.substr(0, kDay) == std::string_view(known_day, kDay)) {
    return time.back() == 'Z' && IsRealTimePart(time.substr(0, 23), false);
  }
  if (!IsRecordTime(time)) return false;
  time.copy(known_day, kDay);
  return true;
}

}  // namespace

std::optional<AuditEntry> ReadAuditLine(std::string_view line) {
  try {
    std::vector<std::string> keys;
    std::optional<std::string> repeated_key;
    const auto each_key = [&](int depth, Json::parse_event_t event, Json& key) {
      if (depth == 1 && event == Json::parse_event_t::key) {
        const std::string& name = key.get_ref<const std::string&>();
        if (std::find(keys.begin(), keys.end(), name) != keys.end()) {
          if (!repeated_key) repeated_key = name;
        } else {
          keys.push_back(name);
        }
      }
      return true;
    };
    // A line in the plugin's own form gives each key once: only another is watched for repeats.
    const Json parsed = ScanAuditLine(line) ? Json::parse(line)
                                            : Json::parse(line, Json::parser_callback_t(each_key));
    if (!parsed.is_object()) return std::nullopt;
    AuditEntry entry;
    entry.repeated_key = std::move(repeated_key);
    AuditRecord& record = entry.record;
    record.time = Time(parsed);
    if (parsed.contains(field::kDropped)) {
      entry.dropped = Text(parsed, field::kDropped);
      return entry;
    }
    const KindSchema* kind = SchemaNamed(Text(parsed, field::kKind));
    if (kind == nullptr) return std::nullopt;
    record.kind = kind->kind;
    if (HasPlayer(record.kind)) {
      record.steam_id = Optional<std::string>(parsed, field::kSteamId);
      record.steam_name = Optional<std::string>(parsed, field::kSteamName);
      record.groups = Optional<std::vector<std::string>>(parsed, field::kGroups);
    }
    if (HasAdmin(record.kind)) record.admin = Optional<bool>(parsed, field::kAdmin);
    record.command = Text(parsed, field::kCommand);
    record.word = Text(parsed, field::kWord);
    record.words = Texts(parsed, field::kWords);
    record.group = Text(parsed, field::kGroup);
    record.channel = Text(parsed, field::kChannel);
    record.channels = Texts(parsed, field::kChannels);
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

bool AuditLineFields::operator==(const AuditLineFields& other) const noexcept {
  return time == other.time && dropped == other.dropped &&
         (dropped ||
          (kind == other.kind && steam_id == other.steam_id && steam_name == other.steam_name &&
           word == other.word && words == other.words && CommandText() == other.CommandText()));
}

std::string AuditLineFields::CommandText() const {
  if (!command_escaped) return std::string(command);
  std::string text;
  text.reserve(command.size());
  for (std::size_t i = 0; i < command.size(); ++i) {
    if (command[i] != '\\') {
      text += command[i];
    } else if (command[i + 1] == 'u') {  // \u00XX, a control: the scan took no other
      const auto hex = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
      text += static_cast<char>(hex(command[i + 4]) * 16 + hex(command[i + 5]));
      i += 5;
    } else {
      text += command[++i];
    }
  }
  return text;
}

AuditLineFields FieldsOf(const AuditEntry& entry) noexcept {
  AuditLineFields fields;
  fields.time = entry.record.time;
  fields.dropped = entry.dropped.has_value();
  fields.kind = entry.record.kind;
  if (entry.record.steam_id) fields.steam_id = *entry.record.steam_id;
  if (entry.record.steam_name) fields.steam_name = *entry.record.steam_name;
  fields.word = entry.record.word;
  fields.command = entry.record.command;
  if (entry.record.words)
    fields.words.assign(entry.record.words->begin(), entry.record.words->end());
  return fields;
}

std::optional<AuditLineFields> ScanAuditLine(std::string_view line) noexcept {
  Scanner scan(line);
  AuditLineFields fields;
  bool escaped = false;
  std::string_view text;
  if (!scan.Literal("{\"time\":") || !scan.String(fields.time, escaped) ||
      !IsRecordTimeOfKnownDay(fields.time)) {
    return std::nullopt;
  }
  if (scan.Literal(kDroppedKey)) {
    fields.dropped = true;
    if (!scan.String(text, escaped) || !scan.Literal("}") || !scan.AtEnd()) return std::nullopt;
    return fields;
  }
  if (!scan.Literal(kKindKey) || !scan.String(text, escaped)) return std::nullopt;
  const KindSchema* kind = nullptr;
  for (const KindSchema& schema : kKinds) {
    if (text == schema.name) kind = &schema;
  }
  if (kind == nullptr) return std::nullopt;
  fields.kind = kind->kind;
  if (HasPlayer(fields.kind)) {
    bool name_escaped = false;
    if (!scan.Literal(kSteamIdKey) || !scan.StringOrNull(fields.steam_id, escaped) ||
        !scan.Literal(kSteamNameKey) || !scan.StringOrNull(fields.steam_name, name_escaped) ||
        escaped || name_escaped || !scan.Literal(kGroupsKey) || !scan.Groups()) {
      return std::nullopt;
    }
  }
  if (HasAdmin(fields.kind) && (!scan.Literal(kAdminKey) || !scan.Boolean(true)))
    return std::nullopt;
  if (!scan.Literal(kCommandKey) || !scan.String(fields.command, fields.command_escaped) ||
      !scan.Literal(kWordKey) || !scan.String(fields.word, escaped) || escaped) {
    return std::nullopt;
  }
  // A name the filter reads must hold no escape; the full parse decides a line where one does.
  const auto plain_word = [&fields](std::string_view word, bool word_escaped) {
    if (word_escaped) return false;
    fields.words.push_back(word);
    return true;
  };
  if (scan.Literal(kWordsKey) && !scan.List(plain_word)) return std::nullopt;
  if (!scan.Literal(kGroupKey) || !scan.String(text, escaped) || !scan.Literal(kChannelKey) ||
      !scan.String(text, escaped)) {
    return std::nullopt;
  }
  if (scan.Literal(kChannelsKey) && !scan.List([](std::string_view, bool) { return true; })) {
    return std::nullopt;
  }
  if (!scan.Literal(kRelayedKey) || !scan.Boolean(false) || !scan.Literal("}") || !scan.AtEnd()) {
    return std::nullopt;
  }
  return fields;
}

}  // namespace Tallyrook
