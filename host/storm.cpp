/*
 * Throws seeded random or replayed input at scenes and judges how the game bears it. stormMain
 * reads the options and runs stormScene for each scene; that launches the game in a child process
 * through stormLife, again if the game closes itself. In the child, Worker logs each event before
 * performing it and then checks for locked input and, at intervals, wrong redraws, while a second
 * thread watches for hangs. The result travels back as the exit status and the log file, which
 * --replay can play again.
 */
#include "host/storm.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include "app/GameState.h"
#include "engine/director.h"
#include "engine/events.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/node.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "host/autopilot.h"
#include "host/options.h"
#include "host/runner.h"

namespace runner {

namespace {

// ---- starting at a scene --------------------------------------------------------

std::string sceneList() {
    std::string out;
    for (const SceneEntry& e : scenes()) {
        if (!out.empty()) out += ' ';
        out += e.scene;
    }
    return out;
}

// ---- input lock -------------------------------------------------------------------

// Whether a touch could reach anything in the subtree: an enabled touch
// listener on a running node, behind an enabled menu or button.
bool touchable(const eng::Node* node) {
    // A node that is not running, or a disabled menu or button, closes off its whole subtree: the
    // children are not looked at.
    if (!node->isRunning()) return false;
    if (auto* menu = dynamic_cast<const eng::Menu*>(node); menu && !menu->isEnabled()) return false;
    if (auto* button = dynamic_cast<const eng::Button*>(node);
        button && (!button->isEnabled() || !button->isTouchEnabled()))
        return false;
    for (eng::EventListener* l : eng::director().dispatcher().listenersFor(node)) {
        // A key listener takes no touches, so a scene that only hears the back key counts as
        // locked.
        if (l->isEnabled() && !dynamic_cast<eng::KeyListener*>(l)) return true;
    }
    for (const eng::Node* child : node->getChildren())
        if (touchable(child)) return true;
    return false;
}

bool inputLocked() {
    auto& d = eng::director();
    eng::Scene* scene = d.getRunningScene();
    return !scene || d.isInTransition() || !touchable(scene);
}

// ---- events -------------------------------------------------------------------------

struct Event {
    // One line of an event log: the kind, a name for "node" alone, then numbers whose count
    // wellFormed() fixes for the kind.
    std::string kind;
    std::string name;            // node: the node's name
    std::vector<double> values;  // the rest of the line, numbers
};

// The counterpart of parse(). Six significant digits keep whole tenths up to 99999.9, such as
// 771.3, as they were drawn.
std::string format(const Event& e) {
    std::ostringstream out;
    out << e.kind;
    if (!e.name.empty()) out << ' ' << e.name;
    for (double v : e.values) {
        char buf[32];
        std::snprintf(buf, sizeof buf, " %.6g", v);
        out << buf;
    }
    return out.str();
}

// Numbers each kind takes (fingers: 2 + 4 per finger).
bool wellFormed(const Event& e) {
    // perform() indexes the values unchecked and relies on these counts. For "fingers" the test n
    // >= 2 comes first so that values[0] exists; 2 fingers need 2 + 4 * 2 = 10 numbers. A negative
    // finger count is taken as 0 before the cast to an unsigned type.
    const std::size_t n = e.values.size();
    if (e.kind == "tap") return n == 2;
    if (e.kind == "node") return n == 2 && !e.name.empty();
    if (e.kind == "drag") return n == 5;
    if (e.kind == "fingers") return n >= 2 && n == 2 + 4 * std::size_t(std::max(0.0, e.values[0]));
    if (e.kind == "cancel") return n == 5;
    if (e.kind == "begin" || e.kind == "end") return n == 3;
    if (e.kind == "key") return n == 1;
    if (e.kind == "background" || e.kind == "wait") return n == 1;
    if (e.kind == "return") return n == 0;
    return false;
}

std::optional<Event> parse(const std::string& line) {
    std::istringstream in(line);
    Event e;
    if (!(in >> e.kind)) return std::nullopt;
    if (e.kind == "node" && !(in >> e.name)) return std::nullopt;
    for (std::string word; in >> word;) {
        char* end = nullptr;
        double v = std::strtod(word.c_str(), &end);
        if (!end || *end != '\0' || !std::isfinite(v)) return std::nullopt;
        e.values.push_back(v);
    }
    if (!wellFormed(e)) return std::nullopt;
    return e;
}

bool readReplay(const std::string& file, std::vector<Event>& out) {
    std::optional<std::string> text = eng::Files::readAll(file);
    if (!text) {
        std::fprintf(stderr, "runner: cannot read %s\n", file.c_str());
        return false;
    }
    std::istringstream in(*text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.empty() || line[0] == '#') continue;
        std::optional<Event> e = parse(line);
        if (!e) {
            std::fprintf(stderr, "runner: %s:%d: not a storm event: %s\n", file.c_str(), lineNo, line.c_str());
            return false;
        }
        out.push_back(*e);
    }
    return true;
}

// Filled by stormMain; stormScene takes a copy and sets scene, life and the events left for each
// launch. The child process gets it through fork().
struct StormSettings {
    std::string scene;
    long events = 3000;
    std::uint64_t seed = 1;
    std::string replayFile;
    std::string keepLogs;  // directory for the event logs; empty: a temporary one
    std::vector<Event> replay;  // the events of --replay
    int life = 1;               // launches of the game for this scene so far
    Options runnerOptions;
};

// Game seconds of locked input that count as a scene left locked.
constexpr double kLockLimit = 60.0;
// Wall seconds one frame may take before the run counts as hung.
constexpr int kHangWallSeconds = 60;
// Events spent away from the stormed scene before going back to it.
constexpr int kAwayEvents = 40;

constexpr int kExitHang = 3;
// The game closed itself (its exit prompt) before the events ran out.
constexpr int kExitEnded = 4;
// Launches per scene at most: a storm that keeps closing the game stops.
constexpr int kMaxLives = 100;

// Draws events from the seed; the scene's name varies the stream so that
// every scene of one seed gets its own events.
class Generator {
public:
    // The launch number shifts the seed: launch 1 adds 0, launch 2 adds the constant once. Without
    // that, a relaunch would start the same stream that closed the game before.
    Generator(std::uint64_t seed, const std::string& scene, int life) {
        std::uint64_t h = 1469598103934665603ull;
        for (unsigned char c : scene) h = (h ^ c) * 1099511628211ull;
        rng_.seed((seed ^ h) + std::uint64_t(life - 1) * 0x9e3779b97f4a7c15ull);
    }

    // Draws depend on the stream and also on the screen size and the named nodes of the moment, so
    // a seed gives the same events only while the game itself behaves the same.
    Event next(Runner& runner) {
        const eng::Size size = eng::director().getVisibleSize();
        auto x = [&] { return real(-8.0, size.width + 8.0); };  // a little past the edges too
        auto y = [&] { return real(-8.0, size.height + 8.0); };
        // Out of 100: 22 taps, 22 nodes, 16 drags, 8 fingers, 6 cancels, 4 begin or end, 7 keys, 3
        // backgrounds, 12 waits.
        const int pick = int(below(100));
        Event e;
        if (pick < 22) {
            e.kind = "tap";
            // A braced list is evaluated left to right, so x is drawn before y; function arguments
            // would not promise that.
            e.values = {x(), y()};
        } else if (pick < 44) {
            std::vector<eng::Node*> named;
            if (eng::Scene* s = runner.scene()) collectNamed(s, named);
            if (named.empty()) {
                e.kind = "tap";
                e.values = {x(), y()};
            } else {
                // The world position of the node's centre is stored with the name. perform() uses
                // the position alone, so a replay does not look the node up.
                eng::Node* node = named[below(named.size())];
                eng::Size c = node->getContentSize();
                eng::Vec2 at = node->convertToWorldSpace({c.width * 0.5f, c.height * 0.5f});
                e.kind = "node";
                e.name = node->getName();
                e.values = {at.x, at.y};
            }
        } else if (pick < 60) {
            e.kind = "drag";
            e.values = {x(), y(), x(), y(), double(1 + below(40))};
        } else if (pick < 68) {
            e.kind = "fingers";
            // 2 to 4 fingers and 1 to 20 steps, then start x, y and travel x, y for each finger: 3
            // fingers make 14 values.
            const int n = int(2 + below(3));
            e.values = {double(n), double(1 + below(20))};
            for (int i = 0; i < n; ++i) {
                e.values.push_back(x());
                e.values.push_back(y());
                e.values.push_back(real(-200, 200));
                e.values.push_back(real(-200, 200));
            }
        } else if (pick < 74) {
            e.kind = "cancel";
            // Here the second pair is an offset from the start, not a point as in "drag".
            e.values = {x(), y(), real(-150, 150), real(-150, 150), double(1 + below(10))};
        } else if (pick < 78) {
            // Begin and end are drawn apart, so one of the six fingers may stay down across other
            // events, or end without having begun.
            e.kind = below(2) ? "end" : "begin";
            e.values = {double(below(6)), x(), y()};
        } else if (pick < 85) {
            e.kind = "key";
            e.values = {below(3) ? double(eng::kKeyBack) : double(below(300))};
        } else if (pick < 88) {
            e.kind = "background";
            e.values = {double(1 + below(30))};
        } else {
            e.kind = "wait";
            e.values = {double(1 + below(90))};
        }
        return e;
    }

private:
    std::uint64_t below(std::uint64_t n) { return n ? rng_() % n : 0; }
    // Both ends can come up, as the remainder runs from 0 to 1000000. For -8 to 776 a remainder of
    // 500000 gives -8 + 784 * 0.5 = 384.
    double real(double lo, double hi) {
        // Whole tenths, so that the log replays the very same points.
        double v = lo + (hi - lo) * double(rng_() % 1000001) / 1000000.0;
        return std::round(v * 10.0) / 10.0;
    }
    // Hidden or stopped nodes are left out with all their children. Names with blanks are passed
    // over because parse() reads a name as one word. Parents come before children, which keeps the
    // order fixed for the draw.
    static void collectNamed(eng::Node* node, std::vector<eng::Node*>& out) {
        if (!node->isVisible() || !node->isRunning()) return;
        const std::string& name = node->getName();
        if (!name.empty() && name.find_first_of(" \t\n") == std::string::npos) out.push_back(node);
        for (eng::Node* child : node->getChildren()) collectNamed(child, out);
    }
    std::mt19937_64 rng_;
};

// The last lines the game logged, for the failure report.
std::mutex gLogMutex;
// At most 20 lines, kept by the capture in workerMain. The hang thread may print them while the
// game logs, hence the mutex.
std::deque<std::string> gLastLog;

void printLastLog() {
    std::lock_guard lock(gLogMutex);
    if (!gLastLog.empty()) std::fprintf(stderr, "storm: the game's last log lines:\n");
    for (const auto& line : gLastLog) std::fprintf(stderr, "  %s\n", line.c_str());
    std::fflush(stderr);
}

// ---- the worker: one scene, in its own process --------------------------------------

std::atomic<std::uint64_t> gFramesDone{0};
// Written by the game's thread and read by the hang thread, like gFramesDone. -1 stands for no
// event yet and is reported as event 0.
std::atomic<long> gEventIndex{-1};

class Worker {
public:
    Worker(Runner& runner, const StormSettings& settings, int logFd)
        : runner_(runner), settings_(settings), logFd_(logFd), generator_(settings.seed, settings.scene, settings.life) {}

    // Exit code: kExitOk, kExitEnded, or kExitFailed with the reason on
    // standard error.
    int run() {
        if (!startAtScene(runner_, settings_.scene)) return kExitFailed;
        const std::vector<Event>& replay = settings_.replay;
        const long total = replay.empty() ? settings_.events : long(replay.size());
        for (long i = 0; i < total; ++i) {
            gEventIndex = i;
            Event e = replay.empty() ? generator_.next(runner_) : replay[std::size_t(i)];
            // away_ grows with each event drawn outside the stormed scene and only a "return" sets
            // it back, so the 41st such event is replaced. The event is drawn first and then
            // dropped. The "return" goes into the log, so a replay repeats it and needs no count
            // of its own.
            if (replay.empty() && runner_.sceneName() != settings_.scene && ++away_ > kAwayEvents) {
                e = Event{"return", "", {}};
            }
            // Before performing: if the event crashes the process, it is the log's last line.
            writeLog(format(e));
            perform(e);
            if (runner_.ended()) {
                std::fprintf(stderr, "storm: %s: the game closed itself at event %ld (%s)\n", settings_.scene.c_str(),
                             i + 1, format(e).c_str());
                return kExitEnded;
            }
            if (!checkLock(i)) return kExitFailed;
            if ((i + 1) % kRedrawCheckEvents == 0 && !checkRedraw(i)) return kExitFailed;
            ++done_;
        }
        if (!checkRedraw(total - 1)) return kExitFailed;
        // Whatever the storm left down is lifted, as a phone does when the
        // app closes.
        liftAll();
        std::fprintf(stderr, "storm: %s: %ld events, %.1f s of game time, %zu scene starts, longest lock %.1f s, ok\n",
                     settings_.scene.c_str(), done_, runner_.gameTime(), runner_.sceneHistory().size(), longestLock_);
        return kExitOk;
    }

private:
    // Every so many events the frame is drawn where it changed since the
    // last check (the damage of all the frames between) and then in full;
    // the two must be the same pixels.
    static constexpr long kRedrawCheckEvents = 250;
    // The partial draw must come first: a full redraw would put right the very pixels that a
    // missed change left stale. Its picture is copied so that the second draw cannot touch it, and
    // the renderer gets its former mode back before the comparison.
    bool checkRedraw(long i) {
        eng::Renderer& r = eng::Renderer::instance();
        const bool was = r.fullRedraw();
        r.setFullRedraw(false);
        r.drawScene();
        eng::Renderer::ScreenPixels changed = r.screenPixels();
        redrawCopy_.assign(changed.data, changed.data + std::size_t(changed.width) * std::size_t(changed.height));
        r.setFullRedraw(true);
        r.drawScene();
        eng::Renderer::ScreenPixels full = r.screenPixels();
        r.setFullRedraw(was);
        const std::size_t n = std::size_t(full.width) * std::size_t(full.height);
        // Equal sizes are tested first, or std::equal could read past the end of full.data.
        if (full.width == changed.width && full.height == changed.height &&
            std::equal(redrawCopy_.begin(), redrawCopy_.end(), full.data))
            return true;
        std::size_t at = 0;
        while (at < n && at < redrawCopy_.size() && redrawCopy_[at] == full.data[at]) ++at;
        // Turns the index into column and row: at width 768, index 1546 is 10,2. At least 1, to
        // keep the division defined.
        const int w = std::max(1, full.width);
        std::fprintf(stderr,
                     "storm: DRAWING in %s after event %ld: the frame redrawn where it changed differs from the "
                     "full redraw (first at %zu,%zu)\n",
                     runner_.sceneName().c_str(), i + 1, at % std::size_t(w), at / std::size_t(w));
        printLastLog();
        return false;
    }
    std::vector<std::uint32_t> redrawCopy_;

    void writeLog(const std::string& line) {
        std::string l = line + "\n";
        // Unbuffered, so that the log is whole up to the event that crashes.
        for (std::size_t off = 0; off < l.size();) {
            // write() may take just a part of the line, so it goes on from where it stopped; an
            // error gives the line up and the storm continues.
            ssize_t n = ::write(logFd_, l.data() + off, l.size() - off);
            if (n <= 0) return;
            off += std::size_t(n);
        }
    }

    void frames(int n) {
        for (int i = 0; i < n && !runner_.ended(); ++i) {
            const std::uint64_t before = eng::director().frameCount();
            runner_.frame();
            ++gFramesDone;
            // The engine's own frame counter must move while the game is in
            // front; standing still there is a hang the wall clock misses.
            if (!background_ && eng::director().frameCount() == before) {
                // Two different hangs: here frames return but the engine makes no progress,
                // counted in game time; the thread in workerMain catches a frame that does not
                // return at all.
                if (++stillFrames_ > runner_.framesFor(10.0)) {
                    std::fprintf(stderr, "storm: HANG in %s: the engine's frame counter stood still for 10 s\n",
                                 runner_.sceneName().c_str());
                    printLastLog();
                    ::_exit(kExitHang);
                }
            } else {
                stillFrames_ = 0;
            }
        }
    }

    // Notes the finger until up() removes it. A "begin" may put the same id down twice; std::erase
    // in up() drops both entries.
    void down(int id, eng::Vec2 at) {
        runner_.touches(eng::TouchPhase::Began, {{id, at}});
        downIds_.push_back(id);
    }
    void up(int id, eng::Vec2 at, eng::TouchPhase phase = eng::TouchPhase::Ended) {
        runner_.touches(phase, {{id, at}});
        std::erase(downIds_, id);
    }
    void liftAll() {
        // Walks a copy, as up() erases from downIds_ during the loop.
        for (int id : std::vector<int>(downIds_)) up(id, {0, 0});
        frames(1);
    }

    // Generated gestures keep to their own finger ids: 10 for taps, 11 for drag, 12 for cancel, 20
    // to 23 for fingers, 30 to 35 for begin and end. A finger left down by "begin" thus shares no
    // id with a later tap or drag.
    void perform(const Event& e) {
        const auto& v = e.values;
        if (e.kind == "tap" || e.kind == "node") {
            eng::Vec2 at{float(v[0]), float(v[1])};
            down(10, at);
            frames(1);
            up(10, at);
            frames(1);
        } else if (e.kind == "drag") {
            eng::Vec2 from{float(v[0]), float(v[1])}, to{float(v[2]), float(v[3])};
            const int steps = int(v[4]);
            down(11, from);
            frames(1);
            for (int i = 1; i <= steps; ++i) {
                // With 4 steps t is 0.25, 0.5, 0.75 and 1, so the last move lands on `to`. Steps
                // of 0 in a log skip the loop and the division.
                float t = float(i) / float(steps);
                runner_.touches(eng::TouchPhase::Moved, {{11, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t}}});
                frames(1);
            }
            up(11, to);
            frames(1);
        } else if (e.kind == "fingers") {
            const int n = int(v[0]), steps = int(v[1]);
            std::vector<std::pair<int, eng::Vec2>> start, moved;
            for (int i = 0; i < n; ++i) {
                // Finger i has its values from 2 + 4 * i on: for finger 1, the start at 6 and 7
                // and the travel at 8 and 9.
                start.push_back({20 + i, {float(v[2 + 4 * i]), float(v[3 + 4 * i])}});
            }
            runner_.touches(eng::TouchPhase::Began, start);
            frames(1);
            for (int s = 1; s <= steps; ++s) {
                moved.clear();
                float t = float(s) / float(steps);
                for (int i = 0; i < n; ++i) {
                    moved.push_back({20 + i, {start[std::size_t(i)].second.x + float(v[4 + 4 * i]) * t,
                                              start[std::size_t(i)].second.y + float(v[5 + 4 * i]) * t}});
                }
                runner_.touches(eng::TouchPhase::Moved, moved);
                frames(1);
            }
            if (moved.empty()) moved = start;
            // The fingers leave one by one, the last two together.
            for (int i = 0; i + 2 < n; ++i) {
                runner_.touches(eng::TouchPhase::Ended, {moved[std::size_t(i)]});
                frames(1);
            }
            // Of 4 fingers, 0 and 1 have gone singly and 2 and 3 leave here. std::min covers a log
            // with fewer than two.
            runner_.touches(eng::TouchPhase::Ended,
                            std::vector<std::pair<int, eng::Vec2>>(moved.end() - std::min(n, 2), moved.end()));
            frames(1);
        } else if (e.kind == "cancel") {
            eng::Vec2 from{float(v[0]), float(v[1])};
            eng::Vec2 to{from.x + float(v[2]), from.y + float(v[3])};
            down(12, from);
            frames(1);
            const int steps = int(v[4]);
            for (int i = 1; i <= steps; ++i) {
                float t = float(i) / float(steps);
                runner_.touches(eng::TouchPhase::Moved, {{12, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t}}});
                frames(1);
            }
            up(12, to, eng::TouchPhase::Cancelled);
            frames(1);
        } else if (e.kind == "begin") {
            down(30 + int(v[0]), {float(v[1]), float(v[2])});
            frames(1);
        } else if (e.kind == "end") {
            up(30 + int(v[0]), {float(v[1]), float(v[2])});
            frames(1);
        } else if (e.kind == "key") {
            runner_.key(int(v[0]));
            frames(1);
        } else if (e.kind == "background") {
            runner_.background();
            // While set, frames() does not expect the engine's counter to move.
            background_ = true;
            frames(int(v[0]));
            runner_.foreground();
            background_ = false;
            frames(1);
        } else if (e.kind == "wait") {
            frames(int(v[0]));
        } else if (e.kind == "return") {
            // Fingers still down are lifted first, so none is carried into the restarted scene. If
            // the start fails the storm goes on where it is, and the next try comes after 40 more
            // events elsewhere.
            liftAll();
            away_ = 0;
            if (!startAtScene(runner_, settings_.scene)) {
                std::fprintf(stderr, "storm: could not go back to %s\n", settings_.scene.c_str());
            }
        }
    }

    // Looks once after each event, in game time. The first locked look sets lockedSince_; if that
    // was at 12.0 s, the first look at 72.0 s or later fails, and one unlocked look in between
    // starts over.
    bool checkLock(long index) {
        if (!inputLocked()) {
            lockedSince_ = -1;
            return true;
        }
        if (lockedSince_ < 0) lockedSince_ = runner_.gameTime();
        longestLock_ = std::max(longestLock_, runner_.gameTime() - lockedSince_);
        if (runner_.gameTime() - lockedSince_ < kLockLimit) return true;
        std::fprintf(stderr, "storm: LOCKED in %s: no touch can reach anything for %.0f s (since %.1f s, event %ld)\n",
                     runner_.sceneName().c_str(), kLockLimit, lockedSince_, index + 1);
        return false;
    }

    Runner& runner_;
    const StormSettings& settings_;
    int logFd_;
    Generator generator_;
    std::vector<int> downIds_;
    long done_ = 0;
    int away_ = 0;
    bool background_ = false;
    int stillFrames_ = 0;
    double lockedSince_ = -1;
    double longestLock_ = 0;
};

// Runs in the child process only. The log capture and the hang thread are set up before the
// Runner, so a launch that logs or hangs is covered too.
int workerMain(const StormSettings& settings, int logFd) {
    eng::setLogQuiet(true);
    eng::setLogCapture([](const std::string& line) {
        std::lock_guard lock(gLogMutex);
        gLastLog.push_back(line);
        if (gLastLog.size() > 20) gLastLog.pop_front();
    });
    // A frame that never returns: no exception or signal reports it.
    std::thread([] {
        // Only Worker::frames() moves gFramesDone. The frames inside startAtScene() do not, so
        // launching or going back to a scene must also be over within 60 seconds of wall time.
        std::uint64_t seen = gFramesDone;
        int still = 0;
        while (true) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            std::uint64_t now = gFramesDone;
            still = now == seen ? still + 1 : 0;
            seen = now;
            if (still >= kHangWallSeconds) {
                std::fprintf(stderr, "storm: HANG: one frame has not returned for %d s (event %ld)\n",
                             kHangWallSeconds, gEventIndex.load() + 1);
                printLastLog();
                ::_exit(kExitHang);
            }
        }
    }).detach();

    int code = kExitFailed;
    {
        // This scope ends the Runner while the capture is still set, so lines logged during
        // shutdown reach the report below.
        Runner runner(settings.runnerOptions);
        if (runner.start()) {
            Worker worker(runner, settings, logFd);
            code = worker.run();
        }
    }
    if (code == kExitFailed) printLastLog();
    eng::setLogCapture({});
    return code;
}

// ---- the supervisor ---------------------------------------------------------------------

std::string describe(int status) {
    if (WIFEXITED(status)) {
        int code = WEXITSTATUS(status);
        if (code == kExitOk) return "";
        if (code == kExitHang) return "hang";
        if (code == kExitFailed) return "failure";
        if (code == kExitUsage) return "wrong use";
        return "exit status " + std::to_string(code) + " (a sanitizer report or a crash)";
    }
    if (WIFSIGNALED(status)) return std::string("crash: signal ") + strsignal(WTERMSIG(status));
    return "unknown end";
}

// One launch of the game in a child process; `eventsRun` grows by the
// events it logged. Returns the child's status.
int stormLife(const StormSettings& s, const std::string& logPath, long& eventsRun, std::string& log) {
    // Each launch truncates its own log file. -1 is returned when the log or the process could not
    // be started, and stormScene tells that from a child's status by its sign.
    int fd = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        std::fprintf(stderr, "storm: cannot write %s: %s\n", logPath.c_str(), std::strerror(errno));
        return -1;
    }
    // The '#' line says how the log came about; readReplay skips it and the count below leaves it
    // out.
    std::string header = "# runner storm --scene " + s.scene + " --seed " + std::to_string(s.seed) + ", launch " +
                         std::to_string(s.life) + "\n";
    if (::write(fd, header.data(), header.size()) < 0) {
        ::close(fd);
        return -1;
    }
    // Text still buffered at fork() would be in both processes and be printed twice.
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fd);
        std::fprintf(stderr, "storm: cannot start a process: %s\n", std::strerror(errno));
        return -1;
    }
    if (pid == 0) {
        // The child must not return from here, or it would carry on as a second supervisor.
        // ::_exit flushes no stdio buffers, so that is done by hand.
        int code = workerMain(s, fd);
        std::fflush(stdout);
        std::fflush(stderr);
        ::_exit(code);
    }
    ::close(fd);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    log = eng::Files::read(logPath, std::size_t(256) << 20).data;
    long lines = 0;
    for (char c : log) lines += c == '\n';
    // A header and 12 events are 13 line ends, so 12 are added. An event counts as soon as it is
    // logged, even if it then failed.
    eventsRun += std::max(0L, lines - 1);
    return status;
}

int stormScene(const StormSettings& base, const std::string& scene, const std::string& logDir, long& eventsRun) {
    StormSettings s = base;
    s.scene = scene;
    long done = 0;
    for (s.life = 1; s.life <= kMaxLives; ++s.life) {
        // If launch 1 closes after 800 of 3000 events, launch 2 gets 2200. A replay takes its
        // length from the log instead.
        s.events = base.events - done;
        const std::string logPath =
            eng::Files::join(logDir, "storm-" + scene + (s.life > 1 ? "-" + std::to_string(s.life) : "") + ".log");
        std::string log;
        long thisLife = 0;
        const int status = stormLife(s, logPath, thisLife, log);
        done += thisLife;
        eventsRun += thisLife;
        if (status < 0) return kExitFailed;
        if (WIFEXITED(status) && WEXITSTATUS(status) == kExitOk) return kExitOk;
        // The game closed itself: a new launch takes the events left.
        if (WIFEXITED(status) && WEXITSTATUS(status) == kExitEnded && s.replayFile.empty()) {
            if (done >= base.events) return kExitOk;
            continue;
        }
        // A replay is not continued in a new launch: the game closing itself ends it as passed.
        if (WIFEXITED(status) && WEXITSTATUS(status) == kExitEnded) return kExitOk;
        std::printf("storm: FAILED in %s (%s) at event %ld of launch %d; the event log, replayable with\n"
                    "  runner storm --scene %s --replay %s\n",
                    scene.c_str(), describe(status).c_str(), thisLife, s.life, scene.c_str(), logPath.c_str());
        std::printf("---- %s\n%s---- end of %s\n", logPath.c_str(), log.c_str(), logPath.c_str());
        std::fflush(stdout);
        return kExitFailed;
    }
    // A hundred launches without a failure count as passed, even with events left over.
    std::fprintf(stderr, "storm: %s: the game closed itself %d times; stopping after %ld events\n", scene.c_str(),
                 kMaxLives, done);
    return kExitOk;
}

bool parseCount(const char* text, long& out) {
    char* end = nullptr;
    long long v = std::strtoll(text, &end, 10);
    // Refuses an empty text, trailing letters, negative values and anything over 100 million;
    // strtoll stops at its limits on overflow, so such input is refused as well. `out` is
    // untouched on failure.
    if (!end || *end != '\0' || end == text || v < 0 || v > 100000000) return false;
    out = long(v);
    return true;
}

void stormUsage(std::FILE* to) {
    std::fprintf(to,
                 "usage: runner storm --scene NAME|all [--events N] [--seed S] [--replay FILE]\n"
                 "                    [--size WxH] [--assets DIR] [--online] [--keep-logs DIR]\n"
                 "  N events per scene (default 3000), drawn from seed S (default 1);\n"
                 "  --replay plays an event log written by an earlier storm instead.\n"
                 "scenes: %s\n",
                 sceneList().c_str());
}

}  // namespace

const std::vector<std::string>& startableScenes() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const SceneEntry& e : scenes()) out.push_back(e.scene);
        return out;
    }();
    return names;
}

bool startAtScene(Runner& runner, const std::string& name) {
    const SceneEntry* entry = sceneEntry(name);
    if (!entry) {
        std::fprintf(stderr, "runner: no scene named '%s'; scenes: %s\n", name.c_str(), sceneList().c_str());
        return false;
    }
    // The launch's own first scene settles first.
    runner.frame();
    // Set before start(), so that the value is in place when the scene begins; 0 leaves FoodIndex
    // as it is.
    if (entry->dish) FoodIndex = entry->dish;
    // Taken before start(): when the scene asked for is already running, its name matches at once
    // and only a changed count shows that it began anew.
    const std::uint64_t starts = runner.sceneStarts();
    entry->start();
    // Ten seconds of game time. The scene counts as started only once the transition is over, as
    // inputLocked() holds until then.
    const int limit = runner.framesFor(10.0);
    for (int i = 0; i <= limit && !runner.ended(); ++i) {
        if (runner.sceneStarts() != starts && runner.sceneName() == name && !eng::director().isInTransition())
            return true;
        runner.frame();
    }
    std::fprintf(stderr, "runner: scene %s did not start (running: %s)\n", name.c_str(), runner.sceneName().c_str());
    return false;
}

int stormMain(int argc, char** argv) {
    StormSettings s;
    s.runnerOptions.mode = "storm";
    s.runnerOptions.quiet = true;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next argument and moves i past it. That argument is used as it is, even if it
        // looks like another option; a missing one ends the program with kExitUsage.
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "runner: %s needs a value\n", a.c_str());
                std::exit(kExitUsage);
            }
            return argv[++i];
        };
        if (a == "--scene") {
            s.scene = value();
        } else if (a == "--events") {
            if (!parseCount(value(), s.events)) {
                std::fprintf(stderr, "runner: --events needs a count\n");
                return kExitUsage;
            }
        } else if (a == "--seed") {
            long seed = 0;
            if (!parseCount(value(), seed)) {
                std::fprintf(stderr, "runner: --seed needs a whole number\n");
                return kExitUsage;
            }
            s.seed = std::uint64_t(seed);
        } else if (a == "--replay") {
            s.replayFile = value();
        } else if (a == "--keep-logs") {
            s.keepLogs = value();
        } else if (a == "--size") {
            if (!parseSize(value(), s.runnerOptions.size)) {
                std::fprintf(stderr, "runner: --size is WIDTHxHEIGHT, e.g. 768x1024\n");
                return kExitUsage;
            }
        } else if (a == "--assets") {
            s.runnerOptions.assetsDir = value();
        } else if (a == "--online") {
            s.runnerOptions.online = true;
        } else if (a == "-h" || a == "--help") {
            stormUsage(stdout);
            return kExitOk;
        } else {
            std::fprintf(stderr, "runner: unknown option '%s' for storm\n", a.c_str());
            stormUsage(stderr);
            return kExitUsage;
        }
    }
    if (s.scene.empty()) {
        std::fprintf(stderr, "runner: storm needs --scene NAME or --scene all\n");
        stormUsage(stderr);
        return kExitUsage;
    }
    if (!s.replayFile.empty() && !readReplay(s.replayFile, s.replay)) return kExitUsage;
    std::vector<std::string> scenes;
    if (s.scene == "all") {
        if (!s.replayFile.empty()) {
            std::fprintf(stderr, "runner: --replay plays one scene's log: give its --scene NAME\n");
            return kExitUsage;
        }
        scenes = startableScenes();
    } else if (sceneEntry(s.scene)) {
        scenes = {s.scene};
    } else {
        std::fprintf(stderr, "runner: no scene named '%s'; scenes: %s\n", s.scene.c_str(), sceneList().c_str());
        return kExitUsage;
    }

    std::string logDir = s.keepLogs;
    if (logDir.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "runner-storm-XXXXXX").string();
        // mkdtemp writes the directory's final name over the X's, so `pattern` must be a writable
        // string.
        if (!::mkdtemp(pattern.data())) {
            std::fprintf(stderr, "runner: cannot make a directory for the event logs\n");
            return kExitFailed;
        }
        logDir = pattern;
    } else {
        // The error is not looked at here: if the directory is missing, stormLife fails to open
        // its log and says so.
        std::error_code ec;
        std::filesystem::create_directories(logDir, ec);
    }

    int failures = 0;
    long events = 0;
    for (const std::string& scene : scenes) {
        if (stormScene(s, scene, logDir, events) != kExitOk) ++failures;
    }
    const std::string source =
        s.replayFile.empty() ? "seed " + std::to_string(s.seed) : "replay of " + s.replayFile;
    std::printf("storm: %zu scene%s, %ld events, %s: %d passed, %d failed\n", scenes.size(),
                scenes.size() == 1 ? "" : "s", events, source.c_str(), int(scenes.size()) - failures, failures);
    // Only a temporary directory is removed, and only after a full pass: otherwise the replay
    // command printed for a failure would point at a deleted log.
    if (failures == 0 && s.keepLogs.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(logDir, ec);
    }
    return failures ? kExitFailed : kExitOk;
}

}  // namespace runner
