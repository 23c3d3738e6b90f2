// The platform layer the runner's session stands on: the screen the game is
// shown on and where its input comes from. Two backends of the one
// interface: window-less (the headless runner: input goes straight to the
// game, pictures are drawn only when asked for) and windowed (the desktop
// host, host/desktop/: input arrives as the window's events, every frame is
// shown and paced).
//
// Input given through the interface (by the autopilot and scripts) takes the
// same road as a person's input on that backend; coordinates are the game's
// view coordinates (origin top-left, one unit per point).
#pragma once

#include <memory>

#include "engine/geometry.h"

namespace eng {
class FakeHost;
class Image;
}  // namespace eng

namespace runner {

struct Options;

class Platform {
public:
    virtual ~Platform() = default;
    // Sets up the screen for the visible size already set on the director;
    // false with a message on standard error.
    virtual bool open(const Options& options) = 0;
    // The in-process host the game calls is installed: a backend may answer
    // some of its methods itself (the desktop opens store links).
    virtual void hostInstalled(eng::FakeHost& /*host*/) {}
    // Before each frame: delivers the input that arrived since the last one.
    virtual void beforeFrame() = 0;
    // After each frame: shows it and keeps the pace.
    virtual void afterFrame() = 0;

    virtual void press(eng::Vec2 view, int id) = 0;
    virtual void move(eng::Vec2 view, int id) = 0;
    virtual void release(eng::Vec2 view, int id) = 0;
    virtual void key(int keyCode) = 0;
    // The app leaves / comes back to the screen.
    virtual void background() = 0;
    virtual void foreground() = 0;

    // The picture on the screen now (straight RGBA, top row first), or null.
    // A new picture at each call: the caller may take its pixels.
    virtual eng::Image* picture() = 0;
};

// The window-less backend.
std::unique_ptr<Platform> headlessPlatform();

}  // namespace runner
