// Taps on the cake: only on a placement marker (sprinkles only inside the
// rim), only once the panel has begun to slide in, and the Next button shown
// by the tap that finds five decorations on the cake.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tiramisu_level7_fixture.h"

using namespace eng;

namespace {

// Every test here starts with the fly-in over and an empty trace, so a sound counted is one the
// test itself caused. Results are read from two sides: the number of decorations through placed(),
// and the newest sprite through last().
class DecoratingPlacement : public DecoratingFixture {
protected:
    // The base must build the step before the fly-in can be run through, and the trace is cleared
    // last so that nothing recorded up to then reaches the counts.
    void SetUp() override {
        DecoratingFixture::SetUp();
        throughFlyIn();
        clearTrace();
    }
    // Needs at least one decoration on the cake, because back() on an empty vector is undefined.
    Sprite* last() const { return step->decorationPanel.placed.back(); }
};

TEST_F(DecoratingPlacement, BeforeAnyTabATapOnAMarkerOnlyClicksAndHidesTheHand) {
    step->handPointer[6]->setVisible(true);
    tap(onMarker(40));
    EXPECT_EQ(count("sound", "button.mp3"), 1);
    EXPECT_FALSE(step->handPointer[6]->isVisible());
    EXPECT_EQ(placed(), 0);
    EXPECT_TRUE(step->decorationPanel.placed.empty());

    // Also in the first moments of the slide, while the panel is still at or
    // left of the screen's edge.
    tapNode(tab(2));
    // The tab press has its own trace; without this the count of one below would not belong to the
    // marker tap alone.
    clearTrace();
    ASSERT_LE(step->decorationPanel.panel->getPositionX(), 0.f);
    tap(onMarker(5));
    EXPECT_EQ(count("sound", "button.mp3"), 1);
    EXPECT_EQ(placed(), 0);
    // Long enough for the panel to pass x = 0, yet short of the end of the slide, so the tap tests
    // the start of the slide and not its finish.
    wait(0.3);
    ASSERT_GT(step->decorationPanel.panel->getPositionX(), 0.f);
    tap(onMarker(5));
    EXPECT_EQ(placed(), 1) << "placed while the panel is still sliding";
}

TEST_F(DecoratingPlacement, SprinklesGoOnlyInsideTheRimCandyAndFruitOnAnyMarker) {
    struct Case {
        int tab;
        int marker;  // -1: a spot on the cake away from every marker
        bool places;
    };
    const Case cases[] = {
        {1, 0, false},  {1, 16, false}, {1, 31, false}, {1, 32, true}, {1, 44, true}, {1, 56, true},
        {2, 0, true},   {2, 16, true},  {2, 50, true},  {3, 5, true},  {3, 31, true}, {3, 40, true},
        {1, -1, false}, {2, -1, false}, {3, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("tab " + std::to_string(c.tab) + " marker " + std::to_string(c.marker));
        pressTab(c.tab);
        clearTrace();
        const int before = placed();
        const Vec2 local = c.marker < 0 ? Vec2(200, 100) : marker(c.marker)->getPosition();
        tap(onCake(local));
        EXPECT_EQ(placed(), before + (c.places ? 1 : 0));
        EXPECT_EQ(count("sound", "button.mp3"), c.places ? 1 : 0) << "a refused tap is silent";
        if (!c.places) continue;
        Sprite* d = last();
        EXPECT_EQ(d->getParent(), step->cakeSprite);
        EXPECT_NEAR(d->getPositionX(), local.x, 0.01f);
        EXPECT_NEAR(d->getPositionY(), local.y, 0.01f);
    }

    // Candy and fruit search from marker 0 itself: a corner of it that lies
    // in no other marker takes them.
    const Rect first = marker(0)->getBoundingBox();
    const Vec2 corner(first.minX() + 1.f, first.maxY() - 1.f);
    for (int i = 1; i < 57; ++i) ASSERT_FALSE(marker(i)->getBoundingBox().containsPoint(corner)) << i;
    for (int t : {2, 3}) {
        SCOPED_TRACE("tab " + std::to_string(t) + " on marker 0 alone");
        pressTab(t);
        const int before = placed();
        tap(onCake(corner));
        EXPECT_EQ(placed(), before + 1);
    }
}

TEST_F(DecoratingPlacement, WithoutAChoiceEachTabPlacesItsItemTwoPoppingToItsScale) {
    struct Case {
        int tab;
        const char* picture;
        float scale;
    };
    const Case cases[] = {{1, "sprinkle_2.png", 0.7f}, {2, "candy_2.png", 0.6f}, {3, "fruit_2.png", 0.6f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        pressTab(c.tab);
        tap(onMarker(45));
        Sprite* d = last();
        EXPECT_EQ(d->pictureName(), c.picture);
        EXPECT_GT(d->getScaleX(), 0.f);
        EXPECT_LT(d->getScaleX(), c.scale) << "it pops in from nothing";
        wait(0.15);
        EXPECT_FLOAT_EQ(d->getScaleX(), c.scale);
        // The remainder lets a sprite that ends at 360 degrees pass as upright.
        EXPECT_FLOAT_EQ(std::fmod(d->getRotation(), 360.f), 0.f) << "one whole turn";
        EXPECT_EQ(d->getNumberOfRunningActions(), 0u);
    }
    // A chosen item replaces item 2 in its tab only.
    pressTab(1);
    // The choice belongs to tab 1 alone: the next sprinkle is item 6, but the candy tab still
    // gives its item 2.
    tapItem(1, 6);
    tap(onMarker(45));
    EXPECT_EQ(last()->pictureName(), "sprinkle_6.png");
    pressTab(2);
    tap(onMarker(45));
    EXPECT_EQ(last()->pictureName(), "candy_2.png");
}

TEST_F(DecoratingPlacement, ATouchBegunOnAMarkerLetsASecondFingerPlaceAnywhere) {
    pressTab(2);
    press(onMarker(20), 0);
    frames(1);
    EXPECT_EQ(placed(), 1);
    const Vec2 away = onCake({200, 100});
    // The same spot is refused to a lone finger; it is accepted here because finger 0 is still
    // down on marker 20.
    press(away, 1);
    frames(1);
    EXPECT_EQ(placed(), 2);
    release(away, 1);
    release(onMarker(20), 0);
    frames(1);
    tap(away);
    EXPECT_EQ(placed(), 2) << "the arming ends with the touch";
}

TEST_F(DecoratingPlacement, TheTapThatFindsFiveShowsNextAndPlacesASixth) {
    pressTab(3);
    // The count is tested before the new decoration is added: the fifth tap finds four and leaves
    // Next hidden, the sixth finds five and shows it.
    for (int i = 0; i < 5; ++i) tap(onMarker(10 + i));
    EXPECT_EQ(placed(), 5);
    EXPECT_FALSE(step->nextButton->isVisible());
    EXPECT_FALSE(step->nextButton->isEnabled());
    clearTrace();
    tap(onMarker(20));
    EXPECT_EQ(placed(), 6);
    EXPECT_TRUE(step->nextButton->isVisible());
    EXPECT_TRUE(step->nextButton->isEnabled());
    EXPECT_TRUE(step->decorationPanel.nextShown);
    // No stars and no voice with it.
    EXPECT_EQ(count("sound", "particle.mp3"), 0);
    EXPECT_EQ(traced("sound"), std::vector<std::string>{"button.mp3"});
    EXPECT_EQ(find("winnerStars"), nullptr);
    // Next does not close the cake: three more taps bring the count from six to nine.
    for (int i = 0; i < 3; ++i) tap(onMarker(40 + i));
    EXPECT_EQ(placed(), 9);
    EXPECT_TRUE(step->nextButton->isVisible());
}

}  // namespace
