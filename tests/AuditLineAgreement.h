// The audit reader's ways of reading one line must agree: the scan of the plugin's own bytes
// takes only lines that the full parse takes, with the same fields; every filter gives the same
// answer whichever way the line was read; and a line that a filter matches holds the literal
// that the search looks for before reading any line. The fuzzer and the tests check the same.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "AuditQuery.h"
#include "CaseFolding.h"

namespace audit_check {

// What disagrees about the line; empty when nothing does.
inline std::string Disagreement(std::string_view line) {
  const auto scanned = Tallyrook::ScanAuditLine(line);
  const auto parsed = Tallyrook::ReadAuditLine(line);
  if (!scanned) return "";  // the parse decides alone
  if (!parsed) return "the scan takes a line that the parse refuses";
  const Tallyrook::AuditLineFields fields = Tallyrook::FieldsOf(*parsed);
  if (!(fields == *scanned)) return "the scan reads other fields than the parse";
  // Filters made of the line's own values, and of others, set as the programs set them.
  const std::vector<std::pair<const char*, std::string>> filters = {
      {"--player", std::string(scanned->steam_name.value_or("Ada"))},
      {"--player", std::string(scanned->steam_id.value_or("1"))},
      {"--command", std::string(scanned->word)},
      {"--command", "GiveItemNum"},
      {"--kind", "console"},
      {"--since", std::string(scanned->time.substr(0, 16))},
      {"--until", std::string(scanned->time.substr(0, 10))},
      {"--text", scanned->CommandText().substr(0, 3)},
      {"--text", "\\\""},
  };
  for (const auto& [option, value] : filters) {
    Tallyrook::AuditQuery query;
    try {
      Tallyrook::SetAuditFilter(query, option, value, 0);
    } catch (const std::invalid_argument&) {
      continue;  // an empty value, or a time that is none
    }
    const bool matches = Tallyrook::MatchesQuery(fields, query);
    if (Tallyrook::MatchesQuery(*scanned, query) != matches) {
      return std::string(option) + " " + value + " matches otherwise when scanned";
    }
    const auto literal = Tallyrook::SearchedLiteral(query);
    if (matches && literal &&
        literal->Find(line.data(), line.data() + line.size()) == line.data() + line.size()) {
      return std::string(option) + " " + value + " matches a line without its literal";
    }
  }
  return "";
}

}  // namespace audit_check
