// `tallyrook audit FOLDER`: the records of a server's audit folder, searched, printed, or turned
// into a session and a players file that the replay reads. Paths are UTF-8.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "AuditRecord.h"

namespace Tallyrook {

// A line of a day file: a reported command, or the line that ends a full day.
struct AuditEntry {
  Tallyrook::AuditRecord record;       // its time is set for both
  std::optional<std::string> dropped;  // the reason, for the line that ends a full day
};

// Reads a line as the plugin writes it; none for anything else (a line cut short by a crash,
// another program's text).
std::optional<AuditEntry> ReadAuditLine(const std::string& line);

struct AuditQuery {
  // Compared with a record's time to their common length: a day, or a time to the minute, second
  // or millisecond ("2026-12-12", "2026-12-12T18:03"), both ends included.
  std::string since;
  std::string until;
  std::string player;   // a Steam ID, or a Steam name with A-Z folded
  std::string command;  // a command word, A-Z folded, as the plugin compares names
  std::optional<Tallyrook::CommandKind> kind;
  bool jsonl = false;       // the lines as written, instead of one line of text each
  std::string session_out;  // with players_out: write a session and a players file instead
  std::string players_out;
};

// The form of a --since or --until value; none when it is not a day or a time.
std::optional<std::string> AuditTimeBound(const std::string& text);

// Prints the matching records of FOLDER's day files, oldest first, or writes them as a session;
// each line that is not a record is named on `errors` and skipped. Throws std::runtime_error when
// the folder or an output cannot be opened.
void ShowAudit(const std::string& folder, const AuditQuery& query, std::ostream& out,
               std::ostream& errors);

}  // namespace Tallyrook
