// Eating and serving compared: the customer at arrival, on each bite, after
// the meal and on again, and the choice played through the real dialog.
#include <gtest/gtest.h>

#include "serving_fixture.h"
#include "host/autopilot/playbooks/serving.h"
#include "test_helpers.h"

using namespace eng;

namespace {

// Each test starts with the choice dialog open and unanswered. Tests that go through both modes
// reset the state and start a new scene for each one.
class ServingModes : public ServingFixture {
protected:
    void SetUp() override {
        ServingFixture::SetUp();
        start(kDishPizza);
    }
};

TEST_F(ServingModes, TheChoiceOpensAtOnceOverTheLockedScene) {
    RingAlertExtra* choice = dialogAt(55);
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->builtMode(), kEatOrServeChoice);
    EXPECT_FALSE(inputOn());
    // The customer is not created until the choice has been answered, so a null skeleton is the
    // normal state here.
    EXPECT_EQ(scene->customerSkeleton, nullptr);
    EXPECT_FALSE(scene->plate->isVisible());
    EXPECT_FALSE(scene->dish->isVisible());
    // The back key does nothing here: no exit prompt ever opens.
    scene->TouchStatus(true);
    // Input has just been switched on, so the locked scene cannot be the reason why no prompt
    // opens.
    key();
    EXPECT_EQ(dialogAt(recipetest::kPromptZ), nullptr);
}

TEST_F(ServingModes, ArrivalByModeTable) {
    struct Case {
        int mode;
        const char* json;
        const char* animation;  // "" while none was set
        bool looping;
        const char* againPicture;
    };
    const Case cases[] = {
        {kEatMode, "diner_boy1_animation.json", "Boy1_eating", true, "BT_eat_serve_again_1_1.png"},
        {kServeMode, "diner_boy1_serve.json", "", false, "BT_eat_serve_again_1_2.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // SetUp has already run a scene, and the previous case leaves its answer in the globals.
        // Both the state and the trace are cleared before the new start, which sets the dish index
        // again and lets the sound count below expect exactly one.
        resetGameState();
        clearTrace();
        start(kDishPizza);
        // The lambda answers and counts in one go, so the count starts at the close itself; 3.6 s
        // is 216 frames, with two either way allowed.
        const int framesToArrive = [&] {
            answerChoice(c.mode);
            return framesUntil([this] { return inputOn(); }, 5.0);
        }();
        // Input returns 3.6 s after the close: 2 s slide, 0.1 s, 1.5 s walk.
        EXPECT_NEAR(framesToArrive, framesOf(3.6), 2);
        EXPECT_TRUE(scene->servingStarted);
        ASSERT_NE(scene->customerSkeleton, nullptr);
        EXPECT_EQ(scene->customerSkeleton->jsonFile(), c.json);
        EXPECT_EQ(scene->customerSkeleton->getLocalZOrder(), 1);
        EXPECT_EQ(scene->customerSkeleton->getPosition(), Vec2(255.f, 295.f));
        EXPECT_EQ(scene->customerSkeleton->currentAnimation(), c.animation);
        EXPECT_EQ(scene->customerSkeleton->isLooping(), c.looping);
        EXPECT_EQ(scene->againButton->pictureName(), c.againPicture);
        EXPECT_EQ(count("sound", "maker_cake_fly_on_table.mp3"), 1);
    }
}

TEST_F(ServingModes, EatingCustomerKeepsEatingThroughTheBites) {
    choose(kEatMode);
    // In this mode a bite must not interrupt the looping animation, unlike in serve mode, where it
    // starts one.
    bite(dishCentre());
    EXPECT_EQ(scene->customerSkeleton->currentAnimation(), "Boy1_eating");
    EXPECT_TRUE(scene->customerSkeleton->isLooping());
}

TEST_F(ServingModes, ServedCustomerServesOnABiteOnlyWhenIdle) {
    choose(kServeMode);
    EXPECT_TRUE(scene->customerIdle);
    bite(dishCentre());
    EXPECT_EQ(scene->customerSkeleton->currentAnimation(), "Boy1_serve");
    EXPECT_FALSE(scene->customerSkeleton->isLooping());
    EXPECT_FALSE(scene->customerIdle);

    // A bite within the 2 s of the serve takes the bite, starts nothing.
    wait(1.0);
    // A marker name is planted in place of the running serve. If the second bite started the
    // animation again, the name would change back to Boy1_serve.
    scene->customerSkeleton->setAnimation(0, "probe", false);
    bite(dishEdge());
    EXPECT_EQ(scene->biteCount, 2);
    EXPECT_EQ(scene->customerSkeleton->currentAnimation(), "probe");

    // About one second of the two is already used up, so 1.5 s is enough for the customer to
    // become idle.
    ASSERT_GE(framesUntil([this] { return scene->customerIdle; }, 1.5), 0);
    bite(dishEdge());
    EXPECT_EQ(scene->customerSkeleton->currentAnimation(), "Boy1_serve");
}

TEST_F(ServingModes, AfterTheMealBothModesShowTheHappyEatingCustomer) {
    for (int mode : {kEatMode, kServeMode}) {
        SCOPED_TRACE(mode);
        resetGameState();
        clearTrace();
        start(kDishPizza);
        choose(mode);
        // In serve mode the skeleton is swapped for the eating one at the end of the meal, so the
        // place is noted beforehand to show that the new one stands exactly there.
        const Vec2 standing = scene->customerSkeleton->getPosition();
        finishMeal();
        EXPECT_EQ(scene->customerSkeleton->jsonFile(), "diner_boy1_animation.json");
        EXPECT_EQ(scene->customerSkeleton->currentAnimation(), "Boy1_happy");
        EXPECT_EQ(scene->customerSkeleton->getPosition(), standing);
        EXPECT_EQ(count("sound", "cheer.mp3"), 1);
    }
}

TEST_F(ServingModes, EatingAgainKeepsTheCustomerAndFreezesAFreshDish) {
    choose(kEatMode);
    finishMeal();
    // The centre has to be bitten out at this point, or finding it red later would not prove that
    // the dish was frozen anew.
    ASSERT_EQ(copyAt(dishCentre()), 0u);
    clearTrace();
    tapNode(scene->againButton);
    EXPECT_EQ(count("sound", "button.mp3"), 1);
    EXPECT_FALSE(inputOn());
    EXPECT_EQ(scene->biteCount, 0);
    EXPECT_FALSE(scene->nextButton->isEnabled());
    EXPECT_FALSE(scene->nextButton->isVisible());
    EXPECT_EQ(scene->customerSkeleton->currentAnimation(), "Boy1_eating");

    // The clock is read after the tap has run its own frames, which the tolerance of 0.05 s, three
    // frames, leaves room for.
    const double tapped = now();
    ASSERT_GE(framesUntil([this] { return inputOn(); }, 3.0), 0);
    EXPECT_NEAR(now() - tapped, 1.75, 0.05);
    EXPECT_FALSE(scene->againButton->isVisible());
    // Eating again keeps the same customer; serving again moves on to the next one.
    EXPECT_EQ(indexCharachter, kCustomerBoy1);
    EXPECT_EQ(copyAt(dishCentre()), kRed);
    // And a whole new meal can be eaten.
    finishMeal();
    EXPECT_EQ(count("sound", "cheer.mp3"), 1);
}

TEST_F(ServingModes, ServingAgainBringsTheNextCustomer) {
    choose(kServeMode);
    finishMeal();
    tapNode(scene->againButton);
    const double tapped = now();
    ASSERT_GE(framesUntil([this] { return inputOn(); }, 5.0), 0);
    // This takes 1.5 s longer than eating again, the time the new customer needs to walk in: 1.75
    // + 1.5 = 3.25.
    EXPECT_NEAR(now() - tapped, 3.25, 0.05);
    EXPECT_EQ(indexCharachter, kCustomerGirl1);
    EXPECT_EQ(scene->customerSkeleton->jsonFile(), "dinerfood_girl1_serve.json");
    EXPECT_EQ(scene->customerSkeleton->getPosition(), Vec2(255.f, 295.f));
    // A served customer arrives with no animation set; the bite below starts the first one, under
    // the new customer's name.
    EXPECT_EQ(scene->customerSkeleton->currentAnimation(), "");
    EXPECT_EQ(copyAt(dishCentre()), kRed);
    bite(dishCentre());
    EXPECT_EQ(scene->customerSkeleton->currentAnimation(), "Girl1_serve");
}

TEST_F(ServingModes, TheRealChoiceDialogLeadsToTheMeal) {
    RingAlertExtra* choice = dialogAt(55);
    ASSERT_NE(choice, nullptr);
    Node* eat = find("eatButton");
    ASSERT_NE(eat, nullptr);
    // The buttons drop in from above; tap the eat button once it bobs.
    wait(0.6);
    tapNode(eat);
    // The answer is stored by the tap itself, while serving starts only after the dialog has
    // closed, hence the wait that follows.
    EXPECT_EQ(index_Eat_Serve, kEatMode);
    ASSERT_GE(framesUntil([this] { return scene->servingStarted; }, 5.0), 0);
    EXPECT_EQ(dialogAt(55), nullptr);
    ASSERT_GE(framesUntil([this] { return inputOn(); }, 5.0), 0);
    finishMeal();
    EXPECT_TRUE(scene->nextButton->isVisible());
}

}  // namespace

namespace {

// The gestures the runner's autopilot plays, from the choice to Next.
TEST_F(ServingModes, ThePlaybookEatsTheDishAndLeavesForTheFinalScreen) {
    // The playbook finds nodes by name and acts only through these callbacks, so here its gestures
    // go through the fixture's own touches and frames.
    dough::Pilot pilot;
    pilot.find = [this](const std::string& name) { return find(name); };
    pilot.press = [this](Vec2 at) { press(at); };
    pilot.move = [this](Vec2 at) { move(at); };
    pilot.release = [this](Vec2 at) { release(at); };
    pilot.frames = [this](int n) { frames(n); };
    serving::Playbook book(pilot);
    ASSERT_TRUE(book.play()) << book.failure();
    EXPECT_EQ(index_Eat_Serve, kEatMode);
    // The trace is not cleared during the test, so this counts the bites of the whole playthrough,
    // exactly the nine that end a meal.
    EXPECT_EQ(count("sound", "eat_sound_effect.mp3"), 9);
    // The switch comes only after Next has pulsed and faded, about 0.9 s after its press, so it
    // may still be pending when play returns.
    EXPECT_GE(framesUntil([this] { return count("switch", "onLastScreen") == 1; }, 2.0), 0);
    // The customer index has moved on although the mode was eating, so the next visit begins with
    // another customer.
    EXPECT_EQ(indexCharachter, kCustomerGirl1);
}

}  // namespace
