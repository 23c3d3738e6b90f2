// The title screen's numbers, on a screen whose ratios all differ: the
// title's breathing, the items' pulse every 1.5 s, the rate button's own
// pulse, the buttons' rocking and tap pulses, the characters' animations by
// name and when they start, the particles of the arming and of the play tap,
// and the switch 3 s after the tap.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/GameState.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/particles.h"
#include "engine/settings.h"
#include "engine/skeleton.h"
#include "engine/sprite.h"
#include "menus/Splash.h"
#include "support/engine_fixture.h"
#include "support/game_host.h"

namespace {

// Two frames at 60 per second, about 0.033 s. It is the margin on either side of a timed event, so
// that the checks do not depend on the exact frame.
constexpr double kEdge = 2.0 / 60.0;

// All tests measure on the intro's own clock and share one rule: time only runs forward, so edges
// and windows must be asked for in rising order.
class SplashNumbers : public eng::test::EngineFixture {
protected:
    SplashNumbers() : EngineFixture({1080, 1920}) {}

    void SetUp() override {
        EngineFixture::SetUp();
        resetGameState();
        installGameHost();
        eng::Settings::instance().setBool(keys::kIsSound, true);
        runScene(Splash::createScene());
        start = now();
        splash = dynamic_cast<Splash*>(running()->getChildByName("Splash"));
        // A fatal failure in SetUp() keeps the test body from running, so the tests can use this
        // pointer unchecked.
        ASSERT_NE(splash, nullptr);
        rx = 1080.f / 768.f;
        // At 1080 x 1920 the width's ratio 1.40625 is smaller than the height's 1.875, so rm
        // equals rx and differs from the height's ratio.
        rm = std::min(rx, 1920.f / 1024.f);
    }
    eng::Node* titleSprite() const { return find("titleSprite"); }
    eng::Node* item(int i) const { return find("splashItems" + std::to_string(i)); }
    eng::SkeletonNode* girl() const { return findAs<eng::SkeletonNode>("titleGirl"); }
    eng::SkeletonNode* boy() const { return findAs<eng::SkeletonNode>("titleBoy"); }
    eng::Node* playSprite() const { return find("playSprite"); }
    eng::MenuItemImage* button(const char* name) const { return findAs<eng::MenuItemImage>(name); }
    // The intro's clock starts 0.01 s after the build.
    void until(double t) {
        const double since = now() - start - 0.01;
        // The tiny allowance keeps a rounding error in the clock from asking for another step when
        // the time is already reached.
        if (t > since + 1e-9) seconds(t - since);
    }
    // Passes when the condition is false two frames before the given time and true two frames
    // after it. It leaves the clock after the edge, so the next edge must lie later. The condition
    // must still hold at the second look.
    void expectEdge(double at, const std::function<bool()>& holds, const std::string& what) {
        SCOPED_TRACE(what);
        until(at - kEdge);
        EXPECT_FALSE(holds()) << "already at " << at - kEdge;
        until(at + kEdge);
        EXPECT_TRUE(holds()) << "not yet at " << at + kEdge;
    }
    static void expectScale(const eng::Node* node, float x, float y, const char* what) {
        EXPECT_NEAR(node->getScaleX(), x, 2e-3f) << what;
        EXPECT_NEAR(node->getScaleY(), y, 2e-3f) << what;
    }
    // The smallest and largest value of `value` over the frames up to `t`.
    struct Range {
        // The limits start the wrong way round so that the first sample replaces both. If no frame
        // runs, lo stays above hi and comparisons with real values fail.
        float lo = 1e9f, hi = -1e9f;
    };
    // Samples after each frame, so the value at the moment of the call is not included. The clock
    // is left at t, and a following call continues from there.
    Range over(double t, const std::function<float()>& value) {
        Range r;
        while (now() - start - 0.01 < t - 1e-9) {
            frames(1);
            r.lo = std::min(r.lo, value());
            r.hi = std::max(r.hi, value());
        }
        return r;
    }
    // Searches direct children only and tells the effects apart by their file; null means that
    // this one is not there.
    eng::ParticleSystem* particleIn(eng::Node* parent, const std::string& file) const {
        for (eng::Node* child : parent->getChildren()) {
            auto* p = dynamic_cast<eng::ParticleSystem*>(child);
            if (p && p->file() == file) return p;
        }
        return nullptr;
    }

    Splash* splash = nullptr;
    float rx = 1.f, rm = 1.f;
    double start = 0;
};

TEST_F(SplashNumbers, TheTitleLandsThenBreathesToNinetySevenPercent) {
    // Counts the plays, so comparing with 1 also fails when a sound is played twice.
    auto played = [&](const char* file) {
        const auto s = traced("sound");
        return std::count(s.begin(), s.end(), std::string(file));
    };
    expectEdge(0.7, [&] { return played("welcome_splash_1.mp3") == 1; }, "the title lands and welcomes");
    expectEdge(1.3, [&] { return played("welcome_splash_1_1.mp3") == 1; }, "the second welcome 0.6 s later");
    // Forever: (1, 0.97), (0.97, 1), 1, half a second each: both axes dip
    // to 0.97 in every 1.5 s, one at a time.
    const Range x = over(2.9, [&] { return titleSprite()->getScaleX(); });
    // Each window is at least one full cycle of 1.5 s long, so it meets the dip of its axis
    // wherever in the cycle it begins.
    EXPECT_NEAR(x.lo, 0.97f * rm, 1e-3f);
    EXPECT_NEAR(x.hi, rm, 1e-3f);
    const Range y = over(4.4, [&] { return titleSprite()->getScaleY(); });
    EXPECT_NEAR(y.lo, 0.97f * rm, 1e-3f);
    EXPECT_NEAR(y.hi, rm, 1e-3f);
    // The breathing starts with the landing at 0.7 s and its first leg ends at 1.2 s. Three cycles
    // later, at 5.7 s, the title is at the same point again: height at 0.97, width full.
    until(1.2 + 1.5 * 3);
    EXPECT_NEAR(titleSprite()->getScaleY(), 0.97f * rm, 3e-3f) << "the first leg squashes it in height";
    EXPECT_NEAR(titleSprite()->getScaleX(), rm, 3e-3f);
}

TEST_F(SplashNumbers, AnItemPulsesEveryOneAndAHalfSecondsPickedByTheRandomSource) {
    // The source must be seeded before the first pick, which comes at 1.5 s.
    until(1.0);
    // The three picks to come, from the one seedable source.
    eng::random::seed(77);
    std::vector<int> picks;
    for (int i = 0; i < 3; ++i) picks.push_back(int(eng::random::next() % 3));
    // The loop above used the sequence up to read it. Seeding again with the same value rewinds
    // it, so the screen draws the same three numbers, provided nothing else draws in between.
    eng::random::seed(77);
    // Gives the index of the item that is smaller than full size, or -1 when none is.
    auto pulsing = [&] {
        int n = -1;
        for (int i = 0; i < 3; ++i) {
            if (item(i)->getScale() < rm - 1e-4f) n = i;
        }
        return n;
    };
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const double t0 = 1.5 + 1.5 * k;
        until(t0 - kEdge);
        EXPECT_EQ(pulsing(), -1);
        // Half way through the shrink of 0.5 s, so the picked item is clearly smaller. The window
        // that follows contains the lowest point at t0 + 0.5.
        until(t0 + 0.25);
        EXPECT_EQ(pulsing(), picks[std::size_t(k)]);
        const Range r = over(t0 + 1.0 - kEdge, [&] { return item(picks[std::size_t(k)])->getScale(); });
        EXPECT_NEAR(r.lo, 0.95f * rm, 1e-3f);
        until(t0 + 1.0 + kEdge);
        EXPECT_EQ(pulsing(), -1) << "back to full size after 1 s";
    }
}

TEST_F(SplashNumbers, TheRateButtonPulsesOnItsOwnAndTheOthersRock) {
    eng::Node* rate = button("rateButton");
    // Set up with the menu at the build: 0.96 in 0.5 s, then (0.9, 1) in
    // 0.2 s, again and again; once into it, across stays within 0.9-0.96
    // and up within 0.96-1.
    until(0.8);
    // Starts after the first cycle of 0.7 s, because that one begins at full width and would spoil
    // the upper limit of 0.96. The 1.4 s up to 2.2 hold two whole cycles.
    const Range across = over(2.2, [&] { return rate->getScaleX(); });
    until(0.8);
    EXPECT_NEAR(across.lo, 0.9f * rm, 1e-3f);
    EXPECT_NEAR(across.hi, 0.96f * rm, 1e-3f);
    const Range up = over(3.6, [&] { return rate->getScaleY(); });
    EXPECT_NEAR(up.lo, 0.96f * rm, 1e-3f);
    EXPECT_NEAR(up.hi, rm, 1e-3f);
    // The rocking of the three others: 8 degrees, 0, -8, 0, 0.3 s each.
    for (const char* name : {"soundButton", "moreGamesButton", "infoButton"}) {
        SCOPED_TRACE(name);
        eng::Node* rocker = button(name);
        // The window starts wherever the clock stands. Being one full swing of 1.2 s long, it
        // meets both extremes from any phase.
        const double from = now() - start - 0.01;
        const Range turn = over(from + 1.2, [&] { return rocker->getRotation(); });
        EXPECT_NEAR(turn.hi, 8.f, 0.01f);
        EXPECT_NEAR(turn.lo, -8.f, 0.01f);
    }
    // One swing of 1.2 s: back where it was after it.
    const float before = button("soundButton")->getRotation();
    // 72 frames are 1.2 s at 60 per second.
    frames(72);
    EXPECT_NEAR(button("soundButton")->getRotation(), before, 0.01f);
    EXPECT_NEAR(rate->getRotation(), 0.f, 0.01f) << "the rate button does not rock";
}

TEST_F(SplashNumbers, TheButtonsTapPulses) {
    until(5.1);
    // half is the length in seconds of one leg of the pulse, and to is the scale at its turning
    // point as a share of the full size.
    struct Row {
        const char* name;
        eng::MenuItemImage* button;
        double half;
        float to;
    };
    const Row rows[] = {
        {"sound", button("soundButton"), 0.2, 0.9f},
        {"more games", button("moreGamesButton"), 0.2, 0.9f},
        {"rate", button("rateButton"), 0.15, 1.05f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The endless rocking and pulsing would disturb the measurement, and the rate button may
        // be caught in mid-pulse, so actions are stopped and the scale is reset first.
        row.button->stopAllActions();
        row.button->setScale(rm);
        row.button->activate();
        // Adding 0.5 rounds to the nearest frame: 0.2 s gives 12 frames and 0.15 s gives 9, even
        // if the product falls slightly below 9.
        frames(int(row.half * 60.0 + 0.5));
        EXPECT_NEAR(row.button->getScale(), row.to * rm, 2e-3f);
        frames(int(row.half * 60.0 + 0.5));
        EXPECT_NEAR(row.button->getScale(), rm, 2e-3f);
        frames(30);
    }
}

TEST_F(SplashNumbers, TheCharactersWalkInThenPlayTheirLoopsByName) {
    expectEdge(2.5, [&] { return girl()->currentAnimation() == "Girl1_splash_simple"; }, "girl");
    EXPECT_TRUE(girl()->isLooping());
    // The boy already stands at his place when the girl's loop starts; only his animation is still
    // missing.
    EXPECT_EQ(boy()->getPositionX(), 480.f * rx);
    EXPECT_EQ(boy()->currentAnimation(), "") << "the boy waits a second more";
    expectEdge(3.5, [&] { return boy()->currentAnimation() == "Boy1_splash_simple"; }, "boy");
    EXPECT_TRUE(boy()->isLooping());
}

TEST_F(SplashNumbers, ArmingStarsThenThePlayTapsFireworkPulseCheerAndSwitch) {
    expectEdge(5.0, [&] { return particleIn(playSprite(), "giftShopSuccessStars-1.plist") != nullptr; },
               "the stars of the arming");
    eng::ParticleSystem* stars = particleIn(playSprite(), "giftShopSuccessStars-1.plist");
    EXPECT_EQ(stars->getPosition(), eng::Vec2(103.f, 115.f));
    EXPECT_EQ(stars->getLocalZOrder(), 50);

    until(6.0);
    playSprite()->stopAllActions();  // its endless jumps move it; the tap pulse is what is measured
    playSprite()->setScale(rm);
    clearTrace();
    press(worldCenter(playSprite()));
    // Read straight after the press, so that the times below count from it.
    const double tapped = now();
    eng::ParticleSystem* firework = particleIn(playSprite(), "fW_Yellow.plist");
    ASSERT_NE(firework, nullptr);
    // The content size is in the sprite's own unscaled coordinates, so half of it is the centre
    // whatever scale the sprite has.
    const eng::Size content = playSprite()->getContentSize();
    EXPECT_EQ(firework->getPosition(), eng::Vec2(content.width * 0.5f, content.height * 0.5f));
    EXPECT_EQ(firework->getLocalZOrder(), 500);
    const auto sounds = traced("sound");
    // Compares the whole list, so the order counts and any further sound fails the test.
    EXPECT_EQ(sounds, (std::vector<std::string>{"button.mp3", "cheer.mp3"}));
    EXPECT_EQ(girl()->currentAnimation(), "Girl1_Splash_happy");
    EXPECT_FALSE(girl()->isLooping());
    EXPECT_EQ(boy()->currentAnimation(), "Boy1_splash_happy");
    EXPECT_FALSE(boy()->isLooping());
    // Waits until t seconds after the press and not for t more seconds, so small errors do not add
    // up over the steps. Calls need rising times.
    auto after = [&](double t) { seconds(t - (now() - tapped)); };
    after(0.2);
    EXPECT_NEAR(playSprite()->getScale(), rm, 2e-3f) << "the pulse waits 0.2 s";
    after(0.4);
    // The pulse waits 0.2 s, grows to 1.1 in the next 0.2 s and is back at full size 0.6 s after
    // the press.
    EXPECT_NEAR(playSprite()->getScale(), 1.1f * rm, 2e-3f);
    after(0.6);
    EXPECT_NEAR(playSprite()->getScale(), rm, 2e-3f);
    after(3.0 - kEdge);
    EXPECT_TRUE(traced("switch").empty());
    after(3.0 + kEdge);
    EXPECT_EQ(traced("switch"), std::vector<std::string>{"onLevelSelect"});
}

TEST_F(SplashNumbers, LayersAndTheAnchorOfThePlayButton) {
    const struct {
        const char* name;
        int z;
    } layers[] = {{"background", 0}, {"table", 2}, {"titleSprite", 3}, {"splashItems0", 5}, {"splashItems2", 5},
                  {"titleGirl", 0}, {"titleBoy", 0}, {"playSprite", 11}, {"menu", 5}};
    for (const auto& l : layers) {
        ASSERT_NE(find(l.name), nullptr) << l.name;
        EXPECT_EQ(find(l.name)->getLocalZOrder(), l.z) << l.name;
    }
    // The characters stand in front of the background, added after it.
    const auto& children = splash->getChildren();
    // Both characters share layer 0 with the background, so their index among the children decides
    // who is drawn in front.
    const auto at = [&](const char* name) { return std::find(children.begin(), children.end(), find(name)) - children.begin(); };
    EXPECT_LT(at("background"), at("titleGirl"));
    EXPECT_LT(at("background"), at("titleBoy"));
    EXPECT_EQ(find("menu")->getPosition(), eng::Vec2(0.f, 0.f));
    EXPECT_EQ(playSprite()->getAnchorPoint(), eng::Vec2(0.5f, 1.f));
    // No frame has run since the scene was created, so this is still the scale from the build.
    EXPECT_FLOAT_EQ(playSprite()->getScale(), 0.f) << "it grows in from nothing";
}

// The items' one jump of 50 (scaled) each onto the table, half a second
// apart; the play button's two jumps of 50 (unscaled) in a second, then its
// own jumps every 3 s (a second of jumping, two of rest).
TEST_F(SplashNumbers, JumpHeightsAndCounts) {
    // Follows one jumper's height above its resting place. A landing counts only after the lift
    // was above 1 and then fell below 0.25; the gap keeps small movement near the ground from
    // counting. Lifts of 0, 30, 50, 20, 0.1 give a highest of 50 and one landing. Negative lifts
    // leave highest at 0.
    struct Lift {
        float highest = 0.f;
        int landings = 0;
        bool up = false;
        void add(float lift) {
            highest = std::max(highest, lift);
            if (lift > 1.f) up = true;
            if (up && lift < 0.25f) {
                ++landings;
                up = false;
            }
        }
    };
    // The first two items wait at their final height and only come in from the side, so any
    // difference in height is the jump itself.
    const float t1y = 227.f * rm, t2y = 250.f * rm;
    Lift first, second;
    while (now() - start - 0.01 < 1.0 + kEdge) {
        frames(1);
        const double t = now() - start - 0.01;
        // The two windows overlap by a few frames round 0.5 s, so a landing that falls a frame
        // early or late is still seen by its own counter.
        if (t <= 0.5 + kEdge) first.add(item(0)->getPositionY() - t1y);
        if (t >= 0.5 - kEdge && t <= 1.0 + kEdge) second.add(item(1)->getPositionY() - t2y);
        if (t < 0.5 - kEdge) {
            EXPECT_EQ(item(1)->getPositionY(), t2y) << "the second waits half a second";
        }
        // The third item starts 500 scaled units below its place: about 210.9 - 937.5 = -726.6.
        const float t3y = 150.f * rm - 500.f * (1920.f / 1024.f);
        if (t < 1.0 - kEdge) {
            EXPECT_EQ(item(2)->getPositionY(), t3y) << "the third waits a second";
        } else if (t > 1.0 + kEdge && t < 1.5 - kEdge) {
            EXPECT_GT(item(2)->getPositionY(), t3y) << "then jumps up";
        }
    }
    // The item's jump is scaled: 50 * 1.40625 is about 70.3. The tolerance allows for a peak that
    // falls between two frames.
    EXPECT_NEAR(first.highest, 50.f * rm, 0.5f);
    EXPECT_EQ(first.landings, 1);
    EXPECT_NEAR(second.highest, 50.f * rm, 0.5f);
    EXPECT_EQ(second.landings, 1);

    const float tableOffset = (1920.f / 1024.f - rm) * 175.f;
    // 843.75 + 82.03, about 925.8, is the height at which the play button's entrance ends and from
    // which its jumps start.
    const float base = 600.f * rm + tableOffset;
    until(3.4);
    Lift intro, own, resting, again;
    while (now() - start - 0.01 < 8.5 + kEdge) {
        frames(1);
        const double t = now() - start - 0.01;
        const float lift = playSprite()->getPositionY() - base;
        // Each frame goes to one of four counters: the entrance's jumps to 4.5 s, the first own
        // jumps to 5.5 s, the rest to 7.5 s and the next jumps after that. Both own jumps are 3 s
        // apart.
        if (t <= 4.5) intro.add(lift);
        else if (t <= 5.5) own.add(lift);
        else if (t <= 7.5) resting.add(lift);
        else again.add(lift);
    }
    // Unlike the items, the play button rises by a plain 50, so a scale applied by mistake would
    // give about 70 and fail.
    EXPECT_NEAR(intro.highest, 50.f, 0.5f);
    EXPECT_EQ(intro.landings, 2);
    EXPECT_NEAR(own.highest, 50.f, 0.5f);
    EXPECT_EQ(own.landings, 2);
    EXPECT_LT(resting.highest, 0.5f) << "two seconds of rest";
    EXPECT_NEAR(again.highest, 50.f, 0.5f);
    EXPECT_EQ(again.landings, 2);
}

// An item's pulse to the frame: half a second down to 0.95, half a second
// back up.
TEST_F(SplashNumbers, AnItemsPulseToTheFrame) {
    eng::Node* it = nullptr;
    // The limit of 400 frames is over six seconds, enough for the first pulse at 1.5 s, and it
    // ends the search if no item ever shrinks. One frame's step is about 0.0023, more than the
    // threshold, so the very first shrunken frame is caught.
    for (int f = 0; f < 400 && !it; ++f) {
        frames(1);
        for (int i = 0; i < 3 && !it; ++i) {
            if (item(i)->getScale() < rm - 1e-4f) it = item(i);
        }
    }
    ASSERT_NE(it, nullptr);
    // Starts at 1 because the frame that found the item has already made the first step down.
    int down = 1, up = 0;
    // The tolerance is far smaller than one step, so the loop stops on the frame that reaches 0.95
    // and not on the one before. The limit of 120 turns a pulse that never gets there into a wrong
    // count instead of an endless loop.
    while (std::abs(it->getScale() - 0.95f * rm) > 1e-5f && down < 120) {
        frames(1);
        ++down;
    }
    while (std::abs(it->getScale() - rm) > 1e-5f && up < 120) {
        frames(1);
        ++up;
    }
    EXPECT_EQ(down, 30) << "frames from the first shrink to 0.95";
    EXPECT_EQ(up, 30) << "frames back to full size";
}

}  // namespace
