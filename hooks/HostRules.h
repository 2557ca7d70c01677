// What the host lets through to the game below the detours, read as the host reads it, so that
// nothing is reported that neither the game nor the host's commands will run.
#pragma once

#include "GameTypes.h"

namespace Tallyrook {

// Whether the host and the game run what the connection sends: only once it has logged in. A
// connection whose state cannot be read counts as logged in, so that no command is lost.
bool HasLoggedIn(RCONClientConnection* connection);

// Whether the host drops the player's chat message as sent too soon after the last: when the
// player's last message time is above 0 and the world's time is less than a second past it.
bool HostDropsAsSpam(AShooterPlayerController* controller);

}  // namespace Tallyrook
