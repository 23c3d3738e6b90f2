// The decoration panel's placement on the decorating step's cake: which
// markers a tap is searched in before any tab is open, and the frame-exact
// pop of a placed decoration (scale and one whole turn in 0.1 s).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tiramisu_level7_fixture.h"

using namespace eng;

namespace {

class PanelPlacement : public DecoratingFixture {
protected:
    void SetUp() override {
        DecoratingFixture::SetUp();
        throughFlyIn();
        clearTrace();
    }
    // A point in marker i's box and in no other marker's box (cake space).
    Vec2 onlyIn(int i) const {
        const Vec2 centre = marker(i)->getPosition();
        for (std::size_t j = 0; j < step->placementMarker.size(); ++j) {
            if (int(j) == i) continue;
            EXPECT_FALSE(step->placementMarker[j]->getBoundingBox().containsPoint(centre))
                << "marker " << j << " also holds marker " << i << "'s centre";
        }
        return centre;
    }
};

// No tab open yet: every marker, from the first to the last, answers with
// the click (and places nothing).
TEST_F(PanelPlacement, BeforeAnyTabEveryMarkerFromTheFirstClicks) {
    ASSERT_EQ(step->decorationPanel.ToppingCategory, 0);
    for (int i : {0, 1, 16, 31, 32}) {
        SCOPED_TRACE("marker " + std::to_string(i));
        clearTrace();
        step->handPointer[6]->setVisible(true);
        tap(onCake(onlyIn(i)));
        EXPECT_EQ(count("sound", "button.mp3"), 1);
        EXPECT_FALSE(step->handPointer[6]->isVisible());
        EXPECT_EQ(placed(), 0);
    }
}

TEST_F(PanelPlacement, APlacedDecorationPopsInATenthOfASecond) {
    struct Case {
        int tab;
        float scale;  // the tab's placed scale
    };
    const Case cases[] = {{1, 0.7f}, {2, 0.6f}, {3, 0.6f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        pressTab(c.tab);
        press(onMarker(45));
        Sprite* d = step->decorationPanel.placed.back();
        ASSERT_EQ(placed(), int(step->decorationPanel.placed.size()));
        EXPECT_EQ(d->getScaleX(), 0.f);
        struct Stop {
            int frame;
            float part;  // of the way
        };
        int at = 0;
        for (const Stop& s : {Stop{3, 0.5f}, Stop{5, 5.f / 6.f}, Stop{6, 1.f}}) {
            frames(s.frame - at);
            at = s.frame;
            SCOPED_TRACE(s.frame);
            EXPECT_NEAR(d->getScaleX(), c.scale * s.part, 1e-3f);
            EXPECT_NEAR(d->getRotation(), 360.f * s.part, 0.05f);
        }
        EXPECT_EQ(d->getNumberOfRunningActions(), 0u) << "done after 0.1 s";
        release(onMarker(45));
        frames(1);
    }
}

// A chosen item pulses forever: down to 0.85 in 0.2 s, back to 1 in 0.2 s.
TEST_F(PanelPlacement, AChosenItemPulsesDownFirst) {
    pressTab(1);
    tapItem(1, 4);
    Button* chosen = item(1, 4);
    ASSERT_EQ(step->decorationPanel.selection(1), 4);
    // The item answers the release; the tap ran one frame after it.
    struct Stop {
        int frame;
        float scale;
    };
    int at = 1;
    for (const Stop& s : {Stop{6, 0.925f}, Stop{12, 0.85f}, Stop{18, 0.925f}, Stop{24, 1.f}, Stop{36, 0.85f}}) {
        frames(s.frame - at);
        at = s.frame;
        EXPECT_NEAR(chosen->getScaleX(), s.scale, 2e-3f) << "frame " << s.frame;
    }
}

}  // namespace
