// The windowed backend against a real window (the tests run under Xvfb):
// its events become the game's touches, keys and life cycle the way the
// game expects them, and the window shows the renderer's own pixels.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/events.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/texture.h"
#include "host/desktop/window_platform.h"
#include "host/runner.h"
#include "support/engine_fixture.h"

namespace {

using desktop::Fit;
using desktop::fitInto;
using desktop::WindowPlatform;

struct FitCase {
    const char* name;
    // Size of the area the 768 x 1024 game view has to fit into.
    float areaW, areaH;
    // In the order x, y, scale: the left and top margins, then the factor applied to the view.
    Fit expected;
};

class FitTable : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitTable, KeepsTheAspectAndCentres) {
    const FitCase& c = GetParam();
    // The smaller of the two ratios wins and the spare room is halved. For 768 x 512 the ratios
    // are 1 and 0.5, so the scale is 0.5, the picture is 384 wide and x is (768 - 384) / 2 = 192.
    const Fit f = fitInto({768, 1024}, c.areaW, c.areaH);
    EXPECT_FLOAT_EQ(f.scale, c.expected.scale);
    EXPECT_FLOAT_EQ(f.x, c.expected.x);
    EXPECT_FLOAT_EQ(f.y, c.expected.y);
}

// The row names become part of the test names, so they must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Areas, FitTable,
                         ::testing::Values(FitCase{"Exact", 768, 1024, {0, 0, 1}},
                                           FitCase{"HalfHeightDisplay", 768, 512, {192, 0, 0.5f}},
                                           FitCase{"NarrowWindow", 384, 1024, {0, 256, 0.5f}},
                                           FitCase{"WideWindow", 1000, 1024, {116, 0, 1}},
                                           FitCase{"LargerThanTheGame", 1536, 2048, {0, 0, 2}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Counts the life-cycle hooks the window calls.
class HookCounter : public eng::Application {
public:
    int backgrounds = 0, foregrounds = 0;
    bool didFinishLaunching() override { return true; }
    void didEnterBackground() override { ++backgrounds; }
    void willEnterForeground() override { ++foregrounds; }
};

class WindowTest : public eng::test::EngineFixture {
protected:
    // The engine's view has the same 384 x 512 size that SetUp asks of the window, so one window
    // pixel is one view unit and the expected positions need no scaling.
    WindowTest() : EngineFixture({384, 512}) {}

    void SetUp() override {
        EngineFixture::SetUp();
        runner::Options o;
        o.size = {384, 512};
        window_ = std::make_unique<WindowPlatform>(WindowPlatform::Settings{.paced = false});
        ASSERT_TRUE(window_->open(o)) << SDL_GetError();
        scene_ = eng::Scene::create();
        auto* touches = eng::MultiTouchListener::create();
        // Builds one handler per phase, each writing a line such as "began 0 100,462" to seen_.
        // The phase is captured as a pointer, which is fine for string literals, and coordinates
        // are cut to whole numbers.
        auto record = [this](const char* phase) {
            return [this, phase](const std::vector<eng::Touch>& ts) {
                for (const eng::Touch& t : ts)
                    seen_.push_back(std::string(phase) + " " + std::to_string(t.id) + " " +
                                    std::to_string(int(t.location.x)) + "," + std::to_string(int(t.location.y)));
            };
        };
        touches->onBegan = record("began");
        touches->onMoved = record("moved");
        touches->onEnded = record("ended");
        touches->onCancelled = record("cancelled");
        eng::director().dispatcher().add(touches, scene_);
        auto* keys = eng::KeyListener::create();
        keys->onReleased = [this](int code) { seen_.push_back("key " + std::to_string(code)); };
        eng::director().dispatcher().add(keys, scene_);
        runScene(scene_);
    }

    void TearDown() override {
        // The window goes before the engine state it works with, which the base class tears down.
        window_.reset();
        EngineFixture::TearDown();
    }

    // One frame of the host's loop: the window's events, the frame, the showing.
    void hostFrame() {
        // The order matters: events queued since the last frame must be in the engine before the
        // frame runs, and the picture can be shown only once it is drawn.
        window_->beforeFrame();
        eng::director().runFrame();
        window_->afterFrame();
    }

    void pushEvent(SDL_Event e) {
        // A window event has to carry the id of the window it is about. The event was passed by
        // value, so the caller's copy stays as it was.
        if (e.type == SDL_WINDOWEVENT) e.window.windowID = SDL_GetWindowID(window_->window());
        // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a
        // negative number on error.
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    // SDL gives finger positions as fractions of the window from 0 to 1, with y counted from the
    // top; 0.25, 0.5 means pixel 96, 256 here.
    static SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 7;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }
    static SDL_Event windowEvent(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        return e;
    }
    // Only the release is made, because the fixture's key listener records releases.
    static SDL_Event keyUp(SDL_Keycode sym) {
        SDL_Event e{};
        e.type = SDL_KEYUP;
        e.key.state = SDL_RELEASED;
        e.key.keysym.sym = sym;
        return e;
    }

    std::unique_ptr<WindowPlatform> window_;
    eng::Scene* scene_ = nullptr;
    std::vector<std::string> seen_;
};

TEST_F(WindowTest, TheWindowHasTheGamesSizeWhereTheDisplayIsLargeEnough) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_->window(), &w, &h);
    EXPECT_EQ(w, 384);
    EXPECT_EQ(h, 512);
    // At this size the two mappings are the identity; other scales and margins are covered by the
    // fit table.
    EXPECT_EQ(window_->toView(100, 50), (eng::Vec2{100, 50}));
    EXPECT_EQ(window_->toWindow({100, 50}), (eng::Vec2{100, 50}));
}

TEST_F(WindowTest, TheMousePressMoveAndReleaseAreOneTouchAtTheViewsPlace) {
    // Through the platform interface: the window's own mouse events.
    window_->press({100, 50}, 0);
    hostFrame();
    window_->move({120, 60}, 0);
    hostFrame();
    window_->release({130, 70}, 0);
    hostFrame();
    // World y counts up from the bottom of the 512-high view.
    EXPECT_EQ(seen_, (std::vector<std::string>{"began 0 100,462", "moved 0 120,452", "ended 0 130,442"}));
}

TEST_F(WindowTest, EachFingerIsItsOwnTouchBesideTheMouse) {
    window_->press({10, 10}, 0);  // the mouse holds id 0
    // Finger 500 is at 0.25 * 384 = 96 and 512 - 0.5 * 512 = 256; finger 900 is at 192 and 512 -
    // 128 = 384. SDL's own ids are mapped to small touch ids, and as the mouse holds 0 they get 1
    // and 2.
    pushEvent(finger(SDL_FINGERDOWN, 500, 0.25f, 0.5f));
    pushEvent(finger(SDL_FINGERDOWN, 900, 0.5f, 0.25f));
    hostFrame();
    pushEvent(finger(SDL_FINGERUP, 500, 0.25f, 0.5f));
    hostFrame();
    // The freed id goes to the next finger.
    pushEvent(finger(SDL_FINGERDOWN, 77, 0.75f, 0.75f));
    pushEvent(finger(SDL_FINGERMOTION, 900, 0.5f, 0.5f));
    hostFrame();
    EXPECT_EQ(seen_, (std::vector<std::string>{"began 0 10,502", "began 1 96,256", "began 2 192,384", "ended 1 96,256",
                                               "began 1 288,128", "moved 2 192,256"}));
}

TEST_F(WindowTest, LosingTheMouseMidDragCancelsTheTouch) {
    window_->press({100, 50}, 0);
    hostFrame();
    window_->move({200, 50}, 0);
    // Move and leave arrive in the same frame. The move is still delivered, and the cancel then
    // reports the last known place, x = 200.
    pushEvent(windowEvent(SDL_WINDOWEVENT_LEAVE));
    hostFrame();
    // The release outside belongs to no touch any more.
    window_->release({300, 50}, 0);
    hostFrame();
    EXPECT_EQ(seen_, (std::vector<std::string>{"began 0 100,462", "moved 0 200,462", "cancelled 0 200,462"}));
}

TEST_F(WindowTest, EscapeBackspaceAndTheBackKeyAreTheBackKey) {
    // The letter a is the control: it must produce nothing. Three mapped keys and the key() call
    // below make the four entries expected.
    for (SDL_Keycode sym : {SDLK_ESCAPE, SDLK_BACKSPACE, SDLK_AC_BACK, SDLK_a}) pushEvent(keyUp(sym));
    window_->key(eng::kKeyBack);
    hostFrame();
    const std::string back = "key " + std::to_string(eng::kKeyBack);
    EXPECT_EQ(seen_, (std::vector<std::string>{back, back, back, back}));
}

TEST_F(WindowTest, MinimisingAndLosingFocusCallTheBackgroundHookOnceAndRestoringTheForegroundHook) {
    // The hooks reach this object although it is never handed to the window: creating it is enough
    // to make it the application.
    HookCounter app;
    window_->press({100, 50}, 0);
    hostFrame();
    pushEvent(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    // Minimising a window usually brings both events. The second finds the window already in the
    // background and must not call the hook again; the same holds for the pair that brings it
    // back.
    pushEvent(windowEvent(SDL_WINDOWEVENT_MINIMIZED));
    hostFrame();
    EXPECT_EQ(app.backgrounds, 1);
    EXPECT_TRUE(window_->inBackground());
    // A finger down as the window went away is cancelled.
    EXPECT_EQ(seen_.back(), "cancelled 0 100,462");
    pushEvent(windowEvent(SDL_WINDOWEVENT_RESTORED));
    pushEvent(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    hostFrame();
    EXPECT_EQ(app.foregrounds, 1);
    EXPECT_FALSE(window_->inBackground());
    // Through the platform interface, as a script's steps.
    window_->background();
    hostFrame();
    window_->foreground();
    hostFrame();
    EXPECT_EQ(app.backgrounds, 2);
    EXPECT_EQ(app.foregrounds, 2);
    EXPECT_EQ(traced("app"), (std::vector<std::string>{"background", "foreground", "background", "foreground"}));
}

TEST_F(WindowTest, TheWindowShowsTheRenderersPixels) {
    // Four quarters of different colours and a half-transparent stripe.
    eng::Image* img = eng::Image::create(384, 512);
    auto& px = img->pixels();
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 384; ++x) {
            // Four bytes per pixel in the order red, green, blue, alpha, rows of 384 pixels
            // without padding.
            std::uint8_t* p = &px[std::size_t(y * 384 + x) * 4];
            p[0] = std::uint8_t(x < 192 ? 230 : 20);
            p[1] = std::uint8_t(y < 256 ? 40 : 200);
            // Blue changes from pixel to pixel, so a picture that is shifted, mirrored or smoothed
            // by scaling would not compare equal.
            p[2] = std::uint8_t((x * 7 + y * 3) & 0xff);
            p[3] = std::uint8_t(y > 100 && y < 120 ? 128 : 255);
        }
    auto* sprite = eng::Sprite::createWithTexture(eng::TextureCache::instance().addImage(img, "quarters"));
    // The middle of the 384 x 512 view, so the sprite covers it exactly.
    sprite->setPosition({192, 256});
    scene_->addChild(sprite);
    hostFrame();
    eng::Image* shown = window_->picture();
    eng::Image* drawn = eng::Renderer::instance().screenshot();
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(drawn, nullptr);
    ASSERT_EQ(shown->width(), drawn->width());
    ASSERT_EQ(shown->height(), drawn->height());
    EXPECT_EQ(shown->pixels(), drawn->pixels());
    // Guards against two equal but blank pictures: the points lie in different halves both across
    // and down, so their colours must differ.
    EXPECT_NE(drawn->rgbaAt(10, 300), drawn->rgbaAt(300, 10));
}

TEST_F(WindowTest, ClosingTheWindowEndsTheMainLoop) {
    SDL_Event quit{};
    // A quit event belongs to the whole program, so pushEvent() leaves it without a window id.
    quit.type = SDL_QUIT;
    pushEvent(quit);
    hostFrame();
    EXPECT_TRUE(eng::director().isEnded());
}

}  // namespace
