// The sugar turn of the eggs and sugar step: the scoop and the pick-up of
// the measuring spoon, each spoonful's pour (stream, heap, sounds, burst, the
// spoon empty again), the end of the turn and a loaded spoon let go off the
// bowl.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "tiramisu_level1_fixture.h"
#include "test_helpers.h"

using namespace eng;

namespace {

class TiramisuSugar : public TiramisuEggsFixture {
protected:
    void SetUp() override {
        TiramisuEggsFixture::SetUp();
        reachTurn(kSugarTurn);
    }

    Sprite* spoon() const { return step->sugarSpoon; }
    // Taps the empty spoon and waits until it is armed again, loaded.
    void scoop() {
        framesUntil([&] { return spoon()->getTag() == recipetest::armedTag && inputOn(); }, 3.0);
        ASSERT_EQ(spoon()->getOpacity(), recipetest::opacityFull);
        tapNode(spoon());
        framesUntil([&] { return spoon()->getTag() == recipetest::armedTag && inputOn(); }, 3.0);
        ASSERT_EQ(spoon()->getOpacity(), recipetest::opacityMark);
        ASSERT_TRUE(inputOn());
    }
    void pickUp() {
        press(worldCenter(spoon()));
        frames(1);
        ASSERT_EQ(step->dragging, 1);
    }
    // The finger that puts the spoon's probe on the bowl's drop zone.
    Vec2 pourFinger() const { return fingerFor(zoneCentre(), step->spoon.probeOffset); }
    long bursts() const { return countNamed(step->eggWhiteHeap, "successBurst"); }
};

TEST_F(TiramisuSugar, TheFirstTapScoopsAndTheSecondPicksTheSpoonUp) {
    const Vec2 home = spoon()->getPosition();
    ASSERT_EQ(home, step->t(690, 800));
    const long picks = count("sound", "tool_pick_up.mp3");
    tapNode(spoon());
    EXPECT_EQ(step->dragging, 0) << "the scoop does not pick the spoon up";
    EXPECT_EQ(spoon()->getOpacity(), recipetest::opacityMark);
    EXPECT_EQ(spoon()->getTag(), recipetest::usedTag);
    EXPECT_FALSE(step->handPointer[1]->isVisible());
    EXPECT_EQ(count("sound", "add butter.mp3"), 1);
    EXPECT_EQ(count("sound", "tool_pick_up.mp3"), picks);

    // The scoop started with the press and has run for both frames of the tap.
    const double tapped = now() - 2.0 / 60.0;
    auto until = [&](double t) { wait(t - (now() - tapped)); };
    until(0.48);
    EXPECT_TRUE(inputOn()) << "input is not locked during the scoop";
    EXPECT_EQ(int(step->spoonLoad->getOpacity()), 0);
    EXPECT_NEAR(spoon()->getPositionX(), home.x - 10.f * step->ratioX, 1.f);
    EXPECT_NEAR(spoon()->getPositionY(), home.y - 10.f * step->ratioY, 1.f);
    EXPECT_NEAR(spoon()->getRotation(), -15.f, 1.f);
    until(0.52);
    EXPECT_EQ(int(step->spoonLoad->getOpacity()), 255);
    until(1.02);
    EXPECT_EQ(spoon()->getPosition(), home);
    EXPECT_FLOAT_EQ(spoon()->getRotation(), 0.f);
    EXPECT_EQ(spoon()->getTag(), recipetest::armedTag);
    EXPECT_TRUE(inputOn());

    pickUp();
    EXPECT_EQ(count("sound", "tool_pick_up.mp3"), picks + 1);
    EXPECT_EQ(count("sound", "add butter.mp3"), 1) << "a loaded spoon is not scooped again";
    EXPECT_NEAR(step->handPointer[1]->getPositionX(), step->t(384, 670).x, 0.01f);
    // While carried, the probe sits down and to the left of the finger.
    const Vec2 finger = step->s(300, 500);
    move(finger);
    frames(1);
    EXPECT_EQ(spoon()->getPosition(), finger);
    EXPECT_EQ(step->spoonProbe->getPosition(), (finger + Vec2{-80.f * step->ratioX, -80.f * step->ratioMin}));
}

// The scoop leaves input on: the back key opens the exit prompt during it,
// and the unlock that ends the scoop leaves the prompt alone until it closes.
TEST_F(TiramisuSugar, TheBackKeyDuringTheScoopOpensTheExitPrompt) {
    tapNode(spoon());
    ASSERT_EQ(spoon()->getOpacity(), recipetest::opacityMark);
    EXPECT_TRUE(inputOn());
    key();
    RingAlertExtra* prompt = dialogAt(recipetest::kPromptZ);
    ASSERT_NE(prompt, nullptr) << "the exit prompt opens over the scoop";
    EXPECT_EQ(AlertIndexEx, kExitPrompt);
    EXPECT_FALSE(inputOn());
    framesUntil([&] { return spoon()->getTag() == recipetest::armedTag; }, 2.0);
    wait(1.0);
    EXPECT_FALSE(inputOn()) << "the scoop's unlock stays off under the prompt";
    closeDialog(prompt);
    frames(1);
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(spoon()->getOpacity(), recipetest::opacityMark) << "still loaded";
}

// A second finger on the spoon while it scoops does nothing; on the carried
// loaded spoon it is a pick-up again (its sound and the hint over the bowl),
// and the first finger still pours.
TEST_F(TiramisuSugar, ASecondFingerOnTheSpoonPicksItUpAgainOnlyWhenLoaded) {
    press(worldCenter(spoon()));
    frames(1);
    release(worldCenter(spoon()));
    frames(1);
    ASSERT_EQ(spoon()->getTag(), recipetest::usedTag);
    const long picks = count("sound", "tool_pick_up.mp3");
    const long scoops = count("sound", "add butter.mp3");
    press(worldCenter(spoon()), 1);
    frames(1);
    EXPECT_EQ(count("sound", "tool_pick_up.mp3"), picks);
    EXPECT_EQ(count("sound", "add butter.mp3"), scoops) << "no second scoop";
    release(worldCenter(spoon()), 1);
    framesUntil([&] { return spoon()->getTag() == recipetest::armedTag && inputOn(); }, 3.0);
    ASSERT_EQ(spoon()->getOpacity(), recipetest::opacityMark);

    pickUp();
    const Vec2 carried = worldCenter(spoon()) + Vec2{0.f, 30.f};
    move(carried);
    frames(1);
    Sprite* hand = step->handPointer[1];
    press(worldCenter(spoon()), 1);
    frames(1);
    EXPECT_EQ(count("sound", "tool_pick_up.mp3"), picks + 2);
    EXPECT_EQ(step->dragging, 1);
    EXPECT_TRUE(hand->isVisible());
    EXPECT_NEAR(hand->getPositionX(), step->t(384, 670).x, 0.01f);
    EXPECT_NEAR(hand->getPositionY(), step->t(384, 670).y, 1.f);
    EXPECT_FLOAT_EQ(hand->getRotation(), 210.f);
    move(pourFinger());
    frames(1);
    EXPECT_EQ(step->subCount, 1) << "the first finger pours";
    EXPECT_EQ(spoon()->getTag(), recipetest::usedTag);
}

TEST_F(TiramisuSugar, EachSpoonfulPoursOntoTheWhitesAndTheSecondEndsTheTurn) {
    struct Row {
        int j;
        float heapScale;
    };
    const Row rows[] = {{1, 0.5f}, {2, 1.0f}};
    double entered = 0.0;  // the stirring turn's entry
    for (const Row& r : rows) {
        SCOPED_TRACE("spoonful " + std::to_string(r.j));
        scoop();
        pickUp();
        const long burstsBefore = bursts();
        const std::size_t audio = audioMark();
        move(pourFinger());
        frames(1);
        ASSERT_EQ(spoon()->getTag(), recipetest::usedTag);
        EXPECT_FALSE(inputOn());
        EXPECT_EQ(step->dragging, 0);
        EXPECT_EQ(step->subCount, r.j);
        EXPECT_EQ(int(spoon()->getOpacity()), 255) << "the spoon is empty again at once";
        EXPECT_FALSE(step->handPointer[1]->isVisible());
        release(pourFinger());
        const double poured = now();
        auto until = [&](double t) { wait(t - (now() - poured)); };

        until(0.45);
        EXPECT_FALSE(step->sugarStream->isVisible());
        until(0.55);
        EXPECT_EQ(spoon()->getPosition(), step->t(515, 620));
        EXPECT_NEAR(spoon()->getRotation(), 15.f, 0.5f);
        EXPECT_TRUE(step->sugarStream->isVisible());
        bool loopedPour = false;
        for (std::size_t i = audio; i < Audio::instance().calls().size(); ++i) {
            const AudioCall& c = Audio::instance().calls()[i];
            loopedPour |= c.call == "playEffect" && c.file == "put_sugar.mp3" && c.loop;
        }
        EXPECT_TRUE(loopedPour);
        until(3.3);
        EXPECT_GT(int(step->spoonLoad->getOpacity()), 0) << "the load fades out over the pour";
        until(3.45);
        EXPECT_EQ(int(step->spoonLoad->getOpacity()), 0);
        EXPECT_TRUE(step->sugarStream->isVisible());
        EXPECT_EQ(audioSince(audio).back(), "playEffect") << "the pour sound still runs";
        until(3.55);
        EXPECT_FALSE(step->sugarStream->isVisible());
        EXPECT_FLOAT_EQ(step->sugarHeap->getScale(), r.heapScale);
        EXPECT_EQ(audioSince(audio).back(), "stopAllEffects");
        until(4.3);
        EXPECT_EQ(spoon()->getPosition(), step->t(690, 800));
        EXPECT_FLOAT_EQ(spoon()->getRotation(), 0.f);
        EXPECT_EQ(bursts(), burstsBefore);
        if (r.j == 1) {
            until(4.55);
            EXPECT_EQ(bursts(), burstsBefore + 1);
            EXPECT_EQ(spoon()->getTag(), recipetest::armedTag);
            EXPECT_EQ(int(spoon()->getOpacity()), 255) << "the next spoonful needs its own scoop";
            EXPECT_EQ(step->toolIndex, kSugarTurn);
            continue;
        }
        until(5.05);
        EXPECT_EQ(spoon()->getPosition(), step->t(1458, 800));
        EXPECT_EQ(step->sugarBowl->getPosition(), step->t(1423, 745));
        EXPECT_EQ(bursts(), burstsBefore + 1);
        EXPECT_EQ(step->toolIndex, kStirTurn);
        EXPECT_NE(spoon()->getTag(), recipetest::armedTag);
        entered = poured + 5.0;
    }

    // The stirring spoon comes in over the bowl; input stays off meanwhile.
    EXPECT_EQ(step->stirZone->getPosition(), step->t(384, 410));
    EXPECT_FALSE(inputOn());
    framesUntil([&] { return step->stirSpoon->getTag() == recipetest::armedTag; }, 3.0);
    EXPECT_NEAR(now() - entered, 1.4, 0.05);
    EXPECT_EQ(step->stirSpoon->getPosition(), step->t(380, 650));
    EXPECT_FALSE(inputOn());
    framesUntil([&] { return inputOn(); }, 1.0);
    EXPECT_NEAR(now() - entered, 1.7, 0.05);
    EXPECT_NEAR(step->handPointer[1]->getPositionX(), step->t(335, 660).x, 0.01f);
    // A burst per spoonful and the third egg's; no voice praised any of it.
    EXPECT_EQ(count("sound", "particle.mp3"), 3);
    EXPECT_EQ(recipetest::praiseCount(traced("sound")), 0);
}

// Each spoonful by the frame, from the drop: the spoon over the bowl at
// 0.25 s and tilted at 0.5 s, when the stream shows and the heap starts to
// grow; the stream gone and the heap grown at 3.5 s; upright at 3.75 s, home
// at 4.25 s, and 0.25 s later the burst (the first spoonful) or the way out,
// the sugar bowl leaving with it, both out and the burst at 5 s (the second).
TEST_F(TiramisuSugar, EachSpoonfulByTheFrame) {
    struct Row {
        int j;
        float heapScale;
        double burst;  // seconds from the drop
    };
    const Row rows[] = {{1, 0.5f, 4.5}, {2, 1.0f, 5.0}};
    for (const Row& r : rows) {
        SCOPED_TRACE("spoonful " + std::to_string(r.j));
        scoop();
        pickUp();
        const long burstsBefore = bursts();
        const Vec2 bowlAt = step->sugarBowl->getPosition();
        ASSERT_EQ(bowlAt, step->t(655, 745));
        move(pourFinger());
        bool tilted = false, upright = false;
        const std::vector<std::function<bool()>> events = {
            [&] { return step->subCount == r.j; },
            [&] { return spoon()->getPosition() == step->t(515, 620); },
            [&] { return tilted = tilted || spoon()->getRotation() == 15.f; },
            [&] { return step->sugarStream->isVisible(); },
            [&] { return step->sugarHeap->getScale() == r.heapScale; },
            [&] { return tilted && !step->sugarStream->isVisible(); },
            [&] { return upright = upright || (tilted && spoon()->getRotation() == 0.f); },
            [&] { return upright && spoon()->getPosition() == step->t(690, 800); },
            [&] { return bursts() == burstsBefore + 1; },
            [&] { return step->sugarBowl->getPosition() != bowlAt; },
            [&] { return step->sugarBowl->getPosition() == step->t(1423, 745); },
            [&] { return spoon()->getPosition() == step->t(1458, 800); },
        };
        const std::vector<int> got = recipetest::firstFrames(events, [this] { frames(1); }, framesOf(5.5));
        const bool last = r.j == 2;
        const std::vector<int> want = {1,
                                       framesOf(0.25),
                                       framesOf(0.5),
                                       framesOf(0.5),
                                       framesOf(3.5),
                                       framesOf(3.5),
                                       framesOf(3.75),
                                       framesOf(4.25),
                                       framesOf(r.burst),
                                       last ? framesOf(4.5) : -1,
                                       last ? framesOf(5.0) : -1,
                                       last ? framesOf(5.0) : -1};
        EXPECT_EQ(got, want);
        release(pourFinger());
        frames(1);
    }
}

TEST_F(TiramisuSugar, ALoadedSpoonLetGoOffTheBowlComesBackStillLoaded) {
    scoop();
    pickUp();
    const Vec2 off = step->s(150, 150);
    move(off);
    frames(1);
    release(off);
    frames(1);
    EXPECT_EQ(step->dragging, 0);
    EXPECT_FALSE(inputOn());
    EXPECT_EQ(count("sound", "tool_back_to_place.mp3"), 1);
    const double released = now();
    framesUntil([&] { return spoon()->getPosition() == step->t(690, 800); }, 1.0);
    EXPECT_NEAR(now() - released, 0.3, 0.04);
    framesUntil([&] { return inputOn(); }, 1.0);
    EXPECT_NEAR(now() - released, 0.6, 0.04);
    EXPECT_EQ(spoon()->getOpacity(), recipetest::opacityMark);
    EXPECT_EQ(int(step->spoonLoad->getOpacity()), 255);
    EXPECT_EQ(step->subCount, 0);

    // The next tap picks it up without a second scoop.
    const long picks = count("sound", "tool_pick_up.mp3");
    pickUp();
    EXPECT_EQ(count("sound", "add butter.mp3"), 1);
    EXPECT_EQ(count("sound", "tool_pick_up.mp3"), picks + 1);
}

}  // namespace
