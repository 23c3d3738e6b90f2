// Rolling the dough flat in fine paced increments: one unit per 0.2 s at
// most, taken on a move over the rolling area; two stages told apart by
// which dough picture shows; the gated rolling sound; release and pick-up
// again; completion.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/grid.h"
#include "rolling_fixture.h"
#include "test_helpers.h"

using namespace eng;

namespace {

class RollingPaced : public RollingFixture {
protected:
    explicit RollingPaced(Size visible = {768, 1024}) : RollingFixture(visible) {}
    void SetUp() override {
        RollingFixture::SetUp();
        reachRolling();
    }
    // Moves over the area every frame until `units` more units were taken;
    // the frames between the first move and each unit.
    std::vector<int> rollUnits(int units, int interval = 1) {
        std::vector<int> at;
        float scale = worked()->getScale();
        const Sprite* sprite = worked();
        for (int f = 0; int(at.size()) < units && f < 60 * 20; ++f) {
            if (f % interval == 0) move(over(f));
            if (worked() != sprite || worked()->getScale() != scale) {
                at.push_back(f);
                sprite = worked();
                scale = worked()->getScale();
            }
            frames(1);
        }
        return at;
    }
};

TEST_F(RollingPaced, OneUnitPerPeriodHoweverManyMoves) {
    struct Row {
        int interval;  // frames between moves
        std::vector<int> units;
    };
    const Row rows[] = {
        {1, {0, 12, 24, 36}},
        // The first move after the 0.2 s takes the unit at once.
        {5, {0, 15, 30, 45}},
        {13, {0, 13, 26, 39}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("a move every " + std::to_string(row.interval) + " frames");
        TearDown();
        SetUp();
        pickPin();
        EXPECT_EQ(rollUnits(4, row.interval), row.units);
    }
}

TEST_F(RollingPaced, StagesSwapThenComplete) {
    pickPin();
    clearTrace();
    const float rm = step->ratioMin;
    // Stage one: 0.6 -> 0.85 in five units, each with a new ripple.
    for (int unit = 1; unit <= 5; ++unit) {
        SCOPED_TRACE(unit);
        ASSERT_FALSE(step->rolledDough->isVisible());
        move(over(unit));
        EXPECT_TRUE(step->stageOneGrid->isDeforming());
        frames(1);
        // 50 waves of amplitude 20 on a 50 x 30 grid.
        EXPECT_EQ(step->stageOneGrid->waveCount(), 50);
        EXPECT_FLOAT_EQ(step->stageOneGrid->waveAmplitude(), 20.f);
        frames(11);
    }
    EXPECT_FALSE(step->stageOneDough->isVisible());
    EXPECT_TRUE(step->rolledDough->isVisible());
    EXPECT_FLOAT_EQ(step->rolledDough->getScale(), 0.7f * rm);
    EXPECT_EQ(step->tableFlour->getOpacity(), 150);
    // The stage-one dough keeps the scale that ended it.
    EXPECT_GE(double(step->stageOneDough->getScale()), 0.85);
    EXPECT_EQ(step->dragging, 1);

    for (int unit = 1; unit <= 4; ++unit) {
        move(over(unit));
        EXPECT_TRUE(step->rolledGrid->isDeforming());
        frames(1);
        EXPECT_EQ(step->rolledGrid->waveCount(), 50);
        EXPECT_FLOAT_EQ(step->rolledGrid->waveAmplitude(), 20.f);
        frames(11);
    }
    EXPECT_EQ(step->dragging, 1);
    EXPECT_EQ(count("sound", "particle.mp3"), 0);
    EXPECT_LT(double(step->rolledDough->getScale()), 0.95);

    // The fifth unit of stage two completes the work.
    const std::size_t before = audioMark();
    move(over());
    EXPECT_EQ(step->rolledDough->getScale(), rm);
    EXPECT_EQ(step->tableFlour->getOpacity(), 0);
    EXPECT_EQ(step->dragging, 0);
    EXPECT_EQ(step->rollingPin->getTag(), recipetest::usedTag);
    EXPECT_EQ(step->stageOneGrid->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(step->rolledGrid->getNumberOfRunningActions(), 0u);
    const auto names = audioSince(before);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "stopAllEffects");
    EXPECT_EQ(recipetest::praiseCount(traced("sound")), 1);
    EXPECT_EQ(count("sound", "particle.mp3"), 1);
    Node* burst = step->getChildByName("successBurst");
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->getPosition(), RecipeStep::centreOf(step));
    EXPECT_FLOAT_EQ(burst->getGlobalZOrder(), 1.f);

    // The pin cannot be picked up while it leaves; moves do nothing more.
    release(over());
    frames(1);
    press(step->rollingPin->getPosition());
    frames(1);
    EXPECT_EQ(step->dragging, 0);
    release(step->rollingPin->getPosition());
    const int gone = framesUntil([&] { return step->toolIndex == kToPlateTurn; }, 2.0);
    EXPECT_NEAR(gone, framesOf(1.0), 2);
    EXPECT_EQ(step->rollingPin->getPosition(), step->s(384, -500));
    EXPECT_EQ(count("sound", "particle.mp3"), 1);
}

// The running scale is rounded to single precision after every unit, so
// with some screen ratios a stage needs a sixth unit.
struct UnitsCase {
    Size visible;
    int stageOne, stageTwo;
};

void PrintTo(const UnitsCase& c, std::ostream* os) { *os << c.visible.width << " x " << c.visible.height; }

class RollingUnits : public RollingPaced, public ::testing::WithParamInterface<UnitsCase> {
protected:
    RollingUnits() : RollingPaced(GetParam().visible) {}
};

TEST_P(RollingUnits, UnitsPerStage) {
    pickPin();
    int first = 0;
    while (!step->rolledDough->isVisible() && first < 10) {
        move(over(first++));
        frames(12);
    }
    int second = 0;
    while (step->rollingPin->getTag() != recipetest::usedTag && second < 10) {
        move(over(second++));
        frames(12);
    }
    EXPECT_EQ(first, GetParam().stageOne);
    EXPECT_EQ(second, GetParam().stageTwo);
    EXPECT_EQ(step->rolledDough->getScale(), step->ratioMin);
}

INSTANTIATE_TEST_SUITE_P(Screens, RollingUnits,
                         ::testing::Values(UnitsCase{{768, 1024}, 5, 5}, UnitsCase{{1080, 1920}, 5, 5},
                                           UnitsCase{{800, 1280}, 6, 6}),
                         [](const auto& info) { return std::to_string(int(info.param.visible.width)); });

TEST_F(RollingPaced, OffTheAreaNothingHappens) {
    pickPin();
    clearTrace();
    const std::size_t before = audioMark();
    for (int f = 0; f < 30; ++f) {
        move(off() + Vec2{float(f % 3), 0.f});
        frames(1);
    }
    const Vec2 last = off() + Vec2{2.f, 0.f};
    EXPECT_EQ(step->rollingPin->getPosition(), last) << "the pin follows the finger";
    EXPECT_FLOAT_EQ(step->stageOneDough->getScale(), 0.6f);
    EXPECT_TRUE(audioSince(before).empty());
    EXPECT_EQ(step->background->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(step->soundBusy, 0);
    EXPECT_EQ(step->stageOneGrid->getNumberOfRunningActions(), 0u);
}

TEST_F(RollingPaced, ReleaseHalfWayKeepsTheScaleAndFliesThePinBack) {
    pickPin();
    rollUnits(3);
    const float reached = step->stageOneDough->getScale();
    ASSERT_GT(reached, 0.7f);
    ASSERT_TRUE(step->stageOneGrid->isDeforming());
    clearTrace();
    const std::size_t before = audioMark();

    release(over());
    EXPECT_FALSE(inputOn());
    EXPECT_EQ(step->dragging, 0);
    EXPECT_EQ(audioSince(before), std::vector<std::string>{"stopAllEffects"});
    EXPECT_EQ(step->stageOneGrid->getNumberOfRunningActions(), 0u);
    EXPECT_FLOAT_EQ(step->stageOneDough->getScale(), reached);

    const int back = framesUntil([&] { return step->handPointer[1]->isVisible(); }, 2.0);
    EXPECT_NEAR(back, framesOf(0.3), 1);
    EXPECT_EQ(step->rollingPin->getPosition(), step->s(384, 250));
    EXPECT_EQ(step->rollingPin->getTag(), recipetest::armedTag);
    EXPECT_FALSE(inputOn());
    const int on = framesUntil([&] { return inputOn(); }, 2.0);
    EXPECT_NEAR(on, framesOf(0.3), 1);

    // A new pick-up continues from the reached scale.
    pickPin();
    move(over());
    EXPECT_FLOAT_EQ(step->stageOneDough->getScale(), float(double(reached) + 0.05));
}

TEST_F(RollingPaced, SoundGateOutlivesARelease) {
    pickPin();
    move(over());
    ASSERT_EQ(count("sound", "roll_dough.mp3"), 1);
    EXPECT_EQ(step->soundBusy, 1);
    frames(30);
    // Released during the sound: it stops; soundBusy stays set.
    const std::size_t before = audioMark();
    release(over());
    EXPECT_EQ(audioSince(before), std::vector<std::string>{"stopAllEffects"});
    EXPECT_EQ(step->soundBusy, 1);
    framesUntil([&] { return inputOn(); }, 2.0);

    // Picked up again within 2.5 s of the sound's start: rolls silently.
    pickPin();
    const float scale = step->stageOneDough->getScale();
    move(over());
    EXPECT_GT(step->stageOneDough->getScale(), scale);
    EXPECT_EQ(count("sound", "roll_dough.mp3"), 1);
    // 2.5 s after the sound started the gate opens; the next unit plays it.
    int f = 0;
    while (step->soundBusy == 1 && f < 400) {
        frames(1);
        ++f;
    }
    EXPECT_EQ(step->soundBusy, 0);
    move(over(1));
    EXPECT_EQ(count("sound", "roll_dough.mp3"), 2);
}

TEST_F(RollingPaced, TheSoundRestartsAtMostOnceInItsGate) {
    pickPin();
    const int total = framesOf(6.0);
    std::vector<int> played;
    for (int f = 0; f < total && step->rollingPin->getTag() != recipetest::usedTag; ++f) {
        const long before = count("sound", "roll_dough.mp3");
        move(over(f));
        if (count("sound", "roll_dough.mp3") != before) played.push_back(f);
        frames(1);
    }
    // Ten units take 1.8 s; the sound starts once, at the first.
    EXPECT_EQ(played, std::vector<int>{0});
}

}  // namespace
