// Where `play` keeps the game's writable files (settings, the first-visit
// counters, the dish pictures) from one launch to the next.
#pragma once

#include <string>

namespace desktop {

// "$XDG_DATA_HOME/cooking-game", or "<home>/.local/share/cooking-game" when
// XDG_DATA_HOME is unset, empty or not an absolute path; empty when there is
// no absolute home either.
std::string dataFolder(const char* xdgDataHome, const char* home);
// The person's home: $HOME, else the password database's entry; may be null.
const char* homeFolder();
// Makes the folder and its missing parents (new ones readable by the person
// only); false with the reason when it cannot be a folder.
bool makeDataFolder(const std::string& path, std::string& error);

}  // namespace desktop
