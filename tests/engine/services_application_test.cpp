#include <gtest/gtest.h>

#include <memory>

#include "engine/application.h"
#include "services_support.h"

namespace {

using eng::Application;
using services_test::ServicesTest;

// Records its hooks, and shuts the audio engine down when destroyed as the
// game's application does.
class RecordingApp : public Application {
public:
    // The log is borrowed and must outlive the object, because the destructor still writes to it.
    explicit RecordingApp(std::vector<std::string>* log, bool launchResult = true)
        : log_(log), launchResult_(launchResult) {}
    ~RecordingApp() override {
        eng::Audio::instance().shutdown();
        log_->push_back("destroyed");
    }
    void initGLContextAttrs() override {
        log_->push_back("glAttrs");
        eng::GLContextAttrs attrs;
        attrs.depth = 16;
        attrs.stencil = 0;
        setGLContextAttrs(attrs);
    }
    bool didFinishLaunching() override {
        log_->push_back("launch");
        return launchResult_;
    }
    void didEnterBackground() override { log_->push_back("background"); }
    void willEnterForeground() override { log_->push_back("foreground"); }

private:
    std::vector<std::string>* log_;
    bool launchResult_;
};

class ApplicationObject : public ServicesTest {
protected:
    std::vector<std::string> hooks;
};

TEST_F(ApplicationObject, OnlyTheLiveObjectIsCurrent) {
    EXPECT_EQ(Application::current(), nullptr);
    {
        RecordingApp app(&hooks);
        EXPECT_EQ(Application::current(), &app);
    }
    EXPECT_EQ(Application::current(), nullptr);
}

TEST_F(ApplicationObject, ReplacingDestroyFirstKeepsTheNewOneCurrent) {
    std::unique_ptr<RecordingApp> owner = std::make_unique<RecordingApp>(&hooks);
    eng::Audio::instance().playMusic("Bg_Zendrika.mp3", true);
    // Destroying first leaves a gap: there is no current application and audio is shut down until
    // the successor is built.
    owner.reset();
    EXPECT_EQ(Application::current(), nullptr);
    EXPECT_TRUE(eng::Audio::instance().isShutDown());
    owner = std::make_unique<RecordingApp>(&hooks);
    EXPECT_EQ(Application::current(), owner.get());
}

TEST_F(ApplicationObject, ReplacingCreateFirstKeepsTheNewOneCurrent) {
    // What `owner.reset(new App)` does: the new object exists before the old one goes.
    std::unique_ptr<RecordingApp> owner = std::make_unique<RecordingApp>(&hooks);
    RecordingApp* old = owner.get();
    // The argument is evaluated before reset deletes the old object, so the old destructor runs
    // while the new one is already current and must not clear it.
    owner.reset(new RecordingApp(&hooks));
    EXPECT_NE(owner.get(), old);
    EXPECT_EQ(Application::current(), owner.get());
    EXPECT_EQ(hooks, std::vector<std::string>{"destroyed"});

    // And when the newer one is the one destroyed, the older live one is current again.
    auto second = std::make_unique<RecordingApp>(&hooks);
    EXPECT_EQ(Application::current(), second.get());
    second.reset();
    EXPECT_EQ(Application::current(), owner.get());
}

TEST_F(ApplicationObject, LaunchAsksForGLAttributesFirstAndRunsOncePerObject) {
    EXPECT_FALSE(eng::launchApplication());  // nobody to launch
    auto app = std::make_unique<RecordingApp>(&hooks);
    EXPECT_TRUE(eng::launchApplication());
    // The second launch still reports success but runs no hooks, so the list holds a single
    // glAttrs and launch pair.
    EXPECT_TRUE(eng::launchApplication());
    EXPECT_EQ(hooks, (std::vector<std::string>{"glAttrs", "launch"}));
    EXPECT_EQ(Application::glContextAttrs().depth, 16);
    EXPECT_EQ(Application::glContextAttrs().stencil, 0);

    // A replacement object is launched again.
    app = std::make_unique<RecordingApp>(&hooks, false);
    EXPECT_FALSE(eng::launchApplication());
    // The assignment builds the replacement before deleting the old object, so "destroyed" lands
    // between the two launches.
    EXPECT_EQ(hooks, (std::vector<std::string>{"glAttrs", "launch", "destroyed", "glAttrs", "launch"}));
    // The attributes outlive the application that set them, so the 16 and 0 are replaced by
    // defaults here.
    Application::setGLContextAttrs({});
}

TEST_F(ApplicationObject, BackgroundAndForegroundReachTheCurrentObjectAndAreTraced) {
    eng::enterBackground();  // without an application: nothing happens
    auto app = std::make_unique<RecordingApp>(&hooks);
    eng::launchApplication();
    eng::enterBackground();
    eng::enterForeground();
    EXPECT_EQ(hooks, (std::vector<std::string>{"glAttrs", "launch", "background", "foreground"}));
    EXPECT_EQ(eng::trace::of("app"), (std::vector<std::string>{"launch", "background", "foreground"}));
}

TEST_F(ApplicationObject, TheLoadHookRunsTheEntryHookWhichWithoutAGameOnlyLogs) {
    // The count is compared with its earlier value, so loads that happened before this test do not
    // matter.
    const int before = eng::engineLoadCount();
    eng::engineLoad();
    EXPECT_EQ(eng::engineLoadCount(), before + 1);
    EXPECT_EQ(Application::current(), nullptr);
    // A fatal check, because the next line indexes the first entry.
    ASSERT_EQ(logLines_.size(), 1u);
    EXPECT_EQ(logLines_[0], "[log] engine: no game linked; the load hook starts nothing");
}

}  // namespace
