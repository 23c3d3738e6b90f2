// The topping step's decoration panel: intro, tabs, item choice behind
// rewarded-video locks, placement taps and the Next button.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/Natives.h"
#include "engine/director.h"
#include "topping_fixture.h"
#include "test_helpers.h"

using namespace eng;

namespace {

// Drives the running step with taps, keys and counted frames, then reads its public members and
// the host's trace. A test begins with the step built and the recipe card still open, so input is
// off until `throughIntro()` has closed the card and waited for the tabs. Opening a tab builds
// that tab's list if needed and, the first time, slides the dish aside; item and dish taps rely on
// that slide being over. Signals such as a closed dialog or a finished video are picked up by the
// step on a later frame, hence the `frames(1)` after them.
class ToppingPanel : public ToppingFixture {
protected:
    void SetUp() override {
        // The base set-up comes first: it installs the host and the asset path that the step's
        // pictures are loaded from.
        ToppingFixture::SetUp();
        start();
    }
    // Intro done and the first tab open.
    void openTab(int t) {
        // The order matters: the tabs wait below the stage with input off until the intro ends,
        // and `pressTab()` then waits 0.6 s so that later taps meet the panel and dish at rest.
        throughIntro();
        pressTab(t);
    }
    int placed() const { return step->decorationPanel.placedCount; }
};

TEST_F(ToppingPanel, BuildsWithTheCardOpenAndEverythingOffStage) {
    EXPECT_EQ(LevelNumber, 3);
    RingAlertExtra* card = dialogAt(recipetest::kCardZ);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->builtMode(), kStoryIntro);
    EXPECT_FALSE(step->inputEnabled());
    EXPECT_FALSE(step->decorationPanel.inputOn());

    // The stage is 768 wide, so x = 1100 parks the dish beyond its right edge.
    EXPECT_EQ(step->doughPlate->getPosition(), Vec2(1100, 550));
    EXPECT_EQ(step->readyDough->getPosition(), Vec2(1100, 550));
    EXPECT_FALSE(step->bakedTwin->isVisible());
    EXPECT_FALSE(step->placementArea->isVisible());
    EXPECT_FLOAT_EQ(step->placementArea->getScaleX(), 0.75f);
    EXPECT_EQ(step->decorationPanel.panel->getPosition(), Vec2(-100, 555));
    EXPECT_EQ(step->decorationPanel.panel->getTag(), 0);
    for (int t = 1; t <= 3; ++t) {
        EXPECT_EQ(tab(t)->getPosition(), Vec2(150.f + 200.f * float(t - 1), -200)) << t;
        EXPECT_EQ(tab(t)->getTag(), t);
    }
    EXPECT_EQ(step->decorationPanel.ToppingCategory, 0);
    // Item 2 is chosen in advance in all three categories; it is a free item, so a tap on the dish
    // can place something before the player picks.
    for (int t = 1; t <= 3; ++t) EXPECT_EQ(step->decorationPanel.selection(t), 2);

    // The first list exists, parked at its first slot; the others do not.
    ASSERT_EQ(step->decorationPanel.itemButtons[0].size(), 12u);
    // In this list item n belongs at y = 1300 - 100 * n, so 1200 is the slot of item 1, shared by
    // all twelve until the tab is pressed.
    for (Button* b : step->decorationPanel.itemButtons[0]) EXPECT_EQ(b->getPosition(), Vec2(55, 1200));
    EXPECT_TRUE(step->decorationPanel.itemButtons[1].empty());
    EXPECT_TRUE(step->decorationPanel.itemButtons[2].empty());

    // Only the last hand is used: full size, above the stage.
    EXPECT_FLOAT_EQ(step->handPointer[6]->getScaleX(), 1.f);
    EXPECT_EQ(step->handPointer[6]->getLocalZOrder(), 12);
    EXPECT_FALSE(step->handPointer[6]->isVisible());
    EXPECT_FALSE(step->nextButton->isVisible());
}

TEST_F(ToppingPanel, CardCloseSlidesTheDishInThenFliesTheTabsInWithThreeClicks) {
    closeDialog(dialogAt(recipetest::kCardZ));
    frames(1);
    EXPECT_FALSE(inputOn()) << "input stays off while the dish comes in";
    // Dropping the trace here lets the sound counts below start from zero.
    clearTrace();

    wait(1.45);
    EXPECT_GT(step->doughPlate->getPositionX(), 384.f) << "still on its way at 1.45 s";
    EXPECT_EQ(count("sound", "pop_up_close.mp3"), 0);
    wait(0.1);
    // The slide's end is bracketed in frames at 60 per second: 1 + 87 = 88 frames after the close
    // the dish is still moving, and 6 frames later, at 94, it stands at its place.
    EXPECT_EQ(step->doughPlate->getPosition(), Vec2(384, 550));
    EXPECT_EQ(step->readyDough->getPosition(), Vec2(384, 550));
    EXPECT_EQ(count("sound", "pop_up_close.mp3"), 1);
    EXPECT_EQ(count("sound", "button.mp3"), 0);

    // The tabs fly in one after the other, clicking at 0.5, 1.0 and 1.5 s;
    // input returns 1 s after the fly-in starts.
    wait(0.55);
    EXPECT_EQ(count("sound", "button.mp3"), 1);
    EXPECT_EQ(tab(1)->getPosition(), Vec2(130, 235));
    EXPECT_NE(tab(2)->getPosition(), Vec2(385, 235));
    wait(0.35);
    // With the slide over at about frame 90, input is due at about frame 150. This check falls on
    // frame 94 + 33 + 21 = 148, the next one on frame 154.
    EXPECT_FALSE(inputOn());
    wait(0.1);
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(count("sound", "button.mp3"), 2);
    EXPECT_EQ(tab(2)->getPosition(), Vec2(385, 235));
    EXPECT_NE(tab(3)->getPosition(), Vec2(640, 235));
    wait(0.5);
    EXPECT_EQ(count("sound", "button.mp3"), 3);
    EXPECT_EQ(tab(3)->getPosition(), Vec2(640, 235));
    wait(2.0);
    EXPECT_EQ(count("sound", "button.mp3"), 3) << "the clicks stop after the third";

    // A later close (exit prompt, video offer) only gives input back.
    step->TouchStatus(false);
    // No dialog is open here; the bare signal is enough, which shows that the step reacts to
    // `RingIndex` and starts the intro on the first close alone.
    RingIndex = kPopupClosed;
    frames(1);
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(step->doughPlate->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(step->doughPlate->getPosition(), Vec2(384, 550));
}

TEST_F(ToppingPanel, FirstTabPressSlidesThePanelAndTheDishOnce) {
    throughIntro();
    tapNode(tab(2));
    EXPECT_EQ(count("sound", "button.mp3"), 4);  // three fly-in clicks and the press
    // The tag changes from 0 to 1 at the press itself, before the 0.5 s slide has finished.
    EXPECT_EQ(step->decorationPanel.panel->getTag(), 1);
    EXPECT_EQ(step->decorationPanel.ToppingCategory, 2);
    wait(0.6);
    EXPECT_EQ(step->decorationPanel.panel->getPosition(), Vec2(88, 570));
    // The dish moves from x = 384 to 460, away from the panel that comes in on the left.
    EXPECT_EQ(step->doughPlate->getPosition(), Vec2(460, 550));
    EXPECT_EQ(step->readyDough->getPosition(), Vec2(460, 550));

    // Built at its first press and laid out from the top.
    ASSERT_EQ(step->decorationPanel.itemButtons[1].size(), 10u);
    // The scroll height is 100 for an item plus 50: ten items give 1050, twelve give 1250. Item n
    // lies at that height + 50 - 100 * n, which puts the last item at y = 100 in both lists.
    EXPECT_EQ(step->decorationPanel.itemList->getInnerContainerSize().height, 1050.f);
    for (int n = 1; n <= 10; ++n) {
        EXPECT_EQ(item(2, n)->getPosition(), Vec2(55, 1100.f - 100.f * float(n))) << n;
        EXPECT_TRUE(item(2, n)->isVisible());
        EXPECT_TRUE(item(2, n)->isEnabled());
        EXPECT_EQ(item(2, n)->getContentSize(), Size(200, 100));
    }
    // Both lists use the same slots of one scroll view, so the closed one must be disabled as well
    // as hidden.
    for (Button* b : step->decorationPanel.itemButtons[0]) {
        EXPECT_FALSE(b->isVisible());
        EXPECT_FALSE(b->isEnabled());
    }

    // A second tab leaves panel and dish alone and swaps the list.
    tapNode(tab(1));
    // The tap would have started a slide at once, so no running action right after it means that
    // none was started.
    EXPECT_EQ(step->decorationPanel.panel->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(step->doughPlate->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(step->decorationPanel.itemList->getInnerContainerSize().height, 1250.f);
    for (int n = 1; n <= 12; ++n) EXPECT_EQ(item(1, n)->getPosition(), Vec2(55, 1300.f - 100.f * float(n)));
    for (Button* b : step->decorationPanel.itemButtons[1]) EXPECT_FALSE(b->isVisible());

    // The same tab again lays its list out again without building it again.
    Button* before = item(2, 4);
    tapNode(tab(2));
    tapNode(tab(2));
    EXPECT_EQ(step->decorationPanel.itemButtons[1].size(), 10u);
    // Comparing the pointer catches a rebuild that the unchanged count of ten would miss.
    EXPECT_EQ(item(2, 4), before);
    EXPECT_TRUE(before->isVisible());
    EXPECT_EQ(step->decorationPanel.itemList->getInnerContainerSize().height, 1050.f);
}

// Which item carries which lock: every key hides exactly the lock of the item
// it unlocks, and the free items carry none.
TEST_F(ToppingPanel, EachKeyUnlocksTheItemWhoseLockItHides) {
    struct Tab {
        int tab;
        int items;
        std::vector<std::pair<int, int>> lockedItemKey;
    };
    // Keys run on from tab to tab: 1 to 6, 7 to 11, 12 to 17. Locks sit on the odd items, except
    // item 13 of the third tab, which has no key.
    const Tab tabs[] = {
        {1, 12, {{1, 1}, {3, 2}, {5, 3}, {7, 4}, {9, 5}, {11, 6}}},
        {2, 10, {{1, 7}, {3, 8}, {5, 9}, {7, 10}, {9, 11}}},
        {3, 13, {{1, 12}, {3, 13}, {5, 14}, {7, 15}, {9, 16}, {11, 17}}},
    };
    throughIntro();
    // A list is built at its tab's first press, so all three tabs are opened before any lock is
    // looked up.
    for (const Tab& t : tabs) pressTab(t.tab);
    for (const Tab& t : tabs) {
        SCOPED_TRACE(t.tab);
        for (int n = 1; n <= t.items; ++n) {
            bool locked = false;
            for (auto [item, key] : t.lockedItemKey) locked |= item == n;
            // A free item has no lock node at all, so `lock()` gives null for it rather than a
            // hidden button.
            EXPECT_EQ(lockOf(t.tab, n) != nullptr, locked) << "item " << n;
            if (locked) {
                EXPECT_EQ(lockOf(t.tab, n)->getParent(), item(t.tab, n));
                // The lock lies on its item and must let touches through, otherwise a tap there
                // would never reach the item and open the offer.
                EXPECT_FALSE(lockOf(t.tab, n)->isTouchEnabled());
                EXPECT_EQ(lockOf(t.tab, n)->getPosition(), Vec2(47, 30));
            }
        }
    }
    for (const Tab& t : tabs) {
        for (auto [n, key] : t.lockedItemKey) {
            SCOPED_TRACE("key " + std::to_string(key));
            Settings::instance().setBool(keys::playVideo(key), true);
            frames(1);
            for (const Tab& u : tabs) {
                for (auto [m, other] : u.lockedItemKey) {
                    // Keys are set in rising order and stay set, so after a given key the locks up
                    // to it are hidden and the higher ones still show. After key 8, item 3 of tab
                    // 2 is open while item 5, with key 9, is locked. Lists of closed tabs are
                    // checked too, as an unlock must not depend on the open tab.
                    EXPECT_EQ(lockOf(u.tab, m)->isVisible(), other > key) << "tab " << u.tab << " item " << m;
                }
            }
        }
    }
}

TEST_F(ToppingPanel, AVideoWatchedBeforeItsListIsBuiltUnlocksAtOnce) {
    throughIntro();
    // Key 8 belongs to item 3 of tab 2, whose list does not exist yet, so the two frames below run
    // with a finished video and no lock to hide.
    Settings::instance().setBool(keys::playVideo(8), true);
    frames(2);
    tapNode(tab(2));
    // The lock is still created for a video already watched; the next frame hides it.
    ASSERT_NE(lockOf(2, 3), nullptr);
    frames(1);
    EXPECT_FALSE(lockOf(2, 3)->isVisible());
    EXPECT_TRUE(lockOf(2, 1)->isVisible());
    wait(0.6);
    tapNode(item(2, 3));
    EXPECT_EQ(step->decorationPanel.selection(2), 3);
    EXPECT_EQ(dialogAt(recipetest::kPromptZ), nullptr);
}

TEST_F(ToppingPanel, AFreeItemIsChosenPulsesAndShowsTheHint) {
    openTab(1);
    tapNode(item(1, 4));
    EXPECT_EQ(step->decorationPanel.selection(1), 4);
    // The single running action is the pulse, which serves below as the sign of the chosen item.
    EXPECT_EQ(item(1, 4)->getNumberOfRunningActions(), 1u);
    Sprite* hand = step->handPointer[6];
    EXPECT_TRUE(hand->isVisible());
    EXPECT_FLOAT_EQ(hand->getRotation(), 180.f);
    // The hand is set from the dish's place after the slide, (460, 550): 100 to the left and 180
    // up.
    EXPECT_FLOAT_EQ(hand->getPositionX(), 460 - 100);
    EXPECT_NEAR(hand->getPositionY(), 550 + 180, 10.f);
    wait(0.3);
    EXPECT_LT(item(1, 4)->getScaleX(), 1.f);

    // Another item: the earlier one stops where it is, the new one pulses.
    tapNode(item(1, 6));
    // The old pulse has to be stopped by the new choice, or two items would look chosen.
    EXPECT_EQ(item(1, 4)->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(item(1, 6)->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(step->decorationPanel.selection(1), 6);
}

TEST_F(ToppingPanel, ALockedItemOffersTheVideoAndIsChosenOnlyAfterTheReward) {
    openTab(1);
    clearTrace();
    tapNode(item(1, 3));
    EXPECT_EQ(count("sound", "button.mp3"), 1);
    // This is the video key of item 3, not its item number; the reward is later recorded under the
    // same key.
    EXPECT_EQ(requestVideoItemIndex, 2);
    EXPECT_EQ(step->decorationPanel.selection(1), 2) << "the selection does not change";
    RingAlertExtra* offer = dialogAt(recipetest::kPromptZ);
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->builtMode(), kVideoOffer);
    EXPECT_FALSE(step->inputEnabled());
    EXPECT_FALSE(step->decorationPanel.itemList->isEnabled());
    // The list is locked apart from the step's own input, because its buttons and the tabs take
    // touches themselves.
    EXPECT_FALSE(step->decorationPanel.itemList->isTouchEnabled());
    for (int t = 1; t <= 3; ++t) EXPECT_FALSE(tab(t)->isTouchEnabled());

    // The back key does nothing while the offer is open: the menu is off.
    key();
    EXPECT_EQ(AlertIndexEx, kVideoOffer);

    // The host reports the video finished: the lock goes within a frame,
    // whether or not the offer is still open.
    GAME_ACTIVITY_NATIVE(myCppFunction)(nullptr, nullptr);
    frames(1);
    EXPECT_FALSE(lockOf(1, 3)->isVisible());
    EXPECT_TRUE(lockOf(1, 1)->isVisible());
    closeDialog(offer);
    frames(1);
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(step->doughPlate->getNumberOfRunningActions(), 0u) << "no second slide-in";

    // The reward removes the lock but chooses nothing; the item needs a second tap.
    tapNode(item(1, 3));
    EXPECT_EQ(step->decorationPanel.selection(1), 3);
    EXPECT_EQ(dialogAt(recipetest::kPromptZ), nullptr);
}

TEST_F(ToppingPanel, AnOfferWithoutRewardLeavesTheItemLocked) {
    openTab(3);
    // Scrolled to the bottom of the list, where the last items are.
    step->decorationPanel.itemList->setInnerPosition({0, 0});
    tapNode(item(3, 11));
    EXPECT_EQ(requestVideoItemIndex, 17);
    closeDialog(dialogAt(recipetest::kPromptZ));
    // Closing the offer sets no video key, so the frames give input back and leave the lock in
    // place.
    frames(2);
    EXPECT_TRUE(lockOf(3, 11)->isVisible());
    tapNode(item(3, 11));
    EXPECT_NE(dialogAt(recipetest::kPromptZ), nullptr);
    EXPECT_EQ(step->decorationPanel.selection(3), 2);
    // The thirteenth vegetable lies past its table: free.
    closeDialog(dialogAt(recipetest::kPromptZ));
    // Without this frame the close signal would not have been read and input would still be off
    // for the next tap.
    frames(1);
    tapNode(item(3, 13));
    EXPECT_EQ(step->decorationPanel.selection(3), 13);
}

TEST_F(ToppingPanel, ChoicesSurviveTabSwitchesAndTheHiddenChoiceKeepsPulsing) {
    openTab(1);
    tapNode(item(1, 4));
    pressTab(2);
    tapNode(item(2, 6));
    EXPECT_FALSE(item(1, 4)->isVisible());
    // A tab switch hides the button but leaves its action running, so the choice is still marked
    // when the tab returns.
    EXPECT_EQ(item(1, 4)->getNumberOfRunningActions(), 1u);
    pressTab(1);
    EXPECT_EQ(step->decorationPanel.selection(1), 4);
    EXPECT_EQ(step->decorationPanel.selection(2), 6);
    tap(onDish());
    // This has to stop the test on a miss, since the next line indexes the list.
    ASSERT_EQ(step->decorationPanel.placed.size(), 1u);
    // The picture is put together from the open tab and that tab's own selection: fruit with 4
    // here, meat with 6 after the switch.
    EXPECT_EQ(step->decorationPanel.placed[0]->pictureName(), "pizza_fruit4.png");
    pressTab(2);
    tap(onDish(5, 5));
    EXPECT_EQ(step->decorationPanel.placed[1]->pictureName(), "pizza_meat6.png");
}

TEST_F(ToppingPanel, BeforeAnyTabATapOnTheDishOnlyClicksAndHidesTheHand) {
    throughIntro();
    clearTrace();
    // Without an item choice the hand has not been shown yet, so it is switched on by hand to see
    // the tap hide it.
    step->handPointer[6]->setVisible(true);
    // Where the pizza will stand once the panel is in.
    tap({460, 550});
    // The dish still stands at x = 384 and is 100 wide, so it ends at 434; the click at 460 shows
    // that the placement area is already at its final place.
    EXPECT_EQ(count("sound", "button.mp3"), 1);
    EXPECT_FALSE(step->handPointer[6]->isVisible());
    EXPECT_EQ(placed(), 0);
    EXPECT_TRUE(step->readyDough->getChildren().empty());
}

TEST_F(ToppingPanel, WithoutAnItemChoiceTheDishGetsItemTwoAndItsBakedTwin) {
    openTab(3);
    clearTrace();
    tap(onDish(10, -10));
    EXPECT_EQ(count("sound", "button.mp3"), 1);
    ASSERT_EQ(placed(), 1);
    Sprite* topping = step->decorationPanel.placed[0];
    Sprite* twin = step->decorationPanel.twins[0];
    EXPECT_EQ(topping->pictureName(), "pizza_veg2.png");
    EXPECT_EQ(topping->getParent(), step->readyDough);
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->pictureName(), "pizza_veg_bake2.png");
    EXPECT_EQ(twin->getParent(), step->bakedTwin);
    // At the tap in the plate's space: 10 right and 10 below the centre.
    EXPECT_EQ(topping->getPosition(), Vec2(60, 30));
    // Equal positions under different parents keep the baked pizza in step with the raw one.
    EXPECT_EQ(twin->getPosition(), topping->getPosition());
    EXPECT_GT(topping->getScaleX(), 0.f);
    EXPECT_LT(topping->getScaleX(), 0.7f) << "it pops in from nothing over 0.1 s";
    wait(0.15);
    EXPECT_FLOAT_EQ(topping->getScaleX(), 0.7f);
    // A rotation that ends on a full turn counts as upright, so it is compared modulo 360.
    EXPECT_FLOAT_EQ(std::fmod(topping->getRotation(), 360.f), 0.f);
    // The twin gets no pop-in: it has its full scale and no action, while the topping settles at
    // 0.7.
    EXPECT_FLOAT_EQ(twin->getScaleX(), 1.f);
    EXPECT_EQ(twin->getNumberOfRunningActions(), 0u);

    // Outside the placement area: nothing, not even the click.
    clearTrace();
    // A point 45 from the centre is still on the plate, whose half width is 50, so the smaller
    // placement area decides and not the dish picture.
    tap(onDish(45, 0));
    EXPECT_EQ(placed(), 1);
    EXPECT_TRUE(traced("sound").empty());
}

TEST_F(ToppingPanel, TheSixthPlacementTapShowsNextWithStarsAndPlacingGoesOn) {
    openTab(1);
    // The taps run from -10 to 10 in steps of 5, closer than a topping is wide; overlapping
    // toppings are accepted.
    for (int i = 0; i < 5; ++i) tap(onDish(float(i * 5 - 10), 0));
    EXPECT_EQ(placed(), 5);
    EXPECT_FALSE(step->nextButton->isVisible());
    // Next must be disabled as well as hidden before the sixth topping.
    EXPECT_FALSE(step->nextButton->isEnabled());
    clearTrace();
    tap(onDish(0, 15));
    EXPECT_EQ(placed(), 6);
    EXPECT_TRUE(step->nextButton->isVisible());
    EXPECT_TRUE(step->nextButton->isEnabled());
    EXPECT_EQ(count("sound", "particle.mp3"), 1);
    EXPECT_NE(find("winnerStars", step->nextButton), nullptr);
    EXPECT_TRUE(step->decorationPanel.nextShown);
    for (int i = 0; i < 3; ++i) tap(onDish(float(i * 5), -15));
    EXPECT_EQ(placed(), 9);
    // Toppings seven to nine also meet the count for Next, so the stars must be tied to its first
    // showing.
    EXPECT_EQ(count("sound", "particle.mp3"), 1) << "the stars come once";
    // Later toppings draw above earlier ones.
    const auto& kids = step->readyDough->getChildren();
    ASSERT_EQ(kids.size(), 9u);
    // Children with equal order draw in the order they were added, so the newest topping has to be
    // last.
    EXPECT_EQ(kids.back(), step->decorationPanel.placed.back());
}

TEST_F(ToppingPanel, WhileTheIngredientsBoardShowsTapsPlaceNothing) {
    openTab(1);
    tapNode(step->notesIcon);
    ASSERT_TRUE(step->ingredientsBoard->isVisible());
    clearTrace();
    // The input is off during the board, and an unlock then keeps it off; a
    // tap that reaches the step anyway places nothing.
    step->TouchStatus(true);
    EXPECT_FALSE(inputOn());
    // The listener is switched on directly, past the input lock, so that the tap tests the step's
    // own check for the open board.
    step->touchListener->setEnabled(true);
    tap(onDish());
    EXPECT_EQ(placed(), 0);
    EXPECT_TRUE(traced("sound").empty());
    // Sound and Home are guarded too.
    const bool soundBefore = Settings::instance().getBool(keys::kIsSound);
    // The handlers are called directly because a disabled button would not pass the tap on, and
    // the guard inside them would go untested.
    step->onSound(step->soundButton);
    EXPECT_EQ(Settings::instance().getBool(keys::kIsSound), soundBefore);
    step->onHome(step->homeButton);
    EXPECT_TRUE(traced("switch").empty());
}

TEST_F(ToppingPanel, TheBackKeyLocksTheListAndTheTabsToo) {
    throughIntro();
    key();
    ASSERT_NE(dialogAt(recipetest::kPromptZ), nullptr);
    EXPECT_EQ(dialogAt(recipetest::kPromptZ)->builtMode(), kExitPrompt);
    // `inputOn()` of the panel covers the list and tabs, the step's `inputEnabled()` the rest; the
    // prompt must turn off both.
    EXPECT_FALSE(step->decorationPanel.inputOn());
    EXPECT_FALSE(step->inputEnabled());
    closeDialog(dialogAt(recipetest::kPromptZ));
    frames(1);
    // The fixture's `inputOn()` needs both halves, so closing the prompt has to bring back the
    // panel and the step together.
    EXPECT_TRUE(inputOn());
}

}  // namespace
