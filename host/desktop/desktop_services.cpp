/*
 * Carries out two requests on the desktop: showing a message box and opening a link. A link goes
 * through isWebAddress first; one that is refused is logged and dropped, and one that passes
 * becomes the single argument of a spawned opener process. Neither call returns a result, so the
 * failures detected here go to the log.
 */
#include "host/desktop/desktop_services.h"

#include <SDL.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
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
    std::string program = opener_;
    std::string address = url;
    char* argv[] = {program.data(), address.data(), nullptr};
    pid_t pid = 0;
    const int failed = program.find('/') == std::string::npos
                           ? ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ)
                           : ::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    // posix_spawn returns the error number itself instead of setting errno, hence
    // strerror(failed).
    if (failed != 0) {
        eng::log("url: cannot start %s for %s: %s", program.c_str(), url.c_str(), std::strerror(failed));
        return;
    }
    eng::log("url: opening %s with %s", url.c_str(), program.c_str());
    // waitpid blocks until the opener exits, so it gets its own thread; pid is captured by value
    // because this function may return first.
    std::thread([pid] {
        int status = 0;
        ::waitpid(pid, &status, 0);
    }).detach();
}

}  // namespace desktop
