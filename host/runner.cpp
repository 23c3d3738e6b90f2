/*
 * Carries one game session from set-up to clean-up. start() prepares directories, screen, hooks
 * and host before launching the game; after that each frame() passes input in, advances the
 * engine, shows the result, then takes a waiting screenshot and reports progress. Scene starts
 * arrive through a director hook and queue a picture for a later frame. Pictures are encoded by a
 * writer while the game continues, so its callbacks share the print lock and the index with the
 * trace sink, and the destructor must stop both before the index is written.
 */
#include "host/runner.h"

#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <mutex>

#include "engine/application.h"
#include "engine/director.h"
#include "engine/events.h"
#include "engine/files.h"
#include "engine/host_link.h"
#include "engine/log.h"
#include "engine/ref.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/texture.h"
#include "host/runner_host.h"

#ifndef RUNNER_DEFAULT_ASSETS
#define RUNNER_DEFAULT_ASSETS ""
#endif

namespace runner {

namespace {

// One lock for the trace lines, the progress line and the screenshot reports. It also guards the
// index entries, which the trace sink, shot() and the writer's callbacks change.
std::mutex& printMutex() {
    static std::mutex m;
    return m;
}

std::string lineOf(const eng::trace::Event& e) {
    return e.detail.empty() ? e.kind : e.kind + " " + e.detail;
}

// Keeps file names of screenshots to letters, digits, '-', '_' and '.'.
std::string fileSafe(const std::string& name) {
    std::string out;
    for (char c : name) {
        // Works byte by byte: "a b/c" becomes "a_b_c", and a letter of two UTF-8 bytes becomes two
        // underscores. Different names can therefore end up as the same file name.
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
                  c == '.';
        out.push_back(ok ? c : '_');
    }
    if (out.empty() || out == "." || out == "..") out = "unnamed";
    return out;
}

// Flips the y axis and removes the visible origin. With origin (0, 0) and size 768x1024, world
// (100, 200) becomes view (100, 824).
eng::Vec2 toView(eng::Vec2 world) {
    auto& d = eng::director();
    eng::Size s = d.getVisibleSize();
    eng::Vec2 o = d.getVisibleOrigin();
    return {world.x - o.x, o.y + s.height - world.y};
}

}  // namespace

std::string nameOf(const eng::Scene* scene) {
    if (!scene) return "(none)";
    return scene->getName().empty() ? "(unnamed scene)" : scene->getName();
}

Runner::Runner(Options options, std::unique_ptr<Platform> platform)
    : options_(std::move(options)), platform_(std::move(platform)) {}

// The order matters: the sink and the writer's callbacks both use this object and the index, so
// they are stopped before the index is written and the members go away.
Runner::~Runner() {
    eng::trace::setSink({});
    // Every screenshot is on disk (or reported failed) before the index lists them.
    writer_.reset();
    if (!options_.outDir.empty() && !index_.empty()) {
        const std::string title = "runner " + options_.mode + (options_.dish.empty() ? "" : " " + options_.dish);
        if (index_.write(options_.outDir, title))
            std::fprintf(stderr, "runner: index %s\n", eng::Files::join(options_.outDir, "index.html").c_str());
        else
            std::fprintf(stderr, "runner: cannot write the index in %s\n", options_.outDir.c_str());
    }
    // What the last frame (or the last screenshot) left for the pool.
    eng::AutoreleasePool::drain();
    if (!tempWritable_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(tempWritable_, ec);
    }
}

// Steps are ordered by need: paths before the game can load or save, the visible size and view
// before the platform opens, hooks and host before the launch. Each failure prints its reason and
// returns false, and the destructor clears up what was made until then.
bool Runner::start() {
    if (!options_.quiet)
        eng::trace::setSink([this](const eng::trace::Event& e) {
            const std::string line = lineOf(e);
            std::lock_guard lock(printMutex());
            // With traceAll off only scene events are printed, but the index below still receives
            // every event, timed as its frame number times the frame interval.
            if (options_.traceAll || e.kind == "scene") {
                std::printf("%s\n", line.c_str());
                std::fflush(stdout);
            }
            if (!options_.outDir.empty())
                index_.traceLine(line, double(e.frame) * eng::director().getAnimationInterval());
        });

    // Where the game may write.
    std::string writable = options_.writableDir;
    if (writable.empty()) {
        // mkdtemp replaces the trailing XXXXXX in place, so after the call the string holds the
        // real directory name.
        std::string pattern = (std::filesystem::temp_directory_path() / "runner-writable-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            std::fprintf(stderr, "runner: cannot make a temporary writable directory\n");
            return false;
        }
        // Set only for a directory made here. The destructor deletes this path with everything in
        // it, so a directory named by the user must not be stored in it.
        tempWritable_ = pattern;
        writable = pattern;
    }
    eng::Files::instance().setWritablePath(writable);
    if (!std::filesystem::is_directory(writable)) {
        std::fprintf(stderr, "runner: writable directory %s cannot be created\n", writable.c_str());
        return false;
    }

    // Where the art is.
    std::string assets = options_.assetsDir;
    // The built-in default is used only if it exists, and without it the game runs on
    // placeholders. A path the user gave must exist, or the start is refused.
    if (assets.empty() && std::filesystem::is_directory(RUNNER_DEFAULT_ASSETS)) assets = RUNNER_DEFAULT_ASSETS;
    if (!options_.assetsDir.empty() && !std::filesystem::exists(options_.assetsDir)) {
        std::fprintf(stderr, "runner: assets %s do not exist\n", options_.assetsDir.c_str());
        return false;
    }
    if (!assets.empty()) eng::Files::instance().setAssetPaths({assets});

    if (!options_.outDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(options_.outDir, ec);
        if (ec) {
            std::fprintf(stderr, "runner: cannot create %s: %s\n", options_.outDir.c_str(), ec.message().c_str());
            return false;
        }
    }
    std::fprintf(stderr, "runner: %s, size %gx%g, writable %s, assets %s%s\n", options_.mode.c_str(),
                 double(options_.size.width), double(options_.size.height), writable.c_str(),
                 assets.empty() ? "(none: placeholders)" : assets.c_str(),
                 options_.outDir.empty() ? "" : (", screenshots in " + options_.outDir).c_str());

    // The screen the phone's view would have.
    auto& director = eng::director();
    director.setVisibleSize(options_.size);
    auto view = std::make_unique<eng::View>();
    view->title = "runner";
    view->frameSize = options_.size;
    director.setView(std::move(view));
    if (!platform_->open(options_)) return false;
    // Whatever the platform, the same choice of drawing every frame in full.
    eng::Renderer::instance().setFullRedraw(options_.fullRedraw);
    // Installed before the launch so that the first scene is counted and pictured too.
    director.setSceneStartHook([this](eng::Scene* s) { onSceneStart(s); });

    installRunnerHost(options_.online);
    if (auto* host = dynamic_cast<eng::FakeHost*>(&eng::hostLink())) platform_->hostInstalled(*host);

    eng::engineLoad();
    if (!eng::Application::current()) {
        std::fprintf(stderr, "runner: the load hook created no application (no game linked)\n");
        return false;
    }
    // Launching needs the application object that the load hook above has to create, hence the
    // check between the two.
    if (!eng::launchApplication()) {
        std::fprintf(stderr, "runner: the game's launch failed\n");
        return false;
    }
    hostStarted();
    return true;
}

// The picture is taken after the platform has shown the frame, so it includes what this frame
// changed. Progress comes last and reports the frame count after the step.
void Runner::frame() {
    platform_->beforeFrame();
    eng::director().runFrame();
    platform_->afterFrame();
    takePendingShot(false);
    progress(false);
}

// The end is tested before each frame, so once the game has ended its loop no further frame is
// run, whatever n is.
void Runner::frames(int n) {
    for (int i = 0; i < n && !ended(); ++i) frame();
}

// The small subtraction keeps rounding noise from adding a frame: at 1/60 s, half a second may
// divide to a hair over 30 and must still give 30. Zero, negative and NaN times give 0. The upper
// bound is tested before the cast because converting a double too large for int is undefined.
int Runner::framesFor(double seconds) const {
    if (!(seconds > 0.0)) return 0;
    const double frames = std::ceil(seconds / eng::director().getAnimationInterval() - 1e-6);
    // Past what an int holds the wait is endless for every purpose.
    if (!(frames < double(std::numeric_limits<int>::max()))) return std::numeric_limits<int>::max();
    return int(frames);
}

void Runner::runFor(double seconds) {
    frames(framesFor(seconds));
}

double Runner::gameTime() const {
    return double(gameFrames()) * eng::director().getAnimationInterval();
}

std::uint64_t Runner::gameFrames() const {
    return eng::director().frameCount();
}

bool Runner::ended() const {
    return eng::director().isEnded();
}

void Runner::press(eng::Vec2 world, int id) {
    platform_->press(toView(world), id);
}

void Runner::move(eng::Vec2 world, int id) {
    platform_->move(toView(world), id);
}

void Runner::release(eng::Vec2 world, int id) {
    platform_->release(toView(world), id);
}

// Unlike press, move and release, this goes directly to the game's dispatcher on every platform,
// since the platform interface carries one touch per call and has no cancel.
void Runner::touches(eng::TouchPhase phase, const std::vector<std::pair<int, eng::Vec2>>& world) {
    std::vector<std::pair<int, eng::Vec2>> view;
    for (const auto& [id, at] : world) view.emplace_back(id, toView(at));
    auto& d = eng::director().dispatcher();
    switch (phase) {
        case eng::TouchPhase::Began: d.touchesBegan(view); break;
        case eng::TouchPhase::Moved: d.touchesMoved(view); break;
        case eng::TouchPhase::Ended: d.touchesEnded(view); break;
        case eng::TouchPhase::Cancelled: d.touchesCancelled(view); break;
    }
}

void Runner::key(int keyCode) {
    platform_->key(keyCode);
}

// The flag records what was asked for here, so held() stays true until foreground() is called.
void Runner::background() {
    held_ = true;
    platform_->background();
}

void Runner::foreground() {
    held_ = false;
    platform_->foreground();
}

// True means the picture was handed to the writer, not that the file exists. A later write failure
// shows up on standard error and in finishShots().
bool Runner::shot(const std::string& name) {
    if (options_.outDir.empty()) {
        std::fprintf(stderr, "runner: shot %s needs --out DIR\n", name.c_str());
        return false;
    }
    eng::Image* picture = platform_->picture();
    const std::string file = fileSafe(name) + ".png";
    std::string path = eng::Files::join(options_.outDir, file);
    if (!picture || picture->width() <= 0 || picture->height() <= 0) {
        std::fprintf(stderr, "runner: cannot write %s\n", path.c_str());
        return false;
    }
    std::size_t listed = 0;
    {
        std::lock_guard lock(printMutex());
        // Listed before the file is written, so entries follow the order in which pictures were
        // taken; the returned number lets the callback remove this one if writing fails.
        listed = index_.shot(file, sceneName(), gameTime());
    }
    // The picture is the platform's new copy: its pixels go to the writer
    // as they are, and the game goes on while they are encoded. The file is
    // announced, or taken off the index, once it is written or has failed.
    if (!writer_) writer_ = std::make_unique<ShotWriter>();
    // Moving the pixels avoids a copy, so the picture must not be used after this call. The
    // callback keeps its own path and entry number, and may use this object because the destructor
    // finishes the writer first.
    writer_->write(path, picture->width(), picture->height(), std::move(picture->pixels()),
                   [this, path, listed](bool ok) {
                       std::lock_guard lock(printMutex());
                       if (ok) {
                           std::fprintf(stderr, "runner: screenshot %s\n", path.c_str());
                       } else {
                           index_.unlist(listed);
                           std::fprintf(stderr, "runner: cannot write %s\n", path.c_str());
                       }
                   });
    return true;
}

int Runner::finishShots() {
    return writer_ ? writer_->finish() : 0;
}

eng::Scene* Runner::scene() const {
    return eng::director().getRunningScene();
}

std::string Runner::sceneName() const {
    return nameOf(scene());
}

// Starts are counted and remembered even without an output directory; only the picture depends on
// one.
void Runner::onSceneStart(eng::Scene* s) {
    ++sceneStarts_;
    history_.push_back(nameOf(s));
    if (options_.outDir.empty()) return;
    // A scene that starts before the previous one was fully shown still gets
    // its picture, as far as it got.
    takePendingShot(true);
    // The number keeps files in starting order and apart when a scene returns: a third start named
    // Menu gives "003-Menu".
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%03d-", ++shotCount_);
    pendingShot_ = prefix + nameOf(s);
}

// The scene-start picture is taken once the scene is fully in view: at the
// end of its first frame, or when its transition is over.
void Runner::takePendingShot(bool force) {
    if (pendingShot_.empty()) return;
    if (!force && eng::director().isInTransition()) return;
    // The name is cleared before shot() runs, because a moved-from string need not be empty and a
    // leftover name would be taken again next frame.
    std::string name = std::move(pendingShot_);
    pendingShot_.clear();
    shot(name);
}

// Forcing overrides both quiet and the interval. At 1/60 s a line is due every 300 game frames;
// remembering the last reported frame stops it from repeating while the game is paused on, say,
// frame 600.
void Runner::progress(bool force) {
    if (options_.quiet && !force) return;
    // Every 5 s of game time, which stands still while the game is paused.
    const int every = framesFor(5.0);
    const std::uint64_t frame = gameFrames();
    if (!force && (every <= 0 || frame % std::uint64_t(every) != 0 || frame == progressFrame_)) return;
    progressFrame_ = frame;
    std::lock_guard lock(printMutex());
    std::fprintf(stderr, "progress: %.1f s, frame %llu, scene %s\n", gameTime(), static_cast<unsigned long long>(frame),
                 sceneName().c_str());
}

}  // namespace runner
