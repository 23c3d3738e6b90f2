// How the bread crumb bowl's layers draw: the bowl's front over the crumbs'
// top, and the first plate (with the ball) under both only while a ball
// lies in the bowl.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "arancini_level5_fixture.h"

using namespace eng;

namespace {

class CrumbLayers : public CrumbFixture {
protected:
    // Where `node` draws among the scene layer's children, back to front.
    int drawIndex(const Node* node) const {
        const std::vector<Node*> order = step->sortedChildren();
        return int(std::find(order.begin(), order.end(), node) - order.begin());
    }
    void expectOrder(bool ballInBowl) {
        EXPECT_LT(drawIndex(step->crumbBowl), drawIndex(step->crumbsTop));
        EXPECT_LT(drawIndex(step->crumbsTop), drawIndex(step->bowlFront));
        if (ballInBowl) {
            EXPECT_LT(drawIndex(step->dippedPlate), drawIndex(step->crumbsTop));
        } else {
            EXPECT_GT(drawIndex(step->dippedPlate), drawIndex(step->bowlFront));
        }
    }
};

}  // namespace

TEST_F(CrumbLayers, TheBowlsFrontDrawsOverTheCrumbsAndTheBallOnlyInsideTheBowl) {
    {
        SCOPED_TRACE("built");
        expectOrder(false);
    }
    reachBalls();
    crumbs::Playbook book = playbook();
    ASSERT_TRUE(book.intoBowl(1)) << book.failure();
    {
        SCOPED_TRACE("in the bowl");
        expectOrder(true);
    }
    ASSERT_TRUE(book.roll(1)) << book.failure();
    {
        SCOPED_TRACE("coated");
        expectOrder(false);
    }
}
