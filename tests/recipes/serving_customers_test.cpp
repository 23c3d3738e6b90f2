// Which customer comes, and when the rotation advances: Next and serving
// again do, eating again and Home do not.
#include <gtest/gtest.h>

#include "app/ScreenManager.h"
#include "serving_fixture.h"

using namespace eng;

namespace {

using ServingCustomers = ServingFixture;

// Each row is a customer and the one expected next, so {4, 1} is the wrap. The static function is
// called directly and no scene is built.
TEST_F(ServingCustomers, RotationWrapsFromFourToOne) {
    const int expected[][2] = {{1, 2}, {2, 3}, {3, 4}, {4, 1}};
    for (const auto& row : expected) EXPECT_EQ(Pizza_Eat_Serve::nextCustomer(row[0]), row[1]) << row[0];
}

TEST_F(ServingCustomers, EachCustomerComesWithItsSkeletonsAndAnimations) {
    struct Case {
        int customer;
        const char* eatJson;
        const char* eatAtlas;
        const char* serveJson;
        const char* serveAtlas;
        const char* prefix;
    };
    // The file names are spelled out because they follow no single pattern: Boy1 eats from an
    // "_animation" file where the others use "_eating", and the girls' files start with
    // "dinerfood". Only the animation names can be built from the prefix.
    const Case cases[] = {
        {kCustomerBoy1, "diner_boy1_animation.json", "diner_boy1_animation.atlas", "diner_boy1_serve.json",
         "diner_boy1_serve.atlas", "Boy1"},
        {kCustomerGirl1, "dinerfood_girl1_eating.json", "dinerfood_girl1_eating.atlas",
         "dinerfood_girl1_serve.json", "dinerfood_girl1_serve.atlas", "Girl1"},
        {kCustomerBoy2, "diner_boy2_eating.json", "diner_boy2_eating.atlas", "diner_boy2_serve.json",
         "diner_boy2_serve.atlas", "Boy2"},
        {kCustomerGirl2, "dinerfood_girl2_eating.json", "dinerfood_girl2_eating.atlas",
         "dinerfood_girl2_serve.json", "dinerfood_girl2_serve.atlas", "Girl2"},
    };
    for (const Case& c : cases) {
        for (int mode : {kEatMode, kServeMode}) {
            SCOPED_TRACE(testing::Message() << "customer " << c.customer << " mode " << mode);
            // The globals outlive a scene, so each pass resets them first. The customer is set
            // after the reset and before start(), and the scene then picks its skeleton from it.
            resetGameState();
            indexCharachter = c.customer;
            start(kDishPizza);
            choose(mode);
            SkeletonNode* customer = scene->customerSkeleton;
            const bool eating = mode == kEatMode;
            EXPECT_EQ(customer->jsonFile(), eating ? c.eatJson : c.serveJson);
            EXPECT_EQ(customer->atlasFile(), eating ? c.eatAtlas : c.serveAtlas);
            EXPECT_FLOAT_EQ(customer->skeletonScale(), 1.f);
            if (eating) {
                EXPECT_EQ(customer->currentAnimation(), std::string(c.prefix) + "_eating");
            }
            finishMeal();
            // The skeleton is read from the scene again instead of through the local pointer,
            // because a serving run begins with the serve files and ends with the eat files. Both
            // modes finish on the happy animation.
            EXPECT_EQ(scene->customerSkeleton->jsonFile(), c.eatJson);
            EXPECT_EQ(scene->customerSkeleton->currentAnimation(), std::string(c.prefix) + "_happy");
            // Finishing a meal does not move the rotation by itself; that waits for the button
            // chosen afterwards.
            EXPECT_EQ(indexCharachter, c.customer);
        }
    }
}

// The valid customers are 1 to 4, so 0 and 5 lie just outside either end and -3 covers a negative
// value.
TEST_F(ServingCustomers, AnOutOfRangeCustomerFallsBackToTheFirst) {
    for (int stray : {0, 5, -3}) {
        SCOPED_TRACE(stray);
        resetGameState();
        indexCharachter = stray;
        start(kDishPizza);
        choose(kEatMode);
        EXPECT_EQ(scene->customerSkeleton->jsonFile(), "diner_boy1_animation.json");
        EXPECT_EQ(scene->customerSkeleton->currentAnimation(), "Boy1_eating");
    }
}

enum class Leave { Next, Again, Home };

TEST_F(ServingCustomers, WhatAdvancesTheCustomer) {
    struct Case {
        const char* what;
        int mode;
        int start;
        Leave act;
        int after;
    };
    // Again depends on the mode: from Girl1, eating again keeps Girl1 while serving again brings
    // Boy2. Next advances in both modes, and from Girl2 it wraps to Boy1.
    const Case cases[] = {
        {"Next after eating", kEatMode, kCustomerBoy2, Leave::Next, kCustomerGirl2},
        {"Next after serving", kServeMode, kCustomerGirl2, Leave::Next, kCustomerBoy1},
        {"eating again", kEatMode, kCustomerGirl1, Leave::Again, kCustomerGirl1},
        {"serving again", kServeMode, kCustomerGirl1, Leave::Again, kCustomerBoy2},
        {"Home", kEatMode, kCustomerBoy2, Leave::Home, kCustomerBoy2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetGameState();
        indexCharachter = c.start;
        start(kDishPizza);
        choose(c.mode);
        finishMeal();
        clearTrace();
        switch (c.act) {
            case Leave::Next:
                tapNode(scene->nextButton);
                // Next switches only after its button has faded, so the test has to run frames.
                // framesUntil() gives -1 on a timeout, hence the comparison with 0.
                EXPECT_GE(framesUntil([this] { return count("switch", "onLastScreen") == 1; }, 2.0), 0);
                break;
            case Leave::Again:
                tapNode(scene->againButton);
                EXPECT_GE(framesUntil([this] { return inputOn(); }, 4.0), 0);
                break;
            case Leave::Home:
                tapNode(scene->menuButton);
                // Gives the menu time to bring out the Home button before it is tapped. The switch
                // itself is traced by the tap, with no further wait.
                wait(0.3);
                tapNode(scene->homeButton);
                EXPECT_EQ(count("switch", "onLevelSelect"), 1);
                break;
        }
        EXPECT_EQ(indexCharachter, c.after);
    }
}

}  // namespace
