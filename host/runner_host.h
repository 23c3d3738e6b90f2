// The in-process host the runner installs: every static method the game
// calls on its Java host activity, answering the way a phone's host would
// when there is no ad network and no store to open.
#pragma once

namespace runner {

// Installs the host. `online` is what the online check answers.
void installRunnerHost(bool online);
// What the phone's host does once the game has launched: asks the game for
// its ad identifiers (the game answers through "loadApp").
void hostStarted();

}  // namespace runner
