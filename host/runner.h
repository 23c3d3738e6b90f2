// The runner: hosts the game on this machine the way the Java host does on a
// phone. It sets the screen, the writable directory and the asset path,
// installs an in-process host, runs the load hook and the launch, drives the
// frame loop on the fixed clock and feeds it input.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/events.h"
#include "engine/geometry.h"
#include "host/platform.h"
#include "host/shot_index.h"
#include "host/shot_writer.h"

namespace eng {
class Scene;
}

namespace runner {

struct Options {
    std::string mode;        // "run", "script" or "play"
    double seconds = 3.0;    // run
    std::string scriptFile;  // script
    std::string dish;        // play: "pizza", "tiramisu" or "arancini"
    eng::Size size{768.f, 1024.f};
    std::string outDir;           // screenshots; empty: none
    std::string writableDir;      // empty: a fresh temporary directory, removed at exit
    std::string assetsDir;        // empty: the source tree's assets/ when present
    bool online = false;          // what the host's online check answers
    bool fullRedraw = false;      // every frame drawn in full (no damage tracking)
    double playTimeout = 1800.0;  // play: game seconds before giving up
    double sceneTimeout = 120.0;  // play: game seconds a scene may take to move on
    bool traceAll = true;         // false: only scene changes of the trace on standard output
    std::string startScene;       // --scene: the scene to go to once launched
    bool quiet = false;           // no trace on standard output, no progress line
};

// Exit codes.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

class Runner {
public:
    // On the window-less platform unless another one is given.
    explicit Runner(Options options, std::unique_ptr<Platform> platform = headlessPlatform());
    ~Runner();
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    // Sets everything up, runs the load hook, the launch and the host's
    // start-up call. False (with a message) when the game cannot start.
    bool start();

    // ---- the fixed clock ----------------------------------------------------
    // One frame of the frame interval (also while the game is in the
    // background, when the engine's loop stands still) between the
    // platform's input and its showing of the frame, then screenshots and
    // the progress line (every 5 s of game time, on standard error).
    void frame();
    void frames(int n);
    // Whole frames covering `seconds` of the frame interval.
    void runFor(double seconds);
    // Whole frames covering `seconds` (the largest int for longer times).
    int framesFor(double seconds) const;
    // Game time: the game's own clock, which stands still while the game is
    // paused (in the background).
    double gameTime() const;
    std::uint64_t gameFrames() const;
    // The game was sent to the background by background() and not brought
    // back yet: frames stand for time then though the game's clock stands.
    bool held() const { return held_; }
    // The main loop was ended (the host's endGame or a closed app).
    bool ended() const;

    // ---- input, world coordinates (origin bottom-left) ------------------------
    void press(eng::Vec2 world, int id = 0);
    void move(eng::Vec2 world, int id = 0);
    void release(eng::Vec2 world, int id = 0);
    void key(int keyCode);
    // Several touches in one event (a multi-finger touch, a cancel).
    void touches(eng::TouchPhase phase, const std::vector<std::pair<int, eng::Vec2>>& world);

    // ---- lifecycle ----------------------------------------------------------------
    void background();
    void foreground();

    // ---- screenshots --------------------------------------------------------------
    // Writes <out>/<name>.png of the current picture and lists it in
    // <out>/index.html (written when the runner ends). The file is encoded
    // and written while the game goes on: "runner: screenshot PATH" is
    // printed once it is complete. False with a message when there is no
    // --out or no picture; a file that cannot be written is reported when
    // that is known, and counted by finishShots().
    bool shot(const std::string& name);
    // Waits for every screenshot taken so far; returns how many could not be
    // written since the last call.
    int finishShots();

    // ---- scenes -------------------------------------------------------------------
    eng::Scene* scene() const;
    std::string sceneName() const;
    // Increases whenever a scene starts running.
    std::uint64_t sceneStarts() const { return sceneStarts_; }
    // Names of the scenes started so far, in order.
    const std::vector<std::string>& sceneHistory() const { return history_; }

    const Options& options() const { return options_; }
    Platform& platform() { return *platform_; }
    // Prints the progress line now (force) or when it is due.
    void progress(bool force);

private:
    void onSceneStart(eng::Scene* scene);
    void takePendingShot(bool force);

    Options options_;
    std::unique_ptr<Platform> platform_;
    std::string tempWritable_;
    std::uint64_t sceneStarts_ = 0;
    std::vector<std::string> history_;
    std::string pendingShot_;
    int shotCount_ = 0;
    std::uint64_t progressFrame_ = std::uint64_t(-1);  // the game frame of the last progress line
    bool held_ = false;
    ShotIndex index_;
    std::unique_ptr<ShotWriter> writer_;  // started at the first shot
};

// The scene's name, or "(none)".
std::string nameOf(const eng::Scene* scene);

}  // namespace runner
