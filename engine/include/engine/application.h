// The application object the game derives from, and the load hook.
#pragma once

#include <cstdint>

namespace eng {

struct GLContextAttrs {
    int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8;
    bool multisampling = false;
    int multisamplingCount = 0;
};

// One current application at a time: the one registered last among those
// still alive. Replacing the object works in either order: destroying the
// old one first, or creating the new one first and then destroying the old
// one (what assigning a fresh object to an owning pointer does) both leave
// the new one current.
class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    static Application* current();

    virtual void initGLContextAttrs() {}
    // The launch: set up the game and show its first scene.
    virtual bool didFinishLaunching() = 0;
    virtual void didEnterBackground() = 0;
    virtual void willEnterForeground() = 0;

    static void setGLContextAttrs(const GLContextAttrs& attrs);
    static GLContextAttrs glContextAttrs();

private:
    friend bool launchApplication();
    std::uint64_t serial_ = 0;
};

// The game defines this: called by the engine's load hook (JNI_OnLoad when a
// JVM loads the library, engineLoad() for the runner). The engine carries a
// weak default that only logs, so engine-only programs link.
void gameEntryHook();

// The load hook: runs gameEntryHook() (once per call).
void engineLoad();
// How often the load hook has run in this process.
int engineLoadCount();

// The engine's side of the life cycle, as the host drives it (the JVM host
// once its surface exists, the runner, tests). Traced as "app launch",
// "app background", "app foreground".
//
// Asks the current application for its GL context attributes, then runs its
// launch hook. The launch runs once per application object: a second call
// for the same object does nothing and returns true. False when there is no
// application or its launch returned false.
bool launchApplication();
// Background / foreground hooks of the current application (nothing when
// there is none).
void enterBackground();
void enterForeground();

}  // namespace eng
