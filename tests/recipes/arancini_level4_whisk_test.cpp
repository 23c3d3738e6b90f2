// The whisking turn: the whisk's box that it never leaves, the strokes over
// the egg with their sound gate, ripple and flipping, the five stages paced
// three seconds apart, a release that keeps the stage, and the finish.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "arancini_level4_fixture.h"
#include "test_helpers.h"

using namespace eng;

namespace {

class EggDipWhisk : public EggDipFixture {
protected:
    void SetUp() override {
        EggDipFixture::SetUp();
        reachTurn(Turn::kWhiskTurn);
    }
    void pickWhisk() {
        press(dough::worldPosition(step->whisk));
        frames(1);
    }
    // Picks the whisk and brings it over the egg: the first stroke.
    void firstStroke() {
        pickWhisk();
        move(whiskingPoint());
        frames(1);
    }
};

}  // namespace

TEST_F(EggDipWhisk, PickingTheWhiskShowsNoHint) {
    clearTrace();
    pickWhisk();
    EXPECT_EQ(step->dragging, 1);
    EXPECT_EQ(count("sound", "tool_pick_up.mp3"), 1);
    for (const Sprite* hand : step->handPointer) EXPECT_FALSE(hand->isVisible());
}

TEST_F(EggDipWhisk, TheWhiskFollowsOnlyInsideItsBoxButStrokesStillCountWhereItStands) {
    pickWhisk();
    const Rect area = step->whiskArea();
    const Vec2 inside{area.midX(), area.midY()};
    move(inside);
    frames(1);
    expectNear(step->whisk->getPosition(), inside, "follows inside");
    // The box's edges count as inside.
    const Vec2 corner{area.minX(), area.maxY()};
    move(corner);
    frames(1);
    expectNear(step->whisk->getPosition(), corner, "follows onto the edge");
    move(whiskingPoint());
    frames(1);
    ASSERT_TRUE(whiskOverZone());
    const Vec2 held = step->whisk->getPosition();
    const int stage = step->mixStage;
    // Far outside the box: the whisk stays over the egg and the next stage
    // comes all the same once the pause has run out.
    wait(3.0);
    move(step->m(700, 900));
    frames(1);
    expectNear(step->whisk->getPosition(), held, "stays put");
    EXPECT_EQ(step->mixStage, stage + 1);
}

TEST_F(EggDipWhisk, TheFirstStrokeOverTheEggStartsTheBeating) {
    clearTrace();
    firstStroke();
    ASSERT_TRUE(whiskOverZone());
    EXPECT_EQ(step->mixStage, 1);
    EXPECT_EQ(picture(step->whisk), "tiramisu4_spoon2.png");
    EXPECT_FALSE(step->rimEgg[1]->isVisible());
    EXPECT_FALSE(step->rimEgg[2]->isVisible());
    EXPECT_TRUE(step->mixtureSprite->isVisible());
    EXPECT_EQ(count("sound", "yogurt.mp3"), 1);
    EXPECT_GT(step->background->getNumberOfRunningActions(), 0u);
    EXPECT_GT(step->bowlFront->getNumberOfRunningActions(), 0u);
    frames(1);
    EXPECT_TRUE(step->mixtureGrid->isDeforming());
    EXPECT_FLOAT_EQ(step->mixtureGrid->waveAmplitude(), 7.f);
    EXPECT_EQ(step->mixtureGrid->waveCount(), 7);
    EXPECT_TRUE(step->mixtureSprite->isFlippedX());
    // The flip comes back after half a second, to the frame (two frames
    // have run since the stroke), and may come again half a second later.
    frames(framesOf(0.5) - 3);
    EXPECT_TRUE(step->mixtureSprite->isFlippedX());
    frames(1);
    EXPECT_FALSE(step->mixtureSprite->isFlippedX());
    EXPECT_GT(step->mixtureSprite->getNumberOfRunningActions(), 0u);
    frames(framesOf(0.5) - 1);
    EXPECT_GT(step->mixtureSprite->getNumberOfRunningActions(), 0u);
    frames(1);
    EXPECT_EQ(step->mixtureSprite->getNumberOfRunningActions(), 0u);
}

TEST_F(EggDipWhisk, StagesComeThreeSecondsApartAndTheSoundEveryGatePeriod) {
    firstStroke();
    clearTrace();
    // 2.9 s of strokes: no new stage; the sound again after its 0.76 s gate.
    strokes(framesOf(2.9), whiskingPoint());
    EXPECT_EQ(step->mixStage, 1);
    const long sounds = count("sound", "yogurt.mp3");
    EXPECT_GE(sounds, 3);
    EXPECT_LE(sounds, 4);
    strokes(framesOf(0.2), whiskingPoint());
    EXPECT_EQ(step->mixStage, 2);
    EXPECT_EQ(picture(step->mixtureSprite), "AR_screen4_egg_ani_2.png");
    // The ripple is renewed with each stage and keeps going.
    wait(12.0);
    EXPECT_TRUE(step->mixtureGrid->isDeforming());
    EXPECT_EQ(step->mixtureGrid->getNumberOfRunningActions(), 1u);
}

// A stroke every frame: the sound again with the first stroke 0.76 s after
// the last, a stage with the first stroke 3 s after the last, to the frame.
TEST_F(EggDipWhisk, TheSoundGateAndTheStagePeriodAtTheirEdges) {
    pickWhisk();
    std::vector<int> sounds, stages;
    const Vec2 ring[4] = {{3, 0}, {0, 3}, {-3, 0}, {0, -3}};
    for (int f = 0; f < framesOf(7.0) && step->mixStage < 3; ++f) {
        const long before = count("sound", "yogurt.mp3");
        const int stage = step->mixStage;
        move(whiskingPoint() + ring[f % 4]);
        if (count("sound", "yogurt.mp3") > before) sounds.push_back(f);
        if (step->mixStage > stage) stages.push_back(f);
        frames(1);
    }
    ASSERT_GE(sounds.size(), 3u);
    for (std::size_t i = 1; i < sounds.size(); ++i) EXPECT_EQ(sounds[i] - sounds[i - 1], framesOf(0.76)) << i;
    ASSERT_EQ(stages.size(), 3u);
    EXPECT_EQ(stages[1] - stages[0], framesOf(3.0));
    EXPECT_EQ(stages[2] - stages[1], framesOf(3.0));
}

TEST_F(EggDipWhisk, StrokesAwayFromTheEggChangeNothing) {
    firstStroke();
    frames(1);
    ASSERT_TRUE(step->mixtureGrid->isDeforming());
    // Right at the top of the box the whisk no longer meets the zone.
    const Rect area = step->whiskArea();
    move({area.maxX(), area.minY()});
    frames(1);
    ASSERT_FALSE(whiskOverZone());
    wait(3.0);
    strokes(10, {area.maxX() - 4.f, area.minY() + 4.f});
    EXPECT_EQ(step->mixStage, 1);
    EXPECT_EQ(picture(step->whisk), "tiramisu4_spoon2.png");
    EXPECT_TRUE(step->mixtureGrid->isDeforming());
}

TEST_F(EggDipWhisk, ReleasingKeepsTheStageAndTheNextStrokeGoesOnFromIt) {
    firstStroke();
    wait(3.0);
    strokes(2, whiskingPoint());
    ASSERT_EQ(step->mixStage, 2);
    const long stops = stopCalls();
    clearTrace();
    release(whiskingPoint());
    frames(1);
    EXPECT_EQ(step->dragging, 0);
    EXPECT_FALSE(inputOn());
    EXPECT_GT(stopCalls(), stops);
    EXPECT_EQ(traced("sound"), std::vector<std::string>{});
    EXPECT_EQ(picture(step->whisk), "tiramisu4_spoon1.png");
    EXPECT_EQ(step->mixtureGrid->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(step->mixtureSprite->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(step->mixStage, 2);
    // Half a second still, half a second back, then the hint.
    const Vec2 let = step->whisk->getPosition();
    wait(0.45);
    expectNear(step->whisk->getPosition(), let, "waits first");
    wait(0.55 + 1.0 / 60);
    expectNear(step->whisk->getPosition(), step->m(455, 479), "back");
    EXPECT_TRUE(step->handPointer[1]->isVisible());
    wait(0.3);
    ASSERT_TRUE(inputOn());
    // The stage's pause is still running: over the egg the whisk keeps its
    // resting picture until the next stage.
    pickWhisk();
    move(whiskingPoint());
    frames(1);
    EXPECT_EQ(step->mixStage, 2);
    EXPECT_EQ(picture(step->whisk), "tiramisu4_spoon1.png");
    framesUntil([&] {
        move(whiskingPoint());
        return step->mixStage == 3;
    }, 3.0);
    EXPECT_EQ(step->mixStage, 3);
    EXPECT_EQ(picture(step->whisk), "tiramisu4_spoon2.png");
    EXPECT_EQ(picture(step->mixtureSprite), "AR_screen4_egg_ani_3.png");
}

TEST_F(EggDipWhisk, TheFifthStageFinishesAndTheBallsComeIn) {
    firstStroke();
    for (int stage = 2; stage <= 4; ++stage) {
        wait(3.0);
        strokes(1, whiskingPoint());
        ASSERT_EQ(step->mixStage, stage);
        EXPECT_EQ(picture(step->mixtureSprite), "AR_screen4_egg_ani_" + std::to_string(stage) + ".png");
    }
    wait(3.0);
    const long stops = stopCalls();
    strokes(1, whiskingPoint());
    EXPECT_EQ(step->mixStage, 5);
    EXPECT_EQ(picture(step->mixtureSprite), "AR_screen4_egg_ani_5.png");
    EXPECT_EQ(step->whisk->getTag(), recipetest::usedTag);
    EXPECT_EQ(picture(step->whisk), "tiramisu4_spoon1.png");
    EXPECT_TRUE(step->whiskedEgg->isVisible());
    EXPECT_FALSE(inputOn());
    EXPECT_EQ(step->dragging, 0);
    EXPECT_GT(stopCalls(), stops);
    EXPECT_EQ(step->mixtureGrid->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(step->mixtureSprite->getNumberOfRunningActions(), 0u);
    // Further strokes do nothing.
    strokes(5, whiskingPoint());
    EXPECT_EQ(step->mixStage, 5);
    // (One burst is the eggs'.)
    EXPECT_EQ(particlesNamed(step->bowlFront, "successBurst"), 1);
    // The whisk leaves in 0.5 s: six frames have run since the finishing
    // stroke.
    EXPECT_EQ(6 + recipetest::slideFrames(step->whisk, step->s(1402, 411), [this] { frames(1); }), framesOf(0.5));
    frames(2);
    EXPECT_EQ(particlesNamed(step->bowlFront, "successBurst"), 2);
    EXPECT_EQ(step->toolIndex, Turn::kDipTurn);
    EXPECT_EQ(step->mixStage, 0);
    release(whiskingPoint());
    // The zone goes back over the bowl; the plate and the balls come in.
    expectNear(step->dropZone->getPosition(), step->m(362, 520), "zone over the bowl");
    wait(0.7 + 1.0 / 60);
    expectNear(step->leftPlate->getPosition(), step->m(139, 529), "left plate in");
    for (int n = 1; n <= 3; ++n) {
        expectNear(step->dipBall[n]->getPosition(), step->leftPlace(n), "ball " + std::to_string(n));
    }
    EXPECT_EQ(step->leftPlate->getTag(), recipetest::armedTag);
    expectNear(step->handPointer[1]->getPosition(), step->m(145, 730), "hint at the balls", 10.5f);
    wait(0.3);
    EXPECT_TRUE(inputOn());
}

namespace {

// The playbook (and so the autopilot) must beat the eggs on every screen
// shape, the whisk never asked to leave its box.
class EggDipWhiskScreens : public EggDipFixture, public ::testing::WithParamInterface<Size> {
protected:
    EggDipWhiskScreens() : EggDipFixture(GetParam()) {}
};

}  // namespace

TEST_P(EggDipWhiskScreens, ThePlaybookBeatsTheEggsWithTheWhiskInsideItsBox) {
    reachTurn(Turn::kWhiskTurn);
    eggdip::Playbook book = playbook();
    ASSERT_TRUE(book.whisk()) << book.failure();
    EXPECT_EQ(step->mixStage, 5);
    EXPECT_EQ(step->whisk->getTag(), recipetest::usedTag);
    EXPECT_TRUE(step->whiskedEgg->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Screens, EggDipWhiskScreens,
                         ::testing::Values(Size{768, 1024}, Size{1080, 1920}, Size{1536, 2048}, Size{720, 1280},
                                           Size{1024, 768}),
                         [](const auto& info) {
                             return std::to_string(int(info.param.width)) + "x" +
                                    std::to_string(int(info.param.height));
                         });
