// The application object the game derives from, and the load hook.
#pragma once

namespace eng {

struct GLContextAttrs {
    int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8;
    bool multisampling = false;
};

// One current application at a time. Creating a second one while one is
// registered is a programming error; the game's entry hook destroys the old
// one first.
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
};

// The game defines this: called by the engine's load hook (JNI_OnLoad when a
// JVM loads the library, engineLoad() for the runner).
void gameEntryHook();

// Runs the load hook once per call: gameEntryHook().
void engineLoad();

}  // namespace eng
