/*
 * Loads a config with the plugin's builders and prints what the built result does: the channel
 * groups in routing order with each kind's channel, each command list's size, the prefixes, the
 * audit file and the fallback group. The warnings from WarningsAbout follow. The status is 1 on a
 * load failure or, with `strict`, on any warning.
 */
#include "CheckAndExplain.h"

#include "AuditLookup.h"
#include "Checks.h"
#include "LoadedConfig.h"

namespace Tallyrook {

namespace {

// The noun follows the number: 1 gives "1 command", while 0 and 2 give "0 commands" and "2
// commands".
std::string Count(std::uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

void Summarise(const Built& built, std::ostream& out) {
  const auto& groups = built.groups.Groups;
  out << "Channel groups, in routing order:\n";
  if (groups.empty()) out << "  (none: no command is reported)\n";
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const ChannelGroup& group = *groups[i];
    out << "  " << i + 1 << ". \"" << group.Identifier << "\"\n";
    for (const KindSchema& kind : kKinds) {
      const auto* channel = group.ChannelFor(kind.kind);
      // Pads each kind's name to eight columns so that the channel tags line up.
      out << "       " << kind.name << std::string(8 - std::string(kind.name).size(), ' ') << "#"
          << channel->ChannelData->ChannelTag << " as " << channel->ChannelData->BotName << ", "
          << Count(channel->Commands.size(), "command", "commands") << "\n";
    }
  }
  out << "Command lists:\n";
  Tallyrook::ForEachListSchema([&](const Tallyrook::ListSchema& list) {
    // The prefixes are left out here because their entries are quoted one by one further down.
    if (&list == &Tallyrook::kCommandPrefixes) return;
    out << "  " << list.key << std::string(26 - std::string(list.key).size(), ' ')
        << Count((built.lists.*list.list).size(), "entry", "entries") << "\n";
  });
  out << "  A redacted word hides all that follows it, wherever it stands in the command (words "
         "split at white space, NULs and double quotes).\n";
  const auto& prefixes = built.list_entries.at(Tallyrook::kCommandPrefixes.key);
  if (!prefixes.empty()) {
    out << "Command prefixes, before a console or RCON command's name:";
    for (const Entry& prefix : prefixes) out << " " << Quoted(prefix.text);
    out << "\n";
  }
  out << "Audit file: ";
  if (built.audit) {
    // The bound is shown in whole MiB, rounded down by the integer division.
    out << "each reported command is recorded in " << AuditFolderText(*built.audit)
        << "/YYYY-MM-DD.jsonl (UTC days), kept "
        << Count(static_cast<std::uint64_t>(built.audit->keep_days), "day", "days") << ", at most "
        << built.audit->max_megabytes_per_day << " MB a day\n"
        << "  " << Tallyrook::kAuditCommand
        << " is registered with the host for administrators' consoles and RCON: it reads back at "
           "most "
        << Tallyrook::kLookupByteBound / (1024 * 1024) << " MiB of the newest day files\n";
  } else {
    out << "none (" << Tallyrook::kAuditLogKey << " is not set, nor is " << Tallyrook::kAuditCommand
        << " registered)\n";
  }
  out << "Fallback for commands no group lists: ";
  if (const auto fallback = built.groups.FindByIdentifier(Tallyrook::kFallbackGroup)) {
    // The index is shown counting from 1, as the groups are numbered above.
    out << "group " << *fallback + 1 << " " << Quoted(Tallyrook::kFallbackGroup) << "\n";
  } else {
    out << "none\n";
  }
}

}  // namespace

int CheckConfig(const std::string& path, bool strict, std::ostream& out) {
  Source source;
  Built built;
  if (!Load(path, source, built, out)) return 1;
  out << path << ": the plugin would load.\n";
  Summarise(built, out);
  const Warnings warnings = WarningsAbout(source, built);
  for (const auto& warning : warnings) out << "warning: " << warning << "\n";
  if (warnings.empty()) out << "No warnings.\n";
  // Warnings alone fail the check only when `strict` is set.
  return strict && !warnings.empty() ? 1 : 0;
}

}  // namespace Tallyrook
