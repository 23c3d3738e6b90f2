// Dish chooser: the scroll hint of the first visits, the dish tap and its
// departure, the menu and the back key.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/GameState.h"
#include "engine/director.h"
#include "engine/events.h"
#include "engine/host_link.h"
#include "engine/menu.h"
#include "engine/particles.h"
#include "engine/settings.h"
#include "engine/ui.h"
#include "menus/LevelSelect.h"
#include "support/engine_fixture.h"
#include "support/game_host.h"

namespace {

int count(const std::vector<std::string>& v, const std::string& s) {
    return static_cast<int>(std::count(v.begin(), v.end(), s));
}

class LevelSelectTest : public eng::test::EngineFixture {
protected:
    // At the default 768 x 1024 both screen ratios are 1, so tests that keep this size can compare
    // against unscaled coordinates such as 178 or 960.
    explicit LevelSelectTest(eng::Size visible = {768, 1024}) : EngineFixture(visible) {}

    void SetUp() override {
        EngineFixture::SetUp();
        resetGameState();
        host = &installGameHost();
        eng::Settings::instance().setBool(keys::kIsSound, true);
    }
    // `stored` = the "isScrollTime_Level" value before the visit (nullopt:
    // absent).
    void enter(std::optional<int> stored) {
        // With nullopt nothing is written, which leaves the screen to cope with a missing value.
        // The write has to come before the scene is created, so that the screen finds it there.
        if (stored) eng::Settings::instance().setInt(keys::kIsScrollTimeLevel, *stored);
        runScene(LevelSelect::createScene());
        // Taken once the scene runs. The times passed to until() and those measured in the hint
        // tests count from here.
        start = now();
    }
    void until(double t) {
        // The argument is a point in time since entry, not a duration: until(0.5) followed by
        // until(3.0) advances 2.5 s the second time. A time already reached advances nothing.
        if (t > now() - start) seconds(t - (now() - start));
    }
    // Null when no scene runs or when the running scene has no such child of this type.
    LevelSelect* layer() const { return running() ? dynamic_cast<LevelSelect*>(running()->getChildByName("LevelSelect")) : nullptr; }
    eng::ScrollView* list() const { return findAs<eng::ScrollView>("dishList"); }
    eng::Menu* menu() const { return findAs<eng::Menu>("menu"); }
    bool listenerEnabled() const {
        for (eng::EventListener* l : eng::director().dispatcher().listenersFor(layer())) {
            // The first multi-touch listener of the layer decides. If there is none, the function
            // returns false, which alone would look like locked input, so a failure is recorded as
            // well.
            if (dynamic_cast<eng::MultiTouchListener*>(l)) return l->isEnabled();
        }
        ADD_FAILURE() << "no touch listener on the dish chooser";
        return false;
    }
    // All four parts of the input agree; reports the common state.
    bool inputOn() const {
        // The menu is the yardstick for the other three. The expectations do not stop the test, so
        // the menu's state is returned even when a part disagrees with it.
        const bool on = menu()->isEnabled();
        EXPECT_EQ(list()->isEnabled(), on);
        EXPECT_EQ(list()->isTouchEnabled(), on);
        EXPECT_EQ(listenerEnabled(), on);
        return on;
    }
    // Scrolls the list (as a finger would have) so the dish is in view.
    void bringIntoView(int index) {
        eng::Node* button = find("dishButtons" + std::to_string(index));
        const float x = button->getPositionX();
        // 384 is half of the 768 wide view, so the dish lands in its middle: the one at x 1350
        // gives 384 - 1350 = -966. The min keeps the list from being pushed right of its start;
        // the dish at 450 gives -66.
        list()->setInnerPosition({std::min(0.f, 384.f - x), 0.f});
    }
    void tapDish(int index) {
        // The list is moved by code, which needs no enabled input. A tap that has no effect after
        // this therefore cannot be blamed on a dish outside the view.
        bringIntoView(index);
        tapNode(find("dishButtons" + std::to_string(index)));
    }
    float scrollX() const { return list()->innerPosition().x; }
    // The right end: the inner container's right edge on the view's.
    float rightEnd() const { return list()->getContentSize().width - list()->getInnerContainerSize().width; }

    eng::FakeHost* host = nullptr;
    double start = 0;
};

// The layout at screen sizes whose ratios all differ: on a tall screen the
// smaller ratio is the width's, on a wide one the height's, so a ratio used
// in place of another moves something.
class LevelSelectLayout : public LevelSelectTest, public ::testing::WithParamInterface<eng::Size> {
protected:
    LevelSelectLayout() : LevelSelectTest(GetParam()) {}
};

TEST_P(LevelSelectLayout, BuildsTheStripTheDishesAndTheMenu) {
    const float rx = GetParam().width / 768.f, ry = GetParam().height / 1024.f, rmin = std::min(rx, ry);
    auto expectAt = [](const eng::Node* node, eng::Vec2 at, const std::string& what) {
        ASSERT_NE(node, nullptr) << what;
        EXPECT_NEAR(node->getPositionX(), at.x, 1e-3) << what;
        EXPECT_NEAR(node->getPositionY(), at.y, 1e-3) << what;
    };
    enter(5);
    EXPECT_EQ(indexScene, kOtherScene);
    EXPECT_FALSE(AdManage);
    auto calls = host->methodsCalled();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0], "showAd");
    EXPECT_EQ(calls[1], "loadAdmob");

    const eng::Node* background = find("background");
    expectAt(background, {384.f * rx, 512.f * ry}, "background");
    EXPECT_NEAR(background->getScaleX(), rx, 1e-4);
    EXPECT_NEAR(background->getScaleY(), ry, 1e-4);

    expectAt(list(), {0.f, 130.f * ry}, "dishList");
    EXPECT_NEAR(list()->getContentSize().width, 768.f * rx, 1e-3);
    EXPECT_NEAR(list()->getContentSize().height, 650.f * ry, 1e-3);
    EXPECT_NEAR(list()->getInnerContainerSize().width, 2800.f * rmin, 1e-3);
    EXPECT_NEAR(list()->getInnerContainerSize().height, 651.f * ry, 1e-3);
    const int tags[3] = {11, 21, 31};
    const float xs[3] = {450.f, 1350.f, 2250.f};
    for (int i = 0; i < 3; ++i) {
        eng::Node* b = find("dishButtons" + std::to_string(i));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->getParent(), list()->getInnerContainer());
        EXPECT_EQ(b->getTag(), tags[i]);
        expectAt(b, {xs[i] * rmin, 290.f * ry}, "dish " + std::to_string(i));
        // On screen: the list's lower-left corner is its place.
        EXPECT_NEAR(worldCenter(b).y, 130.f * ry + 290.f * ry, 1.f) << "dish " << i;
        EXPECT_NEAR(b->getScale(), 0.9f * rmin, 1e-4);
    }

    const struct {
        const char* name;
        float x;
    } items[] = {{"menuButton", 68.f}, {"soundButton", 68.f}, {"homeButton", 68.f}, {"moreGamesButton", 700.f}};
    for (const auto& item : items) {
        const eng::Node* node = find(item.name);
        expectAt(node, {item.x * rx, 960.f * ry}, item.name);
        EXPECT_NEAR(node->getScale(), rmin, 1e-4) << item.name;
    }
    EXPECT_TRUE(find("menuButton")->isVisible());
    EXPECT_FALSE(find("homeButton")->isVisible());
    EXPECT_FALSE(find("soundButton")->isVisible());
    EXPECT_EQ(menu()->getLocalZOrder(), 16) << "the menu stands at z-order 16";

    // The menu opens along the top row.
    tapNode(find("menuButton"));
    seconds(0.3);
    expectAt(find("homeButton"), {178.f * rx, 960.f * ry}, "home open");
    expectAt(find("soundButton"), {288.f * rx, 960.f * ry}, "sound open");
    // And folds back in 0.2 s, the buttons hidden once there.
    tapNode(find("menuButton"));
    seconds(0.2 - 2.0 / 60.0);
    EXPECT_TRUE(find("homeButton")->isVisible());
    EXPECT_GT(find("homeButton")->getPositionX(), 68.f * rx + 1e-3f);
    seconds(2.0 / 60.0 + 1.0 / 60.0);
    expectAt(find("homeButton"), {68.f * rx, 960.f * ry}, "home folded");
    EXPECT_FALSE(find("homeButton")->isVisible());
    EXPECT_FALSE(find("soundButton")->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Sizes, LevelSelectLayout,
                         ::testing::Values(eng::Size{768, 1024}, eng::Size{1080, 1920}, eng::Size{1024, 768}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // float sizes are cut to ints first, giving for example 1080x1920.
                             return std::to_string(int(info.param.width)) + "x" +
                                    std::to_string(int(info.param.height));
                         });

// ---- the scroll hint ---------------------------------------------------------

struct HintCase {
    const char* name;
    std::optional<int> stored;
    // False expects free input from the start and a list that does not move.
    bool runs;
    // The stored count at the end of the visit: one more than before if the hint ran, unchanged
    // otherwise.
    int after;
};

class ScrollHint : public LevelSelectTest, public ::testing::WithParamInterface<HintCase> {};

TEST_P(ScrollHint, RunsOnTheFirstFiveVisitsOnly) {
    const HintCase& c = GetParam();
    enter(c.stored);
    auto& settings = eng::Settings::instance();
    if (!c.runs) {
        EXPECT_TRUE(inputOn());
        until(3.0);
        EXPECT_EQ(scrollX(), 0.f);
        EXPECT_EQ(settings.getInt(keys::kIsScrollTimeLevel), c.after);
        return;
    }
    EXPECT_FALSE(inputOn());
    // Frame by frame through the hint: how far right it went, when the count
    // was stored and when input came back.
    float furthest = 0.f;
    double countedAt = -1, unlockedAt = -1;
    while (now() - start < 3.0) {
        frames(1);
        furthest = std::min(furthest, scrollX());
        if (countedAt < 0 && settings.getInt(keys::kIsScrollTimeLevel) != c.stored.value_or(0)) countedAt = now() - start;
        if (unlockedAt < 0 && menu()->isEnabled()) {
            unlockedAt = now() - start;
            EXPECT_TRUE(inputOn());
            EXPECT_NEAR(scrollX(), 0.f, 0.01f);
        }
        if (unlockedAt < 0) {
            EXPECT_FALSE(list()->isEnabled());
        }
    }
    EXPECT_NEAR(furthest, rightEnd(), 0.01f);
    EXPECT_NEAR(countedAt, 1.5, 1.5 / 60);
    EXPECT_NEAR(unlockedAt, 1.5 + 1.0, 1.5 / 60);
    EXPECT_EQ(settings.getInt(keys::kIsScrollTimeLevel), c.after);
    EXPECT_EQ(scrollX(), 0.f);
}

INSTANTIATE_TEST_SUITE_P(Table, ScrollHint,
                         ::testing::Values(HintCase{"Absent", std::nullopt, true, 1},
                                           HintCase{"Four", 4, true, 5},
                                           HintCase{"Five", 5, false, 5},
                                           HintCase{"Nine", 9, false, 9}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelSelectTest, ACloseSignalUnlocksAtOnceEvenDuringTheHint) {
    enter(0);
    until(0.3);
    ASSERT_FALSE(inputOn());
    // Stands in for a popup reporting that it closed. The next frame must consume the signal by
    // setting it back to idle, and unlock although the hint still has about two seconds to go.
    RingIndex = kPopupClosed;
    frames(1);
    EXPECT_EQ(RingIndex, kPopupIdle);
    EXPECT_TRUE(inputOn());
}

// ---- the dish tap ------------------------------------------------------------

struct DishCase {
    int index;
    // Serves both as the button's tag and as the value the tap leaves in loadingScreenTag.
    int tag;
    int food;
    const char* voice;
    const char* destination;
};

class DishTap : public LevelSelectTest, public ::testing::WithParamInterface<DishCase> {};

TEST_P(DishTap, RecordsTheChoiceAndLeavesTwoSecondsLater) {
    const DishCase& c = GetParam();
    enter(5);
    clearTrace();
    tapDish(c.index);
    const double tappedAt = now();
    EXPECT_EQ(loadingScreenTag, c.tag);
    EXPECT_EQ(LevelNumber, c.tag) << "the card page the switch may replace";
    EXPECT_EQ(FoodIndex, c.food);
    EXPECT_EQ(traced("sound"), std::vector<std::string>{c.voice});
    eng::Node* burst = find("selectionBurst");
    ASSERT_NE(burst, nullptr);
    ASSERT_NE(dynamic_cast<eng::ParticleSystem*>(burst), nullptr);
    EXPECT_EQ(dynamic_cast<eng::ParticleSystem*>(burst)->file(), "success.plist");
    eng::Node* button = find("dishButtons" + std::to_string(c.index));
    EXPECT_EQ(burst->getParent(), button);
    EXPECT_EQ(burst->getPosition(),
              (eng::Vec2{button->getContentSize().width * 0.5f, button->getContentSize().height * 0.5f}));
    EXPECT_EQ(burst->getGlobalZOrder(), 1.f);
    EXPECT_FALSE(inputOn());
    EXPECT_EQ(adTypeIndex, kNoInterstitialCheck);

    seconds(2.0 - 0.1 - (now() - tappedAt));
    EXPECT_TRUE(traced("switch").empty());
    seconds(0.2);
    EXPECT_EQ(traced("switch"), std::vector<std::string>{c.destination});
    EXPECT_EQ(adTypeIndex, kInterstitialCheck);
}

INSTANTIATE_TEST_SUITE_P(Table, DishTap,
                         ::testing::Values(DishCase{0, 11, kDishPizza, "selection_1.mp3", "onPizza_Level1"},
                                           DishCase{1, 21, kDishTiramisu, "selection_2.mp3", "onTiramisu_Level1"},
                                           DishCase{2, 31, kDishArancini, "selection_3.mp3", "onArancini_Level1"}),
                         [](const auto& info) { return "Tag" + std::to_string(info.param.tag); });

// The hint's own unlock (2.5 s) lands after a dish chosen during the hint (a
// close signal had unlocked the list early) and before its departure. The
// choice must stand.
TEST_F(LevelSelectTest, TheHintsUnlockDoesNotReopenAChoiceMadeDuringIt) {
    enter(std::nullopt);
    until(0.25);
    RingIndex = kPopupClosed;  // the exit prompt's not-now, arriving here
    frames(1);
    ASSERT_TRUE(inputOn());
    until(0.6);  // the tiramisu is passing through the view
    // Tapped where the hint has carried it. tapDish() would first move the list and so interfere
    // with the running scroll.
    tapNode(find("dishButtons1"));
    ASSERT_EQ(FoodIndex, kDishTiramisu);
    clearTrace();

    until(2.52);  // the hint has ended; the departure is due at 2.6 s
    EXPECT_FALSE(inputOn());
    // This must be refused. Accepting it would overwrite the two globals checked next and play the
    // first dish's voice.
    tapDish(0);
    EXPECT_EQ(FoodIndex, kDishTiramisu);
    EXPECT_EQ(loadingScreenTag, kDestTiramisuLevel1);
    EXPECT_EQ(count(traced("sound"), "selection_1.mp3"), 0);
    until(2.8);
    EXPECT_EQ(traced("switch"), std::vector<std::string>{"onTiramisu_Level1"});
}

TEST_F(LevelSelectTest, ACloseSignalAfterTheChoiceDoesNotUnlock) {
    enter(5);
    tapDish(0);
    RingIndex = kPopupClosed;
    frames(1);
    // The signal is consumed even though it unlocks nothing, so it does not linger for a later
    // popup.
    EXPECT_EQ(RingIndex, kPopupIdle);
    EXPECT_FALSE(inputOn());
}

// ---- the back key and Home -----------------------------------------------------

TEST_F(LevelSelectTest, BackKeyClicksAlwaysButLeavesOnlyWhenTheMenuIsEnabled) {
    enter(0);
    until(0.5);  // during the hint
    key();
    EXPECT_EQ(count(traced("sound"), "button.mp3"), 1);
    EXPECT_TRUE(traced("switch").empty());

    until(3.0);  // interactive
    ASSERT_TRUE(inputOn());
    // The departure is two seconds away, so a switch seen right after the key press could come
    // only from the key.
    tapDish(0);
    key();  // after the dish tap
    // The trace is not cleared in this test, so the count runs on from the first press.
    EXPECT_EQ(count(traced("sound"), "button.mp3"), 2);
    EXPECT_TRUE(traced("switch").empty());
}

TEST_F(LevelSelectTest, BackKeyGoesToTheTitleScreenWhenInteractive) {
    enter(5);
    // The key press leaves the scene. This reference keeps the menu alive so that its state can
    // still be read afterwards.
    eng::RefPtr<eng::Menu> ownMenu(menu());
    key();
    EXPECT_EQ(count(traced("sound"), "button.mp3"), 1);
    EXPECT_EQ(traced("switch"), std::vector<std::string>{"onSplash"});
    EXPECT_FALSE(ownMenu->isEnabled());
}

TEST_F(LevelSelectTest, MenuSlidesHomeAndSoundOutAndBack) {
    enter(5);
    eng::Node* home = find("homeButton");
    auto* sound = findAs<eng::MenuItemImage>("soundButton");
    tapNode(find("menuButton"));
    EXPECT_TRUE(home->isVisible());
    // During the slide the buttons are visible but disabled, so a tap cannot catch one on its way.
    EXPECT_FALSE(sound->isEnabled());
    EXPECT_FALSE(findAs<eng::MenuItemImage>("menuButton")->isEnabled());
    seconds(0.25);
    EXPECT_EQ(home->getPosition(), (eng::Vec2{178.f, 960.f}));
    EXPECT_EQ(sound->getPosition(), (eng::Vec2{288.f, 960.f}));
    EXPECT_TRUE(sound->isEnabled());
    EXPECT_TRUE(findAs<eng::MenuItemImage>("homeButton")->isEnabled());

    tapNode(find("menuButton"));
    seconds(0.25);
    EXPECT_EQ(home->getPosition(), (eng::Vec2{68.f, 960.f}));
    EXPECT_FALSE(home->isVisible());
    EXPECT_FALSE(sound->isVisible());

    tapNode(find("menuButton"));
    seconds(0.25);
    // Opening the menu adds to the trace. Clearing it here makes the single click below belong to
    // the home button.
    clearTrace();
    tapNode(home);
    EXPECT_EQ(traced("sound"), std::vector<std::string>{"button.mp3"});
    EXPECT_EQ(traced("switch"), std::vector<std::string>{"onSplash"});
}

// More games rocks by 8 degrees each way, 0.3 s a leg, forever; the menu's
// tap pulses reach their own sizes.
TEST_F(LevelSelectTest, MoreGamesRocksAndTheMenuButtonsPulseByTheirNumbers) {
    enter(5);
    eng::Node* more = find("moreGamesButton");
    float lo = 1e9f, hi = -1e9f, atLeg = 0.f;
    const float start = more->getRotation();
    for (int f = 1; f <= 72; ++f) {
        frames(1);
        lo = std::min(lo, more->getRotation());
        hi = std::max(hi, more->getRotation());
        if (f == 18) atLeg = more->getRotation();
    }
    EXPECT_NEAR(hi, 8.f, 0.05f);
    EXPECT_NEAR(lo, -8.f, 0.05f);
    EXPECT_NEAR(std::abs(atLeg - start), 8.f, 8.f * 0.2f) << "a leg takes 0.3 s";
    EXPECT_NEAR(more->getRotation(), start, 0.05f) << "a swing takes 1.2 s";

    const float rm = 1.f;
    struct Pulse {
        const char* name;
        float to;
        int halfFrames;
    };
    const Pulse pulses[] = {{"menuButton", 1.05f, 6}, {"moreGamesButton", 0.9f, 12}};
    for (const Pulse& p : pulses) {
        SCOPED_TRACE(p.name);
        eng::Node* button = find(p.name);
        press(worldCenter(button));
        release(worldCenter(button));
        float extreme = rm;
        for (int f = 0; f < 2 * p.halfFrames + 2; ++f) {
            frames(1);
            extreme = p.to > 1.f ? std::max(extreme, button->getScale()) : std::min(extreme, button->getScale());
        }
        EXPECT_NEAR(extreme, p.to * rm, 1e-3f);
        EXPECT_NEAR(button->getScale(), rm, 1e-3f);
    }
}

// The menu's moves and pulses to the frame, the clock being fixed at 60
// frames a second: Home and Sound slide out and back in 0.2 s; the Menu
// button's pulse (0.1 s each way) gives the menu back after 0.2 s; the Sound
// button's pulse takes 0.2 s each way.
TEST_F(LevelSelectTest, TheMenusMovesAndPulsesToTheFrame) {
    enter(5);
    const float rx = 1.f;
    auto* menuButton = findAs<eng::MenuItemImage>("menuButton");
    auto* home = findAs<eng::MenuItemImage>("homeButton");
    auto* sound = findAs<eng::MenuItemImage>("soundButton");
    auto framesUntil = [&](const std::function<bool()>& done) {
        int n = 0;
        while (!done() && n < 120) {
            frames(1);
            ++n;
        }
        return n;
    };
    // Out: the release starts it.
    press(worldCenter(menuButton));
    release(worldCenter(menuButton));
    EXPECT_EQ(framesUntil([&] { return home->getPositionX() == 178.f * rx && sound->getPositionX() == 288.f * rx; }),
              12);
    EXPECT_TRUE(menuButton->isEnabled()) << "given back with the pulse's end, at the same time";
    frames(5);
    // Back.
    press(worldCenter(menuButton));
    release(worldCenter(menuButton));
    EXPECT_EQ(framesUntil([&] { return !home->isVisible() && !sound->isVisible(); }), 12) << "folded back and hidden";
    EXPECT_TRUE(menuButton->isEnabled());
    frames(5);
    // Out again, then the Sound button's pulse.
    press(worldCenter(menuButton));
    release(worldCenter(menuButton));
    frames(20);
    ASSERT_TRUE(sound->isEnabled());
    press(worldCenter(sound));
    release(worldCenter(sound));
    EXPECT_EQ(framesUntil([&] { return sound->getNumberOfRunningActions() == 0; }), 24);
}

}  // namespace
