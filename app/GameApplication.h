// The application object the engine drives: GL attributes, the launch, the
// background and foreground hooks. Exactly one exists at a time; it is held by
// a file-level owner that the entry hook (eng::gameEntryHook) fills.
//
// The shared library links this file whole. A static link (a test program)
// pulls it in only when something refers to it, e.g. ownedApplication();
// otherwise the engine's weak stand-in hook is the one that runs.
#pragma once

#include "engine/application.h"

class GameApplication : public eng::Application {
public:
    GameApplication();
    // Shuts the audio engine down.
    ~GameApplication() override;

    void initGLContextAttrs() override;
    bool didFinishLaunching() override;
    void didEnterBackground() override;
    void willEnterForeground() override;

    // Objects of this class alive right now (at most one).
    static int liveCount();
};

// The application the owner holds, or null before the entry hook has run.
GameApplication* ownedApplication();
