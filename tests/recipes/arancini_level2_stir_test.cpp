// The seasoning and mixing step's stirring (every stroke over the plate is
// one tick; the rice's turns are counted from the second one on), its
// completion, the Next button's way out, the menu while the board shows, and
// the whole step played through by the playbook.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameState.h"
#include "arancini_level2_fixture.h"
#include "engine/particles.h"
#include "test_helpers.h"

using namespace eng;
using recipetest::armedTag;
using recipetest::usedTag;

namespace {

class MixingStir : public MixingFixture {
protected:
    int bursts() const { return particlesNamed(step->mixingPlate, "successBurst"); }
    // Strokes, one a frame, for `seconds`.
    void strokeFor(Vec2 finger, double seconds) {
        for (int i = 0; i < framesOf(seconds); ++i) {
            strokes(finger, 1);
            frames(1);
        }
    }
};

using recipetest::expectNear;

}  // namespace

TEST_F(MixingStir, PickingTheSpoonWidensTheZoneOverThePlate) {
    reachTurn(Turn::kStirTurn);
    const float rm = step->ratioMin;
    clearTrace();
    const Vec2 home = step->stirSpoon->getPosition();
    press(home);
    frames(1);
    EXPECT_EQ(step->dragging, 1);
    EXPECT_EQ(traced("sound"), std::vector<std::string>{"tool_pick_up.mp3"});
    expectNear(step->carryAnchor, home, "carry anchor");
    expectNear(step->dropZone->getPosition(), step->mixingPlate->getPosition(), "zone on the plate");
    EXPECT_FLOAT_EQ(step->dropZone->getScaleX(), rm);
    EXPECT_FLOAT_EQ(step->dropZone->getScaleY(), 12.f * rm);
    EXPECT_EQ(step->stirSpoon->pictureName(), "spoon1.png");
    // The probe sits at the spoon's bowl, off the finger.
    const Vec2 finger = step->t(700, 900);
    move(finger);
    frames(1);
    expectNear(step->stirSpoon->getPosition(), finger, "spoon at the finger");
    expectNear(step->tipProbe->getPosition(), finger + Vec2{-30.f * rm, -45.f * rm}, "probe off the finger");
}

// The state after so many strokes, from the first one on. The rice turns 2
// degrees a stroke and wraps only above 360; the cheese and basil turn 3
// degrees, the mixture follows the basil 3 degrees ahead.
TEST_F(MixingStir, StrokeCountMilestones) {
    reachTurn(Turn::kStirTurn);
    const Vec2 finger = pickSpoonOverPlate();
    struct Milestone {
        int strokes;
        float rice;
        int riceTag;
        int riceOpacity;  // also the cheese's; salt, pepper and basil alike
        int mixtureOpacity;
        float cheese;
        float mixture;
        int subCount;
        bool mixed;
    };
    const Milestone milestones[] = {
        {1, 2, kNoTag, 254, 2, 3, 6, 0, false},
        {115, 230, kNoTag, 140, 230, 345, 348, 0, false},
        {116, 232, kNoTag, 139, 255, 348, 351, 0, false},
        {120, 240, kNoTag, 135, 255, 360, 363, 0, false},
        {121, 242, kNoTag, 134, 255, 0, 0, 0, false},
        {180, 360, kNoTag, 75, 255, 177, 180, 0, false},
        // The first full turn only brings the counter from untagged to 0.
        {181, 0, 0, 74, 255, 180, 183, 0, false},
        {225, 88, 0, 30, 255, 312, 315, 0, false},
        {226, 90, 0, 0, 255, 315, 318, 0, false},
        {242, 122, 0, 0, 255, 0, 0, 0, false},
        {361, 360, 0, 0, 255, 357, 360, 0, false},
        // The first counted turn: the burst and the second mixture picture.
        {362, 0, 0, 0, 255, 360, 363, 4, true},
    };
    clearTrace();
    int done = 0;
    for (const Milestone& m : milestones) {
        SCOPED_TRACE("stroke " + std::to_string(m.strokes));
        strokes(finger, m.strokes - done);
        done = m.strokes;
        EXPECT_FLOAT_EQ(step->riceLayer->getRotation(), m.rice);
        EXPECT_EQ(step->riceLayer->getTag(), m.riceTag);
        for (Sprite* layer : {step->riceLayer, step->saltLayer, step->pepperLayer, step->cheeseLayer, step->basilLayer}) {
            EXPECT_EQ(int(layer->getOpacity()), m.riceOpacity) << layer->getName();
        }
        EXPECT_EQ(int(step->mixtureSprite->getOpacity()), m.mixtureOpacity);
        EXPECT_FLOAT_EQ(step->saltLayer->getRotation(), 2.f * float(m.strokes));
        EXPECT_FLOAT_EQ(step->pepperLayer->getRotation(), 2.f * float(m.strokes));
        EXPECT_FLOAT_EQ(step->cheeseLayer->getRotation(), m.cheese);
        EXPECT_FLOAT_EQ(step->basilLayer->getRotation(), m.cheese);
        EXPECT_FLOAT_EQ(step->mixtureSprite->getRotation(), m.mixture);
        EXPECT_EQ(step->subCount, m.subCount);
        EXPECT_EQ(step->mixtureSprite->pictureName(),
                  m.mixed ? "AR_screen2_mix_plate_ani2.png" : "AR_screen2_mix_plate_ani1.png");
        EXPECT_EQ(bursts(), m.mixed ? 4 : 3);
        EXPECT_EQ(count("sound", "particle.mp3"), m.mixed ? 1 : 0);
    }
    EXPECT_EQ(step->stirSpoon->pictureName(), "spoon2.png");
    EXPECT_FALSE(step->handPointer[1]->isVisible());
    // The spoon stays armed and in the hand until it is let go.
    EXPECT_EQ(step->stirSpoon->getTag(), armedTag);
    EXPECT_EQ(step->dragging, 1);
    EXPECT_EQ(step->toolIndex, Turn::kStirTurn);

    // Stirring on: the next counted turn adds one, with no second burst.
    strokes(finger, 181);
    EXPECT_EQ(step->subCount, 5);
    EXPECT_EQ(bursts(), 4);
    EXPECT_EQ(int(step->mixtureSprite->getOpacity()), 255);
    EXPECT_EQ(int(step->riceLayer->getOpacity()), 0);
}

TEST_F(MixingStir, OffThePlateTheSpoonIdlesAndNothingTurns) {
    reachTurn(Turn::kStirTurn);
    Vec2 finger = pickSpoonOverPlate();
    strokes(finger, 10);
    EXPECT_EQ(step->stirSpoon->pictureName(), "spoon2.png");
    const float rice = step->riceLayer->getRotation();
    clearTrace();
    // Far to the right of the plate: the probe misses the zone.
    const Vec2 away = step->t(720, 300);
    for (int i = 0; i < 50; ++i) move(away + Vec2{float(i % 2), 0.f});
    frames(1);
    EXPECT_EQ(step->stirSpoon->pictureName(), "spoon1.png");
    EXPECT_FLOAT_EQ(step->riceLayer->getRotation(), rice);
    EXPECT_EQ(int(step->mixtureSprite->getOpacity()), 20);
    EXPECT_TRUE(traced("sound").empty());
    strokes(finger, 1);
    EXPECT_EQ(step->stirSpoon->pictureName(), "spoon2.png");
    EXPECT_FLOAT_EQ(step->riceLayer->getRotation(), rice + 2.f);
}

TEST_F(MixingStir, TheStirringSoundStartsAtMostOnceEveryOneAndAHalfSeconds) {
    reachTurn(Turn::kStirTurn);
    const Vec2 finger = pickSpoonOverPlate();
    clearTrace();
    // However many strokes come at once, every one is a tick but only the
    // first sounds.
    strokes(finger, 40);
    EXPECT_FLOAT_EQ(step->riceLayer->getRotation(), 80.f);
    EXPECT_EQ(count("sound", "yogurt.mp3"), 1);
    EXPECT_EQ(step->soundBusy, 1);
    strokeFor(finger, 1.4);
    EXPECT_EQ(count("sound", "yogurt.mp3"), 1);
    strokeFor(finger, 0.15);
    EXPECT_EQ(count("sound", "yogurt.mp3"), 2);
}

TEST_F(MixingStir, LettingGoBeforeTheFirstCountedTurnKeepsTheProgress) {
    reachTurn(Turn::kStirTurn);
    const Vec2 home = step->stirSpoon->getPosition();
    Vec2 finger = pickSpoonOverPlate();
    strokes(finger, 300);
    const float rice = step->riceLayer->getRotation();
    const int riceTag = step->riceLayer->getTag();
    clearTrace();
    release(finger);
    frames(1);
    EXPECT_EQ(step->dragging, 0);
    EXPECT_FALSE(inputOn());
    EXPECT_TRUE(traced("sound").empty());
    EXPECT_EQ(step->stirSpoon->pictureName(), "spoon1.png");
    EXPECT_EQ(step->stirSpoon->getTag(), armedTag);
    wait(0.77);
    expectNear(step->stirSpoon->getPosition(), home, "back at its spot");
    EXPECT_TRUE(step->handPointer[1]->isVisible());
    wait(0.3);
    EXPECT_TRUE(inputOn());
    EXPECT_FLOAT_EQ(step->riceLayer->getRotation(), rice);
    EXPECT_EQ(step->riceLayer->getTag(), riceTag);
    EXPECT_EQ(int(step->mixtureSprite->getOpacity()), 255);
    EXPECT_EQ(step->toolIndex, Turn::kStirTurn);

    // The next stirring goes on from there: 62 strokes to the counted turn.
    finger = pickSpoonOverPlate();
    strokes(finger, 61);
    EXPECT_EQ(step->subCount, 0);
    strokes(finger, 1);
    EXPECT_EQ(step->subCount, 4);
}

TEST_F(MixingStir, TheReleaseAfterTheMixingCompletesTheStep) {
    reachTurn(Turn::kStirTurn);
    const Vec2 home = step->stirSpoon->getPosition();
    const Vec2 finger = pickSpoonOverPlate();
    strokes(finger, 362);
    ASSERT_EQ(step->subCount, 4);
    clearTrace();
    release(finger);
    startClock();
    EXPECT_EQ(step->stirSpoon->getTag(), usedTag);
    EXPECT_EQ(step->dragging, 0);
    EXPECT_FALSE(inputOn());
    EXPECT_EQ(step->stirSpoon->pictureName(), "spoon1.png");
    // Back at its spot at 0.75 s, and straight on off the table.
    at(0.75);
    expectNear(step->stirSpoon->getPosition(), home, "back at its spot");
    EXPECT_FALSE(step->nextButton->isEnabled());
    at(1.47);
    EXPECT_EQ(step->toolIndex, Turn::kStirTurn);
    at(1.53);  // off the table, the completion
    expectNear(step->stirSpoon->getPosition(), {1000.f * step->ratioX, home.y}, "off the table");
    EXPECT_EQ(step->toolIndex, Turn::kDoneTurn);
    EXPECT_TRUE(step->nextButton->isEnabled());
    EXPECT_FALSE(step->nextButton->isVisible());
    EXPECT_FALSE(inputOn());
    at(1.97);
    EXPECT_EQ(particlesNamed(step->background, "fullScreenSparkle"), 0);
    at(2.03);
    ASSERT_EQ(particlesNamed(step->background, "fullScreenSparkle"), 1);
    for (Node* child : step->background->getChildren()) {
        if (child->getName() == "fullScreenSparkle") {
            EXPECT_FLOAT_EQ(child->getGlobalZOrder(), 1.f);
            expectNear(child->getPosition(), {384, 512}, "sparkle over the whole screen");
        }
    }
    EXPECT_FALSE(step->nextButton->isVisible());
    EXPECT_EQ(praiseCount(), 0);
    at(2.97);
    EXPECT_FALSE(step->nextButton->isVisible());
    at(3.03);
    EXPECT_TRUE(step->nextButton->isVisible());
    ASSERT_EQ(particlesNamed(step->nextButton, "winnerStars"), 1);
    for (Node* child : step->nextButton->getChildren()) {
        if (child->getName() == "winnerStars") {
            EXPECT_FLOAT_EQ(child->getGlobalZOrder(), 0.f);
        }
    }
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(praiseCount(), 1);
    EXPECT_EQ(count("sound", "particle.mp3"), 2);
}

TEST_F(MixingStir, NextWritesTheLoadingGlobalsAndAsksForTheBallShapingStep) {
    throughCard();
    mixing::Playbook book = playbook();
    for (int turn = 1; turn <= mixing::Playbook::kTurns; ++turn) ASSERT_TRUE(book.playTurn(turn)) << book.failure();
    framesUntil([&] { return step->nextButton->isVisible() && inputOn(); }, 5.0);
    ASSERT_TRUE(inputOn());
    adTypeIndex = kNoInterstitialCheck;
    loadingScreenTag = 0;
    clearTrace();
    const long stopsBefore = stopCalls();
    tapNode(step->nextButton);
    EXPECT_EQ(count("sound", "button.mp3"), 1);
    EXPECT_EQ(stopCalls(), stopsBefore + 1);
    EXPECT_FALSE(inputOn());
    // The endless pulse is stopped; only the tap pulse runs, and the button
    // stays enabled.
    EXPECT_EQ(step->nextButton->getNumberOfRunningActions(), 1u);
    EXPECT_TRUE(step->nextButton->isEnabled());
    EXPECT_TRUE(traced("switch").empty());
    EXPECT_EQ(adTypeIndex, kNoInterstitialCheck);
    wait(0.45);
    EXPECT_EQ(traced("switch"), std::vector<std::string>{"onArancini_Level3"});
    EXPECT_EQ(adTypeIndex, kInterstitialCheck);
    EXPECT_EQ(loadingScreenTag, kDestAranciniLevel3);
    EXPECT_FALSE(inputOn());
    EXPECT_FLOAT_EQ(step->nextButton->getScaleX(), step->ratioMin);
}

TEST_F(MixingStir, NoMenuButtonActsWhileTheIngredientsBoardShows) {
    reachTurn(Turn::kSaltTurn);
    tapNode(step->notesIcon);
    ASSERT_TRUE(step->ingredientsBoard->isVisible());
    EXPECT_FALSE(inputOn());
    // Even with input forced back on, Home, More games, Next and the notes
    // icon ignore taps until the board has gone.
    step->TouchStatus(true);
    clearTrace();
    step->onHome(step->homeButton);
    step->onMoreGame(step->moreGamesButton);
    step->onNextLevel(step->nextButton);
    step->onIngrediants(step->notesIcon);
    frames(30);
    EXPECT_TRUE(traced("switch").empty());
    EXPECT_TRUE(traced("url").empty());
    EXPECT_EQ(count("sound", "button.mp3"), 0);
    // The board goes after 5.6 s and gives input back; then Home acts.
    framesUntil([&] { return !step->ingredientsBoard->isVisible(); }, 6.0);
    frames(1);
    EXPECT_TRUE(inputOn());
    step->onHome(step->homeButton);
    EXPECT_EQ(traced("switch"), std::vector<std::string>{"onLevelSelect"});
}

TEST_F(MixingStir, PlayedEndToEndByThePlaybook) {
    throughCard();
    mixing::Playbook book = playbook();
    ASSERT_TRUE(book.play()) << book.failure();
    EXPECT_EQ(traced("switch"), std::vector<std::string>{"onArancini_Level3"});
    EXPECT_EQ(adTypeIndex, kInterstitialCheck);
    EXPECT_EQ(loadingScreenTag, kDestAranciniLevel3);
    // Bursts: salt, pepper, parmesan and the first counted turn, all over
    // the plate.
    EXPECT_EQ(particlesNamed(step->mixingPlate, "successBurst"), 4);
    for (Node* child : step->mixingPlate->getChildren()) {
        if (child->getName() == "successBurst") {
            EXPECT_FLOAT_EQ(child->getGlobalZOrder(), 1.f);
        }
    }
    // Only the completion praises.
    EXPECT_EQ(praiseCount(), 1);
    for (const char* voice : {"add salt.mp3", "add peper.mp3", "add parmesan cheese.mp3", "add basil 1.mp3",
                              "whoo_came.mp3"}) {
        EXPECT_EQ(count("sound", voice), 1) << voice;
    }
    EXPECT_EQ(count("sound", "add_powder.mp3"), 3);
    EXPECT_EQ(step->toolIndex, Turn::kDoneTurn);
}
