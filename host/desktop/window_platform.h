// The windowed backend of the runner's platform layer, on SDL2: the game's
// frames (the software renderer's screen) shown in a window, scaled to fit
// with the aspect kept, paced at the frame interval; the window's mouse,
// touch, key and window events as the game's input and life cycle; sound
// through SDL2_mixer; the message box and link opener of the desktop.
//
// Input given through the platform interface (the autopilot, scripts) is
// pushed into the window's event queue as mouse, finger, key and window
// events, so it takes the road a person's input takes.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "host/desktop/desktop_services.h"
#include "host/desktop/sdl_audio.h"
#include "host/platform.h"

namespace desktop {

// Where the game's picture of `game` size lands in an area of `area` size:
// as large as fits, aspect kept, centred.
struct Fit {
    float x = 0, y = 0, scale = 1;
};
Fit fitInto(eng::Size game, float areaWidth, float areaHeight);

class WindowPlatform : public runner::Platform {
public:
    struct Settings {
        // Real time between frames; off: as fast as the machine goes.
        bool paced = true;
        // The window closes itself (ending the main loop) after this many
        // frames; 0: never.
        std::uint64_t quitAfterFrames = 0;
    };
    WindowPlatform() = default;
    explicit WindowPlatform(Settings settings) : settings_(settings) {}
    ~WindowPlatform() override;

    bool open(const runner::Options& options) override;
    void beforeFrame() override;
    void afterFrame() override;

    void press(eng::Vec2 view, int id) override;
    void move(eng::Vec2 view, int id) override;
    void release(eng::Vec2 view, int id) override;
    void key(int keyCode) override;
    void background() override;
    void foreground() override;

    // The game's picture as the window shows it (at the window's scale).
    eng::Image* picture() override;

    // One window event, as the frame loop handles it (tests).
    void handle(const SDL_Event& event);
    SDL_Window* window() const { return window_; }
    // The sound device, or null when there is none.
    SdlAudio* audio() { return audio_.get(); }
    bool inBackground() const { return background_; }
    // The frame limit of the settings was reached.
    bool timeUp() const { return timeUp_; }

    // Window point <-> the game's view coordinates.
    eng::Vec2 toView(float windowX, float windowY) const;
    eng::Vec2 toWindow(eng::Vec2 view) const;

private:
    // Touch sources: the mouse, or a finger of a touch device.
    using Source = std::pair<std::int64_t, std::int64_t>;
    void touch(int phase, Source source, eng::Vec2 view);
    void cancelTouches();
    void enterBackground();
    void enterForeground();
    void draw();
    Fit outputFit() const;
    void push(SDL_Event event);
    enum Phase { kBegan, kMoved, kEnded, kCancelled };
    void pushPointer(int phase, eng::Vec2 view, int id);

    Settings settings_;
    eng::Size game_{};
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int textureW_ = 0, textureH_ = 0;
    bool sdlStarted_ = false;
    std::unique_ptr<SdlAudio> audio_;
    DesktopServices services_;
    bool servicesInstalled_ = false;
    std::map<Source, std::pair<int, eng::Vec2>> touches_;  // source -> game's id, last place
    bool background_ = false;
    std::uint64_t frames_ = 0;
    bool timeUp_ = false;
    std::uint64_t nextFrameAt_ = 0;  // performance counter
};

}  // namespace desktop
