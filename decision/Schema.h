// What config.json holds, stated once: each kind of command with its keys and lists, the keys of
// a group and of a channel, and the fallback group. The loader, the decision and the admin's
// checks all read these tables, so a key cannot be spelt two ways.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "CommandLists.h"

namespace Tallyrook {

enum class CommandKind : std::int32_t { Chat = 0, Console = 1, Rcon = 2 };

// One of a kind's top-level lists: its key and where the loader puts it.
struct ListSchema {
  const char* key;
  CommandList CommandLists::*list;
};

// When a command on a kind's ignore list is reported all the same.
enum class IgnoreRule : std::uint8_t {
  Never,                             // ignored is never reported
  ForAdministratorAndLogEverything,  // the sender is an administrator and LogEverything is true
  WhileLogEverything,                // LogEverything is true
};

struct KindSchema {
  CommandKind kind;
  const char* group_key;  // the group's member holding the kind's channel
  const char* name;       // as an admin writes the kind
  ListSchema ignore;
  ListSchema blacklist;
  ListSchema redact;  // reported with everything after the listed word hidden
  // The kind's rules, which the decision follows and the admin's tools describe.
  char command_start;  // only a text that starts with it is a command; 0: every text is
  IgnoreRule ignore_rule;
  bool staff_rule;       // the report names the sender only when one of their groups is staff
  bool prefixed;         // CommandPrefixes applies
  bool console_reading;  // read as the console reads a line: split into commands at `|` and
                         // line breaks, a word in double quotes the text between them
};

inline constexpr ListSchema kCommandPrefixes{"CommandPrefixes", &CommandLists::CommandPrefixes};

// Indexed by CommandKind.
inline constexpr KindSchema kKinds[] = {
    {CommandKind::Chat,
     "Chat",
     "chat",
     {"IgnoreChatCommands", &CommandLists::IgnoreChatCommands},
     {"BlacklistChatCommands", &CommandLists::BlacklistChatCommands},
     {"RedactChatCommands", &CommandLists::RedactChatCommands},
     '/',
     IgnoreRule::Never,
     false,
     false,
     false},  // the host splits chat at spaces, quotes and all
    {CommandKind::Console,
     "Console",
     "console",
     {"IgnoreConsoleCommands", &CommandLists::IgnoreConsoleCommands},
     {"BlacklistConsoleCommands", &CommandLists::BlacklistConsoleCommands},
     {"RedactConsoleCommands", &CommandLists::RedactConsoleCommands},
     0,
     IgnoreRule::ForAdministratorAndLogEverything,
     true,
     true,
     true},
    {CommandKind::Rcon,
     "Rcon",
     "rcon",
     {"IgnoreRconCommands", &CommandLists::IgnoreRconCommands},
     {"BlacklistRconCommands", &CommandLists::BlacklistRconCommands},
     {"RedactRconCommands", &CommandLists::RedactRconCommands},
     0,
     IgnoreRule::WhileLogEverything,
     false,
     true,
     true},
};

inline constexpr std::size_t kKindCount = sizeof(kKinds) / sizeof(kKinds[0]);

// The schema of a kind; null for a value outside Chat, Console and Rcon.
constexpr const KindSchema* SchemaOf(CommandKind kind) noexcept {
  const auto index = static_cast<std::size_t>(kind);
  return index < kKindCount ? &kKinds[index] : nullptr;
}

// The schema of the kind an admin names "chat", "console" or "rcon"; null for any other name.
constexpr const KindSchema* SchemaNamed(std::string_view name) noexcept {
  for (const KindSchema& kind : kKinds) {
    if (name == kind.name) return &kind;
  }
  return nullptr;
}

// Calls `visit(list_schema)` for each top-level command list in the order the loader reads them:
// every kind's ignore list, then the blacklists, the redaction lists and the command prefixes.
template <typename Visit>
constexpr void ForEachListSchema(Visit&& visit) {
  for (ListSchema KindSchema::*role :
       {&KindSchema::ignore, &KindSchema::blacklist, &KindSchema::redact}) {
    for (const KindSchema& kind : kKinds) visit(kind.*role);
  }
  visit(kCommandPrefixes);
}

inline constexpr const char* kChannelGroupsKey = "ChannelGroups";
inline constexpr const char* kStaffGroupsKey = "StaffGroups";
inline constexpr const char* kLogEverythingKey = "LogEverything";
inline constexpr const char* kIdentifierKey = "Identifier";
inline constexpr const char* kChannelTagKey = "ChannelTag";
inline constexpr const char* kBotNameKey = "BotName";
inline constexpr const char* kCommandsKey = "Commands";
inline constexpr const char* kAuditLogKey = "AuditLog";
// Names the JSON Schema that an editor checks the file against; the plugin reads nothing of it.
inline constexpr const char* kSchemaKey = "$schema";
inline constexpr const char* kFolderKey = "Folder";
inline constexpr const char* kKeepDaysKey = "KeepDays";
inline constexpr const char* kMaxMegabytesPerDayKey = "MaxMegabytesPerDay";

// The group whose channel takes a command that no group lists.
inline constexpr const char* kFallbackGroup = "Default";

}  // namespace Tallyrook
