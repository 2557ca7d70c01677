// A record as one line of text, the same in the server command's replies and the admin's search.
#pragma once

#include <string>

#include "AuditLine.h"

namespace Tallyrook {

// One line of text: the time, the kind, who, the command as a JSON string (so that no command
// can make two lines or hide where it ends), the channel.
std::string AuditTextLine(const AuditEntry& entry);

}  // namespace Tallyrook
