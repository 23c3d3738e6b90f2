// The eat-or-serve choice: taps while the buttons drop in and while they bob,
// the result in index_Eat_Serve and the close 2.25 s after the tap.

#include <ostream>
#include <string>
#include <vector>

#include "engine/sprite.h"
#include "ring_alert_extra_fixture.h"

namespace dialog_test {
namespace {

// Runs the eat-or-serve dialog through a table of taps on a 1080 x 1920 screen, then checks the
// buttons' path alone at the 768 x 1024 design size. The parameterized test counts frames from the
// opening up to the tap, then calls mark() so that later times count from the tap. At 60 frames
// per second the 0.75 s wait ends at frame 45 and the close comes at frame 135. The result has to
// be in index_Eat_Serve from the tap on and still be there once the dialog has gone.
constexpr float kRx = 1080.f / 768.f;
constexpr float kRy = 1920.f / 1024.f;
constexpr float kRmin = kRx;

struct ChoiceCase {
    const char* label;
    bool eat;
    int tapAtFrame;  // since the dialog was added
    bool dropping;   // the buttons are still on their first leg at the tap
};

void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.label; }

const ChoiceCase kChoiceCases[] = {
    {"EatWhileDropping", true, 12, true},
    {"ServeWhileDropping", false, 12, true},
    {"EatWhileBobbing", true, 75, false},
    {"ServeWhileBobbing", false, 100, false},
};

class EatOrServe : public DialogFixture, public ::testing::WithParamInterface<ChoiceCase> {
protected:
    // The two ratios differ here, 1.40625 across and 1.875 up, so a position scaled with the wrong
    // one fails.
    EatOrServe() : DialogFixture({1080, 1920}) {}
};

TEST_P(EatOrServe, ChosenButtonSlidesToTheMiddleAndTheDialogCloses) {
    const ChoiceCase& c = GetParam();
    index_Eat_Serve = 0;
    mark();
    RingAlertExtra* dialog = open(kEatOrServeChoice, 55);
    ASSERT_NE(dialog, nullptr);
    // Counted references, since position and scale are read again after the dialog has left the
    // screen.
    eng::RefPtr<eng::Sprite> eat = findAs<eng::Sprite>("eatButton", dialog);
    eng::RefPtr<eng::Sprite> serve = findAs<eng::Sprite>("serveButton", dialog);
    ASSERT_TRUE(eat && serve);
    EXPECT_EQ(eat->pictureName(), "BT_eat_serve_it_1_1.png");
    EXPECT_EQ(serve->pictureName(), "BT_eat_serve_it_1_2.png");
    EXPECT_EQ(eat->getPosition(), eng::Vec2(204.f * kRx, 1200.f * kRy));
    EXPECT_EQ(serve->getPosition(), eng::Vec2(564.f * kRx, 1200.f * kRy));
    EXPECT_FLOAT_EQ(eat->getScale(), kRmin);

    eng::Sprite* chosen = c.eat ? eat.get() : serve.get();
    eng::Sprite* other = c.eat ? serve.get() : eat.get();
    stepTo(c.tapAtFrame);
    const float yAtTap = chosen->getPositionY();
    const float otherYAtTap = other->getPositionY();
    if (c.dropping) {
        // In design units the drop starts at 1200 and the bob peaks at 527, so anything higher is
        // still on the first leg.
        EXPECT_GT(yAtTap, 527.f * kRy);
    } else {
        EXPECT_NEAR(yAtTap, 512.f * kRy, 15.f * kRy + 0.01f);
    }

    mark();
    touchNode(chosen);
    EXPECT_EQ(index_Eat_Serve, c.eat ? kEatMode : kServeMode);
    // The mode is given up at the tap itself, although the dialog stays on screen until frame 135.
    EXPECT_EQ(AlertIndexEx, kNoExtraPopup);
    EXPECT_EQ(buttonClicks(), 1);

    auto* rays = findAs<eng::Sprite>("eatServeRays", dialog);
    ASSERT_NE(rays, nullptr);
    EXPECT_EQ(rays->pictureName(), "tap_to_eat_rays.png");
    EXPECT_EQ(rays->getParent(), chosen);
    EXPECT_EQ(rays->getLocalZOrder(), -1);
    EXPECT_FLOAT_EQ(rays->getScale(), c.eat ? 1.f : 1.2f);

    // Both buttons stopped where they were: a tap on the other is ignored.
    step();
    EXPECT_FLOAT_EQ(chosen->getPositionY(), yAtTap);
    touchNode(other);
    EXPECT_EQ(index_Eat_Serve, c.eat ? kEatMode : kServeMode);
    EXPECT_EQ(buttonClicks(), 1);

    // The chosen one waits 0.75 s before it moves.
    stepTo(44);
    EXPECT_FLOAT_EQ(chosen->getPositionX(), c.eat ? 204.f * kRx : 564.f * kRx);
    EXPECT_TRUE(other->isVisible());
    // The other button leaves sideways in 1 s and hides.
    stepTo(60);
    // The unchosen button leaves on its own side: serve goes right from 564 to 1200, eat goes left
    // from 204 to -200.
    EXPECT_FLOAT_EQ(other->getPositionX(), c.eat ? 1200.f * kRx : -200.f * kRx);
    EXPECT_FLOAT_EQ(other->getPositionY(), otherYAtTap);
    EXPECT_FALSE(other->isVisible());
    EXPECT_NE(chosen->getPositionX(), c.eat ? 204.f * kRx : 564.f * kRx);

    stepTo(134);
    EXPECT_TRUE(closeSignals.empty());
    EXPECT_TRUE(dialogOnScreen());
    step();
    EXPECT_EQ(closeSignals, std::vector<long>{135});
    EXPECT_FALSE(dialogOnScreen());
    EXPECT_EQ(chosen->getPosition(), eng::Vec2(384.f * kRx, yAtTap));
    EXPECT_NEAR(chosen->getScale(), 1.2f * kRmin, 1e-5);
    EXPECT_EQ(index_Eat_Serve, c.eat ? kEatMode : kServeMode);
    step(30);
    EXPECT_EQ(closeSignals.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Taps, EatOrServe, ::testing::ValuesIn(kChoiceCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(DialogFixture, EatOrServeButtonsBobAroundTheMiddle) {
    RingAlertExtra* dialog = open(kEatOrServeChoice, 55);
    ASSERT_NE(dialog, nullptr);
    eng::Node* eat = find("eatButton", dialog);
    // One value per half second: the drop ends at 497, then the bob climbs to 527 and comes back.
    const float ys[] = {497, 512, 527, 512, 497, 512};
    for (float y : ys) {
        frames(30);
        EXPECT_NEAR(eat->getPositionY(), y, 1e-3) << "after " << frameNow() << " frames";
        EXPECT_FLOAT_EQ(eat->getPositionX(), 204.f);
    }
    // A tap beside both buttons chooses nothing.
    touchAt({384, 900});
    // The pictures are 300 wide and centred at 204 and 564, so they cover 54 to 354 and 414 to
    // 714; x = 384 falls in the gap at any height.
    EXPECT_EQ(AlertIndexEx, kEatOrServeChoice);
    EXPECT_EQ(buttonClicks(), 0);
}

}  // namespace
}  // namespace dialog_test
