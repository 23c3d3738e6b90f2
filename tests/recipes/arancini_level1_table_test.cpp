// The rice boiling step's background and table, on a screen whose axes
// scale differently (so an s()/m()/t() mix-up shows): both are screen
// positions stretched to the screen.
#include <gtest/gtest.h>

#include "arancini_level1_fixture.h"
#include "test_helpers.h"

using namespace eng;

namespace {

class RiceTable : public RiceFixture {
protected:
    // ratioX 1.25, ratioY 1.5, ratioMin 1.25.
    RiceTable() : RiceFixture({960, 1536}) {}
};

TEST_F(RiceTable, TheBackgroundAndTheTableSitAtScreenPositions) {
    const float rx = 1.25f, ry = 1.5f;
    struct Row {
        const char* name;
        const char* picture;
        Vec2 at;
    };
    const Row rows[] = {
        {"background", "bg1.png", {384 * rx, 512 * ry}},
        {"table", "bg1_table.png", {384 * rx, 425 * ry}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto* sprite = dynamic_cast<Sprite*>(find(row.name));
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getParent(), step);
        EXPECT_EQ(sprite->pictureName(), row.picture);
        recipetest::expectNear(sprite->getPosition(), row.at, "position", 0.01f);
        EXPECT_FLOAT_EQ(sprite->getScaleX(), rx);
        EXPECT_FLOAT_EQ(sprite->getScaleY(), ry);
        EXPECT_EQ(sprite->getLocalZOrder(), 0);
    }
}

}  // namespace
