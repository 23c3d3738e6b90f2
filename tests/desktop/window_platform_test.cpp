// The windowed backend against a real window (the tests run under Xvfb):
// its events become the game's touches, keys and life cycle the way the
// game expects them, and the window shows the renderer's own pixels.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "allocation_counter.h"
#include "engine/action.h"
#include "engine/application.h"
#include "engine/events.h"
#include "engine/files.h"
#include "engine/host_link.h"
#include "engine/platform.h"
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

// The braces of expected read x, y, scale: where the scaled game lies inside the area, and by how
// much it was scaled.
struct FitCase {
    const char* name;
    float areaW, areaH;
    Fit expected;
};

class FitTable : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitTable, KeepsTheAspectAndCentres) {
    const FitCase& c = GetParam();
    // The smaller of the two ratios gives the scale, and the space left over is halved. For an
    // area of 768 by 512 the ratios are 1 and 0.5, so the game becomes 384 wide and x is (768 -
    // 384) / 2 = 192. For 1000 by 1024 the scale is 1 and x is (1000 - 768) / 2 = 116.
    const Fit f = fitInto({768, 1024}, c.areaW, c.areaH);
    EXPECT_FLOAT_EQ(f.scale, c.expected.scale);
    EXPECT_FLOAT_EQ(f.x, c.expected.x);
    EXPECT_FLOAT_EQ(f.y, c.expected.y);
}

INSTANTIATE_TEST_SUITE_P(Areas, FitTable,
                         ::testing::Values(FitCase{"Exact", 768, 1024, {0, 0, 1}},
                                           FitCase{"HalfHeightDisplay", 768, 512, {192, 0, 0.5f}},
                                           FitCase{"NarrowWindow", 384, 1024, {0, 256, 0.5f}},
                                           FitCase{"WideWindow", 1000, 1024, {116, 0, 1}},
                                           FitCase{"LargerThanTheGame", 1536, 2048, {0, 0, 2}}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the first window, its least size, its icon ----------------------------------

struct FirstWindowCase {
    const char* name;
    eng::Size game;
    SDL_Rect usable;
    desktop::Borders borders;
    SDL_Rect expected;
};

// The expected rectangle is the window's content without its decorations, so the title bar and
// frame have to be taken off the usable area before the game is scaled into it.
class FirstWindowTable : public ::testing::TestWithParam<FirstWindowCase> {};

TEST_P(FirstWindowTable, TheWindowAndItsDecorationsFitTheUsableArea) {
    const FirstWindowCase& c = GetParam();
    // Traced for the laptop: 741 rows less 30 and 1 for the borders leave 710, and 768 * 710 /
    // 1024 is 532.5, expected as 533. The content starts at y = 27 + 30 = 57. On the large display
    // the game already fits, so it keeps its 768 by 1024 and is not scaled up.
    const SDL_Rect r = desktop::firstWindow(c.game, c.usable, c.borders);
    EXPECT_EQ(r.x, c.expected.x);
    EXPECT_EQ(r.y, c.expected.y);
    EXPECT_EQ(r.w, c.expected.w);
    EXPECT_EQ(r.h, c.expected.h);
    // With an unknown display the position is SDL's marker for a centred window and not a
    // coordinate, so comparing it with the usable area would mean nothing. Otherwise the content
    // rectangle is widened by its borders on all four sides and must still lie inside the area.
    if (c.usable.w > 0) {
        EXPECT_GE(r.x - c.borders.left, c.usable.x);
        EXPECT_GE(r.y - c.borders.top, c.usable.y);
        EXPECT_LE(r.x + r.w + c.borders.right, c.usable.x + c.usable.w);
        EXPECT_LE(r.y + r.h + c.borders.bottom, c.usable.y + c.usable.h);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Displays, FirstWindowTable,
    ::testing::Values(
        // A laptop: a 27-pixel panel on top, a 30-pixel title bar, 1-pixel frame.
        FirstWindowCase{
            "LaptopWithPanelAndTitleBar", {768, 1024}, {0, 27, 1366, 741}, {30, 1, 1, 1}, {416, 57, 533, 710}},
        FirstWindowCase{"LargeDisplay", {768, 1024}, {0, 0, 1920, 2160}, {30, 1, 1, 1}, {576, 582, 768, 1024}},
        FirstWindowCase{"NoDecorations", {768, 1024}, {0, 0, 1280, 1024}, {}, {256, 0, 768, 1024}},
        FirstWindowCase{
            "SecondDisplayToTheRight", {1024, 768}, {1920, 0, 1280, 720}, {24, 0, 0, 0}, {2096, 24, 928, 696}},
        // Nothing known of the display: the game's size, centred by the system.
        FirstWindowCase{"UnknownDisplay",
                        {384, 512},
                        {0, 0, 0, 0},
                        {},
                        {int(SDL_WINDOWPOS_CENTERED), int(SDL_WINDOWPOS_CENTERED), 384, 512}}),
    [](const auto& info) { return std::string(info.param.name); });

// The shorter side is held at 240 and the other follows the game's aspect: 240 / 768 * 1024 = 320.
// A first window that is already smaller, such as 150 by 200, becomes the limit itself, since a
// least size above the first size would contradict it.
TEST(WindowLimits, TheLeastWindowShowsTheGameAtAReadableSizeUnlessTheFirstIsSmaller) {
    EXPECT_EQ(desktop::minimumWindow({768, 1024}, {768, 1024}).x, 240);
    EXPECT_EQ(desktop::minimumWindow({768, 1024}, {768, 1024}).y, 320);
    EXPECT_EQ(desktop::minimumWindow({1024, 768}, {1024, 768}).x, 320);
    EXPECT_EQ(desktop::minimumWindow({1024, 768}, {1024, 768}).y, 240);
    EXPECT_EQ(desktop::minimumWindow({768, 1024}, {150, 200}).x, 150);
    EXPECT_EQ(desktop::minimumWindow({768, 1024}, {150, 200}).y, 200);
}

TEST(WindowIcon, IsARoundPictureWithSmoothEdgesOnAClearGround) {
    constexpr int kSide = 64;
    const std::vector<std::uint32_t> icon = desktop::iconPicture(kSide);
    ASSERT_EQ(icon.size(), std::size_t(kSide * kSide));
    // Pixels lie row by row, so the pixel at (x, y) is number y * 64 + x. Alpha sits in the top
    // eight bits of each 32-bit value.
    auto at = [&](int x, int y) { return icon[std::size_t(y * kSide + x)]; };
    auto alpha = [](std::uint32_t p) { return p >> 24; };
    // The first corner spells out std::pair because the element type is deduced from it; the bare
    // braces after it could not give a type on their own.
    for (auto [x, y] : {std::pair{0, 0}, {kSide - 1, 0}, {0, kSide - 1}, {kSide - 1, kSide - 1}})
        EXPECT_EQ(alpha(at(x, y)), 0u) << x << "," << y;
    EXPECT_EQ(alpha(at(kSide / 2, kSide / 2)), 255u);
    std::set<std::uint32_t> colours;
    int partly = 0;
    for (std::uint32_t p : icon) {
        // Colours are gathered from fully opaque pixels, so the blended shades of the rim cannot
        // make a flat disc pass as a picture.
        if (alpha(p) == 255) colours.insert(p);
        partly += alpha(p) > 0 && alpha(p) < 255;
    }
    EXPECT_GE(colours.size(), 3u);  // more than a flat disc
    EXPECT_GT(partly, kSide);       // a smooth rim all round
}

// ---- which rows a frame puts into the window's texture ----------------------------

struct UploadCase {
    const char* name;
    std::uint64_t frame;
    // Number of the frame the texture holds at present; empty as long as nothing has been put into
    // it.
    std::optional<std::uint64_t> uploaded;
    int changedTop, changedBottom;
    desktop::Upload expected;
};

class UploadTable : public ::testing::TestWithParam<UploadCase> {};

TEST_P(UploadTable, OnlyTheChangedRowsOfTheNextFrame) {
    const UploadCase& c = GetParam();
    // The last argument is the screen's height, 512 rows. The changed rows are enough just when
    // frame is uploaded + 1: 8 after 7 gives rows 100 to 120, while 9 after 7 gives all 512. The
    // same number again gives an empty range whatever rows are named, and -5 to 900 is cut to 0 to
    // 512.
    const desktop::Upload u = desktop::rowsToUpload(c.frame, c.uploaded, c.changedTop, c.changedBottom, 512);
    EXPECT_EQ(u.top, c.expected.top);
    EXPECT_EQ(u.bottom, c.expected.bottom);
}

INSTANTIATE_TEST_SUITE_P(Frames, UploadTable,
                         ::testing::Values(UploadCase{"FirstFrame", 1, std::nullopt, 100, 120, {0, 512}},
                                           UploadCase{"NextFrame", 8, 7, 100, 120, {100, 120}},
                                           UploadCase{"NothingChanged", 8, 7, 0, 0, {0, 0}},
                                           UploadCase{"SameFrameAgain", 7, 7, 0, 512, {0, 0}},
                                           // The rows are against the frame before: after a missed
                                           // frame they do not say what the texture lacks.
                                           UploadCase{"AfterAMissedFrame", 9, 7, 100, 120, {0, 512}},
                                           UploadCase{"RowsPastTheScreen", 8, 7, -5, 900, {0, 512}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Counts the life-cycle hooks the window calls.
class HookCounter : public eng::Application {
public:
    // Plain totals, so a test can tell a hook called twice for one change from a hook called once.
    int backgrounds = 0, foregrounds = 0;
    bool didFinishLaunching() override { return true; }
    void didEnterBackground() override { ++backgrounds; }
    void willEnterForeground() override { ++foregrounds; }
};

// Runs a real window on top of the engine fixture. Listeners on the scene write what reaches the
// game into seen_ as short texts, which the tests then compare whole, so a missing, extra or
// misplaced event shows up.
class WindowTest : public eng::test::EngineFixture {
protected:
    // The same size as the window asked for in SetUp(). With both at 384 by 512 a window point
    // equals a view point, and the tests can write expected places without any scaling.
    WindowTest() : EngineFixture({384, 512}) {}

    void SetUp() override {
        // The engine has to be up before the window opens, and the window before the scene runs,
        // since runScene() comes last and the listeners must already be attached by then.
        EngineFixture::SetUp();
        runner::Options o;
        o.size = {384, 512};
        window_ = std::make_unique<WindowPlatform>(settings_);
        ASSERT_TRUE(window_->open(o)) << SDL_GetError();
        scene_ = eng::Scene::create();
        auto* touches = eng::MultiTouchListener::create();
        // Builds one listener call-back for each phase. A touch is written as phase, id and place,
        // for example "began 0 100,462", with the coordinates cut to whole numbers; a test that
        // needs fractions adds a listener of its own.
        auto record = [this](const char* phase) {
            // The phase is captured by value, because record's own parameter is gone once the
            // inner function has been returned. It points to a string literal, which lives as long
            // as the program.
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
        // Keys go into the same list as touches, so their order relative to each other is kept
        // too.
        keys->onReleased = [this](int code) { seen_.push_back("key " + std::to_string(code)); };
        eng::director().dispatcher().add(keys, scene_);
        runScene(scene_);
    }

    void TearDown() override {
        // Taken down in the reverse order of SetUp(): the window goes while the engine it serves
        // is still there.
        window_.reset();
        EngineFixture::TearDown();
    }

    // One frame of the host's loop: the window's events, the frame, the showing.
    void hostFrame() {
        // The window's events are taken in ahead of the engine's frame, so a press or a pushed
        // event shows in seen_ after a single call. ShowingAFrameAllocatesNothing repeats these
        // three steps by hand to measure the last one; keep the two in step.
        window_->beforeFrame();
        eng::director().runFrame();
        window_->afterFrame();
    }

    // The event is a copy, so filling in the id leaves the caller's event alone. SDL's window
    // events name their window by id, and the helpers below build them without one. SDL_PushEvent
    // returns 1 when the event was queued, 0 when a filter dropped it and a negative number on
    // failure.
    void pushEvent(SDL_Event e) {
        if (e.type == SDL_WINDOWEVENT) e.window.windowID = SDL_GetWindowID(window_->window());
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    // SDL gives finger places as fractions of the window from 0 to 1, not in pixels: x = 0.25 in
    // the 384-wide window is 96. The touch device is the same for all fingers, so the finger id is
    // what tells them apart.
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
    // Carries no modifiers, since the braces set every other field to zero.
    static SDL_Event keyUp(SDL_Keycode sym) {
        SDL_Event e{};
        e.type = SDL_KEYUP;
        e.key.state = SDL_RELEASED;
        e.key.keysym.sym = sym;
        return e;
    }

    // A coloured square drawn over the scene, so that frames differ.
    eng::Sprite* square() {
        eng::Image* img = eng::Image::create(32, 32);
        // Four bytes make a pixel, in the order red, green, blue, alpha. The square is opaque, so
        // its colour does not depend on what lies below.
        for (std::size_t i = 0; i < img->pixels().size(); i += 4) {
            img->pixels()[i] = 250;
            img->pixels()[i + 1] = 120;
            img->pixels()[i + 2] = 30;
            img->pixels()[i + 3] = 255;
        }
        auto* sprite = eng::Sprite::createWithTexture(eng::TextureCache::instance().addImage(img, "square"));
        sprite->setPosition({50, 50});
        scene_->addChild(sprite);
        return sprite;
    }
    // The window's picture is the renderer's.
    void expectTheRenderersPicture() {
        // The window's picture is taken first, then the renderer's, and their bytes must be equal
        // without any tolerance. The null checks stop this helper before the pointers are used,
        // but they do not stop the test that called it.
        eng::Image* shown = window_->picture();
        eng::Image* drawn = eng::Renderer::instance().screenshot();
        ASSERT_NE(shown, nullptr);
        ASSERT_NE(drawn, nullptr);
        EXPECT_EQ(shown->pixels(), drawn->pixels());
    }

    // Handed to the window's constructor in SetUp(). A derived fixture therefore changes it in its
    // own constructor; a change in a test's body would come after the window was built.
    WindowPlatform::Settings settings_{.paced = false};
    std::unique_ptr<WindowPlatform> window_;
    eng::Scene* scene_ = nullptr;
    std::vector<std::string> seen_;
};

TEST_F(WindowTest, TheWindowHasTheGamesSizeWhereTheDisplayIsLargeEnough) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_->window(), &w, &h);
    EXPECT_EQ(w, 384);
    EXPECT_EQ(h, 512);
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
    // The mouse has id 0, so the fingers get the lowest free ids, 1 and 2, in the order they go
    // down; SDL's own numbers 500 and 900 never reach the game. Finger 500 lands at 0.25 * 384 =
    // 96 and 512 - 0.5 * 512 = 256.
    pushEvent(finger(SDL_FINGERDOWN, 500, 0.25f, 0.5f));
    pushEvent(finger(SDL_FINGERDOWN, 900, 0.5f, 0.25f));
    hostFrame();
    pushEvent(finger(SDL_FINGERUP, 500, 0.25f, 0.5f));
    hostFrame();
    // The freed id goes to the next finger.
    pushEvent(finger(SDL_FINGERDOWN, 77, 0.75f, 0.75f));
    // Finger 900 still has id 2 although id 1 has changed hands in between: an id stays with its
    // finger until that finger goes up.
    pushEvent(finger(SDL_FINGERMOTION, 900, 0.5f, 0.5f));
    hostFrame();
    EXPECT_EQ(seen_, (std::vector<std::string>{"began 0 10,502", "began 1 96,256", "began 2 192,384", "ended 1 96,256",
                                               "began 1 288,128", "moved 2 192,256"}));
}

TEST_F(WindowTest, LosingTheMouseMidDragCancelsTheTouch) {
    window_->press({100, 50}, 0);
    hostFrame();
    window_->move({200, 50}, 0);
    // The move is still reported before the cancel, and the cancel carries the last known place,
    // 200,462. The game thus sees the touch end just once, and the later release adds nothing to
    // seen_.
    pushEvent(windowEvent(SDL_WINDOWEVENT_LEAVE));
    hostFrame();
    // The release outside belongs to no touch any more.
    window_->release({300, 50}, 0);
    hostFrame();
    EXPECT_EQ(seen_, (std::vector<std::string>{"began 0 100,462", "moved 0 200,462", "cancelled 0 200,462"}));
}

TEST_F(WindowTest, EscapeBackspaceAndTheBackKeyAreTheBackKey) {
    // The letter is the counter-example: four keys go up here and three of them count. The fourth
    // entry expected below comes from the direct call of key().
    for (SDL_Keycode sym : {SDLK_ESCAPE, SDLK_BACKSPACE, SDLK_AC_BACK, SDLK_a}) pushEvent(keyUp(sym));
    window_->key(eng::kKeyBack);
    hostFrame();
    const std::string back = "key " + std::to_string(eng::kKeyBack);
    EXPECT_EQ(seen_, (std::vector<std::string>{back, back, back, back}));
}

TEST_F(WindowTest, MinimisingAndLosingFocusCallTheBackgroundHookOnceAndRestoringTheForegroundHook) {
    // The test just constructs the application and hands it to nobody. It has to exist before the
    // events are handled, or there would be nothing to count the hooks.
    HookCounter app;
    window_->press({100, 50}, 0);
    hostFrame();
    // Losing focus and being minimised arrive together for one change of state, and so do the two
    // events on the way back. The window has to remember that it is in the background already, or
    // each pair would call its hook twice.
    pushEvent(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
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
            // Rows follow one another without padding, so pixel (x, y) starts at byte (y * 384 +
            // x) * 4.
            std::uint8_t* p = &px[std::size_t(y * 384 + x) * 4];
            p[0] = std::uint8_t(x < 192 ? 230 : 20);
            p[1] = std::uint8_t(y < 256 ? 40 : 200);
            // Blue changes from pixel to pixel, by 7 to the right and by 3 downwards, modulo 256.
            // A picture shifted by one column or row would therefore not compare equal, as it
            // could with flat quarters.
            p[2] = std::uint8_t((x * 7 + y * 3) & 0xff);
            p[3] = std::uint8_t(y > 100 && y < 120 ? 128 : 255);
        }
    auto* sprite = eng::Sprite::createWithTexture(eng::TextureCache::instance().addImage(img, "quarters"));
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
    // Guards against two blank pictures that match each other. The points lie in the left and
    // right halves, where red is 230 and 20, and outside the half-transparent stripe.
    EXPECT_NE(drawn->rgbaAt(10, 300), drawn->rgbaAt(300, 10));
}

TEST_F(WindowTest, ClosingTheWindowEndsTheMainLoop) {
    // A quit event belongs to no window, so pushEvent() leaves it without an id. One host frame is
    // enough for the director to be ended.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    pushEvent(quit);
    hostFrame();
    EXPECT_TRUE(eng::director().isEnded());
}

// The fractions are quarters and eighths, which a float holds exactly, so 512 - 50.75 = 461.25 can
// be compared for equality.
TEST_F(WindowTest, APointerGivenThroughTheInterfaceKeepsItsExactPlace) {
    std::vector<eng::Vec2> places;
    auto* exact = eng::MultiTouchListener::create();
    exact->onBegan = [&](const std::vector<eng::Touch>& ts) { places.push_back(ts.front().location); };
    // Presses and moves share one call-back and releases have none. That makes three places from
    // four calls, and also shows that a press and a move within one frame are not merged.
    exact->onMoved = exact->onBegan;
    eng::director().dispatcher().add(exact, scene_);
    window_->press({100.25f, 50.75f}, 0);
    window_->move({120.5f, 60.125f}, 0);
    hostFrame();
    window_->release({120.5f, 60.125f}, 0);
    window_->press({30.375f, 40.5f}, 2);
    hostFrame();
    ASSERT_EQ(places.size(), 3u);
    EXPECT_EQ(places[0], (eng::Vec2{100.25f, 512 - 50.75f}));
    EXPECT_EQ(places[1], (eng::Vec2{120.5f, 512 - 60.125f}));
    EXPECT_EQ(places[2], (eng::Vec2{30.375f, 512 - 40.5f}));
}

TEST_F(WindowTest, APausedGameShowsNothingNewButIsRepaintedWhenExposed) {
    square();
    hostFrame();
    // Both counters run on from the window's opening, so the tests take their values at a known
    // point and compare the differences.
    const std::uint64_t presents = window_->presents();
    const std::uint64_t rows = window_->rowsUploaded();
    EXPECT_GE(presents, 1u);
    // Paused: the game's loop stands still and the window waits.
    eng::director().stopAnimation();
    for (int i = 0; i < 5; ++i) hostFrame();
    EXPECT_EQ(window_->presents(), presents);
    EXPECT_EQ(window_->rowsUploaded(), rows);
    // Another window went over it: the last frame is shown again, from the
    // texture (no rows go in).
    pushEvent(windowEvent(SDL_WINDOWEVENT_EXPOSED));
    hostFrame();
    EXPECT_EQ(window_->presents(), presents + 1);
    EXPECT_EQ(window_->rowsUploaded(), rows);
    expectTheRenderersPicture();
    // Leaves the director running again, as the test found it.
    eng::director().startAnimation();
}

TEST_F(WindowTest, AMinimisedWindowDrawsNothingAndShowsTheNewestFrameWhenRestored) {
    eng::Sprite* moving = square();
    hostFrame();
    const std::uint64_t presents = window_->presents();
    pushEvent(windowEvent(SDL_WINDOWEVENT_MINIMIZED));
    // The sprite moves before each frame, so there is something new to show each time; the number
    // of presents stays the same because the window is hidden and not because the picture is
    // unchanged.
    for (int i = 0; i < 5; ++i) {
        moving->setPosition({60.f + 20.f * float(i), 80});
        hostFrame();
    }
    EXPECT_TRUE(window_->hidden());
    EXPECT_EQ(window_->presents(), presents);
    // Read after the hidden frames, so the difference below belongs to the restored frame alone.
    // By then the texture is several frames behind, and the changed rows of the last one would not
    // bring it up to date.
    const std::uint64_t rows = window_->rowsUploaded();
    pushEvent(windowEvent(SDL_WINDOWEVENT_RESTORED));
    hostFrame();
    EXPECT_FALSE(window_->hidden());
    EXPECT_EQ(window_->presents(), presents + 1);
    // The frames it missed: the whole screen goes in again.
    EXPECT_EQ(window_->rowsUploaded(), rows + 512);
    expectTheRenderersPicture();
}

TEST_F(WindowTest, ShowingAFrameAllocatesNothing) {
    eng::Sprite* moving = square();
    // The first frames may set up textures and buffers, so they run before the counting starts.
    for (int i = 0; i < 3; ++i) hostFrame();
    long during = 0;
    for (int i = 0; i < 10; ++i) {
        moving->setPosition({60.f + 7.f * float(i), 80});
        window_->beforeFrame();
        eng::director().runFrame();
        // Only afterFrame() lies between the two readings; what the engine allocates while it runs
        // a frame is not counted. The sprite moves each time, so there are changed rows to show.
        const long before = desktop::test::allocations();
        window_->afterFrame();
        during += desktop::test::allocations() - before;
    }
    EXPECT_EQ(during, 0);
}

TEST_F(WindowTest, F11AndAltEnterToggleFullScreenAndPlainEnterDoesNot) {
    auto keyDown = [](SDL_Keycode sym, Uint16 mod) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        return e;
    };
    // The full-screen desktop mode of SDL contains this bit as well, so the test holds for either
    // kind of full screen.
    auto full = [this] { return (SDL_GetWindowFlags(window_->window()) & SDL_WINDOW_FULLSCREEN) != 0; };
    ASSERT_FALSE(full());
    // Each step starts from the state the one before left: on, off, on, still on, off. Plain Enter
    // comes while the screen is full, so a wrong toggle would turn it off and be noticed.
    const std::vector<std::pair<SDL_Event, bool>> steps = {
        {keyDown(SDLK_F11, KMOD_NONE), true},       {keyDown(SDLK_F11, KMOD_NONE), false},
        {keyDown(SDLK_RETURN, KMOD_LALT), true},    {keyDown(SDLK_RETURN, KMOD_NONE), true},
        {keyDown(SDLK_KP_ENTER, KMOD_RALT), false},
    };
    for (const auto& [event, fullAfter] : steps) {
        // Given straight to the window and not through SDL's queue, so the flags can be read after
        // each key without running a frame.
        window_->handle(event);
        EXPECT_EQ(full(), fullAfter) << SDL_GetKeyName(event.key.keysym.sym);
    }
    // Keys that toggle the screen are no back key.
    EXPECT_TRUE(seen_.empty());
}

TEST_F(WindowTest, TheWindowCannotBeMadeTooSmallToPlay) {
    int w = 0, h = 0;
    SDL_GetWindowMinimumSize(window_->window(), &w, &h);
    // The game here is 384 by 512: the shorter side becomes 240 and the other 240 / 384 * 512 =
    // 320.
    EXPECT_EQ(w, 240);
    EXPECT_EQ(h, 320);
}

// The game's time: --seconds counts frames of the game's clock.
class TimedWindowTest : public WindowTest {
protected:
    // Set in the constructor because SetUp() builds the window from settings_ afterwards.
    TimedWindowTest() { settings_.quitAfterFrames = 10; }
};

TEST_F(TimedWindowTest, TheTimeLimitCountsGameTimeNotThePause) {
    // The window opened at frame 0 of the game.
    while (eng::director().frameCount() < 9) hostFrame();
    eng::director().stopAnimation();
    for (int i = 0; i < 20; ++i) hostFrame();
    EXPECT_FALSE(window_->timeUp());
    EXPECT_FALSE(eng::director().isEnded());
    eng::director().startAnimation();
    hostFrame();
    EXPECT_TRUE(window_->timeUp());
    EXPECT_TRUE(eng::director().isEnded());
}

// Store pages (More games, Rate) and the game's other links reach one opener.
class LinkWindowTest : public WindowTest {
protected:
    LinkWindowTest() {
        // The process id in the name keeps test programs that run at the same time out of each
        // other's files.
        dir_ = (std::filesystem::temp_directory_path() / ("window-links-" + std::to_string(::getpid()))).string();
        std::filesystem::create_directories(dir_);
        // Must be known before SetUp() builds the window, so the script is written here in the
        // constructor.
        settings_.opener = dir_ + "/opener.sh";
        {
            // The inner block closes the file, so the whole script is on disk before it is made
            // executable and run. The script adds its first argument as one line to opened.txt;
            // printf with %s writes the address as it is, even if it holds a percent sign.
            std::ofstream script(settings_.opener);
            script << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << dir_ << "/opened.txt'\n";
        }
        // A newly written file has no execute permission, and the opener is started as a program.
        std::filesystem::permissions(settings_.opener, std::filesystem::perms::owner_all);
    }
    ~LinkWindowTest() override { std::filesystem::remove_all(dir_); }

    // The addresses opened, once `count` have arrived (the opener runs on its own).
    std::vector<std::string> opened(std::size_t count) {
        std::vector<std::string> lines;
        for (int i = 0; i < 250 && lines.size() < count; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            lines.clear();
            std::ifstream in(dir_ + "/opened.txt");
            for (std::string line; std::getline(in, line);) lines.push_back(line);
        }
        return lines;
    }
    std::string dir_;
};

TEST_F(LinkWindowTest, StorePagesOpenThroughTheLinkOpenerAndOnlyWebAddresses) {
    eng::FakeHost& host = eng::installFakeHost();
    host.define("showMoreApps", "(Ljava/lang/String;)V");  // as the runner's host has it
    window_->hostInstalled(host);
    const char* sig = "(Ljava/lang/String;)V";
    EXPECT_TRUE(eng::hostLink().callStaticVoid("Host", "showMoreApps", sig, {"https://store.example.com/search?q=p"}));
    // The call itself succeeds although the address is no web address: the refusal shows in the
    // log, counted below, and not in the return value.
    EXPECT_TRUE(eng::hostLink().callStaticVoid("Host", "showMoreApps", sig, {"market://details?id=x"}));
    eng::openURL("https://example.com/privacy");
    // Each address has an opener process of its own, so they may land in either order.
    std::vector<std::string> addresses = opened(2);
    std::sort(addresses.begin(), addresses.end());
    EXPECT_EQ(addresses,
              (std::vector<std::string>{"https://example.com/privacy", "https://store.example.com/search?q=p"}));
    EXPECT_EQ(loggedCount("not opened"), 1u);
    // Still traced as the host call it is.
    EXPECT_EQ(traced("host").size(), 2u);
}

}  // namespace
