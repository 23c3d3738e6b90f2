// Title screen: the intro's arming at 5 s, the play tap, the back key and the
// dialogs the screen opens.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/GameState.h"
#include "engine/director.h"
#include "engine/events.h"
#include "engine/host_link.h"
#include "engine/menu.h"
#include "engine/settings.h"
#include "engine/skeleton.h"
#include "engine/sprite.h"
#include "menus/RingAlertExtra.h"
#include "menus/Splash.h"
#include "support/engine_fixture.h"
#include "support/game_host.h"

namespace {

// Matches whole entries, so "welcome_splash_1.mp3" is not found through "welcome_splash_1_1.mp3".
bool contains(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

// Each test begins with the title screen just entered. Times given to until() count from that
// moment, and the helpers look nodes up afresh on each call, because dialogs come and go.
class SplashTest : public eng::test::EngineFixture {
protected:
    explicit SplashTest(eng::Size visible = {768, 1024}) : EngineFixture(visible) {}

    void SetUp() override {
        EngineFixture::SetUp();
        resetGameState();
        host = &installGameHost();
        // Sound is switched on before the scene is created because many checks below read the
        // sound trace, which also has to hold the intro's own sounds.
        eng::Settings::instance().setBool(keys::kIsSound, true);
        runScene(Splash::createScene());
        start = now();
    }

    // Runs frames until `t` seconds have passed since the scene entered.
    void until(double t) {
        // Time already spent, for instance by a tap, is taken off, so later steps keep to the
        // scene's clock. A time that has passed is a no-op.
        if (t > now() - start) seconds(t - (now() - start));
    }

    Splash* splash() const { return running() ? dynamic_cast<Splash*>(running()->getChildByName("Splash")) : nullptr; }
    eng::Menu* menu() const { return findAs<eng::Menu>("menu"); }
    // Reports the first multi-touch listener of the screen. When there is none it records a
    // failure as well as returning false, so that an EXPECT_FALSE on the result cannot pass for
    // the wrong reason.
    bool listenerEnabled() const {
        for (eng::EventListener* l : eng::director().dispatcher().listenersFor(splash())) {
            if (dynamic_cast<eng::MultiTouchListener*>(l)) return l->isEnabled();
        }
        ADD_FAILURE() << "no touch listener on the title screen";
        return false;
    }
    // Looks at direct children only. The pointers are borrowed from the scene, so take a new list
    // after a dialog has closed.
    std::vector<RingAlertExtra*> dialogs() const {
        std::vector<RingAlertExtra*> out;
        for (eng::Node* child : splash()->getChildren()) {
            if (auto* d = dynamic_cast<RingAlertExtra*>(child)) out.push_back(d);
        }
        return out;
    }
    // Counts the calls since the host's list was last cleared.
    int hostCalls(const std::string& method) const {
        auto m = host->methodsCalled();
        return static_cast<int>(std::count(m.begin(), m.end(), method));
    }

    eng::FakeHost* host = nullptr;
    double start = 0;
};

// ---- play tap and back key around the 5 s arming --------------------------

struct ArmingCase {
    const char* name;
    bool backKey;  // false: a tap on the play sprite
    double at;
    bool acts;
};

// The cases stand 0.1 s to either side of the arming at 5 s, for both ways of acting on the
// screen.
class SplashArming : public SplashTest, public ::testing::WithParamInterface<ArmingCase> {};

TEST_P(SplashArming, PlayTapAndBackKeyActOnlyOnceArmed) {
    const ArmingCase& c = GetParam();
    until(c.at);
    EXPECT_EQ(splash()->isPlayArmed(), c.at > 5.0);
    // The intro has already played sounds and called the host, so both lists are emptied to leave
    // only what the input causes.
    clearTrace();
    host->clearCalls();

    if (c.backKey) {
        key();
        const auto d = dialogs();
        if (c.acts) {
            // Asserted, not expected, because the next lines index the first dialog.
            ASSERT_EQ(d.size(), 1u);
            EXPECT_EQ(d[0]->getLocalZOrder(), 101);
            EXPECT_EQ(d[0]->builtMode(), kExitPrompt);
            EXPECT_EQ(hostCalls("isAvailAd"), 1);
            EXPECT_TRUE(contains(traced("sound"), "button.mp3"));
            EXPECT_FALSE(menu()->isEnabled());
            EXPECT_FALSE(listenerEnabled());
        } else {
            EXPECT_TRUE(d.empty());
            EXPECT_EQ(hostCalls("isAvailAd"), 0);
            EXPECT_FALSE(contains(traced("sound"), "button.mp3"));
            EXPECT_EQ(AlertIndexEx, kNoExtraPopup);
        }
        return;
    }

    tapNode(find("playSprite"));
    // Taken after the tap, which may run frames itself. The checks below then bracket the switch
    // between 2.9 s and 3.1 s.
    const double tappedAt = now();
    auto* girl = findAs<eng::SkeletonNode>("titleGirl");
    if (c.acts) {
        EXPECT_TRUE(contains(traced("sound"), "button.mp3"));
        EXPECT_TRUE(contains(traced("sound"), "cheer.mp3"));
        EXPECT_EQ(girl->currentAnimation(), "Girl1_Splash_happy");
        EXPECT_EQ(findAs<eng::SkeletonNode>("titleBoy")->currentAnimation(), "Boy1_splash_happy");
        EXPECT_FALSE(menu()->isEnabled());
        EXPECT_FALSE(listenerEnabled());
        seconds(3.0 - 0.1 - (now() - tappedAt));
        EXPECT_FALSE(contains(traced("switch"), "onLevelSelect"));
        seconds(0.2);
        EXPECT_EQ(traced("switch"), std::vector<std::string>{"onLevelSelect"});
    } else {
        EXPECT_FALSE(contains(traced("sound"), "cheer.mp3"));
        EXPECT_NE(girl->currentAnimation(), "Girl1_Splash_happy");
        // From a tap at 4.9 s this wait runs to at least 8.4 s, well past the arming, so it also
        // shows that an early tap is dropped and not kept until the screen is armed.
        seconds(3.0 + 0.5);
        EXPECT_TRUE(traced("switch").empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SplashArming,
                         ::testing::Values(ArmingCase{"PlayTapJustBefore", false, 4.9, false},
                                           ArmingCase{"PlayTapJustAfter", false, 5.1, true},
                                           ArmingCase{"BackKeyJustBefore", true, 4.9, false},
                                           ArmingCase{"BackKeyJustAfter", true, 5.1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- info button -----------------------------------------------------------

TEST_F(SplashTest, InfoTapWhileStillTransparentOpensTheSocialPanel) {
    until(0.5);
    auto* info = find("infoButton");
    ASSERT_NE(info, nullptr);
    // The button has not faded in yet. The test pins that its opacity does not decide whether it
    // can be tapped.
    ASSERT_EQ(info->getOpacity(), 0);
    tapNode(info);
    const auto d = dialogs();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0]->getLocalZOrder(), 105);
    EXPECT_EQ(d[0]->builtMode(), kSocialPopup);
    EXPECT_TRUE(contains(traced("sound"), "button.mp3"));
    EXPECT_FALSE(menu()->isEnabled());
    EXPECT_FALSE(listenerEnabled());
}

// A dialog opened during the intro keeps the screen locked through the 5 s
// arming; otherwise the back key would stack an exit prompt on the panel.
TEST_F(SplashTest, ArmingWithADialogUpKeepsInputLockedUntilItCloses) {
    until(1.0);
    tapNode(find("infoButton"));
    ASSERT_EQ(dialogs().size(), 1u);

    until(5.5);
    EXPECT_TRUE(splash()->isPlayArmed());
    // The stars prove that the arming itself ran; only the unlocking of input is held back while
    // the dialog is up.
    EXPECT_NE(find("playStars"), nullptr);
    EXPECT_FALSE(menu()->isEnabled());
    EXPECT_FALSE(listenerEnabled());
    // Cleared so that a count of 0 below refers to the back key and the play tap made under the
    // dialog.
    host->clearCalls();
    key();
    tapNode(find("playSprite"));
    EXPECT_EQ(dialogs().size(), 1u);
    EXPECT_EQ(hostCalls("isAvailAd"), 0);
    EXPECT_FALSE(contains(traced("sound"), "cheer.mp3"));

    dialogs()[0]->closeRingAlertDelay(1);
    // One frame is enough for the screen to notice the closed dialog, put RingIndex back to idle
    // and unlock. The dialog is gone from the children by then as well.
    frames(1);
    EXPECT_EQ(RingIndex, kPopupIdle);
    EXPECT_TRUE(dialogs().empty());
    EXPECT_TRUE(menu()->isEnabled());
    EXPECT_TRUE(listenerEnabled());

    // The back key now opens the prompt, so the arming that happened under the dialog was kept and
    // did not have to be repeated.
    key();
    ASSERT_EQ(dialogs().size(), 1u);
    EXPECT_EQ(dialogs()[0]->builtMode(), kExitPrompt);
    EXPECT_EQ(hostCalls("isAvailAd"), 1);
}

TEST_F(SplashTest, AClosedDialogHandsInputBackBeforeAndAfterArming) {
    until(0.5);
    tapNode(find("infoButton"));
    dialogs()[0]->closeRingAlertDelay(1);
    frames(1);
    EXPECT_TRUE(menu()->isEnabled());
    EXPECT_TRUE(listenerEnabled());
    // Getting input back and being armed are separate states: the menu and the listener are on
    // again, but the play sprite must still wait for 5 s.
    EXPECT_FALSE(splash()->isPlayArmed());

    until(5.2);
    tapNode(find("playSprite"));
    EXPECT_TRUE(contains(traced("sound"), "cheer.mp3"));
}

// Once the play tap is taken the screen is leaving: a late close signal does
// not hand input back, so a second tap cannot cheer again.
TEST_F(SplashTest, NothingUnlocksTheScreenAfterThePlayTap) {
    until(5.2);
    tapNode(find("playSprite"));
    // The close signal is set by hand, without any dialog. The screen still consumes it, as
    // RingIndex returns to idle, but leaves input off.
    RingIndex = kPopupClosed;
    frames(1);
    EXPECT_EQ(RingIndex, kPopupIdle);
    EXPECT_FALSE(menu()->isEnabled());
    EXPECT_FALSE(listenerEnabled());
    // Removes the button and cheer sounds of the first tap, so an empty trace means the second tap
    // did nothing.
    clearTrace();
    tapNode(find("playSprite"));
    EXPECT_TRUE(traced("sound").empty());
}

// ---- the intro's script -----------------------------------------------------

// The layout at screen sizes whose ratios all differ: on a tall screen the
// smaller ratio is the width's and the table offset is not 0, on a wide one
// the smaller ratio is the height's, so a ratio used in place of another
// moves something.
class SplashLayout : public SplashTest, public ::testing::WithParamInterface<eng::Size> {
protected:
    // GetParam() can be used this early because googletest sets the parameter before it constructs
    // the fixture.
    SplashLayout() : SplashTest(GetParam()) {}

    // The assertion ends only this helper, so a missing node is reported by name and the remaining
    // positions are still checked.
    void expectAt(const std::string& name, eng::Vec2 at) const {
        const eng::Node* node = find(name);
        ASSERT_NE(node, nullptr) << name;
        EXPECT_NEAR(node->getPositionX(), at.x, 1e-3) << name;
        EXPECT_NEAR(node->getPositionY(), at.y, 1e-3) << name;
    }
};

TEST_P(SplashLayout, TheBuildPlacesEveryoneOffStageAndTheIntroBringsThemIn) {
    // At 1080 x 1920 rx is 1.40625 and ry is 1.875, so rmin is 1.40625 and the table offset is
    // 0.46875 * 175, about 82. At 1024 x 768 ry is 0.75 and is itself rmin, so the offset is 0.
    const float rx = GetParam().width / 768.f, ry = GetParam().height / 1024.f, rmin = std::min(rx, ry);
    const float tableOffset = (ry - rmin) * 175.f;
    // Landing points of the three items: across they follow the width's ratio, in height the
    // smaller ratio, like the table they land on.
    const eng::Vec2 t1{210.f * rx, 227.f * rmin}, t2{585.f * rx, 250.f * rmin}, t3{440.f * rx, 150.f * rmin};

    // As built.
    expectAt("background", {384.f * rx, 512.f * ry});
    // The background is stretched by each axis's own ratio to fill the screen, while the title,
    // items and buttons below take rmin on both axes and keep their proportions.
    EXPECT_NEAR(find("background")->getScaleX(), rx, 1e-4);
    EXPECT_NEAR(find("background")->getScaleY(), ry, 1e-4);
    expectAt("table", {384.f * rx, 175.f * rmin});
    EXPECT_NEAR(find("table")->getScale(), rmin, 1e-4);
    expectAt("titleSprite", {384.f * rx, 1715.f * ry});
    // 768 * rx is the full screen width, so the first item waits one screen to the left and the
    // second one to the right, both at their final height. The third waits straight below its
    // place.
    expectAt("splashItems0", {t1.x - 768.f * rx, t1.y});
    expectAt("splashItems1", {t2.x + 768.f * rx, t2.y});
    expectAt("splashItems2", {t3.x, t3.y - 500.f * ry});
    expectAt("titleGirl", {-1500.f * rx, 0.f});
    expectAt("titleBoy", {1500.f * rx, 0.f});
    EXPECT_NEAR(find("titleGirl")->getScaleX(), rx, 1e-4);
    EXPECT_NEAR(find("titleGirl")->getScaleY(), ry, 1e-4);
    expectAt("playSprite", {381.f * rx, 404.f * rmin + tableOffset});
    // The three bottom buttons start under the screen's edge, measured with ry, but come to rest
    // at a height measured with rmin.
    expectAt("soundButton", {700.f * rx, -100.f * ry});
    expectAt("moreGamesButton", {92.f * rx, -100.f * ry});
    expectAt("rateButton", {384.f * rx, -100.f * ry});
    expectAt("infoButton", {65.f * rx, 964.f * ry});
    for (const char* name : {"titleSprite", "splashItems0", "soundButton", "moreGamesButton", "infoButton"}) {
        EXPECT_NEAR(find(name)->getScale(), rmin, 1e-4) << name;
    }

    // After the intro.
    until(3.6);
    expectAt("splashItems0", t1);
    expectAt("splashItems1", t2);
    expectAt("splashItems2", t3);
    expectAt("titleSprite", {384.f * rx, 825.f * ry});
    expectAt("soundButton", {700.f * rx, 65.f * rmin});
    expectAt("moreGamesButton", {92.f * rx, 65.f * rmin});
    expectAt("rateButton", {384.f * rx, 65.f * rmin});
    EXPECT_EQ(find("infoButton")->getOpacity(), 255);
    expectAt("titleGirl", {20.f * rx, 0.f});
    EXPECT_EQ(findAs<eng::SkeletonNode>("titleGirl")->currentAnimation(), "Girl1_splash_simple");
    expectAt("titleBoy", {480.f * rx, 0.f});
    // Only the place across and the scale are checked now, because the sprite is still jumping;
    // its height is checked at 4.5 s.
    EXPECT_NEAR(find("playSprite")->getPositionX(), 384.f * rx, 1e-3);
    EXPECT_NEAR(find("playSprite")->getScale(), rmin, 1e-4);
    // Its jumps in place end where its move did.
    until(4.5);
    expectAt("playSprite", {384.f * rx, 600.f * rmin + tableOffset});

    // Nothing has cleared the trace since the scene was created, so it holds the sounds of the
    // whole intro.
    const auto sounds = traced("sound");
    EXPECT_TRUE(contains(sounds, "popup_open.mp3"));
    EXPECT_TRUE(contains(sounds, "welcome_splash_1.mp3"));
    EXPECT_TRUE(contains(sounds, "welcome_splash_1_1.mp3"));
    EXPECT_EQ(AdManage, true);
    EXPECT_EQ(indexScene, kTitleScene);
    // The first entry of the host's calls, so hideAd has to come before anything else the screen
    // asks of the host.
    EXPECT_EQ(host->methodsCalled().front(), "hideAd");
}

INSTANTIATE_TEST_SUITE_P(Sizes, SplashLayout,
                         ::testing::Values(eng::Size{768, 1024}, eng::Size{1080, 1920}, eng::Size{1024, 768}),
                         [](const auto& info) {
                             // Gives names such as 1080x1920; googletest accepts only letters,
                             // digits and underscores in them.
                             return std::to_string(int(info.param.width)) + "x" +
                                    std::to_string(int(info.param.height));
                         });

}  // namespace
