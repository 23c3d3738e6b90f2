/*
 * Plays the game by stepping the runner frame by frame: play() looks up the driver of the running
 * scene, hands it a Pilot and repeats until a driver finishes or none is listed. Waits, taps,
 * drags and keys all advance through frames(), which also moves the pending turn shot along. A
 * failed wait or an ended main loop throws Stuck, which unwinds through the driver to play() and
 * becomes the failing exit code. Turn shots form a queue of at most two names, pushed on by
 * press(), release() and the frame count.
 */
#include "host/autopilot.h"

#include <algorithm>
#include <cstdio>

#include "engine/director.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "host/runner.h"

namespace runner {

namespace {

// Trailing zeros are dropped, so 10.0 reads "10" and 0.5 reads "0.5" in the messages.
std::string formatSeconds(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", s);
    return buf;
}

std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) {
        if (!out.empty()) out += " -> ";
        out += n;
    }
    return out.empty() ? "(none)" : out;
}

}  // namespace

// The pointer refers into the scene's entry, so the caller must not delete it.
const SceneDriver* sceneDriver(const std::string& sceneName) {
    const SceneEntry* e = sceneEntry(sceneName);
    return e ? &e->driver : nullptr;
}

// ---- Pilot ----------------------------------------------------------------------

eng::Scene* Pilot::scene() const {
    return runner_.scene();
}
std::string Pilot::sceneName() const {
    return runner_.sceneName();
}
std::uint64_t Pilot::sceneStarts() const {
    return runner_.sceneStarts();
}
double Pilot::gameTime() const {
    return runner_.gameTime();
}

// Frames of game time: while the game is paused from outside (the window
// lost the focus) the loop goes on and the pilot waits; a pause the pilot's
// own steps asked for (a script's background) counts, or nothing would end it.
void Pilot::frames(int n) {
    for (int done = 0; done < n && !runner_.ended();) {
        const std::uint64_t before = runner_.gameFrames();
        runner_.frame();
        // A frame that did not advance the game adds neither to `done` nor to the turn's count, so
        // this loop can run more than n times.
        if (runner_.gameFrames() == before && !runner_.held()) continue;
        ++done;
        turnFrame();
    }
    // Checked after the loop too, so an end during the last requested frame still throws, as does
    // frames(0) on an ended game.
    if (runner_.ended()) throw Stuck("the game ended its main loop");
}

void Pilot::wait(double seconds) {
    frames(runner_.framesFor(seconds));
}

bool Pilot::waitUntil(const std::function<bool()>& done, double timeout) {
    const int limit = runner_.framesFor(timeout);
    // The condition is tested before the first frame and after each one: a limit of 3 gives four
    // tests around three frames, and a limit of 0 tests once without running any.
    for (int i = 0; i <= limit; ++i) {
        if (done()) return true;
        if (i < limit) frames(1);
    }
    return false;
}

void Pilot::require(const std::function<bool()>& done, double timeout, const std::string& what) {
    if (!waitUntil(done, timeout)) fail("waited " + formatSeconds(timeout) + " s for " + what);
}

void Pilot::settle(double timeout) {
    require([] { return !eng::director().isInTransition(); }, timeout, "the scene transition to end");
}

void Pilot::waitForSceneChange(double timeout) {
    // Comparing start counts rather than names lets a restart of the same scene count as a change.
    // A scene that started before this call does not, so call it right after the gesture that
    // triggers the switch.
    const std::uint64_t before = sceneStarts();
    require([&] { return sceneStarts() != before; }, timeout, "another scene to start (still in " + sceneName() + ")");
}

void Pilot::waitForScene(const std::string& name, double timeout) {
    require([&] { return sceneName() == name; }, timeout, "scene " + name + " (running: " + sceneName() + ")");
}

eng::Node* Pilot::find(const std::string& name) const {
    eng::Scene* s = scene();
    if (!s) return nullptr;
    if (s->getName() == name) return s;
    return s->findDescendant(name);
}

bool Pilot::isShown(const eng::Node* node) {
    if (!node || !node->isRunning()) return false;
    for (const eng::Node* n = node; n; n = n->getParent()) {
        if (!n->isVisible()) return false;
    }
    return true;
}

// The name is looked up again on each test, so a node created or replaced during the wait is
// picked up. `found` keeps the last lookup, which lets the failure tell a missing node from one
// that was there but not shown.
eng::Node* Pilot::need(const std::string& name, double timeout) {
    eng::Node* found = nullptr;
    bool ok = waitUntil(
        [&] {
            found = find(name);
            return isShown(found);
        },
        timeout);
    if (!ok) {
        fail(found ? "node " + name + " never became visible" : "no node named " + name + " in " + sceneName());
    }
    return found;
}

eng::Vec2 Pilot::worldCenter(const eng::Node* node) {
    eng::Size s = node->getContentSize();
    return node->convertToWorldSpace({s.width * 0.5f, s.height * 0.5f});
}

void Pilot::press(eng::Vec2 world, int id) {
    // A queued turn takes over on this press. The previous turn's picture is written before the
    // press reaches the game, so it shows nothing of the new gesture.
    if (!nextTurnShot_.empty()) {
        // The next turn begins: the one before has had its time.
        takeActiveTurnShot();
        turnShot_ = std::move(nextTurnShot_);
        nextTurnShot_.clear();
        turn_ = Turn::Waiting;
    }
    // Just the first press of a turn starts the count; further presses in that turn leave it
    // running.
    if (!turnShot_.empty() && turn_ == Turn::Waiting) {
        turn_ = Turn::Pressed;
        turnFrames_ = 0;
    }
    runner_.press(world, id);
}
void Pilot::move(eng::Vec2 world, int id) {
    runner_.move(world, id);
}
void Pilot::release(eng::Vec2 world, int id) {
    // The first release restarts the count: let go after 59 frames, the turn is due 60 frames
    // later, not on the next one. Later releases change nothing.
    if (!turnShot_.empty() && turn_ == Turn::Pressed) {
        turn_ = Turn::Released;
        turnFrames_ = 0;
    }
    runner_.release(world, id);
}

void Pilot::tap(eng::Vec2 world) {
    settle();
    press(world);
    frames(1);
    release(world);
    frames(1);
}

void Pilot::tap(const std::string& nodeName, double timeout) {
    settle();
    eng::Node* node = need(nodeName, timeout);
    tap(worldCenter(node));
}

void Pilot::drag(eng::Vec2 from, eng::Vec2 to, double seconds) {
    settle();
    // At least one step, so a zero duration neither divides by zero nor skips the move to the end
    // point.
    const int steps = std::max(1, runner_.framesFor(seconds));
    press(from);
    frames(1);
    for (int i = 1; i <= steps; ++i) {
        // With 4 steps t runs 0.25, 0.5, 0.75, 1, so the finger is already at `to` for a whole
        // frame before it is released there.
        float t = float(i) / float(steps);
        move({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
        frames(1);
    }
    release(to);
    frames(1);
}

void Pilot::drag(const std::string& nodeName, eng::Vec2 to, double seconds) {
    settle();
    drag(worldCenter(need(nodeName)), to, seconds);
}

void Pilot::drag(const std::string& nodeName, const std::string& targetName, double seconds) {
    settle();
    eng::Vec2 from = worldCenter(need(nodeName));
    // Hidden target zones are fine: only their place matters.
    eng::Node* target = find(targetName);
    if (!target) fail("no node named " + targetName + " in " + sceneName());
    drag(from, worldCenter(target), seconds);
}

void Pilot::key(int keyCode) {
    settle();
    runner_.key(keyCode);
    frames(1);
}

void Pilot::shot(const std::string& name) {
    takeTurnShot();
    if (!runner_.options().outDir.empty()) runner_.shot(name);
}

void Pilot::turnShot(const std::string& name) {
    if (runner_.options().outDir.empty()) return;
    // A turn with no gesture since it was announced has nothing to wait for.
    if (turn_ == Turn::Waiting || !nextTurnShot_.empty()) takeTurnShot();
    if (turnShot_.empty()) {
        turnShot_ = name;
        turn_ = Turn::Waiting;
    } else {
        nextTurnShot_ = name;
    }
}

void Pilot::takeActiveTurnShot() {
    if (turnShot_.empty()) return;
    // The name is moved out and the turn reset before the shot is written. The explicit clear
    // matters because a moved-from string has no guaranteed content, and emptiness is what marks
    // "no turn" here.
    const std::string name = std::move(turnShot_);
    turnShot_.clear();
    turn_ = Turn::Waiting;
    runner_.shot(name);
}

void Pilot::takeTurnShot() {
    takeActiveTurnShot();
    if (nextTurnShot_.empty()) return;
    turnShot_ = std::move(nextTurnShot_);
    nextTurnShot_.clear();
    takeActiveTurnShot();
}

void Pilot::turnFrame() {
    if (turnShot_.empty() || turn_ == Turn::Waiting) return;
    ++turnFrames_;
    // The count goes on under a dialog, so a shot held back by one is taken on the first counted
    // frame after it closes.
    if (turnFrames_ < kTurnUnderWay || dialogShown()) return;
    takeActiveTurnShot();
    // The queued turn moves up in the Waiting state that takeActiveTurnShot() left, so its own
    // count starts with its first press.
    turnShot_ = std::move(nextTurnShot_);
    nextTurnShot_.clear();
}

bool Pilot::dialogShown() const {
    for (const char* dialog : {"RingAlertExtra", "RingAlert", "ingredientsBoard"}) {
        if (isShown(find(dialog))) return true;
    }
    return false;
}

void Pilot::fail(const std::string& why) {
    throw Stuck(why);
}

// ---- the autopilot loop ----------------------------------------------------------

int play(Runner& runner, const std::string& dish) {
    const Options& o = runner.options();
    Pilot pilot(runner, dish);
    // Reports and returns the exit code without throwing, so each caller has to return its result.
    auto stuck = [&](const std::string& why) {
        runner.progress(true);
        std::fprintf(stderr, "autopilot: STUCK in %s after %.1f s: %s\n", runner.sceneName().c_str(), runner.gameTime(),
                     why.c_str());
        std::fprintf(stderr, "autopilot: scenes so far: %s\n", joined(runner.sceneHistory()).c_str());
        return kExitFailed;
    };
    try {
        pilot.require([&] { return runner.scene() != nullptr; }, 10, "the first scene");
        while (true) {
            // Tested between drivers, so a long driver is not cut short; its own waits have to
            // bound it.
            if (runner.gameTime() > o.playTimeout) {
                return stuck("no end of the run within " + formatSeconds(o.playTimeout) + " s");
            }
            // The name is read after the transition has ended, so the driver is chosen for the
            // scene that input will reach.
            pilot.settle();
            const std::string name = runner.sceneName();
            const SceneDriver* driver = sceneDriver(name);
            if (!driver) {
                std::fprintf(stderr, "autopilot: reached %s, which has no driver yet; stopping there (%s)\n",
                             name.c_str(), dish.c_str());
                std::fprintf(stderr, "autopilot: scenes so far: %s\n", joined(runner.sceneHistory()).c_str());
                return kExitOk;
            }
            // Taken before the driver runs: if the driver already waited for the next scene, the
            // count differs afterwards and the wait below is skipped. Otherwise the game gets
            // sceneTimeout to move on, and the same driver is not called twice for one start.
            const std::uint64_t before = runner.sceneStarts();
            if ((*driver)(pilot) == DriverResult::Finished) {
                std::fprintf(stderr, "autopilot: finished the %s run in %s after %.1f s\n", dish.c_str(),
                             runner.sceneName().c_str(), runner.gameTime());
                std::fprintf(stderr, "autopilot: scenes: %s\n", joined(runner.sceneHistory()).c_str());
                return kExitOk;
            }
            if (runner.sceneStarts() == before) {
                pilot.require([&] { return runner.sceneStarts() != before; }, o.sceneTimeout,
                              "the next scene after the driver of " + name + " finished");
            }
        }
    } catch (const Stuck& e) {
        // The game ending by itself during a run gets an extra line but still counts as a failure.
        if (runner.ended()) {
            std::fprintf(stderr, "autopilot: the game ended its main loop in %s\n", runner.sceneName().c_str());
        }
        return stuck(e.what());
    }
}

}  // namespace runner
