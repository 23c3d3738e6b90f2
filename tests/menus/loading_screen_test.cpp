// The loading screen: the bar's exact float arithmetic, the interstitial
// check at exactly 40 %, the two stops, and the switch by destination code.

#include <ostream>
#include <string>
#include <vector>

#include "app/MyAds.h"
#include "app/ScreenManager.h"
#include "engine/progress.h"
#include "engine/sprite.h"
#include "ring_alert_extra_fixture.h"

namespace dialog_test {
namespace {

// A code without a switch, as the destination table below confirms. A bar that stops with it
// leaves the dialog on screen, where its end state can be examined.
constexpr int kNoDestination = 99;

class LoadingScreen : public DialogFixture {
protected:
    int hostCount(const std::string& method) const { return count(traced("host"), method); }
    float barPercentage(RingAlertExtra* dialog) const {
        auto* bar = findAs<eng::ProgressTimer>("loadingBar", dialog);
        // A missing bar gives -1, because 0 is a real reading of a bar that has just been built.
        return bar ? bar->getPercentage() : -1.f;
    }
};

struct AdCase {
    const char* label;
    // Whether this loading screen was asked to check for an interstitial; it is written to
    // adTypeIndex before the build.
    int adType;
    bool availAtStart;
    bool hostAnswersReady;  // the host reports an interstitial after isAvailAd
    int loadAdmobCalls;
    // The tick on which the bar ends: 203 for the stop at 40 %, 498 for the stop at 99 %.
    int endTick;
    // A check that finds an ad ready uses up the flag. Without a check the flag survives, as in
    // NoCheckAdReady.
    bool availAfter;
};

void PrintTo(const AdCase& c, std::ostream* os) { *os << c.label; }

// The long run to 498 needs both a requested check and no ad. With no check requested, the bar
// takes the short stop whether an ad is ready or not.
const AdCase kAdCases[] = {
    {"CheckAdReady", kInterstitialCheck, true, false, 1, 203, false},
    {"CheckAdReadyByHostAnswer", kInterstitialCheck, false, true, 1, 203, false},
    {"CheckNoAd", kInterstitialCheck, false, false, 1, 498, false},
    {"NoCheckAdReady", kNoInterstitialCheck, true, false, 0, 203, true},
    {"NoCheckNoAd", kNoInterstitialCheck, false, false, 0, 203, false},
};

class LoadingTicks : public LoadingScreen, public ::testing::WithParamInterface<AdCase> {};

// Driven tick by tick, away from the frame clock.
TEST_P(LoadingTicks, ChecksAtExactly40PercentAndStopsJustPastTheStop) {
    const AdCase& c = GetParam();
    adTypeIndex = c.adType;
    isAvail = c.availAtStart;
    // The lambda sets the global and returns it, so the answer arrives inside the host call
    // itself, before the bar reaches 40 %.
    if (c.hostAnswersReady) host->define("isAvailAd", "()V", [] { return isAvail = true; });
    loadingScreenTag = kNoDestination;
    // create() takes no arguments, so the kind of popup has to be in this global beforehand.
    AlertIndexEx = kLoadingScreen;
    // The dialog is never added to a scene, so this reference is what keeps it alive, and its
    // ticks come from the calls in the loop.
    eng::RefPtr<RingAlertExtra> dialog = RingAlertExtra::create();
    ASSERT_TRUE(dialog);
    ASSERT_FALSE(traced("host").empty());
    EXPECT_EQ(traced("host").front(), "hideAd");
    EXPECT_TRUE(AdManage);

    int checkTick = 0;
    int isAvailAdTick = 0;
    // The limit lies well above 498, so a bar that fails to stop ends the loop and then fails the
    // tick check instead of hanging.
    for (int tick = 1; tick <= 600; ++tick) {
        // Read before the tick because the tick decides on the value its predecessor left. Tick
        // 201 finds 0.2 * 200 = 40, tick 203 finds 40.4 and tick 498 finds 99.4.
        const float before = barPercentage(dialog.get());
        dialog->updateLines();
        if (!isAvailAdTick && hostCount("isAvailAd")) isAvailAdTick = tick;
        if (!checkTick && hostCount("loadAdmob")) {
            checkTick = tick;
            EXPECT_EQ(before, 40.f);
        }
        // Leaves before the bar is read again: on the last tick the bar goes away and the reading
        // would be -1.
        if (dialog->loadingTicks() == c.endTick) break;
        // The comparison is exact. The expected value is a product of the tick number, not a
        // running sum, whose rounding errors could add up and miss 40 exactly.
        ASSERT_EQ(barPercentage(dialog.get()), 0.2f * float(tick)) << "tick " << tick;
    }
    EXPECT_EQ(dialog->loadingTicks(), c.endTick);
    EXPECT_EQ(isAvailAdTick, 1);
    EXPECT_EQ(hostCount("isAvailAd"), 1);
    EXPECT_EQ(hostCount("loadAdmob"), c.loadAdmobCalls);
    EXPECT_EQ(checkTick, c.loadAdmobCalls ? 201 : 0);
    EXPECT_EQ(bool(isAvail), c.availAfter);
    // Reset in each case, so one request is good for one loading screen.
    EXPECT_EQ(adTypeIndex, kNoInterstitialCheck);
    EXPECT_FLOAT_EQ(dialog->loadingStopPercentage(), c.endTick == 498 ? 99.f : 40.f);
    EXPECT_FALSE(dialog->isScheduled("updateLines"));
}

INSTANTIATE_TEST_SUITE_P(Ads, LoadingTicks, ::testing::ValuesIn(kAdCases),
                         [](const auto& info) { return std::string(info.param.label); });

class LoadingRun : public LoadingScreen, public ::testing::WithParamInterface<AdCase> {};

// The same cases on the frame clock: about 2.03 s or 4.98 s of game time.
TEST_P(LoadingRun, EndsAfterItsTicksOfGameTime) {
    const AdCase& c = GetParam();
    adTypeIndex = c.adType;
    isAvail = c.availAtStart;
    if (c.hostAnswersReady) host->define("isAvailAd", "()V", [] { return isAvail = true; });
    loadingScreenTag = kNoDestination;
    const double start = now();
    RingAlertExtra* dialog = open(kLoadingScreen, 101, 101);
    ASSERT_NE(dialog, nullptr);

    double endedAt = -1;
    while (now() - start < 6.0) {
        step();
        if (endedAt < 0 && dialog->loadingTicks() == c.endTick) endedAt = now() - start;
    }
    EXPECT_EQ(dialog->loadingTicks(), c.endTick);
    EXPECT_NEAR(endedAt, c.endTick * 0.01, 1.0 / 60 + 1e-9);
    EXPECT_EQ(hostCount("isAvailAd"), 1);
    EXPECT_EQ(hostCount("loadAdmob"), c.loadAdmobCalls);
    EXPECT_EQ(bool(isAvail), c.availAfter);
    EXPECT_EQ(adTypeIndex, kNoInterstitialCheck);
    EXPECT_TRUE(AdManage);

    // The bar's layer went; the backdrop and the strip stay, and nothing is
    // signalled.
    EXPECT_EQ(find("loadingLayer", dialog), nullptr);
    EXPECT_NE(find("dimBackdrop", dialog), nullptr);
    EXPECT_NE(dialog->getChildByTag(500), nullptr);
    EXPECT_TRUE(dialogOnScreen());
    EXPECT_TRUE(closeSignals.empty());
    EXPECT_EQ(AlertIndexEx, kLoadingScreen);
    EXPECT_TRUE(traced("switch").empty());
}

INSTANTIATE_TEST_SUITE_P(Ads, LoadingRun, ::testing::ValuesIn(kAdCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(LoadingScreen, BuildsItsArtAboveTheSceneWithItsOwnStrip) {
    RingAlertExtra* dialog = open(kLoadingScreen, 101, 101);
    ASSERT_NE(dialog, nullptr);
    eng::Node* layer = find("loadingLayer", dialog);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getParent(), dialog);
    EXPECT_EQ(layer->getLocalZOrder(), 15);

    eng::Node* strip = dialog->getChildByTag(500);
    ASSERT_NE(strip, nullptr);
    EXPECT_NE(dynamic_cast<MyAds*>(strip), nullptr);
    EXPECT_EQ(strip->getLocalZOrder(), 105);

    const std::pair<const char*, const char*> art[] = {
        {"loadingBackground", "loading_bg.png"},
        {"loadingRays", "loading_rays.png"},
        {"loadingTitle", "splash_title.png"},
        {"loadingBarBack", "loading_bar_back.png"},
    };
    for (const auto& [name, picture] : art) {
        auto* sprite = findAs<eng::Sprite>(name, dialog);
        ASSERT_NE(sprite, nullptr) << name;
        EXPECT_EQ(sprite->pictureName(), picture);
        EXPECT_EQ(sprite->getParent(), layer);
        EXPECT_EQ(sprite->getGlobalZOrder(), 15.f) << name;
    }
    EXPECT_EQ(layer->getGlobalZOrder(), 15.f);

    auto* bar = findAs<eng::ProgressTimer>("loadingBar", dialog);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getParent(), find("loadingBarBack", dialog));
    EXPECT_EQ(bar->getPosition(), eng::Vec2(243, 23));
    EXPECT_EQ(bar->getBarChangeRate(), eng::Vec2(1, 0));
    EXPECT_EQ(bar->getMidpoint(), eng::Vec2(0, 1));
    EXPECT_EQ(bar->getGlobalZOrder(), 15.f);
    ASSERT_NE(bar->getSprite(), nullptr);
    EXPECT_EQ(bar->getSprite()->pictureName(), "loadnig_line_inside.png");
    EXPECT_EQ(bar->getPercentage(), 0.f);

    // Places and sizes (this screen's ratios are 1).
    const struct {
        const char* name;
        eng::Vec2 at;
        float scale;
    } places[] = {{"loadingBackground", {384, 512}, 1.f}, {"loadingRays", {384, 721}, 1.f},
                  {"loadingTitle", {384, 700}, 0.5f}, {"dimBackdrop", {384, 512}, 1.f}};
    for (const auto& pl : places) {
        eng::Node* n = find(pl.name, dialog);
        ASSERT_NE(n, nullptr) << pl.name;
        EXPECT_EQ(n->getPosition(), pl.at) << pl.name;
        EXPECT_FLOAT_EQ(n->getScaleX(), pl.scale) << pl.name;
    }
    EXPECT_EQ(int(find("dimBackdrop", dialog)->getOpacity()), 180);
    // The title breathes: (1, 0.95), (0.95, 1), 1, half a second each.
    eng::Node* title = find("loadingTitle", dialog);
    float loX = 9.f, loY = 9.f;
    for (int f = 0; f < 120; ++f) {
        frames(1);
        if (f >= 30) {
            loX = std::min(loX, title->getScaleX());
            loY = std::min(loY, title->getScaleY());
        }
    }
    EXPECT_NEAR(loX, 0.95f, 1e-3f);
    EXPECT_NEAR(loY, 0.95f, 1e-3f);

    // No buttons: taps anywhere do nothing.
    touchAt({384, 260});
    touchAt({384, 700});
    EXPECT_EQ(buttonClicks(), 0);
}

struct DestinationCase {
    int code;
    const char* expectedSwitch;  // null: no switch
};

// Lets a failing case print its code instead of the raw bytes of the struct.
void PrintTo(const DestinationCase& c, std::ostream* os) { *os << "code " << c.code; }

const DestinationCase kDestinationCases[] = {
    {kDestLevelSelect, "onLevelSelect"},
    {kDestPizzaLevel1, "onPizza_Level1"},
    {kDestPizzaLevel2, "onPizza_Level2"},
    {kDestPizzaLevel3, "onPizza_Level3"},
    {kDestPizzaLevel4, "onPizza_Level4"},
    {kDestPizzaLevel5, "onPizza_Level5"},
    {kDestPizzaEatServe, "onPizza_Eat_Serve"},
    {kDestTiramisuLevel1, "onTiramisu_Level1"},
    {kDestTiramisuLevel2, "onTiramisu_Level2"},
    {kDestTiramisuLevel3, "onTiramisu_Level3"},
    {kDestTiramisuLevel4, "onTiramisu_Level4"},
    {kDestTiramisuLevel5, "onTiramisu_Level5"},
    {kDestTiramisuLevel6, "onTiramisu_Level6"},
    {kDestAranciniLevel1, "onArancini_Level1"},
    {kDestAranciniLevel2, "onArancini_Level2"},
    {kDestAranciniLevel3, "onArancini_Level3"},
    {kDestAranciniLevel4, "onArancini_Level4"},
    {kDestAranciniLevel5, "onArancini_Level5"},
    {kDestAranciniLevel6, "onArancini_Level6"},
    {17, nullptr},
    {27, nullptr},
    {99, nullptr},
    {-1, nullptr},
};

class LoadingDestination : public LoadingScreen, public ::testing::WithParamInterface<DestinationCase> {};

TEST_P(LoadingDestination, SwitchesByTheCodeWhenTheBarStops) {
    const DestinationCase& c = GetParam();
    // Without a check the bar stops at tick 203 whether an ad is ready or not, so the tick counts
    // below hold for each code.
    adTypeIndex = kNoInterstitialCheck;
    loadingScreenTag = c.code;
    // The switch may take the dialog off the screen, and its ticks are still read afterwards, so
    // the test holds a reference of its own.
    eng::RefPtr<RingAlertExtra> dialog = open(kLoadingScreen, 101, 101);
    ASSERT_TRUE(dialog);

    // Nothing before the 203rd tick (a frame holds at most two ticks).
    while (dialog->loadingTicks() < 201) step();
    // The loop's last step starts from 200 at most, and two more ticks reach 202, so the stop
    // cannot have been overrun.
    ASSERT_LT(dialog->loadingTicks(), 203);
    EXPECT_TRUE(traced("switch").empty());
    while (dialog->loadingTicks() < 203) step();

    // Every code of the table switches; any other code switches nothing.
    const std::vector<std::string> expected =
        c.expectedSwitch ? std::vector<std::string>{c.expectedSwitch} : std::vector<std::string>{};
    EXPECT_EQ(traced("switch"), expected);
    // Holds the table above against ScreenManager itself: a code must have a switch there exactly
    // when the table names one.
    EXPECT_EQ(ScreenManager::switchFor(c.code) != nullptr, c.expectedSwitch != nullptr) << "code " << c.code;
    // Another 60 steps show that the switch is not repeated and that a code without one does not
    // switch late.
    step(60);
    EXPECT_EQ(traced("switch"), expected);
    if (expected.empty()) {
        EXPECT_EQ(dialog->getParent(), opener);
        EXPECT_EQ(find("loadingLayer", dialog.get()), nullptr);
        EXPECT_NE(find("dimBackdrop", dialog.get()), nullptr);
        // The dialog stays up without sending a close signal, so the screen beneath is not told to
        // unlock.
        EXPECT_EQ(RingIndex, kPopupIdle);
    }
}

INSTANTIATE_TEST_SUITE_P(Codes, LoadingDestination, ::testing::ValuesIn(kDestinationCases),
                         [](const auto& info) {
                             const int code = info.param.code;
                             // A minus sign is not allowed in a test name, so -1 becomes Minus1.
                             return code < 0 ? "Minus" + std::to_string(-code) : "Code" + std::to_string(code);
                         });

}  // namespace
}  // namespace dialog_test
