// The command lists of the configuration, and the one rule by which a word counts as a listed
// command: it equals the entry, ignoring the case of A-Z.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "CommandWords.h"
#include "FString.h"
#include "JsonPlace.h"

namespace Tallyrook {

using CommandList = std::vector<FString>;

struct CommandLists {
  CommandList IgnoreChatCommands;
  CommandList IgnoreConsoleCommands;
  CommandList IgnoreRconCommands;
  CommandList BlacklistChatCommands;
  CommandList BlacklistConsoleCommands;
  CommandList BlacklistRconCommands;
  // Reported with everything after the command's name hidden.
  CommandList RedactChatCommands;
  CommandList RedactConsoleCommands;
  CommandList RedactRconCommands;
  // Words an administrator types before a console or RCON command's name: "admincheat fly".
  CommandList CommandPrefixes;
};

// The index of the first entry equal to `name`; none when no entry is, or when the name is empty.
std::optional<std::size_t> FirstListed(FStringView name, const CommandList& list) noexcept;

// Reads a list of command names; each entry must be a string, decoded from UTF-8.
CommandList ReadCommandList(const JsonPlace& place);
// Builds the lists from the document. Throws ConfigError for a non-string entry; with `notes`,
// notes it and leaves that list empty.
CommandLists BuildCommandLists(const Json& document, ConfigBuildNotes* notes = nullptr);

// The words lists and groups test. `name` is `first`, or, when `first` is one of the prefixes
// (A-Z folded) and a word follows it, that word.
struct CommandName {
  CommandWord first;
  CommandWord name;
  std::optional<std::size_t> prefix;  // the prefix's entry, when the first word is one

  // Whether the name is a word of its own after a prefix.
  bool AfterPrefix() const noexcept { return name.end != first.end; }
};
CommandName NameOf(FStringView command, const CommandList& prefixes, bool quotes);

}  // namespace Tallyrook
