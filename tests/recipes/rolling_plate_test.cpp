// The flat base moved aside, the plate coming in, and the base carried onto
// the plate, after which the step turns the page by itself.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "engine/texture.h"
#include "rolling_fixture.h"
#include "test_helpers.h"

using namespace eng;

namespace {

// SetUp first builds the step through RollingFixture and then plays on to the plate stage, so each
// test begins with the flat base parked aside, ready to be lifted.
class RollingPlate : public RollingFixture {
protected:
    void SetUp() override {
        RollingFixture::SetUp();
        reachPlate();
    }
    // Presses at the base's own position and gives the step one frame before checking that the
    // drag is on. A failed ASSERT here returns from this helper only, not from the test that
    // called it.
    void pickDough() {
        press(step->rolledDough->getPosition());
        frames(1);
        ASSERT_EQ(step->dragging, 1);
    }
    long praises() const { return recipetest::praiseCount(traced("sound")); }
};

TEST_F(RollingPlate, TheBaseWaitsAsideWithTheHintOverIt) {
    EXPECT_EQ(step->rolledDough->getPosition(), step->s(590, 675));
    EXPECT_FLOAT_EQ(step->rolledDough->getScale(), 0.7f * step->ratioMin);
    EXPECT_EQ(step->plate->getPosition(), step->s(220, 390));
    EXPECT_TRUE(step->handPointer[1]->isVisible());
    // Only x is compared because the hand bobs up and down; its height is measured over many
    // frames in the next test.
    EXPECT_NEAR(step->handPointer[1]->getPosition().x, step->s(590, 880).x, 0.01f);
    EXPECT_FLOAT_EQ(step->handPointer[1]->getRotation(), 210.f);
}

TEST_F(RollingPlate, CarriedTheHintPointsAtThePlateReleasedTheBaseGoesBack) {
    // Cleared before the press so that the trace can be compared with the pick-up sound alone.
    clearTrace();
    pickDough();
    EXPECT_EQ(traced("sound"), std::vector<std::string>{"tool_pick_up.mp3"});
    EXPECT_TRUE(step->handPointer[1]->isVisible());
    EXPECT_NEAR(step->handPointer[1]->getPosition().x, step->s(230, 600).x, 0.01f);
    EXPECT_FLOAT_EQ(step->handPointer[1]->getRotation(), 210.f);
    // It bobs 10 either side of its point.
    float lo = 1e9f, hi = -1e9f;
    // The 40 frames let the bob reach both of its ends. With a centre c the extremes are c - 10
    // and c + 10, so their mean gives c and their difference gives 20, wherever in its swing the
    // sampling starts.
    for (int f = 0; f < 40; ++f) {
        frames(1);
        lo = std::min(lo, step->handPointer[1]->getPositionY());
        hi = std::max(hi, step->handPointer[1]->getPositionY());
    }
    EXPECT_NEAR((lo + hi) * 0.5f, step->s(230, 600).y, 0.05f);
    EXPECT_NEAR(hi - lo, 20.f, 0.05f);

    const Vec2 short_ = step->s(450, 300);
    move(short_);
    frames(1);
    EXPECT_EQ(step->rolledDough->getPosition(), short_);
    EXPECT_EQ(step->tipProbe->getPosition(), short_) << "the probe sits under the finger";
    EXPECT_EQ(step->dragging, 1);

    // The mark is taken just before the release, so audioSince returns only what letting go
    // caused. The count further down covers everything since the trace was cleared.
    const std::size_t before = audioMark();
    release(short_);
    EXPECT_FALSE(inputOn());
    EXPECT_EQ(step->dragging, 0);
    EXPECT_EQ(audioSince(before), std::vector<std::string>{"stopAllEffects"});
    EXPECT_EQ(count("sound", "tool_back_to_place.mp3"), 0);
    const int back = framesUntil([&] { return step->rolledDough->getPosition() == step->s(590, 675); }, 2.0);
    EXPECT_NEAR(back, framesOf(0.3), 1);
    EXPECT_FLOAT_EQ(step->rolledDough->getScale(), 0.7f * step->ratioMin);
    frames(1);
    EXPECT_NEAR(step->handPointer[1]->getPosition().x, step->s(590, 880).x, 0.01f);
    EXPECT_EQ(step->rolledDough->getTag(), recipetest::armedTag);
    // Input stays locked for about 0.3 s more after the base is back, so a release short of the
    // plate blocks touches for about 0.6 s altogether.
    const int on = framesUntil([&] { return inputOn(); }, 2.0);
    EXPECT_NEAR(on, framesOf(0.3), 1);
}

TEST_F(RollingPlate, TheDropLandsJumpsAndTurnsThePage) {
    pickDough();
    clearTrace();
    // No frame runs between this move and the checks that follow, so the whole drop has to happen
    // while the move itself is handled, not in a later update.
    move(step->plate->getPosition());
    // The drop, at once.
    EXPECT_EQ(step->dragging, 0);
    EXPECT_FALSE(inputOn());
    EXPECT_EQ(step->rolledDough->getTag(), recipetest::usedTag);
    EXPECT_FALSE(step->rolledDough->isVisible());
    EXPECT_TRUE(step->plateDough->isVisible());
    EXPECT_FALSE(step->handPointer[1]->isVisible());
    EXPECT_EQ(praises(), 1);
    frames(1);
    EXPECT_TRUE(step->plateGrid->isDeforming());
    EXPECT_FLOAT_EQ(step->plateGrid->waveAmplitude(), 10.f);

    // Later moves and touches of the same or a new finger do nothing more.
    move(step->plate->getPosition() + Vec2{5, 5});
    release(step->plate->getPosition());
    frames(1);
    press(step->plate->getPosition());
    frames(1);
    EXPECT_EQ(step->dragging, 0);
    release(step->plate->getPosition());

    int peaks = 0;
    bool rising = false;
    float lastY = step->plate->getPositionY();
    const int landed = framesUntil(
        [&] {
            // The predicate also samples the plate's height each time it is asked. A rise above
            // 1e-3 arms `rising` and the next fall above 1e-3 counts one peak: heights 470, 480,
            // 470 give one. The threshold keeps rounding noise from counting as a jump.
            const float y = step->plate->getPositionY();
            if (y > lastY + 1e-3f) rising = true;
            if (rising && y < lastY - 1e-3f) {
                ++peaks;
                rising = false;
            }
            lastY = y;
            return step->plate->getChildByName("successBurst") != nullptr;
        },
        3.0);
    EXPECT_EQ(peaks, 1) << "one jump";
    // Three frames ran between the drop and the wait.
    EXPECT_NEAR(landed + 3, framesOf(1.5), 1);
    EXPECT_FALSE(step->plateGrid->isDeforming()) << "the landing ripple lasts 0.5 s";
    EXPECT_EQ(step->plate->getPosition(), step->s(384, 470));
    EXPECT_FLOAT_EQ(step->plate->getScale(), step->ratioMin);
    EXPECT_EQ(step->plate->getChildByName("successBurst")->getPosition(), RecipeStep::centreOf(step->plate));
    EXPECT_EQ(count("sound", "particle.mp3"), 1);
    EXPECT_EQ(traced("switch"), std::vector<std::string>{"onPizza_Level3"});
    EXPECT_FALSE(inputOn());
    EXPECT_FALSE(step->nextButton->isVisible());
    // The extra two seconds show that neither the page turn nor the praise comes a second time.
    wait(2.0);
    EXPECT_EQ(traced("switch"), std::vector<std::string>{"onPizza_Level3"});
    EXPECT_EQ(praises(), 1);
}

// The drop is the probe under the finger meeting the plate's box; the
// base's own size plays no part.
class RollingPlateLargeBase : public RollingPlate {
protected:
    // The size has to be set before the step is built, since the base's sprite takes its size from
    // the texture.
    void beforeBuild() override { TextureCache::instance().setPlaceholderSize("pizza_dough1.png", {600, 600}); }
};

TEST_F(RollingPlateLargeBase, OnlyTheProbeCounts) {
    pickDough();
    const Rect plate = step->plate->getBoundingBox();
    // With a plate ending at x 300 and a probe half of 10, the first move puts the probe's centre
    // at 314, leaving a gap of 4, and the second at 309, overlapping by 1.
    const float probeHalf = step->tipProbe->getBoundingBox().size.width * 0.5f;
    // The base covers the plate, the probe misses it.
    const Vec2 beside{plate.maxX() + probeHalf + 4.f, plate.midY()};
    move(beside);
    // Without this overlap the following checks would say nothing about the base's size being
    // ignored.
    ASSERT_TRUE(step->rolledDough->getBoundingBox().intersectsRect(plate));
    EXPECT_EQ(step->dragging, 1);
    EXPECT_TRUE(step->rolledDough->isVisible());
    // Just touching.
    move({plate.maxX() + probeHalf - 1.f, plate.midY()});
    EXPECT_EQ(step->dragging, 0);
    EXPECT_TRUE(step->plateDough->isVisible());
}

}  // namespace
