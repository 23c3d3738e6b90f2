// The seasoning and mixing step's tool turns: how each tool comes in and is
// armed, the pick-up, the shakes of salt and pepper, the two tips of the
// cheese plate, and what a release off the plate does. Times are counted
// from the event that starts each stretch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "arancini_level2_fixture.h"
#include "engine/particles.h"
#include "test_helpers.h"

using namespace eng;
using recipetest::armedTag;
using recipetest::usedTag;

namespace {

// Runs the step at the default 768 by 1024 screen and times each tool turn from the touch that
// starts it. A test reaches its turn by replaying the earlier ones through the playbook, drops the
// tool with dropNow, then moves along the timeline with at(), whose times are absolute from the
// drop. The turns share one running step, so the tests compare burst and stop counts with values
// taken beforehand.
class MixingFlow : public MixingFixture {
protected:
    // Press on the armed tool and bring the probe (right under the finger)
    // onto the zone's centre; the finger stays down. Returns right after the
    // move, before the next frame, with the clock started.
    void dropNow(Sprite* tool) {
        // The press only picks the tool up; it is the move that brings the probe onto the zone and
        // uses the tool. The hit is handled while the move is dispatched, so the tag can be
        // checked before another frame runs and the clock starts exactly at the hit.
        press(tool->getPosition());
        frames(1);
        move(step->dropZone->getPosition());
        startClock();
    }
    // Bursts stay among the plate's children after they have played, so the number grows from turn
    // to turn. Callers take it before the drop and look for one more.
    int bursts() const { return particlesNamed(step->mixingPlate, "successBurst"); }
};

using recipetest::expectNear;

// A bobbing hint hand is within its 10-unit bob of its point.
void expectHintAt(const Node* hand, Vec2 expected, float rotation, const std::string& what) {
    EXPECT_TRUE(hand->isVisible()) << what;
    EXPECT_NEAR(hand->getPositionX(), expected.x, 1e-3f) << what;
    // The bob is vertical only, hence the tight check on x above; the extra 0.01 leaves room for
    // float rounding at the ends of the bob.
    EXPECT_NEAR(hand->getPositionY(), expected.y, 10.01f) << what;
    EXPECT_FLOAT_EQ(hand->getRotation(), rotation) << what;
}

}  // namespace

// Every turn's hand-over, walked through in order: the voice 0.25 s after
// the hand-over, the move in, when the tool is armed, where the hint points
// and when input comes back.
TEST_F(MixingFlow, EachToolComesInWithItsVoiceHintAndArming) {
    const float rx = step->ratioX, rm = step->ratioMin, off = step->tableOffset;
    struct Entry {
        int turn;
        Sprite* tool;
        Vec2 readyAt;
        double moveTime;
        const char* voice;  // "" for none
        bool armedAtOnce;
        Vec2 hintAt;
        float hintRotation;
    };
    const Vec2 overPlate{615.f * rx - 20.f * rm, 780.f * rm + off};
    const Entry entries[] = {
        {Turn::kSaltTurn, step->saltShaker, step->t(660, 675), 0.75, "add salt.mp3", false, step->t(650, 850), 210},
        {Turn::kPepperTurn, step->pepperShaker, step->t(660, 675), 0.75, "add peper.mp3", false, step->t(650, 850),
         210},
        {Turn::kParmesanTurn, step->cheesePlate, step->t(615, 640), 0.7, "add parmesan cheese.mp3", true, overPlate,
         180},
        {Turn::kBasilTurn, step->cheesePlate, step->t(615, 640), 0.7, "add basil 1.mp3", true, overPlate, 180},
        {Turn::kStirTurn, step->stirSpoon, step->t(560, 615), 0.7, "", true,
         {560.f * rx + 85.f * rm, 785.f * rm + off}, 180},
    };
    throughCard();
    mixing::Playbook book = playbook();
    for (const Entry& e : entries) {
        SCOPED_TRACE("turn " + std::to_string(e.turn));
        framesUntil([&] { return step->toolIndex == e.turn; }, 10.0);
        ASSERT_EQ(step->toolIndex, e.turn);
        clearTrace();
        EXPECT_FALSE(inputOn());
        EXPECT_EQ(step->subCount, 0);
        EXPECT_EQ(e.tool->getTag() == armedTag, e.armedAtOnce);
        wait(0.2);
        EXPECT_TRUE(traced("sound").empty());
        wait(0.1);
        if (*e.voice) {
            EXPECT_EQ(traced("sound"), std::vector<std::string>{e.voice});
        } else {
            EXPECT_TRUE(traced("sound").empty());
        }
        EXPECT_FALSE(step->handPointer[1]->isVisible());
        wait(e.moveTime - 0.3 + 0.05);
        expectNear(e.tool->getPosition(), e.readyAt, "ready spot");
        EXPECT_EQ(e.tool->getTag(), armedTag);
        expectHintAt(step->handPointer[1], e.hintAt, e.hintRotation, "hint");
        for (int i = 0; i < 7; ++i) {
            if (i != 1) {
                EXPECT_FALSE(step->handPointer[std::size_t(i)]->isVisible()) << i;
            }
        }
        EXPECT_FALSE(inputOn());
        wait(0.3);
        EXPECT_TRUE(inputOn());
        if (e.turn < Turn::kStirTurn) {
            ASSERT_TRUE(book.playTurn(e.turn)) << book.failure();
        }
    }
}

TEST_F(MixingFlow, PickingAShakerShowsItsHeldPictureAndTheHintOverThePlate) {
    struct Case {
        int turn;
        const char* held;
    };
    // Salt has to come first, since the pepper shaker is handed over only once the salt has been
    // shaken.
    for (const Case c : {Case{Turn::kSaltTurn, "pizza_salt1.png"}, Case{Turn::kPepperTurn, "AR_screen2__pepper1.png"}}) {
        SCOPED_TRACE(c.held);
        auto* shaker = static_cast<Sprite*>(turnTool(c.turn));
        // reachTurn also closes the recipe card and replays from the first turn, so it fits only
        // the first case; the second waits for the running step to move on.
        if (c.turn == Turn::kSaltTurn) {
            reachTurn(c.turn);
        } else {
            // The salt was shaken by the case before.
            framesUntil([&] { return shaker->getTag() == armedTag && inputOn(); }, 10.0);
            ASSERT_EQ(step->toolIndex, c.turn);
        }
        clearTrace();
        const Vec2 home = shaker->getPosition();
        press(home);
        frames(1);
        EXPECT_EQ(step->dragging, 1);
        EXPECT_EQ(traced("sound"), std::vector<std::string>{"tool_pick_up.mp3"});
        EXPECT_EQ(shaker->pictureName(), c.held);
        expectHintAt(step->handPointer[1], step->t(380, 650), 180.f, "hint over the plate");
        // The anchor is where the tool flies back to when it is let go off the plate, so it must
        // be the spot it was picked up from, not the finger's later position.
        expectNear(step->carryAnchor, home, "carry anchor");
        // Off the plate shaker and probe both follow the finger; nothing fires.
        const Vec2 offPlate = step->t(650, 300);
        move(offPlate);
        frames(1);
        expectNear(shaker->getPosition(), offPlate, "shaker at the finger");
        expectNear(step->tipProbe->getPosition(), offPlate, "probe at the finger");
        EXPECT_EQ(shaker->getTag(), armedTag);
        // The hit ends the drag by itself, with the finger still down. The release below just
        // lifts that finger before the next case presses again.
        move(step->dropZone->getPosition());
        frames(1);
        EXPECT_EQ(shaker->getTag(), usedTag);
        EXPECT_EQ(step->dragging, 0);
        EXPECT_FALSE(inputOn());
        EXPECT_FALSE(step->handPointer[1]->isVisible());
        release(step->dropZone->getPosition());
        frames(1);
    }
}

// Salt and pepper shake the same way at their own pour points, each over its
// own stream and layer.
TEST_F(MixingFlow, ShakeTimeline) {
    struct Case {
        int turn;
        Vec2 pourPoint;
        const char* resting;
        const char* pouring;
        ParticleSystem* stream;
        Sprite* layer;
    };
    const Case cases[] = {
        {Turn::kSaltTurn, step->t(615, 690), "pizza_salt2.png", "pizza_salt3.png", step->saltStream, step->saltLayer},
        {Turn::kPepperTurn, step->t(640, 690), "AR_screen2__pepper2.png", "AR_screen2__pepper3.png",
         step->pepperStream, step->pepperLayer},
    };
    throughCard();
    for (const Case& c : cases) {
        SCOPED_TRACE("turn " + std::to_string(c.turn));
        auto* shaker = static_cast<Sprite*>(turnTool(c.turn));
        framesUntil([&] { return step->toolIndex == c.turn && shaker->getTag() == armedTag && inputOn(); }, 10.0);
        const Vec2 home = shaker->getPosition();
        const int burstsBefore = bursts();
        dropNow(shaker);
        release(step->dropZone->getPosition());
        clearTrace();
        const long stopsBefore = stopCalls();
        at(0.53);
        expectNear(shaker->getPosition(), c.pourPoint, "at the pour point");
        EXPECT_FLOAT_EQ(shaker->getRotation(), -120.f);
        EXPECT_EQ(shaker->pictureName(), c.pouring);
        // Two hops of 15 in place over 0.6-1.6 s, at their tops.
        at(0.85);
        expectNear(shaker->getPosition(), c.pourPoint + Vec2{0, 15.f}, "first hop", 0.3f);
        at(1.35);
        expectNear(shaker->getPosition(), c.pourPoint + Vec2{0, 15.f}, "second hop", 0.3f);
        at(1.57);
        EXPECT_FALSE(c.stream->isVisible());
        EXPECT_EQ(count("sound", "add_powder.mp3"), 0);
        at(1.63);
        EXPECT_TRUE(c.stream->isVisible());
        EXPECT_EQ(count("sound", "add_powder.mp3"), 1);
        EXPECT_EQ(int(c.layer->getOpacity()), 0);
        at(2.2);  // half way through the layer's 1 s fade from 1.7 s
        EXPECT_NEAR(int(c.layer->getOpacity()), 128, 4);
        at(2.97);
        EXPECT_TRUE(c.stream->isVisible());
        EXPECT_EQ(stopCalls(), stopsBefore);
        EXPECT_EQ(int(c.layer->getOpacity()), 255);
        at(3.03);
        EXPECT_FALSE(c.stream->isVisible());
        EXPECT_EQ(stopCalls(), stopsBefore + 1);
        EXPECT_EQ(shaker->pictureName(), c.pouring);
        at(3.13);  // done jumping: the resting picture on the way home
        EXPECT_EQ(shaker->pictureName(), c.resting);
        EXPECT_EQ(bursts(), burstsBefore);
        at(4.07);
        EXPECT_EQ(bursts(), burstsBefore);
        at(4.13);  // home, the burst in the plate over everything
        expectNear(shaker->getPosition(), home, "home");
        EXPECT_FLOAT_EQ(shaker->getRotation(), 0.f);
        ASSERT_EQ(bursts(), burstsBefore + 1);
        for (Node* child : step->mixingPlate->getChildren()) {
            if (child->getName() == "successBurst") {
                EXPECT_FLOAT_EQ(child->getGlobalZOrder(), 1.f);
                expectNear(child->getPosition(), RecipeStep::centreOf(step->mixingPlate), "burst at the centre");
            }
        }
        EXPECT_EQ(count("sound", "particle.mp3"), 1);
        at(5.07);
        EXPECT_EQ(step->toolIndex, c.turn);
        at(5.13);  // off the table, the next turn
        expectNear(shaker->getPosition(), {1000.f * step->ratioX, home.y}, "off the table");
        EXPECT_EQ(step->toolIndex, c.turn + 1);
        EXPECT_FALSE(inputOn());
    }
}

TEST_F(MixingFlow, AShakerLetGoOffThePlateComesBackSilentlyAndCanBePickedAgain) {
    reachTurn(Turn::kSaltTurn);
    Sprite* shaker = step->saltShaker;
    const Vec2 home = shaker->getPosition();
    const long stopsBefore = stopCalls();
    // The second round shows that the return restores everything a pick-up needs: place, picture,
    // hint, tag and input.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        press(home);
        frames(1);
        move(step->t(600, 300));
        frames(1);
        clearTrace();
        release(step->t(600, 300));
        frames(1);
        EXPECT_EQ(step->dragging, 0);
        EXPECT_FALSE(inputOn());
        EXPECT_FALSE(step->handPointer[1]->isVisible());
        EXPECT_TRUE(traced("sound").empty());
        EXPECT_EQ(stopCalls(), stopsBefore);
        // The held picture stays on during the flight and gives way to the resting one only at
        // home.
        EXPECT_EQ(shaker->pictureName(), "pizza_salt1.png");
        wait(0.52);
        expectNear(shaker->getPosition(), home, "back home");
        EXPECT_EQ(shaker->pictureName(), "pizza_salt2.png");
        expectHintAt(step->handPointer[1], step->t(650, 850), 210.f, "hint again");
        EXPECT_FALSE(inputOn());
        wait(0.3);
        EXPECT_TRUE(inputOn());
        EXPECT_EQ(shaker->getTag(), armedTag);
    }
    // The third time it goes onto the plate.
    dropNow(shaker);
    EXPECT_EQ(shaker->getTag(), usedTag);
}

// Drops are decided on moves alone. The finger comes up right over the zone, but no move has
// carried the probe there, so the release counts as a miss and the shaker goes home still armed.
TEST_F(MixingFlow, APickUpWithoutAMoveNeverDrops) {
    reachTurn(Turn::kSaltTurn);
    press(step->saltShaker->getPosition());
    frames(1);
    release(step->dropZone->getPosition());
    frames(1);
    EXPECT_EQ(step->saltShaker->getTag(), armedTag);
    // Long enough for the flight home, about 0.5 s, and for input to come back within 0.3 s after
    // it.
    wait(1.0);
    EXPECT_EQ(step->toolIndex, Turn::kSaltTurn);
    EXPECT_EQ(int(step->saltLayer->getOpacity()), 0);
    EXPECT_TRUE(inputOn());
}

// If the second press counted as a pick-up, the anchor would become the midway point, and the
// release would leave the shaker hanging at (620, 450) instead of sending it home.
TEST_F(MixingFlow, ASecondFingerCannotTakeTheCarriedTool) {
    reachTurn(Turn::kSaltTurn);
    const Vec2 home = step->saltShaker->getPosition();
    press(home, 0);
    frames(1);
    const Vec2 midway = step->t(620, 450);
    move(midway, 0);
    frames(1);
    clearTrace();
    // Another finger lands on the shaker where the first one holds it.
    press(midway, 1);
    frames(1);
    // A pick-up would have played tool_pick_up.mp3, so silence shows that the press was ignored.
    EXPECT_TRUE(traced("sound").empty());
    expectNear(step->carryAnchor, home, "carry anchor kept");
    release(midway, 0);
    frames(1);
    wait(0.55);
    expectNear(step->saltShaker->getPosition(), home, "back where it was picked up");
}

TEST_F(MixingFlow, ParmesanTipTimeline) {
    reachTurn(Turn::kParmesanTurn);
    Sprite* plate = step->cheesePlate;
    Sprite* cheese = step->plateTopping;
    const Vec2 home = plate->getPosition();
    const int burstsBefore = bursts();
    dropNow(plate);
    EXPECT_EQ(plate->getTag(), usedTag);
    EXPECT_FALSE(inputOn());
    release(step->dropZone->getPosition());
    clearTrace();
    at(0.47);
    EXPECT_TRUE(traced("sound").empty());
    at(0.53);
    expectNear(plate->getPosition(), step->t(375, 691), "over the rice");
    EXPECT_EQ(traced("sound"), std::vector<std::string>{"whoo_came.mp3"});
    EXPECT_FALSE(step->cheeseLayer->isVisible());
    // Half way through its 1.5 s from 0.5 s: half its way, half grown to 1.2.
    const Vec2 cheeseFrom = RecipeStep::centreOf(plate);
    at(1.25);
    expectNear(cheese->getPosition(), (cheeseFrom + Vec2{136.f, -147.f}) * 0.5f, "half way", 0.05f);
    EXPECT_NEAR(cheese->getScale(), 1.1f, 1e-3f);
    at(1.97);  // the cheese slides down and grows
    EXPECT_TRUE(cheese->isVisible());
    EXPECT_FALSE(step->cheeseLayer->isVisible());
    EXPECT_EQ(bursts(), burstsBefore);
    at(2.03);  // on the rice, off the plate
    expectNear(cheese->getPosition(), {136.f, -147.f}, "slid off");
    EXPECT_FALSE(cheese->isVisible());
    EXPECT_FLOAT_EQ(cheese->getScale(), 1.f);
    EXPECT_TRUE(step->cheeseLayer->isVisible());
    ASSERT_EQ(bursts(), burstsBefore + 1);
    at(2.53);
    expectNear(plate->getPosition(), home, "home");
    at(3.47);  // nearly off the table
    EXPECT_EQ(step->toolIndex, Turn::kParmesanTurn);
    EXPECT_GT(plate->getPositionX(), 950.f * step->ratioX);
    EXPECT_FLOAT_EQ(plate->getPositionY(), home.y);
    at(3.53);  // the plate comes back at once, armed, with the basil
    EXPECT_EQ(step->toolIndex, Turn::kBasilTurn);
    EXPECT_EQ(plate->getTag(), armedTag);
    EXPECT_TRUE(cheese->isVisible());
    EXPECT_EQ(cheese->pictureName(), "AR_screen2_plate_basil.png");
    expectNear(cheese->getPosition(), RecipeStep::centreOf(plate), "basil on the plate");
    EXPECT_FLOAT_EQ(cheese->getScale(), 1.f);
    EXPECT_FALSE(inputOn());
}

// Unlike the parmesan, the basil falls as particles while the plate stays tipped from 0.75 s to
// 2.75 s, and the turn ends with neither a burst nor its sound.
TEST_F(MixingFlow, BasilTipTimelineGivesNoBurst) {
    reachTurn(Turn::kBasilTurn);
    const float rm = step->ratioMin;
    Sprite* plate = step->cheesePlate;
    const Vec2 home = plate->getPosition();
    const int burstsBefore = bursts();
    dropNow(plate);
    release(step->dropZone->getPosition());
    clearTrace();
    const long stopsBefore = stopCalls();
    at(0.72);
    EXPECT_FALSE(step->basilParticle->isVisible());
    at(0.78);  // tipped, the basil falls
    expectNear(plate->getPosition(), step->t(395, 705), "tipped over the rice");
    EXPECT_FLOAT_EQ(plate->getScaleX(), rm);
    // The tip is shown by squashing the plate to 85 percent of its height; the width stays as it
    // was, and the full height is back by 3.78 s.
    EXPECT_FLOAT_EQ(plate->getScaleY(), 0.85f * rm);
    EXPECT_TRUE(step->basilParticle->isVisible());
    EXPECT_EQ(count("sound", "add_powder.mp3"), 1);
    at(2.72);
    EXPECT_TRUE(step->basilParticle->isVisible());
    EXPECT_EQ(stopCalls(), stopsBefore);
    at(2.78);
    EXPECT_FALSE(step->basilParticle->isVisible());
    EXPECT_EQ(stopCalls(), stopsBefore + 1);
    EXPECT_EQ(int(step->basilLayer->getOpacity()), 255);
    // The basil left on the plate shrinks to 0.8 as the flakes fall, while its layer on the rice
    // reaches full opacity.
    EXPECT_FLOAT_EQ(step->plateTopping->getScale(), 0.8f);
    expectNear(plate->getPosition(), step->t(395, 705), "still tipped");
    at(3.78);
    EXPECT_FLOAT_EQ(plate->getScaleY(), rm);
    // Home at 4.25 s, and straight on off the table.
    at(4.25);
    expectNear(plate->getPosition(), home, "home");
    at(4.72);
    EXPECT_EQ(step->toolIndex, Turn::kBasilTurn);
    at(4.78);  // off the table; the spoon comes, armed at once
    expectNear(plate->getPosition(), {1000.f * step->ratioX, home.y}, "off the table");
    EXPECT_EQ(step->toolIndex, Turn::kStirTurn);
    EXPECT_EQ(step->stirSpoon->getTag(), armedTag);
    EXPECT_EQ(bursts(), burstsBefore);
    EXPECT_EQ(count("sound", "particle.mp3"), 0);
}

// The plate has no held picture, so the same one must show at the pick-up and after the return,
// where a shaker would swap twice.
TEST_F(MixingFlow, ThePlateLetGoOffTheRiceComesBackWithoutAPictureChange) {
    reachTurn(Turn::kParmesanTurn);
    Sprite* plate = step->cheesePlate;
    const Vec2 home = plate->getPosition();
    press(home);
    frames(1);
    EXPECT_EQ(plate->pictureName(), "AR_screen2_plate.png");
    move(step->t(620, 300));
    frames(1);
    clearTrace();
    release(step->t(620, 300));
    frames(1);
    EXPECT_TRUE(traced("sound").empty());
    wait(0.52);
    expectNear(plate->getPosition(), home, "back home");
    EXPECT_EQ(plate->pictureName(), "AR_screen2_plate.png");
    EXPECT_TRUE(step->handPointer[1]->isVisible());
    wait(0.3);
    EXPECT_TRUE(inputOn());
}
