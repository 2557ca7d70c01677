// `tallyrook audit FOLDER...`: the records of servers' audit folders, searched, printed, followed
// as they are written, or turned into a session and a players file that the replay reads. Paths
// are UTF-8.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "AuditQuery.h"

namespace Tallyrook {

// Asked when every record written so far has been printed: true once there may be more to read,
// false to stop.
using WaitForRecords = std::function<bool()>;

// What the search writes of the matching records: one line of text each, the lines as written,
// or a session and a players file.
struct AuditOutput {
  bool jsonl = false;
  std::string session;  // with players: write a session and a players file instead
  std::string players;
};

// Prints the matching records of the folders' day files, oldest first (the folders' records
// merged by time; in text, each line then starts with its folder), or writes them as a session.
// Only the day files in the query's range of days are opened. Each line or file that is not read
// is named on `errors` with its reason. With `wait`, it then goes on printing the records written
// after, across days, until `wait` returns false. Throws std::runtime_error when a folder or an
// output cannot be opened.
void ShowAudit(const std::vector<std::string>& folders, const AuditQuery& query,
               const AuditOutput& output, std::ostream& out, std::ostream& errors,
               const WaitForRecords& wait = nullptr);

}  // namespace Tallyrook
