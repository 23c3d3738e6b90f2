// The egg turn of the eggs and sugar step: which touches pick an egg, each
// egg's separation (yolk, white, heap, crack, burst, the separator armed
// again), the end of the turn, and an egg let go off the separator.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_helpers.h"
#include "tiramisu_level1_fixture.h"

using namespace eng;
using recipetest::expectNear;

namespace {

class TiramisuEggs : public TiramisuEggsFixture {
protected:
    void SetUp() override {
        TiramisuEggsFixture::SetUp();
        reachTurn(kEggTurn);
    }

    Vec2 eggAt(int number) const { return worldCenter(step->bowlEgg[number]); }
    void pickEgg(int number) {
        press(eggAt(number));
        frames(1);
    }
    // Picks the egg and brings it onto the separator; returns in the frame
    // of the drop.
    void dropEgg(int number) {
        pickEgg(number);
        ASSERT_EQ(step->dragging, 1);
        move(zoneCentre());
        frames(1);
        release(zoneCentre());
    }
    long bursts() const { return countNamed(step->eggWhiteHeap, "successBurst"); }
};

TEST_F(TiramisuEggs, APressPicksOnlyAnUnusedEggWhileTheSeparatorIsArmed) {
    struct Case {
        const char* what;
        int egg;          // pressed on (0: beside the eggs)
        bool disarm;      // the separator not armed
        int expectPicked; // selectedEgg after, 0 when nothing is picked
    };
    const Case cases[] = {
        {"beside the eggs", 0, false, 0},
        {"separator not armed", 2, true, 0},
        {"egg 2", 2, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        step->eggSeparator->setTag(c.disarm ? recipetest::usedTag : recipetest::armedTag);
        const long pickSounds = count("sound", "tool_pick_up.mp3");
        press(c.egg == 0 ? step->s(200, 300) : eggAt(c.egg));
        frames(1);
        if (c.expectPicked == 0) {
            EXPECT_EQ(step->dragging, 0);
            EXPECT_EQ(count("sound", "tool_pick_up.mp3"), pickSounds);
            for (int n = 1; n <= 3; ++n) EXPECT_TRUE(step->bowlEgg[n]->isVisible()) << n;
            release(step->s(200, 300));
            frames(1);
            continue;
        }
        EXPECT_EQ(step->dragging, 1);
        EXPECT_EQ(step->selectedEgg, c.expectPicked);
        EXPECT_FALSE(step->bowlEgg[c.expectPicked]->isVisible());
        EXPECT_EQ(step->bowlEgg[c.expectPicked]->getLocalZOrder(), 4);
        EXPECT_EQ(count("sound", "tool_pick_up.mp3"), pickSounds + 1);
        EXPECT_TRUE(inputOn()) << "a pick-up does not lock input";
        // The hand now points at the separator over the bowl.
        EXPECT_NEAR(step->handPointer[1]->getPositionX(), step->t(384, 800).x, 0.01f);
        EXPECT_FLOAT_EQ(step->handPointer[1]->getRotation(), 210.f);
    }
}

// One egg at a time: a second finger on another egg while one is carried
// picks nothing, and the carried egg still drops.
TEST_F(TiramisuEggs, ASecondFingerPicksNoEggWhileOneIsCarried) {
    pickEgg(2);
    ASSERT_EQ(step->dragging, 1);
    move(step->s(150, 150));
    frames(1);
    const long picks = count("sound", "tool_pick_up.mp3");
    press(eggAt(1), 1);
    frames(1);
    EXPECT_EQ(count("sound", "tool_pick_up.mp3"), picks) << "no second pick-up";
    EXPECT_EQ(step->selectedEgg, 2);
    EXPECT_TRUE(step->bowlEgg[1]->isVisible());
    EXPECT_EQ(step->bowlEgg[1]->getLocalZOrder(), 1);

    move(zoneCentre());
    frames(1);
    EXPECT_EQ(step->bowlEgg[2]->getTag(), recipetest::crackedEggTag) << "the carried egg drops";
    EXPECT_NE(step->bowlEgg[1]->getTag(), recipetest::crackedEggTag);
}

TEST_F(TiramisuEggs, ACrackedEggCannotBePickedAgain) {
    dropEgg(1);
    framesUntil([&] { return step->eggSeparator->getTag() == recipetest::armedTag && inputOn(); }, 5.0);
    ASSERT_TRUE(inputOn());
    // The cracked egg stays hidden in its place; its box is still there.
    EXPECT_EQ(step->bowlEgg[1]->getTag(), recipetest::crackedEggTag);
    pickEgg(1);
    EXPECT_EQ(step->dragging, 0);
    EXPECT_EQ(step->selectedEgg, 1);
}

TEST_F(TiramisuEggs, EachEggLeavesItsYolkInTheSeparatorAndItsWhiteInTheBowl) {
    struct Row {
        int egg;          // picked, deliberately out of order
        int k;            // eggs cracked so far
        float heapScale;  // of the whites after this egg
        long bursts;      // in the whites after this egg
    };
    const Row rows[] = {{3, 1, 0.4f, 0}, {1, 2, 0.7f, 0}, {2, 3, 1.0f, 1}};
    for (const Row& r : rows) {
        SCOPED_TRACE("egg " + std::to_string(r.egg));
        const std::size_t sounds = soundMark();
        dropEgg(r.egg);
        EXPECT_EQ(step->bowlEgg[r.egg]->getTag(), recipetest::crackedEggTag);
        EXPECT_EQ(step->eggSeparator->getTag(), recipetest::usedTag);
        EXPECT_EQ(step->dragging, 0);
        EXPECT_FALSE(inputOn());
        EXPECT_FALSE(step->handPointer[1]->isVisible());
        EXPECT_EQ(step->subCount, r.k);
        const double dropped = now();
        auto until = [&](double t) { wait(t - (now() - dropped)); };

        // The proxy hops 100 high onto the separator in 0.5 s, then drops
        // into the bowl's side in 0.5 s. The clock here runs a frame behind
        // the drop, so the samples are 16 frames into each 30.
        const float previousScale = step->eggWhiteHeap->getScale();
        const Vec2 from = step->s(454, 574), over = step->t(460, 680), down = step->t(370, 864);
        const float p = 16.f / 30.f;
        until(0.25);
        expectNear(step->eggProxy->getPosition(),
                   from + (over - from) * p + Vec2{0.f, 100.f * step->ratioMin * 4.f * p * (1.f - p)}, "hop", 0.05f);
        until(0.75);
        expectNear(step->eggProxy->getPosition(), over + (down - over) * p, "on its way down", 0.05f);
        until(0.95);
        EXPECT_FALSE(step->crackSprite[r.egg]->isVisible());
        EXPECT_EQ(soundsSince(sounds, "crack_egg.mp3"), 0);
        until(1.05);
        EXPECT_EQ(step->eggProxy->getPosition(), step->m(3830, 4870)) << "the proxy is parked off screen";
        EXPECT_TRUE(step->crackSprite[r.egg]->isVisible()) << "the crack shows on the picked egg's sprite";
        EXPECT_EQ(soundsSince(sounds, "crack_egg.mp3"), 1);
        // The crack's two pictures, 0.2 s each, then it hides at 1.4 s.
        until(1.1);
        EXPECT_EQ(step->crackSprite[r.egg]->pictureName(), "tiramisu1_egg_ani2.png");
        until(1.3);
        EXPECT_EQ(step->crackSprite[r.egg]->pictureName(), "tiramisu1_egg_ani3.png");
        until(1.37);
        EXPECT_FALSE(step->yolkSprite[r.k]->isVisible());
        EXPECT_FALSE(step->separatorWhite->isVisible()) << "the white shows with the yolk";
        EXPECT_TRUE(step->crackSprite[r.egg]->isVisible());
        until(1.41);
        EXPECT_FALSE(step->crackSprite[r.egg]->isVisible());
        until(1.45);
        EXPECT_FALSE(step->crackSprite[r.egg]->isVisible());
        EXPECT_TRUE(step->yolkSprite[r.k]->isVisible()) << "the yolk is counted, not the egg's own";
        EXPECT_TRUE(step->separatorWhite->isVisible());
        // Half way through the white's 1.5 s fade and the heap's 1.5 s growth.
        until(2.15);
        EXPECT_NEAR(int(step->separatorWhite->getOpacity()), 128, 4);
        EXPECT_NEAR(step->eggWhiteHeap->getScale(), (previousScale + r.heapScale) / 2, 0.01f);
        until(2.95);
        EXPECT_FLOAT_EQ(step->eggWhiteHeap->getScale(), r.heapScale);
        EXPECT_FALSE(step->separatorWhite->isVisible());
        EXPECT_EQ(int(step->separatorWhite->getOpacity()), 255) << "ready for the next white";
        EXPECT_EQ(bursts(), r.bursts);
        for (int k = 1; k <= 3; ++k) EXPECT_EQ(step->yolkSprite[k]->isVisible(), k <= r.k) << k;
        if (r.k < 3) {
            EXPECT_EQ(step->eggSeparator->getTag(), recipetest::armedTag);
            EXPECT_FALSE(inputOn());
            until(3.25);
            EXPECT_TRUE(inputOn());
            EXPECT_TRUE(step->handPointer[1]->isVisible());
        }
    }
    // Only the third egg burst, and no egg was praised.
    EXPECT_EQ(count("sound", "particle.mp3"), 1);
    EXPECT_EQ(recipetest::praiseCount(traced("sound")), 0);

    // The separator and the egg bowl leave with the yolks, then the sugar.
    EXPECT_EQ(step->toolIndex, kEggTurn);
    EXPECT_FALSE(inputOn());
    const double third = now() - 2.95;
    framesUntil([&] { return step->toolIndex == kSugarTurn; }, 4.0);
    EXPECT_NEAR(now() - third, 5.1, 0.04);
    EXPECT_EQ(step->eggSeparator->getPosition(), step->t(1165, 640));
    EXPECT_EQ(step->eggBowl->getPosition(), step->t(1418, 740));
    EXPECT_EQ(step->subCount, 0);
    framesUntil([&] { return count("sound", "add sugar.mp3") > 0; }, 1.0);
    EXPECT_NEAR(now() - third, 5.3, 0.04);
    framesUntil([&] { return step->sugarSpoon->getTag() == recipetest::armedTag && inputOn(); }, 2.0);
    EXPECT_NEAR(now() - third, 5.1 + 0.75 + 0.3, 0.04);
    EXPECT_EQ(step->sugarBowl->getPosition(), step->t(655, 745));
    EXPECT_EQ(step->sugarSpoon->getPosition(), step->t(690, 800));
}

TEST_F(TiramisuEggs, AnEggLetGoOffTheSeparatorGoesBackToTheBowlUncounted) {
    pickEgg(2);
    ASSERT_EQ(step->dragging, 1);
    const Vec2 off = step->s(150, 150);
    move(off);
    frames(1);
    EXPECT_EQ(step->eggProxy->getPosition(), off) << "the proxy follows the finger";
    const std::size_t audio = audioMark();
    release(off);
    frames(1);
    EXPECT_EQ(step->dragging, 0);
    EXPECT_FALSE(inputOn());
    EXPECT_FALSE(step->handPointer[1]->isVisible());
    EXPECT_EQ(audioSince(audio), (std::vector<std::string>{"stopAllEffects", "playEffect"}));
    EXPECT_EQ(count("sound", "tool_back_to_place.mp3"), 1);
    const double released = now();

    wait(0.45);
    EXPECT_FALSE(step->bowlEgg[2]->isVisible());
    wait(0.1);
    EXPECT_TRUE(step->bowlEgg[2]->isVisible());
    EXPECT_EQ(step->bowlEgg[2]->getLocalZOrder(), 2);
    EXPECT_EQ(step->eggProxy->getPosition(), step->m(3830, 4870));
    framesUntil([&] { return inputOn(); }, 1.0);
    EXPECT_NEAR(now() - released, 0.8, 0.04);
    EXPECT_EQ(step->subCount, 0);
    EXPECT_NE(step->bowlEgg[2]->getTag(), recipetest::crackedEggTag) << "not spent";
    EXPECT_EQ(step->eggSeparator->getTag(), recipetest::armedTag);

    // Picked again, it separates as the first egg.
    dropEgg(2);
    EXPECT_EQ(step->subCount, 1);
    wait(1.5);
    EXPECT_TRUE(step->yolkSprite[1]->isVisible());
}

}  // namespace
