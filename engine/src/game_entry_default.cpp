// The engine links on its own (engine tests, tools): without a game, the load
// hook finds this stand-in. The game's own definition replaces it.
#include "engine/application.h"
#include "engine/log.h"

namespace eng {

__attribute__((weak)) void gameEntryHook() {
    log("engine: no game linked; the load hook starts nothing");
}

}  // namespace eng
