/*
 * Shows message boxes through SDL and hands web addresses to an external opener program. openURL
 * first puts the address through isWebAddress, then starts the opener and returns without waiting
 * for it. A detached thread collects the exit status, so a late failure appears only in the log
 * and the caller never learns of it.
 */
#include "host/desktop/desktop_services.h"

#include <SDL.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <thread>

#include "engine/log.h"

extern char** environ;

namespace desktop {

bool isWebAddress(const std::string& url) {
    std::string scheme;
    for (char c : url.substr(0, url.find(':'))) scheme += char(std::tolower(static_cast<unsigned char>(c)));
    std::size_t rest = 0;
    if (scheme == "http" || scheme == "https")
        rest = scheme.size() + 1;
    else
        return false;
    if (url.compare(rest, 2, "//") != 0) return false;
    const std::size_t host = rest + 2;
    if (host >= url.size() || url[host] == '/' || url[host] == '?' || url[host] == '#') return false;
    for (char c : url) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) return false;
    }
    return true;
}

void DesktopServices::showMessageBox(const std::string& title, const std::string& message) {
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), message.c_str(), window_) != 0) {
        eng::log("message box: cannot show \"%s\": %s", title.c_str(), SDL_GetError());
    }
}

void DesktopServices::openURL(const std::string& url) {
    if (!isWebAddress(url)) {
        eng::log("url: not opened (only http and https addresses): %s", url.c_str());
        return;
    }
    // The argument vector needs writable, null-terminated strings, so both are copied from the
    // const originals.
    std::string program = opener_;
    std::string address = url;
    char* argv[] = {program.data(), address.data(), nullptr};
    pid_t pid = 0;
    // A bare name is searched for on PATH, while one with a slash is used as a path. Both calls
    // return the error number itself, which is why the message below uses it instead of errno.
    const int failed = program.find('/') == std::string::npos
                           ? ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ)
                           : ::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (failed != 0) {
        eng::log("url: cannot start %s for %s: %s", program.c_str(), url.c_str(), std::strerror(failed));
        return;
    }
    eng::log("url: opening %s with %s", url.c_str(), program.c_str());
    // Reaped by a thread of its own: the opener may take as long as it likes
    // (some wait for the browser) without the game waiting, and leaves no
    // zombie. A program that could not be run at all comes back as status
    // 127 where the spawn cannot tell (under an emulator, say).
    std::thread([pid, program] {
        // The pid and name are captured by value because this thread outlives the call, and
        // perhaps the service object too.
        int status = 0;
        pid_t got = 0;
        // A signal can interrupt the wait before the child has ended; giving up then would leave
        // it unreaped.
        do {
            got = ::waitpid(pid, &status, 0);
        } while (got < 0 && errno == EINTR);
        if (got < 0) {
            eng::log("url: cannot wait for %s: %s", program.c_str(), std::strerror(errno));
        } else if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
            eng::log("url: %s could not be run (exit status 127)", program.c_str());
        } else if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
            eng::log("url: %s failed with exit status %d", program.c_str(), WEXITSTATUS(status));
        } else if (WIFSIGNALED(status)) {
            eng::log("url: %s was ended by signal %d", program.c_str(), WTERMSIG(status));
        }
    }).detach();
}

}  // namespace desktop
