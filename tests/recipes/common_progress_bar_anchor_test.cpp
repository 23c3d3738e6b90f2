// The gauge's frame has a centred anchor: its picture lies evenly round the
// point it is placed at, wherever it stands, and the fill sits at the
// middle of the frame's picture.
#include <gtest/gtest.h>

#include "oven_fixture.h"
#include "test_helpers.h"

using namespace eng;

class GaugeAnchor : public OvenFixture {
protected:
    GaugeAnchor() : OvenFixture({1080, 1920}) {}
};

TEST_F(GaugeAnchor, TheFramesPictureIsCentredOnItsPosition) {
    Sprite* frame = step->progressBar.frame();
    ASSERT_NE(frame, nullptr);
    const Size size = frame->getContentSize();
    ASSERT_GT(size.width, 0.f) << "the gauge needs its picture's size here";
    ASSERT_GT(size.height, 0.f);
    const float rm = step->ratioMin;
    for (Vec2 at : {frame->getPosition(), Vec2{100.f * step->ratioX, 512.f * step->ratioY}}) {
        frame->setPosition(at);
        const Rect box = frame->getBoundingBox();
        recipetest::expectNear(box.center(), at, "box centre", 1e-2f);
        EXPECT_NEAR(box.size.width, size.width * rm, 1e-2f);
        EXPECT_NEAR(box.size.height, size.height * rm, 1e-2f);
    }
    recipetest::expectNear(step->progressBar.fill()->getPosition(), {size.width / 2, size.height / 2}, "fill");
}
