/*
 * Tracks the live application objects and passes launch, background and foreground events to the
 * current one, the most recently constructed. The objects, launch record and GL attributes share
 * one registry behind a mutex, which is released before application code runs.
 */
#include "engine/application.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "engine/log.h"

namespace eng {

namespace {

struct Registry {
    std::mutex mutex;
    std::vector<Application*> live;  // in registration order; the last is current
    std::uint64_t nextSerial = 1;
    std::uint64_t launchedSerial = 0;
    GLContextAttrs attrs;
};

Registry& registry() {
    // Allocated and not deleted, so an application destroyed during static destruction can still
    // lock the registry and remove itself.
    static Registry* r = new Registry;
    return *r;
}

std::atomic<int> loadCount{0};

}  // namespace

Application::Application() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    serial_ = r.nextSerial++;
    r.live.push_back(this);
}

Application::~Application() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.live.erase(std::remove(r.live.begin(), r.live.end(), this), r.live.end());
}

Application* Application::current() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return r.live.empty() ? nullptr : r.live.back();
}

void Application::setGLContextAttrs(const GLContextAttrs& attrs) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.attrs = attrs;
}

GLContextAttrs Application::glContextAttrs() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return r.attrs;
}

void engineLoad() {
    ++loadCount;
    gameEntryHook();
}

int engineLoadCount() {
    return loadCount.load();
}

bool launchApplication() {
    Application* app = Application::current();
    if (!app) {
        log("engine: no application to launch");
        return false;
    }
    {
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        // Marking the launch before the callbacks makes a nested or repeated call return true at
        // once. Serials are compared instead of addresses, because a new application could occupy
        // an old one's memory.
        if (r.launchedSerial == app->serial_) return true;
        r.launchedSerial = app->serial_;
    }
    // Called without the lock: the application may call setGLContextAttrs() here, which would
    // deadlock on the non-recursive mutex.
    app->initGLContextAttrs();
    trace::emit("app", "launch");
    return app->didFinishLaunching();
}

void enterBackground() {
    if (Application* app = Application::current()) {
        trace::emit("app", "background");
        app->didEnterBackground();
    }
}

void enterForeground() {
    if (Application* app = Application::current()) {
        trace::emit("app", "foreground");
        app->willEnterForeground();
    }
}

}  // namespace eng
