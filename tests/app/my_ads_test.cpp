/*
 * Tests the ad strip that MyAds::addTo puts on a scene's layer. Each tick of checkAds picks one of
 * three states from AdManage, the host's online answer and IsBannerShow: suppressed, network
 * banner or house banners. Only house-banner ticks are counted, and every sixtieth one turns to
 * the next banner. The counters are globals that outlive a strip, so the rotation carries on when
 * the scene changes. Tests either call checkAds directly for exact counts or let time pass to
 * check the real schedule, and a tap opens a store page only when house banners are showing and a
 * turn has taken place.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/GameConfig.h"
#include "app/GameState.h"
#include "app/MyAds.h"
#include "app/Natives.h"
#include "app_fixture.h"
#include "engine/director.h"
#include "engine/events.h"
#include "engine/scene.h"
#include "engine/sprite.h"

namespace {

// The helpers find the strip's parts by node name, so a strip scene must be running before they
// are used.
class Strip : public apptest::AppFixture {
protected:
    // A scene whose layer carries a strip, running as the only scene.
    MyAds* runStripScene(const std::string& name = "Host") {
        auto* scene = eng::Scene::create();
        scene->setName(name);
        layer_ = eng::Layer::create();
        layer_->setName(name + "Layer");
        scene->addChild(layer_);
        MyAds* strip = MyAds::addTo(layer_);
        if (!running())
            runScene(scene);
        else {
            // Used when a scene is already running; the frame lets the replacement happen before
            // the new strip is examined. From then on layer_ and the returned pointer refer to the
            // new scene, and those from an earlier call should no longer be used.
            eng::director().replaceScene(scene);
            frames(1);
        }
        return strip;
    }

    // Gives null when there is no such node or when it is not a sprite.
    eng::Sprite* part(const std::string& name) const { return dynamic_cast<eng::Sprite*>(find(name)); }
    eng::Sprite* banner(int n) const { return part("houseBanners" + std::to_string(n)); }

    // Calls the tick function directly without letting time pass, so the number of ticks is exact.
    void tick(MyAds* strip, int n) {
        for (int i = 0; i < n; ++i) strip->checkAds();
    }

    // Banners drawn right now (visible), by number.
    std::vector<int> visibleBanners() const {
        // Looks at the visible flag and not at opacity. A new strip therefore gives 1, 2, 3 even
        // while all three banners are fully transparent.
        std::vector<int> out;
        for (int n = 1; n <= 3; ++n)
            if (banner(n)->isVisible()) out.push_back(n);
        return out;
    }

    // Layer of the most recently built strip scene, kept as a plain pointer because the layer
    // belongs to its scene.
    eng::Layer* layer_ = nullptr;
};

TEST_F(Strip, AddToPutsItAtZ105WithTag500) {
    MyAds* strip = runStripScene();
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->getParent(), layer_);
    EXPECT_EQ(strip->getLocalZOrder(), 105);
    EXPECT_EQ(strip->getTag(), 500);
    EXPECT_EQ(layer_->getChildByTag(500), strip);
}

TEST_F(Strip, LayoutForEachOrientationAndBannerLocation) {
    struct Case {
        const char* name;
        eng::Size visible;
        int orientation, location;
        const char* backdrop;
        float ratioX, ratioY;
        eng::Vec2 at;
    };
    // Ratios are the visible size over a base of 1024 by 768 in landscape and 768 by 1024 in
    // portrait. For 1280 by 720 that is 1280/1024 = 1.25 and 720/768 = 0.9375, which puts the top
    // strip at x 512 * 1.25 = 640. Orientation and location both 0 give the portrait bottom
    // layout.
    const Case cases[] = {
        {"landscape top", {1280, 720}, kLandscape, kBannerTop, "block_landscape.png", 1.25f, 0.9375f,
         {512 * 1.25f, 717 * 0.9375f}},
        {"landscape bottom", {1280, 720}, kLandscape, kBannerBottom, "block_landscape.png", 1.25f, 0.9375f,
         {512 * 1.25f, 50 * 0.9375f}},
        {"portrait top", {720, 1280}, kPortrait, kBannerTop, "block_portraint.png", 0.9375f, 1.25f,
         {384 * 0.9375f, 973 * 1.25f}},
        {"portrait bottom", {720, 1280}, kPortrait, kBannerBottom, "block_portraint.png", 0.9375f, 1.25f,
         {384 * 0.9375f, 50 * 1.25f}},
        {"before the launch: portrait bottom", {720, 1280}, 0, 0, "block_portraint.png", 0.9375f, 1.25f,
         {384 * 0.9375f, 50 * 1.25f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a running scene, runStripScene starts a first scene for each row. Size,
        // orientation and location are set before it because the strip is laid out from them.
        eng::Director::reset();
        setVisibleSize(c.visible);
        deviceOrientation = c.orientation;
        bannerAdLocation = c.location;
        MyAds* strip = runStripScene();
        ASSERT_NE(strip, nullptr);
        const float min = std::min(c.ratioX, c.ratioY);
        EXPECT_FLOAT_EQ(strip->ratioX, c.ratioX);
        EXPECT_FLOAT_EQ(strip->ratioY, c.ratioY);
        EXPECT_FLOAT_EQ(strip->ratioMin, min);
        EXPECT_FLOAT_EQ(strip->ratioAvg, (c.ratioX + c.ratioY) / 2);

        eng::Sprite* backdrop = part("stripBackdrop");
        ASSERT_NE(backdrop, nullptr);
        EXPECT_EQ(backdrop->pictureName(), c.backdrop);
        EXPECT_FLOAT_EQ(backdrop->getScaleX(), c.ratioX);
        EXPECT_FLOAT_EQ(backdrop->getScaleY(), c.ratioY);
        EXPECT_FLOAT_EQ(backdrop->getPositionX(), c.at.x);
        EXPECT_FLOAT_EQ(backdrop->getPositionY(), c.at.y);
        // The backdrop is stretched by both ratios separately, but these parts use the smaller
        // ratio on both axes, so their pictures keep their proportions.
        for (const char* name : {"houseBanners1", "houseBanners2", "houseBanners3", "bannerTapArea"}) {
            SCOPED_TRACE(name);
            eng::Sprite* s = part(name);
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->getPosition(), backdrop->getPosition());
            EXPECT_FLOAT_EQ(s->getScaleX(), min);
            EXPECT_FLOAT_EQ(s->getScaleY(), min);
        }
    }
}

TEST_F(Strip, BuildsItsPartsInDrawingOrderAndShowsNothingBeforeTheFirstTick) {
    MyAds* strip = runStripScene();
    std::vector<std::string> order;
    // Sorted order is drawing order, so the tap area lies above the banners and the backdrop lies
    // below them.
    for (eng::Node* child : strip->sortedChildren()) order.push_back(child->getName());
    EXPECT_EQ(order, (std::vector<std::string>{"stripBackdrop", "houseBanners1", "houseBanners2", "houseBanners3",
                                               "bannerTapArea"}));
    EXPECT_EQ(banner(1)->pictureName(), "banner_ad_1.png");
    EXPECT_EQ(banner(2)->pictureName(), "banner_ad_2.png");
    EXPECT_EQ(banner(3)->pictureName(), "banner_ad_3.png");

    eng::Sprite* badge = part("getItBadge");
    ASSERT_NE(badge, nullptr);
    // The badge is a child of the tap area, so its position of 630, 42 is in the tap area's
    // coordinates, not the layer's.
    EXPECT_EQ(badge->getParent(), part("bannerTapArea"));
    EXPECT_EQ(badge->getPosition(), (eng::Vec2{630, 42}));
    EXPECT_EQ(badge->pictureName(), "BT_get_it.png");
    EXPECT_EQ(part("bannerTapArea")->pictureName(), "banner_touch.png");

    // Two ways of hiding are in use: the backdrop is switched invisible, while the banners, tap
    // area and badge are transparent.
    EXPECT_FALSE(part("stripBackdrop")->isVisible());
    EXPECT_EQ(part("bannerTapArea")->getOpacity(), 0);
    EXPECT_EQ(badge->getOpacity(), 0);
    for (int n = 1; n <= 3; ++n) {
        EXPECT_TRUE(banner(n)->isVisible()) << n;
        EXPECT_EQ(banner(n)->getOpacity(), 0) << n;
    }
    EXPECT_TRUE(host().calls().empty());
}

TEST_F(Strip, ThreeStatesWithTheirHostCallsOnEveryTick) {
    struct Case {
        const char* name;
        bool adManage;
        int online;  // 1 online, 0 offline, -1 no "isConnected" method
        bool hostHasNoBanner;
        std::vector<std::string> callsPerTick;
        bool backdropShown;
        int bannerOpacity;
        bool counts;
    };
    // AdManage is decided first and without an online check, which is why the suppressed rows show
    // only hideAd. Otherwise the network banner needs both an online answer and IsBannerShow
    // false. In the last row the host lacks isConnected, so no such call is recorded and the strip
    // acts as if offline.
    const Case cases[] = {
        {"suppressed", true, 1, false, {"hideAd"}, false, 0, false},
        {"suppressed, offline", true, 0, true, {"hideAd"}, false, 0, false},
        {"network banner", false, 1, false, {"isConnected", "showAd"}, true, 0, false},
        {"house banners, offline", false, 0, false, {"isConnected", "hideAd"}, true, 255, true},
        {"house banners, host has no banner", false, 1, true, {"isConnected", "hideAd"}, true, 255, true},
        {"house banners, no online check", false, -1, false, {"hideAd"}, true, 255, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        eng::Director::reset();
        resetGameState();
        auto& h = installGameHost(c.online == 1);
        if (c.online < 0) h.undefine("isConnected");
        AdManage = c.adManage;
        IsBannerShow = c.hostHasNoBanner;
        runStripScene();
        // Building the strip makes no host call, so every call counted below comes from a tick.
        ASSERT_TRUE(h.calls().empty());

        seconds(1.0);
        const auto called = h.methodsCalled();
        // Works out the ticks from the recorded calls: 20 calls at two per tick make 10 ticks. The
        // full sequence is compared afterwards, so a missing or misplaced call still fails.
        const std::size_t ticks = called.size() / c.callsPerTick.size();
        // Ten times a second, not every frame.
        EXPECT_GE(ticks, 9u);
        EXPECT_LE(ticks, 10u);
        std::vector<std::string> expected;
        for (std::size_t i = 0; i < ticks; ++i) expected.insert(expected.end(), c.callsPerTick.begin(), c.callsPerTick.end());
        EXPECT_EQ(called, expected);

        EXPECT_EQ(part("stripBackdrop")->isVisible(), c.backdropShown);
        EXPECT_EQ(part("getItBadge")->getOpacity(), c.bannerOpacity);
        for (int n = 1; n <= 3; ++n) EXPECT_EQ(banner(n)->getOpacity(), c.bannerOpacity) << n;
        // BannerSec grows by one per house-banner tick and stays at 0 in the other states. One
        // second is far below 60 ticks, so WhichGame has not moved.
        EXPECT_EQ(BannerSec, c.counts ? static_cast<int>(ticks) : 0);
        EXPECT_EQ(WhichGame, 0);
    }
}

TEST_F(Strip, HideBannerAdWhileOnlineSwitchesToHouseBannersAtTheNextTick) {
    MyAds* strip = runStripScene();
    tick(strip, 3);
    EXPECT_EQ(host().methodsCalled(), (std::vector<std::string>{"isConnected", "showAd", "isConnected", "showAd",
                                                                "isConnected", "showAd"}));
    EXPECT_EQ(BannerSec, 0);
    // The native only sets IsBannerShow; the strip notices at its next tick, which already counts
    // towards the rotation.
    GAME_ACTIVITY_NATIVE(HideBannerAd)(nullptr, nullptr);
    host().clearCalls();
    tick(strip, 1);
    EXPECT_EQ(host().methodsCalled(), (std::vector<std::string>{"isConnected", "hideAd"}));
    EXPECT_EQ(part("getItBadge")->getOpacity(), 255);
    EXPECT_EQ(BannerSec, 1);
}

TEST_F(Strip, HouseBannersRotateTwoThreeOneTwoAcrossSceneChanges) {
    installGameHost(/*online=*/false);
    struct Leg {
        int ticks;
        int bannerAfter;  // 0: no turn yet on this strip, all three still stacked
    };
    // One strip per scene; the counters carry over from scene to scene.
    const std::vector<std::vector<Leg>> scenes = {
        {{59, 0}, {1, 2}},
        {{60, 3}},
        {{30, 0}},
        {{30, 1}},
        {{45, 0}, {15, 2}},
    };
    int sceneNo = 0;
    // Ticks add up across scenes. The first scene turns to banner 2 at tick 60 and the second to
    // banner 3 after 60 more. The third and fourth share a turn, 30 + 30, which gives banner 1,
    // and the last reaches banner 2 at 45 + 15.
    for (const auto& legs : scenes) {
        SCOPED_TRACE("scene " + std::to_string(sceneNo));
        MyAds* strip = runStripScene("Scene" + std::to_string(sceneNo++));
        // Although BannerNo may already name a banner, a new strip leaves all three visible until
        // a turn happens on it.
        ASSERT_EQ(visibleBanners(), (std::vector<int>{1, 2, 3})) << "a new strip starts with all three";
        for (const auto& leg : legs) {
            tick(strip, leg.ticks);
            if (leg.bannerAfter == 0) {
                EXPECT_EQ(visibleBanners(), (std::vector<int>{1, 2, 3}));
            } else {
                EXPECT_EQ(BannerNo, leg.bannerAfter);
                EXPECT_EQ(visibleBanners(), std::vector<int>{leg.bannerAfter});
            }
        }
    }
    // Four turns over three banners end where the first one did, at banner 2 with WhichGame 1.
    EXPECT_EQ(WhichGame, 1);
}

TEST_F(Strip, SixSecondsOfHouseBannerTicksTurnToBannerTwo) {
    installGameHost(/*online=*/false);
    runStripScene();
    // The sixtieth tick falls at about six seconds. Checking at 5.9 and 6.1 leaves room for ticks
    // that land on frame boundaries.
    seconds(5.9);
    EXPECT_EQ(BannerNo, 0);
    seconds(0.2);
    EXPECT_EQ(BannerNo, 2);
    EXPECT_EQ(visibleBanners(), std::vector<int>{2});
}

TEST_F(Strip, TapOpensTheShownSiblingGamesPageOnlyAfterTheFirstTurn) {
    installGameHost(/*online=*/false);
    MyAds* strip = runStripScene();
    // One tick makes the badge opaque, so the tap is accepted and plays its sound, but no banner
    // has been chosen yet and no page opens.
    tick(strip, 1);
    clearTrace();
    tapNode(part("bannerTapArea"));
    EXPECT_EQ(traced("sound"), std::vector<std::string>{"button.mp3"});
    EXPECT_TRUE(traced("url").empty());

    const char* const* pages = config::kSiblingStoreUrls;
    struct Turn {
        int banner;
        const char* page;
    };
    // Banner n opens entry n - 1 of the page list, in the order the rotation reaches the banners.
    const Turn turns[] = {{2, pages[1]}, {3, pages[2]}, {1, pages[0]}};
    for (const auto& t : turns) {
        // Runs just enough ticks to reach the next turn: 59 the first time, as one is already
        // counted, and 60 after each turn has set the counter back.
        tick(strip, 60 - BannerSec);
        ASSERT_EQ(BannerNo, t.banner);
        clearTrace();
        tapNode(part("bannerTapArea"));
        EXPECT_EQ(traced("sound"), std::vector<std::string>{"button.mp3"});
        EXPECT_EQ(traced("url"), std::vector<std::string>{t.page});
    }
}

TEST_F(Strip, TapDoesNothingOutsideTheAreaOrWhileTheBadgeIsTransparent) {
    installGameHost(/*online=*/false);
    MyAds* strip = runStripScene();
    tick(strip, 60);
    ASSERT_EQ(BannerNo, 2);
    const eng::Rect box = part("bannerTapArea")->getBoundingBox();

    clearTrace();
    // A point 40 above the top edge misses the area although the badge is opaque at this moment.
    tap({box.midX(), box.maxY() + 40});
    EXPECT_TRUE(traced("sound").empty());
    EXPECT_TRUE(traced("url").empty());

    for (bool suppressed : {true, false}) {
        SCOPED_TRACE(suppressed ? "suppressed" : "network banner");
        installGameHost(/*online=*/true);
        IsBannerShow = false;
        AdManage = suppressed;
        // The tick applies the new state and makes the badge transparent, so a tap in the middle
        // of the area must then be ignored.
        tick(strip, 1);
        clearTrace();
        tap(box.center());
        EXPECT_TRUE(traced("sound").empty());
        EXPECT_TRUE(traced("url").empty());
    }
}

TEST_F(Strip, StaysTappableWhileTheSceneInputIsLockedAndSwallowsNothing) {
    installGameHost(/*online=*/false);
    MyAds* strip = runStripScene();
    int sceneTouches = 0;
    // Stands in for the scene's own input. It is attached to the layer that carries the strip, so
    // it shows whether the strip swallows touches and what locking that layer affects.
    auto* own = eng::MultiTouchListener::create();
    own->onBegan = [&](const std::vector<eng::Touch>&) { ++sceneTouches; };
    eng::director().dispatcher().add(own, layer_);
    tick(strip, 60);

    tapNode(part("bannerTapArea"));
    EXPECT_EQ(sceneTouches, 1) << "the scene hears the same touch";
    EXPECT_EQ(traced("url").size(), 1u);

    // The scene locks its input (a dialog opens, say).
    eng::director().dispatcher().setEnabledFor(layer_, false);
    clearTrace();
    tapNode(part("bannerTapArea"));
    // The count stays at 1 because the lock silences the layer's listener, while the strip's own
    // listener still opens the page of banner 2.
    EXPECT_EQ(sceneTouches, 1);
    EXPECT_EQ(traced("url"), std::vector<std::string>{config::kSiblingStoreUrls[1]});
}

}  // namespace
