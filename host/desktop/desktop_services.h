// The desktop's message box and link opener for the engine's platform
// services.
#pragma once

#include <string>

#include "engine/platform.h"

struct SDL_Window;

namespace desktop {

// True for an address the desktop may open: http:// or https:// (any case)
// with a host, and no control characters.
bool isWebAddress(const std::string& url);

class DesktopServices : public eng::PlatformBackend {
public:
    // `opener`: the program handed each web address as its one argument
    // (looked up on PATH when it has no slash).
    explicit DesktopServices(std::string opener = "xdg-open") : opener_(std::move(opener)) {}
    // The dialog's parent; null: none.
    void setWindow(SDL_Window* window) { window_ = window; }

    void showMessageBox(const std::string& title, const std::string& message) override;
    // Web addresses only, logged; the opener is started with an argument
    // vector (no shell ever sees the address) and reaped in the background.
    void openURL(const std::string& url) override;

private:
    std::string opener_;
    SDL_Window* window_ = nullptr;
};

}  // namespace desktop
