// The windowed backend of the runner's platform layer, on SDL2: the game's
// frames (the software renderer's screen) shown in a window, scaled to fit
// with the aspect kept, paced at the frame interval; the window's mouse,
// touch, key and window events as the game's input and life cycle; sound
// through SDL2_mixer; the message box and link opener of the desktop.
//
// Input given through the platform interface (the autopilot, scripts) is
// pushed into the window's event queue as mouse, finger, key and window
// events, so it takes the road a person's input takes.
//
// A frame costs what it changes: the renderer's own pixels go into the
// window's texture as they are (only the rows that changed), nothing is
// drawn when nothing changed or the window is minimised, and the time left
// to the next frame is slept (woken by events), never spun away.
#pragma once

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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

// The window's decorations (title bar, frame) around its drawing area.
struct Borders {
    int top = 0, left = 0, bottom = 0, right = 0;
};
// The first window's drawing area, in display coordinates: the game's size,
// or as large as fits with the aspect kept when the game and the
// decorations would not fit into the usable area; centred there.
SDL_Rect firstWindow(eng::Size game, SDL_Rect usable, Borders borders);
// The smallest window the person may make: the game at a short side of
// kMinimumSide points, or `first` when that is smaller.
SDL_Point minimumWindow(eng::Size game, SDL_Point first);
constexpr int kMinimumSide = 240;

// The window's icon, drawn here: `side` x `side` straight ARGB8888 words.
std::vector<std::uint32_t> iconPicture(int side);

// The rows of a new frame to put into the window's texture.
struct Upload {
    int top = 0, bottom = 0;  // [top, bottom); empty: nothing
};
// `frame` is the number of the frame the renderer drew last, `uploaded` the
// one the texture holds (or none); `changed` the renderer's rows that differ
// from the frame before it. A texture that missed a frame takes all rows.
Upload rowsToUpload(std::uint64_t frame, std::optional<std::uint64_t> uploaded, int changedTop, int changedBottom,
                    int height);

class WindowPlatform : public runner::Platform {
public:
    struct Settings {
        // Real time between frames; off: as fast as the machine goes.
        bool paced = true;
        // The window closes itself (ending the main loop) after this many
        // frames of game time (which stands still while the game is
        // paused); 0: never.
        std::uint64_t quitAfterFrames = 0;
        // The program that opens web addresses (DesktopServices).
        std::string opener = "xdg-open";
    };
    WindowPlatform() : WindowPlatform(Settings{}) {}
    explicit WindowPlatform(Settings settings) : settings_(std::move(settings)), services_(settings_.opener) {}
    ~WindowPlatform() override;

    bool open(const runner::Options& options) override;
    void hostInstalled(eng::FakeHost& host) override;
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
    // Minimised or hidden: nothing is drawn.
    bool hidden() const { return hidden_; }
    // The frame limit of the settings was reached.
    bool timeUp() const { return timeUp_; }
    // Pictures shown in the window, and texture rows filled, so far.
    std::uint64_t presents() const { return presents_; }
    std::uint64_t rowsUploaded() const { return rowsUploaded_; }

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
    void toggleFullscreen();
    void refitToBorders();
    // The renderer's new rows into the texture; true when any went in.
    bool upload();
    // The texture scaled into the window's back buffer.
    bool composite();
    void show();
    void pace();
    Fit outputFit() const;
    bool push(SDL_Event event);
    eng::Vec2 pushedPlace();
    enum Phase { kBegan, kMoved, kEnded, kCancelled };
    void pushPointer(int phase, eng::Vec2 view, int id);

    Settings settings_;
    eng::Size game_{};
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int textureW_ = 0, textureH_ = 0;
    SDL_ScaleMode scaleMode_ = SDL_ScaleModeLinear;
    std::optional<std::uint64_t> uploadedFrame_;  // the frame the texture holds
    bool repaint_ = true;                         // the window lost its picture (exposed, resized)
    bool hidden_ = false;
    bool sdlStarted_ = false;
    std::unique_ptr<SdlAudio> audio_;
    DesktopServices services_;
    bool servicesInstalled_ = false;
    eng::FakeHost* host_ = nullptr;                        // whose store links the window opens
    std::map<Source, std::pair<int, eng::Vec2>> touches_;  // source -> game's id, last place
    std::deque<eng::Vec2> pushedPlaces_;                   // of pointer events pushed, oldest first
    bool background_ = false;
    std::uint64_t firstFrame_ = 0;  // the game's frame count when the window opened
    bool timeUp_ = false;
    std::uint64_t presents_ = 0, rowsUploaded_ = 0;
    // The first window, until the person changes it or its decorations are known.
    SDL_Rect firstWindow_{};
    bool fitted_ = false;
    std::chrono::steady_clock::time_point fitUntil_{};
    std::chrono::steady_clock::time_point nextFrameAt_{};
};

}  // namespace desktop
