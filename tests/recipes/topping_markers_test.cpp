// The decoration panel as the decorating steps without a placement area use
// it: taps are accepted only on placement markers of the dish (from the open
// tab's first marker on), a touch begun on a marker lets other fingers place
// anywhere until it ends, and no twin or stars go with the placements.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recipes/common/DecorationPanel.h"
#include "recipes/common/RecipeStep.h"
#include "topping_fixture.h"

using namespace eng;

namespace {

// Puts the decoration panel into a minimal step and checks which taps it accepts. The step hands a
// touch's beginning to the panel's place() and its end to touchEnded(), and the panel decides by
// the open tab and the markers on the cake. The fixture class builds that scene and turns input on
// itself, as no card or intro does it here. Tests open a tab first, then tap in the cake's own
// coordinates and compare the panel's list of placed sprites.
recipe::StepParams markerParams() {
    recipe::StepParams p;
    p.name = "MarkerStep";
    p.backgroundPicture = "bg1.png";
    p.card = recipe::CardOpening::None;
    return p;
}

// A bare decorating step: a cake with four markers and the panel.
class MarkerStep : public RecipeStep {
public:
    static Scene* createScene() { return buildScene<MarkerStep>(); }
    MarkerStep() : RecipeStep(markerParams()) {}

    void setOwnInput(bool on) override { panel.setInput(on); }

    Sprite* cake = nullptr;
    recipe::DecorationPanel panel;

protected:
    void addSprites() override {
        cake = Sprite::create("pizza_ready_dough.png");
        cake->setName("cakeSprite");
        cake->setPosition(s(460, 550));
        addChild(cake, 0);
        recipe::DecorationPanel::Config c;
        c.panelStart = s(-100, 530);
        c.panelIn = s(88, 530);
        // The %d takes the item number: with four items, tab 2 uses pizza_meat1.png to
        // pizza_meat4.png, all written by the fixture.
        const char* patterns[3] = {"pizza_fruit%d.png", "pizza_meat%d.png", "pizza_veg%d.png"};
        for (int t = 0; t < 3; ++t) {
            recipe::DecorationTab& tab = c.tabs[t];
            tab.tabPicture = "BT_fruit.png";
            tab.tabStart = s(150.f + 200.f * float(t), -200);
            tab.tabEnd = s(130.f + 255.f * float(t), 85);
            tab.itemCount = 4;
            tab.itemPattern = patterns[t];
            // Tab 1 differs from the others so that a test can tell whether the open tab's own
            // scale is used.
            tab.placedScale = t == 0 ? 0.5f : 1.f;
            tab.listTop = 500;
            tab.innerHeight = 450;
        }
        // Counted from zero: index 2 is the marker at x 55, so tab 1 refuses the markers at 15 and
        // 35. The other tabs keep the default and accept the one at 15.
        c.tabs[0].firstMarker = 2;
        c.placementMarkers = recipe::DecorationPanel::addPlacementMarkers(
            cake, {{15, 40}, {35, 40}, {55, 40}, {75, 40}}, {1.f, 1.f, 1.5f});
        // The cake is both the space and the parent of placements, so a placed sprite's position
        // can be compared directly with the tapped spot.
        c.placeSpace = cake;
        c.placeParent = cake;
        c.starsOnNext = false;
        c.hintAnchor = cake;
        panel.build(*this, c);
    }
    void onToolEntry(int) override {}
    // Placing happens when the finger goes down, so the two-finger test sees a new sprite while
    // the finger is still held.
    void touchBegan() override { panel.place(touchPoint); }
    void touchEnded() override { panel.touchEnded(); }
};

class DecorationMarkers : public ToppingFixture {
protected:
    void SetUp() override {
        ToppingFixture::SetUp();
        // Set before the scene is built, since the build creates the markers. At scale 1, pictures
        // 10 wide and 20 apart leave gaps, such as the one at x 25.
        TextureCache::instance().setPlaceholderSize("detectSpr_img.png", {10, 10});
        runScene(MarkerStep::createScene());
        marker = dynamic_cast<MarkerStep*>(running()->getChildByName("MarkerStep"));
        ASSERT_NE(marker, nullptr);
        marker->TouchStatus(true);
    }
    // Takes the tab number from 1. The wait outlasts the panel's 0.5 s slide, and clearing the
    // trace drops the tab's own click from later sound counts.
    void open(int t) {
        marker->panel.btnAction(marker->panel.tabButtons[std::size_t(t - 1)]);
        wait(0.6);
        clearTrace();
    }
    // World point of a spot in the cake's own space.
    Vec2 onCake(float x, float y) const { return marker->cake->convertToWorldSpace({x, y}); }
    std::size_t placedOnCake() const { return marker->panel.placed.size(); }

    MarkerStep* marker = nullptr;
};

TEST_F(DecorationMarkers, OnlyTheOpenTabsMarkersAcceptATap) {
    struct Case {
        int tab;
        Vec2 at;  // in the cake's space
        bool places;
    };
    const Case cases[] = {
        {1, {15, 40}, false},  // before the tab's first marker
        {1, {35, 40}, false},
        {1, {55, 40}, true},
        {1, {75, 40}, true},
        {2, {15, 40}, true},
        {2, {35, 42}, true},
        {3, {25, 40}, false},  // between markers
        {3, {50, 70}, false},
    };
    // The cases share one step, so placements add up and each case compares with the count just
    // before its tap. Four are accepted in all, too few to bring up Next.
    for (const Case& c : cases) {
        SCOPED_TRACE("tab " + std::to_string(c.tab) + " at " + std::to_string(c.at.x));
        open(c.tab);
        const std::size_t before = placedOnCake();
        tap(onCake(c.at.x, c.at.y));
        EXPECT_EQ(placedOnCake(), before + (c.places ? 1 : 0));
        EXPECT_EQ(count("sound", "button.mp3"), c.places ? 1 : 0) << "a refused tap makes no sound";
        if (c.places) {
            Sprite* last = marker->panel.placed.back();
            EXPECT_EQ(last->getParent(), marker->cake);
            // The sprite stays at the tap instead of snapping to the marker: a tap at (35, 42)
            // keeps y 42 although the marker is at y 40.
            EXPECT_EQ(last->getPosition(), c.at);
            // The twins list still gets an entry for the placement, but a null one.
            EXPECT_EQ(marker->panel.twins.back(), nullptr);
        }
    }
}

TEST_F(DecorationMarkers, ATouchBegunOnAMarkerLetsASecondFingerPlaceAnywhere) {
    open(2);
    // The last argument is the finger. Finger 0 stays down until after finger 1 has placed and
    // left.
    press(onCake(15, 40), 0);
    frames(1);
    EXPECT_EQ(placedOnCake(), 1u);
    press(onCake(50, 75), 1);  // on no marker
    frames(1);
    EXPECT_EQ(placedOnCake(), 2u);
    release(onCake(50, 75), 1);
    release(onCake(15, 40), 0);
    frames(1);
    tap(onCake(50, 75));
    EXPECT_EQ(placedOnCake(), 2u) << "the arming ends with the touch";
}

TEST_F(DecorationMarkers, TheSixthAcceptedTapShowsNextWithoutStars) {
    open(2);
    // All taps hit the same marker: one that already holds a topping goes on accepting more.
    for (int i = 0; i < 5; ++i) tap(onCake(75, 40));
    EXPECT_FALSE(marker->nextButton->isVisible());
    tap(onCake(75, 40));
    EXPECT_TRUE(marker->nextButton->isVisible());
    EXPECT_TRUE(marker->nextButton->isEnabled());
    EXPECT_EQ(count("sound", "particle.mp3"), 0);
    EXPECT_EQ(placedOnCake(), 6u);
    // Lets the pop-in finish before the final scale is read.
    wait(0.15);
    EXPECT_FLOAT_EQ(marker->panel.placed.back()->getScaleX(), 1.f) << "tab 2's own placed scale";
}

}  // namespace
