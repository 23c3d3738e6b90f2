// Before the baked pizza is drawn the snapshot canvas is cleared to
// transparent with every channel 0: around the round baked base nothing is
// left, neither the raw dough nor a tint that the preview would lay over the
// scene beneath it.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/texture.h"
#include "recipes/common/DishSnapshot.h"
#include "topping_fixture.h"

using namespace eng;

class SnapshotClear : public ToppingFixture {};

TEST_F(SnapshotClear, TheBakedCanvasIsZeroInEveryChannelRoundTheDish) {
    start();
    throughIntro();
    pressTab(1);
    for (int i = 0; i < 6; ++i) tap(onDish(float(-20 + 8 * i), 0));
    wait(0.15);
    ASSERT_TRUE(step->nextButton->isVisible());
    tapNode(step->nextButton);
    frames(1);
    ASSERT_EQ(step->snapshotPreviews.size(), 2u);
    RenderTexture* canvas = step->snapshot.canvas();
    ASSERT_NE(canvas, nullptr);
    const int w = canvas->pixelsWide(), h = canvas->pixelsHigh();
    ASSERT_GT(w, 4);
    ASSERT_GT(h, 4);
    const std::vector<std::uint32_t>& px = canvas->getTexture()->premultiplied();
    ASSERT_EQ(px.size(), std::size_t(w) * std::size_t(h));
    // The base leaves its outermost pixels clear.
    for (int x : {0, 1, w - 2, w - 1}) {
        for (int y : {0, 1, h - 2, h - 1}) {
            EXPECT_EQ(px[std::size_t(y) * std::size_t(w) + std::size_t(x)], 0u) << x << "," << y;
        }
    }
    RefPtr<Image> baked(Image::fromPngFile(recipe::snapshotPath(recipetest::kBakedSnapshotFile)));
    ASSERT_TRUE(baked);
    for (int x : {0, baked->width() - 1}) {
        for (int y : {0, baked->height() - 1}) EXPECT_EQ(baked->rgbaAt(x, y), 0u) << x << "," << y;
    }
}
