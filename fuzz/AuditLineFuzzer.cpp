// The audit reader's two ways of reading a line: the scan of the plugin's own bytes must take
// only lines that the full parse takes, with the same fields, so that every filter gives the
// same answer whichever way a line was read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "AuditSearch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const auto scanned = Tallyrook::ScanAuditLine(line);
  if (!scanned) return 0;  // the parse decides alone
  const auto parsed = Tallyrook::ReadAuditLine(line);
  if (!parsed) std::abort();
  const Tallyrook::AuditLineFields fields = Tallyrook::FieldsOf(*parsed);
  if (!(fields == *scanned)) std::abort();
  // Filters made of the line's own values, and of others.
  std::vector<Tallyrook::AuditQuery> queries(8);
  queries[1].player = std::string(scanned->steam_name.value_or("Ada"));
  queries[2].player = std::string(scanned->steam_id.value_or("1"));
  queries[3].command = std::string(scanned->word);
  queries[4].kind = Tallyrook::CommandKind::Console;
  queries[5].since = std::string(scanned->time.substr(0, 16));
  queries[6].until = std::string(scanned->time.substr(0, 10));
  queries[7].command = "GiveItemNum";
  for (const Tallyrook::AuditQuery& query : queries) {
    if (Tallyrook::MatchesQuery(*scanned, query) != Tallyrook::MatchesQuery(fields, query)) {
      std::abort();
    }
  }
  return 0;
}
