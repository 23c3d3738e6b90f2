// The bread crumb step played through by its playbook: after the third ball
// the table clears, the serving plate jumps to the middle, Next shows and
// leads to the next step's switch, which writes no global.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/GameState.h"
#include "arancini_level5_fixture.h"

using namespace eng;

namespace {

class CrumbEndToEnd : public CrumbFixture {
protected:
    CrumbEndToEnd() : CrumbFixture({800, 1280}) {}

    // Two balls coated and served, the third rolled and waiting to be
    // picked up; the trace cleared.
    void toTheThirdBall(crumbs::Playbook& book) {
        reachBalls();
        for (int n = 1; n <= 2; ++n) ASSERT_TRUE(book.coatAndServe(n)) << book.failure();
        ASSERT_TRUE(book.intoBowl(3) && book.roll(3)) << book.failure();
        ASSERT_TRUE(book.waitPickable(3)) << book.failure();
        clearTrace();
    }
};

}  // namespace

TEST_F(CrumbEndToEnd, TheThirdBallClearsTheTableAndShowsNext) {
    crumbs::Playbook book = playbook();
    ASSERT_NO_FATAL_FAILURE(toTheThirdBall(book));
    book.press(dough::worldCentre(step->riceBall[3]));
    book.move(zoneCentre());
    EXPECT_EQ(step->subCount, 3);
    EXPECT_FALSE(inputOn());

    // The copy settles in 0.5 s; sparkle, Next and input follow at once.
    wait(0.5);
    expectNear(step->coatedCopy[3]->getPosition(), step->homeSpot(3), "third copy");
    EXPECT_EQ(childrenNamed(step->background, "smallSparkle"), 1);
    EXPECT_EQ(childrenNamed(step->nextButton, "smallSparkle"), 1);
    for (Node* child : step->background->getChildren()) {
        if (child->getName() != "smallSparkle") continue;
        expectNear(child->getPosition(), {384, 512}, "middle sparkle");
        EXPECT_FLOAT_EQ(child->getGlobalZOrder(), 1.f);
    }
    EXPECT_TRUE(step->nextButton->isVisible());
    EXPECT_TRUE(step->nextButton->isEnabled());
    EXPECT_TRUE(inputOn());
    // Burst on the copy, the middle sparkle, Next's sparkle.
    EXPECT_EQ(count("sound", "particle.mp3"), 3);
    EXPECT_FALSE(step->handPointer[1]->isVisible());

    // The bowl and the first plate leave; the serving plate jumps and grows.
    wait(0.85);
    expectNear(step->dippedPlate->getPosition(), step->m(-212, 500), "first plate gone");
    EXPECT_EQ(count("sound", "decoration_tap.mp3"), 0);
    expectNear(step->servingPlate->getPosition(), step->m(577, 500), "serving plate waits");
    wait(0.15);
    for (const Sprite* part : {step->crumbBowl, step->crumbsTop, step->bowlFront}) {
        expectNear(part->getPosition(), {-300.f * step->ratioX, step->m(377, 329).y}, part->getName());
    }
    EXPECT_EQ(count("sound", "decoration_tap.mp3"), 1);
    wait(1.0);
    expectNear(step->servingPlate->getPosition(), step->m(384, 405), "serving plate in the middle", 0.01f);
    EXPECT_FLOAT_EQ(step->servingPlate->getScale(), step->ratioMin);
    EXPECT_EQ(count("sound", "decoration_tap.mp3"), 1);

    adTypeIndex = kNoInterstitialCheck;
    loadingScreenTag = 0;
    ASSERT_TRUE(book.tapNext()) << book.failure();
    EXPECT_EQ(traced("switch"), std::vector<std::string>{"onArancini_Level6"});
    EXPECT_EQ(adTypeIndex, kNoInterstitialCheck);
    EXPECT_EQ(loadingScreenTag, 0);
}

TEST_F(CrumbEndToEnd, ThePlaybookPlaysTheWholeStep) {
    closeCard();
    crumbs::Playbook book = playbook();
    ASSERT_TRUE(book.play()) << book.failure();
    EXPECT_EQ(count("switch", "onArancini_Level6"), 1);
    for (int n = 1; n <= 3; ++n) {
        EXPECT_TRUE(step->coatedCopy[n]->isVisible()) << n;
        EXPECT_FALSE(step->riceBall[n]->isVisible()) << n;
    }
}

// The table cleared after the third delivery, in frames from it: the first
// plate off in 0.7 s, the bowl after it in 0.7 s more, then the serving
// plate's 1 s jump, 150 high half way, onto the middle.
TEST_F(CrumbEndToEnd, TheTableClearsByTheClock) {
    crumbs::Playbook book = playbook();
    ASSERT_NO_FATAL_FAILURE(toTheThirdBall(book));
    const Vec2 plateFrom = step->servingPlate->getPosition();
    const Vec2 plateTo = step->m(384, 405);
    const Vec2 bowlFrom = step->crumbBowl->getPosition();
    book.press(dough::worldCentre(step->riceBall[3]));
    book.move(zoneCentre());
    ASSERT_EQ(step->subCount, 3);
    int plateGone = -1, bowlStart = -1, bowlGone = -1, jumpStart = -1, jumpEnd = -1, tap = -1;
    float midLift = 0.f;
    const float startScale = step->servingPlate->getScale();
    std::vector<float> scales(std::size_t(framesOf(3.0)) + 1, 0.f);
    // The pilot's move ran the delivery's frame: counting goes on from 2.
    for (int f = 2; f <= framesOf(3.0); ++f) {
        frames(1);
        const auto at = [](const Node* n, Vec2 p) {
            return std::abs(n->getPositionX() - p.x) < 0.01f && std::abs(n->getPositionY() - p.y) < 0.01f;
        };
        if (plateGone < 0 && at(step->dippedPlate, step->m(-212, 500))) plateGone = f;
        if (bowlStart < 0 && !at(step->crumbBowl, bowlFrom)) bowlStart = f;
        if (bowlGone < 0 && at(step->crumbBowl, {-300.f * step->ratioX, bowlFrom.y})) bowlGone = f;
        if (jumpStart < 0 && !at(step->servingPlate, plateFrom)) jumpStart = f;
        if (jumpEnd < 0 && at(step->servingPlate, plateTo)) jumpEnd = f;
        if (tap < 0 && count("sound", "decoration_tap.mp3") > 0) tap = f;
        scales[std::size_t(f)] = step->servingPlate->getScale();
        if (jumpStart > 0 && f == jumpStart + framesOf(0.5) - 1) {
            midLift = step->servingPlate->getPositionY() - (plateFrom.y + plateTo.y) / 2;
        }
    }
    EXPECT_EQ(plateGone, framesOf(0.7));
    EXPECT_EQ(bowlStart, framesOf(0.7) + 1);
    EXPECT_EQ(bowlGone, framesOf(1.4));
    EXPECT_EQ(tap, framesOf(1.4));
    EXPECT_EQ(jumpStart, framesOf(1.4) + 1);
    EXPECT_EQ(jumpEnd, framesOf(2.4));
    EXPECT_NEAR(midLift, 150.f * step->ratioMin, 1.f);
    // It grows over the same second: half way 0.5 s before it lands.
    ASSERT_GT(jumpEnd, framesOf(0.5));
    EXPECT_NEAR(scales[std::size_t(jumpEnd - framesOf(0.5))], (startScale + step->ratioMin) / 2, 1e-3f);
    EXPECT_FLOAT_EQ(step->servingPlate->getScale(), step->ratioMin);
}
