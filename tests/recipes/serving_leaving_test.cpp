// Leaving the serving scene (Next to the final screen, Home to the dish
// chooser), the dishes' pictures, and a snapshot that is missing or new.
#include <gtest/gtest.h>

#include "app/ScreenManager.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/texture.h"
#include "serving_fixture.h"

using namespace eng;

namespace {

using ServingLeaving = ServingFixture;

// The audio commands given since `from` ("call" or "call file").
std::vector<std::string> callsSince(std::size_t from) {
    std::vector<std::string> out;
    const auto& calls = Audio::instance().calls();
    for (std::size_t i = from; i < calls.size(); ++i) {
        // The file name is added only for a playEffect that has one; other calls appear by name
        // alone, so a tap on a button reads as "stopAllEffects", "playEffect button.mp3".
        out.push_back(calls[i].file.empty() || calls[i].call != "playEffect" ? calls[i].call
                                                                              : calls[i].call + " " + calls[i].file);
    }
    return out;
}

TEST_F(ServingLeaving, NextPulsesFadesAndAsksForTheFinalScreen) {
    start(kDishPizza);
    choose(kEatMode);
    finishMeal();
    clearTrace();
    // Taken after the meal, so the sounds of the bites and the cheer stay out of the comparison.
    const std::size_t before = Audio::instance().calls().size();
    tapNode(scene->nextButton);
    EXPECT_EQ(callsSince(before), (std::vector<std::string>{"stopAllEffects", "playEffect button.mp3"}));
    EXPECT_FALSE(inputOn());
    EXPECT_TRUE(traced("switch").empty());
    // 0.2 s down, 0.2 s back, 0.5 s fade, then the switch.
    wait(0.8);
    // The switch is due at 0.9 s. At 0.8 s the pulse is over and the fade has been running for
    // about 0.4 s, so the button is partly transparent and nothing has been asked for yet.
    EXPECT_TRUE(traced("switch").empty());
    EXPECT_LT(scene->nextButton->getOpacity(), 255);
    ASSERT_GE(framesUntil([this] { return !traced("switch").empty(); }, 0.5), 0);
    EXPECT_EQ(traced("switch"), std::vector<std::string>{"onLastScreen"});
    EXPECT_EQ(scene->nextButton->getOpacity(), 0);
}

TEST_F(ServingLeaving, HomeStopsTheEffectsAndGoesToTheDishChooser) {
    start(kDishPizza);
    choose(kServeMode);
    bite(dishCentre());
    tapNode(scene->menuButton);
    wait(0.3);
    clearTrace();
    const std::size_t before = Audio::instance().calls().size();
    tapNode(scene->homeButton);
    EXPECT_EQ(traced("switch"), std::vector<std::string>{"onLevelSelect"});
    EXPECT_EQ(callsSince(before), (std::vector<std::string>{"stopAllEffects", "playEffect button.mp3"}));
    // The test sets no customer, so this is still the one the fixture's reset left: Home does not
    // advance the rotation.
    EXPECT_EQ(indexCharachter, kCustomerBoy1);
}

TEST_F(ServingLeaving, TheSwitchBuildsTheSceneWithFreshSnapshotPixels) {
    // A first dish is shown and its picture cached...
    start(kDishPizza);
    choose(kEatMode);
    ASSERT_EQ(copyAt(dishCentre()), kRed);
    // ...then the next dish's last step writes another picture.
    writeSnapshot(kBlue);
    // Kept so that the wait below can tell the new scene from the old one.
    Scene* first = running();
    ScreenManager::onPizza_Eat_Serve();
    EXPECT_EQ(traced("switch").back(), "onPizza_Eat_Serve");
    EXPECT_EQ(indexScene, kOtherScene);
    EXPECT_EQ(LevelNumber, 5);
    // Waits for the transition to end as well as for the scene to change. The scene pointer is
    // then looked up by hand, because start(), which normally does it, is bypassed here.
    ASSERT_GE(framesUntil([&] { return running() != first && !director().isInTransition(); }, 2.0), 0);
    scene = dynamic_cast<Pizza_Eat_Serve*>(running()->getChildByName("Pizza_Eat_Serve"));
    ASSERT_NE(scene, nullptr);
    choose(kEatMode);
    EXPECT_EQ(copyAt(dishCentre()), kBlue);
}

// Without the file the pizza falls back to a fixed picture, and the meal must still run through
// all its bites to the Next button.
TEST_F(ServingLeaving, AMissingSnapshotStillGivesADishToEat) {
    start(kDishPizza, /*snapshot=*/false);
    EXPECT_EQ(scene->dish->pictureName(), "pizza_baked_ready.png");
    choose(kEatMode);
    finishMeal();
    EXPECT_TRUE(scene->nextButton->isVisible());
}

TEST_F(ServingLeaving, DishesByFoodIndex) {
    struct Case {
        int dish;
        const char* plate;
        bool snapshot;  // else the dish is this fixed picture
        const char* picture;
        Vec2 dishScale;
        Vec2 plateRest, dishRest;
        bool spoon;
    };
    // The pizza's snapshot is flattened to 0.6 of its height, so 120 becomes 72 on the plate. The
    // rest positions apply once the customer has arrived, not when the scene starts.
    const Case cases[] = {
        {kDishPizza, "pizza_eat_plate.png", true, "", {1.f, 0.6f}, {384, 330}, {389, 340}, false},
        {kDishTiramisu, "tiramisu6_plate.png", true, "", {1.f, 1.f}, {339, 270}, {384, 348}, false},
        {kDishArancini, "AR_screen7_plate.png", false, "AR_screen7_food.png", {1.f, 1.f}, {384, 308}, {385, 342},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dish);
        resetGameState();
        start(c.dish);
        EXPECT_EQ(scene->plate->pictureName(), c.plate);
        // Before the choice is answered the plate waits off the left side of the screen; choose()
        // below lets it slide to its rest position.
        EXPECT_EQ(scene->plate->getPositionX(), -400.f);
        if (c.snapshot) {
            // The content size ignores scale, so the flattened pizza also reports the full 200 by
            // 120. The size shows that the snapshot was loaded, as a file picture is recognised by
            // its name.
            EXPECT_EQ(scene->dish->getContentSize(), Size(kSnapshotWide, kSnapshotHigh));
        } else {
            EXPECT_EQ(scene->dish->pictureName(), c.picture);
        }
        EXPECT_EQ(scene->dish->getScaleX(), c.dishScale.x);
        EXPECT_EQ(scene->dish->getScaleY(), c.dishScale.y);
        EXPECT_EQ(scene->spoon != nullptr, c.spoon);
        choose(kEatMode);
        EXPECT_EQ(scene->plate->getPosition(), c.plateRest);
        EXPECT_EQ(scene->dish->getPosition(), c.dishRest);
        if (c.spoon) {
            EXPECT_EQ(scene->spoon->getOpacity(), 255);
            // The spoon rests 37 above the plate's own y of 308, at 345.
            EXPECT_EQ(scene->spoon->getPosition(), Vec2(384.f, 308.f + 37.f));
        }
        // Only a snapshot has a colour known to the test, the solid red written by start(), so the
        // fixed picture's pixels are not compared.
        if (c.snapshot) {
            EXPECT_EQ(copyAt(dishCentre()), kRed);
        }
    }
}

}  // namespace
