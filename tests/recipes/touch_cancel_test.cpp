// A touch the system cancels (a finger dragged out of the window) ends a
// carry the way a lift does, in every step that has one: the tool flies back
// to where it was taken and is armed again, with input back after its hint.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/GameState.h"
#include "engine/director.h"
#include "engine/settings.h"
#include "host/autopilot/playbooks/step_gestures.h"
#include "recipes/arancini/Arancini_Level1.h"
#include "recipes/arancini/Arancini_Level2.h"
#include "recipes/arancini/Arancini_Level6.h"
#include "recipes/pizza/Pizza_Level1.h"
#include "recipes/pizza/Pizza_Level2.h"
#include "recipes/pizza/Pizza_Level3.h"
#include "recipes/pizza/Pizza_Level5.h"
#include "recipes/tiramisu/Tiramisu_Level1.h"
#include "recipes/tiramisu/Tiramisu_Level2.h"
#include "recipes/tiramisu/Tiramisu_Level3.h"
#include "recipes/tiramisu/Tiramisu_Level4.h"
#include "recipes/tiramisu/Tiramisu_Level5.h"
#include "recipes/tiramisu/Tiramisu_Level6.h"
#include "game_fixture.h"

using namespace eng;

namespace {

struct Row {
    const char* step;
    std::function<Scene*()> build;
    const char* grip;      // what the finger takes
    const char* shows;     // what is back in its place afterwards (the grip itself, or the egg in its bowl)
    bool scoopsFirst;      // an empty spoon's first tap scoops
    const char* armedBy;   // the node whose tag says the grip may be taken
    // What the player does first to bring the carry on (none by default).
    std::function<void(steps::Gestures&)> prelude = nullptr;
    // What follows the finger while the grip is carried (null: the grip
    // itself; a carried egg is a stand-in while its bowl's egg hides).
    const char* follows = nullptr;
};

const std::vector<Row>& carrySteps() {
    static const std::vector<Row> rows = {
        {"Pizza_Level1", [] { return Pizza_Level1::createScene(); }, "flourBag", "flourBag", false, "flourBag"},
        {"Pizza_Level2", [] { return Pizza_Level2::createScene(); }, "rollingPin", "rollingPin", false, "rollingPin"},
        {"Pizza_Level3", [] { return Pizza_Level3::createScene(); }, "brush", "brush", false, "brush"},
        {"Pizza_Level5", [] { return Pizza_Level5::createScene(); }, "peel", "peel", false, "peel"},
        {"Tiramisu_Level1", [] { return Tiramisu_Level1::createScene(); }, "bowlEgg1", "bowlEgg1", false,
         "eggSeparator", nullptr, "eggProxy"},
        {"Tiramisu_Level2", [] { return Tiramisu_Level2::createScene(); }, "sugarSpoon", "sugarSpoon", true,
         "sugarSpoon"},
        {"Tiramisu_Level3", [] { return Tiramisu_Level3::createScene(); }, "biscuit7", "biscuit7", false, "biscuit7"},
        {"Tiramisu_Level4", [] { return Tiramisu_Level4::createScene(); }, "creamSpoon", "creamSpoon", true,
         "creamSpoon"},
        {"Tiramisu_Level5", [] { return Tiramisu_Level5::createScene(); }, "tray", "tray", false, "tray",
         [](steps::Gestures& g) {
             ASSERT_TRUE(g.waitArmed("openTapArea", 10, 40.0)) << g.failure();
             g.tap("openTapArea");
         }},
        {"Tiramisu_Level6", [] { return Tiramisu_Level6::createScene(); }, "cocoaShaker", "cocoaShaker", false,
         "cocoaShaker"},
        {"Arancini_Level1", [] { return Arancini_Level1::createScene(); }, "waterJug", "waterJug", false, "waterJug"},
        {"Arancini_Level2", [] { return Arancini_Level2::createScene(); }, "saltShaker", "saltShaker", false,
         "saltShaker"},
        {"Arancini_Level6", [] { return Arancini_Level6::createScene(); }, "oilBottle", "oilBottle", false,
         "oilBottle"},
    };
    return rows;
}

// How a carry by finger 0 ends.
enum class Ending {
    CancelFirst,   // finger 0's touch is cancelled
    LiftSecond,    // a second finger, put down away from every tool, lifts
    CancelSecond,  // that second finger's touch is cancelled
};

class TouchCancel : public recipetest::GameFixture {
protected:

    // Builds the row's step, takes its first tool with finger 0 and drags it
    // toward the window's edge, away from every target; ends the carry as
    // `ending` says; checks that the tool flew back to where it was taken and
    // is armed again.
    void carryAndEnd(const Row& row, Ending ending) {
        TearDown();
        SetUp();
        runScene(row.build());
        steps::Gestures g(pilot(), row.step);
        auto armed = [&] {
            return g.waitUntil(
                [&] {
                    Node* by = g.node(row.armedBy);
                    Node* grip = g.node(row.grip);
                    return by && grip && by->getTag() == 10 && grip->isVisible() && g.inputOn() &&
                           grip->getNumberOfRunningActions() == 0;
                },
                40.0, std::string(row.grip) + " armed");
        };
        if (row.prelude) {
            row.prelude(g);
            if (HasFatalFailure()) return;
        }
        ASSERT_TRUE(armed()) << g.failure();
        // Two frames more: past a close frame's unlock and its hand-over.
        frames(2);
        ASSERT_TRUE(armed()) << g.failure();
        if (row.scoopsFirst) {
            tap(dough::worldCentre(g.node(row.grip)));
            frames(1);
            ASSERT_TRUE(armed()) << g.failure();
        }
        Node* grip = g.node(row.grip);
        Node* shows = g.node(row.shows);
        const Vec2 home = shows->getPosition();
        const int tag = g.node(row.armedBy)->getTag();
        auto* layer = dynamic_cast<RecipeStep*>(g.step());
        ASSERT_NE(layer, nullptr);

        press(dough::worldCentre(grip), 0);
        frames(1);
        ASSERT_EQ(layer->dragging, 1);
        const Size size = director().getVisibleSize();
        const Vec2 edge{4.f, size.height * 0.5f};
        move(edge, 0);
        frames(1);
        if (ending == Ending::CancelFirst) {
            cancel(edge, 0);
        } else {
            // Every handler reads the first touch of its event: the second
            // finger's own events are the carry's.
            const Vec2 second{size.width - 4.f, size.height * 0.5f};
            press(second, 1);
            frames(1);
            EXPECT_EQ(layer->dragging, 1) << "a second finger down picks nothing and keeps the carry";
            // Its moves are the carry's too: what follows the finger goes
            // where the second finger goes.
            Node* follows = row.follows ? g.node(row.follows) : grip;
            ASSERT_NE(follows, nullptr);
            ASSERT_TRUE(follows->isVisible()) << "what the finger carries shows";
            const Vec2 moved = second + Vec2{-30.f, 20.f};
            const Vec2 before = dough::worldCentre(follows);
            move(moved, 1);
            frames(1);
            EXPECT_NE(dough::worldCentre(follows), before) << "the carried tool follows the second finger";
            if (ending == Ending::LiftSecond) {
                release(moved, 1);
            } else {
                cancel(moved, 1);
            }
        }
        EXPECT_EQ(layer->dragging, 0) << "the carry has ended";
        EXPECT_FALSE(layer->inputEnabled()) << "input off while the tool flies back";

        ASSERT_TRUE(g.waitUntil([&] { return g.inputOn(); }, 3.0, "input back")) << g.failure();
        EXPECT_TRUE(shows->isVisible());
        EXPECT_NEAR(shows->getPositionX(), home.x, 0.5f);
        EXPECT_NEAR(shows->getPositionY(), home.y, 0.5f);
        EXPECT_EQ(g.node(row.armedBy)->getTag(), tag) << "armed again";
        EXPECT_TRUE(layer->hintHand()->isVisible()) << "its hint again";
        // The first finger, still down, carries nothing now.
        const Vec2 middle{size.width * 0.5f, size.height * 0.5f};
        move(middle, 0);
        frames(1);
        EXPECT_NEAR(shows->getPositionX(), home.x, 0.5f);
        release(middle, 0);
        frames(1);
    }
};

TEST_F(TouchCancel, ACancelledCarryReturnsTheToolAsALiftDoes) {
    for (const Row& row : carrySteps()) {
        SCOPED_TRACE(row.step);
        carryAndEnd(row, Ending::CancelFirst);
    }
}

TEST_F(TouchCancel, ASecondFingersLiftOrCancelEndsTheFirstFingersCarry) {
    for (const Row& row : carrySteps()) {
        SCOPED_TRACE(row.step);
        {
            SCOPED_TRACE("lift");
            carryAndEnd(row, Ending::LiftSecond);
        }
        {
            SCOPED_TRACE("cancel");
            carryAndEnd(row, Ending::CancelSecond);
        }
    }
}

}  // namespace

