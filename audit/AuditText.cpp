#include "AuditText.h"

#include "JsonString.h"
#include "ShownCharacters.h"

namespace Tallyrook {

namespace {

// A field that the plugin writes plain (a Steam ID, a channel's tag, a reason): as it is, unless a
// line not of the plugin's writing holds there a character that does not show as it is.
std::string Plain(const std::string& text) {
  return IsShowable(text) ? text : ShownJson(text);
}

// "#tag", or for a line reported to several channels "#tag1 #tag2".
std::string Channels(const AuditRecord& record) {
  if (!record.channels || record.channels->empty()) return "#" + Plain(record.channel);
  std::string shown;
  for (const std::string& channel : *record.channels) {
    shown += (shown.empty() ? "#" : " #") + Plain(channel);
  }
  return shown;
}

}  // namespace

std::string AuditTextLine(const AuditEntry& entry) {
  const AuditRecord& record = entry.record;
  if (entry.dropped) return record.time + "  records dropped: " + Plain(*entry.dropped);
  std::string who = "RCON";
  if (HasPlayer(record.kind)) {
    who = record.steam_name ? ShownJson(*record.steam_name) : "(name unknown)";
    who += " (" + (record.steam_id ? Plain(*record.steam_id) : "Steam ID unknown") + ")";
    if (record.admin.value_or(false)) who += " admin";
  }
  return record.time + "  " + SchemaOf(record.kind)->name + "  " + who + "  " +
         ShownJson(record.command) + "  " + Channels(record) +
         (record.relayed ? "" : " (not relayed)");
}

}  // namespace Tallyrook
