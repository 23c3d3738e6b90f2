// The decoration panel's tabs fly in one after the other: tab t waits
// 0.5 * (t - 1) s, then takes 0.5 s from below the screen to its place.
// Counted in frames from the first frame of the fly-in; a frame of motion
// is some 15 units, the time the frames add up to may be off by a hair.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "topping_fixture.h"

using namespace eng;

class PanelFlyIn : public ToppingFixture {};

TEST_F(PanelFlyIn, EachTabLeavesAndArrivesOnItsOwnFrame) {
    start();
    const Vec2 startAt[] = {{150, -200}, {350, -200}, {550, -200}};
    const Vec2 endAt[] = {{130, 235}, {385, 235}, {640, 235}};
    for (int t = 1; t <= 3; ++t) ASSERT_EQ(tab(t)->getPosition(), startAt[t - 1]) << t;
    closeDialog(dialogAt(recipetest::kCardZ));
    // The dish comes in first; the fly-in's first frame is the one that
    // moves tab 1.
    ASSERT_TRUE(waitFor([&] { return tab(1)->getPosition() != startAt[0]; }, 4.0)) << "tab 1 never left";
    int frame = 1;
    auto until = [&](int target) {
        frames(target - frame);
        frame = target;
    };
    auto distance = [](Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); };
    struct Row {
        int tab;
        int leaves;   // first frame it has moved
        int arrives;  // first frame it stands at its place
    };
    const Row rows[] = {{1, 1, 30}, {2, 31, 60}, {3, 61, 90}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tab);
        Button* b = tab(row.tab);
        const Vec2 from = startAt[row.tab - 1];
        const Vec2 to = endAt[row.tab - 1];
        if (row.leaves > 1) {
            until(row.leaves - 1);
            EXPECT_LT(distance(b->getPosition(), from), 0.1f) << "still waiting on frame " << frame;
            until(row.leaves);
            EXPECT_GT(distance(b->getPosition(), from), 1.f) << "moving on frame " << frame;
        }
        // Halfway through its move, halfway along the way.
        until(row.leaves - 1 + 15);
        recipetest::expectNear(b->getPosition(), (from + to) * 0.5f, "halfway", 0.5f);
        until(row.arrives - 1);
        EXPECT_GT(distance(b->getPosition(), to), 1.f) << "not yet there on frame " << frame;
        until(row.arrives);
        recipetest::expectNear(b->getPosition(), to, "arrived", 1e-3f);
    }
}

// The panel is part of the stage at z-order 0: drawn after the dish and its
// placement area, before the tabs.
TEST_F(PanelFlyIn, ThePanelLiesOnTheStageBetweenTheDishAndTheTabs) {
    start();
    EXPECT_EQ(step->decorationPanel.panel->getLocalZOrder(), 0);
    std::vector<std::string> zeroOrder;
    for (Node* child : step->getChildren()) {
        if (child->getLocalZOrder() == 0) zeroOrder.push_back(child->getName());
    }
    auto at = [&](const std::string& name) {
        return std::find(zeroOrder.begin(), zeroOrder.end(), name) - zeroOrder.begin();
    };
    const long panel = at("panel");
    ASSERT_LT(panel, long(zeroOrder.size())) << "the panel is among the z-order 0 nodes";
    EXPECT_LT(at("readyDough"), panel);
    EXPECT_LT(at("placementArea"), panel);
    for (const char* tabName : {"tabButtons1", "tabButtons2", "tabButtons3"}) {
        EXPECT_GT(at(tabName), panel) << tabName;
        EXPECT_LT(at(tabName), long(zeroOrder.size())) << tabName;
    }
}
