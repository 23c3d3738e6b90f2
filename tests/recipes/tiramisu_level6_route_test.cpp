// The dusting that follows the drop: the shaker's route over three places,
// the powder, the cocoa layer, the burst, and the hand-over to the
// decorating step once the shaker has left the table.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/ref.h"
#include "tiramisu_level6_fixture.h"
#include "test_helpers.h"

namespace {

class DustingRoute : public DustingFixture {
protected:
    // Drops the shaker; game time then counts from the drop.
    void drop() {
        reachShaker();
        home_ = step->cocoaShaker->getPosition();
        clearTrace();
        dropShaker();
        ASSERT_EQ(step->cocoaShaker->getTag(), recipetest::usedTag);
        elapsed_ = 0;
    }
    // Runs on to `t` seconds after the drop.
    void until(double t) {
        const int target = framesOf(t);
        frames(target - elapsed_);
        elapsed_ = target;
    }

    eng::Vec2 home_;
    int elapsed_ = 0;
};

// Where the shaker is, how it is turned and which picture it shows along the
// route, between the route's turning points.
TEST_F(DustingRoute, TheShakerVisitsThreePlacesAndLeavesToTheRight) {
    drop();
    const Tiramisu_Level6* l = step;
    struct Point {
        double at;
        eng::Vec2 where;
        float rotation;
        const char* picture;
        bool jumping;  // at the top of a jump in place (height 15): x exact, y above
    };
    const eng::Vec2 first = l->t(500, 690), second = l->t(580, 830), third = l->t(650, 690);
    const Point route[] = {
        {0.55, first, -120, "tiramisu6_cocoa3.png", false},
        {0.725, first, -120, "tiramisu6_cocoa3.png", true},
        {1.35, first, -120, "tiramisu6_cocoa3.png", false},
        {2.225, second, -120, "tiramisu6_cocoa3.png", true},
        {2.85, second, -120, "tiramisu6_cocoa3.png", false},
        {3.725, third, -120, "tiramisu6_cocoa3.png", true},
        {5.15, home_, 0, "tiramisu6_cocoa2.png", false},
        {5.55, home_, 0, "tiramisu6_cocoa2.png", false},
    };
    for (const Point& p : route) {
        SCOPED_TRACE(p.at);
        until(p.at);
        EXPECT_NEAR(l->cocoaShaker->getPositionX(), p.where.x, 0.01f);
        if (p.jumping) {
            EXPECT_NEAR(l->cocoaShaker->getPositionY(), p.where.y + 15.f, 0.3f);
        } else {
            EXPECT_NEAR(l->cocoaShaker->getPositionY(), p.where.y, 0.01f);
        }
        EXPECT_FLOAT_EQ(l->cocoaShaker->getRotation(), p.rotation);
        EXPECT_EQ(picture(l->cocoaShaker), p.picture);
    }
    // On its way out at the height it came home at.
    until(5.85);
    EXPECT_GT(l->cocoaShaker->getPositionX(), home_.x + 1.f);
    EXPECT_NEAR(l->cocoaShaker->getPositionY(), home_.y, 0.01f);
}

TEST_F(DustingRoute, PowderFallsFromOneToFourSecondsWithItsLoopedSound) {
    drop();
    until(1.05);
    EXPECT_FALSE(step->powder->isVisible());
    EXPECT_EQ(count("sound", "add_powder.mp3"), 0);
    until(1.15);
    EXPECT_TRUE(step->powder->isVisible());
    EXPECT_EQ(count("sound", "add_powder.mp3"), 1);
    EXPECT_TRUE(loopedEffect("add_powder.mp3"));
    const long stops = audioCalls("stopAllEffects");
    until(4.05);
    EXPECT_TRUE(step->powder->isVisible());
    EXPECT_EQ(audioCalls("stopAllEffects"), stops);
    until(4.15);
    EXPECT_FALSE(step->powder->isVisible());
    EXPECT_EQ(audioCalls("stopAllEffects"), stops + 1);
    EXPECT_EQ(count("sound", "add_powder.mp3"), 1);
}

TEST_F(DustingRoute, TheCocoaFadesInFromOnePointTwoToFourPointTwoSeconds) {
    drop();
    const struct {
        double at;
        int low, high;
    } fade[] = {
        {1.15, 0, 0},
        {2.7, 120, 135},  // half way
        {4.15, 245, 255},
        {4.25, 255, 255},
    };
    for (const auto& f : fade) {
        SCOPED_TRACE(f.at);
        until(f.at);
        const int opacity = int(step->cocoaLayer->getOpacity());
        EXPECT_GE(opacity, f.low);
        EXPECT_LE(opacity, f.high);
    }
}

TEST_F(DustingRoute, BurstInTheCakeOnceTheShakerIsHome) {
    drop();
    until(5.05);
    EXPECT_EQ(childrenNamed(step->cakeSprite, "successBurst"), 0);
    EXPECT_EQ(count("sound", "particle.mp3"), 0);
    until(5.15);
    ASSERT_EQ(childrenNamed(step->cakeSprite, "successBurst"), 1);
    EXPECT_EQ(count("sound", "particle.mp3"), 1);
    eng::Node* burst = step->cakeSprite->getChildByName("successBurst");
    expectAt(burst, RecipeStep::centreOf(step->cakeSprite));
    // No praise voice, no completion and no Next in this step.
    EXPECT_EQ(recipetest::praiseCount(traced("sound")), 0);
    EXPECT_FALSE(step->nextButton->isVisible());
}

// The route's last step builds the decorating step and runs it at once,
// without a transition: the step's only way out.
TEST_F(DustingRoute, HandsOverToTheDecoratingStepAtSixPointOneSeconds) {
    // The step outlives its scene for the checks after the switch.
    const eng::RefPtr<Tiramisu_Level6> keep(step);
    drop();
    until(6.05);
    EXPECT_TRUE(traced("switch").empty());
    EXPECT_EQ(running()->getName(), "Tiramisu_Level6");
    EXPECT_EQ(step->toolIndex, kShakerTurn);
    until(6.15);
    EXPECT_EQ(traced("switch"), std::vector<std::string>{"goToScene"});
    EXPECT_EQ(step->toolIndex, kDecoratingTurn);
    EXPECT_GE(step->cocoaShaker->getPositionX(), 1000.f * step->ratioX - 0.01f) << "off the table first";
    frames(1);
    EXPECT_FALSE(eng::director().isInTransition());
    ASSERT_NE(running(), nullptr);
    EXPECT_EQ(running()->getName(), "Tiramisu_Level7");
    EXPECT_EQ(traced("scene"), std::vector<std::string>{"Tiramisu_Level7"});
    // Straight on: no globals for a loading screen.
    EXPECT_EQ(adTypeIndex, 0);
    EXPECT_EQ(loadingScreenTag, 0);
    // Nothing more happens in the old step.
    frames(framesOf(1.0));
    EXPECT_EQ(traced("switch"), std::vector<std::string>{"goToScene"});
}

}  // namespace
