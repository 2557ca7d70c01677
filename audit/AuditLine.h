// Reading one line of a day file: a full parse that takes any JSON, and a scan of the bytes of a
// line in the plugin's own form that finds what the filters read without parsing. The scan
// gives way to the parse wherever the bytes cannot decide, so the two always agree.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "AuditRecord.h"

namespace Tallyrook {

// A line of a day file: a reported command, or the line that ends a full day.
struct AuditEntry {
  AuditRecord record;                       // its time is set for both
  std::optional<std::string> dropped;       // the reason, for the line that ends a full day
  std::optional<std::string> repeated_key;  // a key the line gives twice: its last value is read
};

// Reads a line as the plugin writes it, in any JSON spelling; none for anything else: a line cut
// short by a crash, another program's text, a value of the wrong type, a time that is no real
// time.
std::optional<AuditEntry> ReadAuditLine(std::string_view line);

// What the filters read of a line. The texts point into the line or the entry they came from.
struct AuditLineFields {
  std::string_view time;
  bool dropped = false;
  CommandKind kind = CommandKind::Chat;  // for a record
  std::optional<std::string_view> steam_id;
  std::optional<std::string_view> steam_name;
  std::string_view word;
  std::vector<std::string_view> words;  // for a line of several commands
  std::string_view command;             // between its quotes, as the line writes it
  bool command_escaped = false;         // and holding the writer's escapes there

  // The command's text, its escapes read.
  std::string CommandText() const;

  bool operator==(const AuditLineFields& other) const noexcept;
};

AuditLineFields FieldsOf(const AuditEntry& entry) noexcept;

// The fields of a line exactly in the form the plugin writes, whose filtered texts hold no
// escape; none for any other line, which only the full parse can decide. A line the scan takes,
// the parse takes with the same fields.
std::optional<AuditLineFields> ScanAuditLine(std::string_view line) noexcept;

}  // namespace Tallyrook
