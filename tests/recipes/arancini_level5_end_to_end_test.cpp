// The bread crumb step played through by its playbook: after the third ball
// the table clears, the serving plate jumps to the middle, Next shows and
// leads to the next step's switch, which writes no global.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameState.h"
#include "arancini_level5_fixture.h"

using namespace eng;

namespace {

class CrumbEndToEnd : public CrumbFixture {
protected:
    CrumbEndToEnd() : CrumbFixture({800, 1280}) {}
};

}  // namespace

TEST_F(CrumbEndToEnd, TheThirdBallClearsTheTableAndShowsNext) {
    reachBalls();
    crumbs::Playbook book = playbook();
    for (int n = 1; n <= 2; ++n) ASSERT_TRUE(book.coatAndServe(n)) << book.failure();
    ASSERT_TRUE(book.intoBowl(3) && book.roll(3)) << book.failure();
    ASSERT_TRUE(book.waitPickable(3)) << book.failure();
    clearTrace();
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
