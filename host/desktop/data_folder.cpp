/*
 * Works out where the game's files are kept and makes that folder. homeFolder supplies the
 * fallback home, dataFolder turns it or the XDG setting into a path, and makeDataFolder creates
 * that path. An empty path means no location was found, so callers check for it before that last
 * call.
 */
#include "host/desktop/data_folder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace desktop {

namespace {

bool absolute(const char* path) {
    return path && path[0] == '/';
}

// Trailing slashes go first: "/data//" gives "/data/cooking-game" and "/" gives "/cooking-game".
std::string joined(std::string folder, const char* rest) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (folder != "/") folder += '/';
    return folder + rest;
}

}  // namespace

std::string dataFolder(const char* xdgDataHome, const char* home) {
    if (absolute(xdgDataHome)) return joined(xdgDataHome, "cooking-game");
    if (absolute(home)) return joined(home, ".local/share/cooking-game");
    return {};
}

const char* homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    const passwd* entry = ::getpwuid(::getuid());
    return entry ? entry->pw_dir : nullptr;
}

bool makeDataFolder(const std::string& path, std::string& error) {
    // Each missing folder on the way is made private, as the data folders
    // of a desktop are.
    std::string sofar;
    std::size_t at = 0;
    // Takes "/a/b" as "/a", then "/a/b"; searching one past the last slash skips the leading one.
    while (at != std::string::npos) {
        const std::size_t next = path.find('/', at + 1);
        sofar = path.substr(0, next);
        at = next;
        if (sofar.empty() || sofar == "/") continue;
        if (::mkdir(sofar.c_str(), 0700) != 0 && errno != EEXIST) {
            error = "cannot make the folder " + sofar + ": " + std::strerror(errno);
            return false;
        }
    }
    // mkdir's EEXIST also covers a plain file, so this check settles whether the path is a folder.
    // With an error code it does not throw.
    std::error_code ec;
    if (!std::filesystem::is_directory(path, ec)) {
        error = path + " is not a folder";
        return false;
    }
    return true;
}

}  // namespace desktop
