// The autopilot of `runner play` and `play --autopilot`: one driver per
// scene, found by name.
//
// When a scene starts running, the autopilot calls the driver listed for
// the scene's name once. The driver plays the scene with the Pilot's
// gestures (all on the fixed clock: every gesture runs whole frames) until
// the game moves on to another scene, and returns Continue; or, for the last
// scene of a run, returns Finished. A driver that cannot go on calls
// pilot.fail(...) (or a helper like need() fails for it): the runner then
// says where it got stuck and exits non-zero. With no driver for the running
// scene, the autopilot reports how far it got and exits 0.
//
// The drivers and their table are in host/autopilot/scene_drivers.cpp:
//
//   runner::DriverResult playSplash(runner::Pilot& pilot) {
//       pilot.tap("playButton");
//       pilot.waitForSceneChange(10);
//       return runner::DriverResult::Continue;
//   }
//   ... {"Splash", playSplash}, ...
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/events.h"
#include "engine/geometry.h"

namespace eng {
class Node;
class Scene;
}  // namespace eng

namespace runner {

class Runner;

// Thrown by Pilot::fail and the helpers that wait for something.
class Stuck : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Pilot {
public:
    explicit Pilot(Runner& runner, std::string dish) : runner_(runner), dish_(std::move(dish)) {}

    // ---- what is running --------------------------------------------------------
    eng::Scene* scene() const;
    std::string sceneName() const;
    // "pizza", "tiramisu" or "arancini".
    const std::string& dish() const { return dish_; }
    // Scene starts so far (changes when any scene starts, the same name included).
    std::uint64_t sceneStarts() const;
    double gameTime() const;

    // ---- time ----------------------------------------------------------------------
    // All in game time: a pause from outside (the window lost the focus) is
    // waited through, not counted. While the runner's own background() holds
    // the game, frames of the loop count instead.
    void frames(int n = 1);
    void wait(double seconds);
    // Frames until `done()` holds; false when `timeout` game seconds passed first.
    bool waitUntil(const std::function<bool()>& done, double timeout);
    // The same, failing with "waiting for <what>" on timeout.
    void require(const std::function<bool()>& done, double timeout, const std::string& what);
    // Frames until no transition runs (input is dropped during transitions).
    void settle(double timeout = 10);
    // Until another scene starts / a scene of that name runs.
    void waitForSceneChange(double timeout);
    void waitForScene(const std::string& name, double timeout);

    // ---- nodes (in the running scene) ----------------------------------------------
    eng::Node* find(const std::string& name) const;
    // Waits until the node exists, is running and visible with all its
    // ancestors; fails otherwise.
    eng::Node* need(const std::string& name, double timeout = 10);
    static bool isShown(const eng::Node* node);
    // World position of the centre of the node's content.
    static eng::Vec2 worldCenter(const eng::Node* node);

    // ---- gestures, world coordinates (origin bottom-left) -------------------------
    // Each waits for a running transition to end first.
    // press, one frame, release, one frame.
    void tap(eng::Vec2 world);
    void tap(const std::string& nodeName, double timeout = 10);
    // press at `from`, moves over `seconds` (one move per frame), release at
    // `to`, one frame.
    void drag(eng::Vec2 from, eng::Vec2 to, double seconds = 0.5);
    void drag(const std::string& nodeName, eng::Vec2 to, double seconds = 0.5);
    void drag(const std::string& nodeName, const std::string& targetName, double seconds = 0.5);
    void press(eng::Vec2 world, int id = 0);
    void move(eng::Vec2 world, int id = 0);
    void release(eng::Vec2 world, int id = 0);
    void key(int keyCode = eng::kKeyBack);

    // ---- records ------------------------------------------------------------------
    // Writes <out>/<name>.png when the runner has --out (else nothing). A
    // turn's shot still waiting is taken first, so the shots keep their order.
    void shot(const std::string& name);
    // The shot of a turn that is about to be played: taken once the turn is
    // under way, with no dialog over the step. Under way is kTurnUnderWay
    // frames after the turn's first press while that finger stays down (a
    // stir, a stroke), or after its release (what the step does with a tool
    // let go of starts there). The next turn may be announced meanwhile; its
    // first press ends the wait (the shot is taken as things stand), and so
    // do a turn announced with no gesture since, any other shot and
    // takeTurnShot().
    void turnShot(const std::string& name);
    void takeTurnShot();
    static constexpr int kTurnUnderWay = 60;
    // A dialog (the dialog overlay, the poster popup or the ingredients
    // board) is shown in the running scene.
    bool dialogShown() const;
    [[noreturn]] void fail(const std::string& why);

    Runner& runner() { return runner_; }

private:
    void turnFrame();
    void takeActiveTurnShot();

    enum class Turn { Waiting, Pressed, Released };
    Runner& runner_;
    std::string dish_;
    // The turn whose shot is due next, and the turn announced after it.
    std::string turnShot_, nextTurnShot_;
    Turn turn_ = Turn::Waiting;
    int turnFrames_ = 0;  // since the turn's first press, or since its release
};

enum class DriverResult { Continue, Finished };
using SceneDriver = std::function<DriverResult(Pilot&)>;

// A scene of the game: how a run starts at it (`--scene`, the storm) and
// how the autopilot plays it.
struct SceneEntry {
    std::string scene;
    int dish;  // FoodIndex the scene expects; 0 leaves it as launched
    void (*start)();
    SceneDriver driver;
};
// Every scene, one entry each, in the order the game reaches them.
const std::vector<SceneEntry>& scenes();
// The entry of a scene, or null.
const SceneEntry* sceneEntry(const std::string& name);
// The driver of a scene, or null.
const SceneDriver* sceneDriver(const std::string& sceneName);

// `runner play`: launches into the autopilot loop. Returns the exit code.
int play(Runner& runner, const std::string& dish);

}  // namespace runner
