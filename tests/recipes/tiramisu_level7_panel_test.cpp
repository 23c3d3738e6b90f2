// The decorating step's panel: each tab's own list, the locks on the keyed
// decorations, and the rewarded video that unlocks one of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/settings.h"
#include "test_helpers.h"
#include "tiramisu_level7_fixture.h"

using namespace eng;

namespace {

// Drives the panel by taps once the tabs have landed and input is on. Pressing a tab lays out its
// list and hides the others, and tapping an item either chooses it or, if it is locked, opens the
// video offer. Locks follow stored settings keys that are looked at frame by frame, which is why
// tests run a frame after setting one. The host's reward callback sets such a key, and the next
// tap then chooses the item. Set-up clears the trace last, so the fly-in's clicks are not counted.
class DecoratingPanel : public DecoratingFixture {
protected:
    void SetUp() override {
        DecoratingFixture::SetUp();
        throughFlyIn();
        clearTrace();
    }
};

// What one tab should show. The heights follow from the item count: innerHeight is 100 per item
// plus 50 and firstItemY lies 50 below that, so 13 items give 1350 and 1300.
struct TabCase {
    int tab;
    int items;
    float innerHeight;
    float firstItemY;
    const char* thumbnail;
};

TEST_F(DecoratingPanel, EachTabLaysOutItsOwnListBuiltAtItsFirstPress) {
    const TabCase cases[] = {
        {2, 16, 1650, 1600, "candy"},
        {3, 13, 1350, 1300, "fruit"},
        {1, 16, 1650, 1600, "sprinkle"},
    };
    bool first = true;
    for (const TabCase& c : cases) {
        SCOPED_TRACE(c.thumbnail);
        const std::size_t t = std::size_t(c.tab - 1);
        // This holds for tab 1 too, although its sixteen buttons exist from the start. Built
        // therefore means laid out by a press, not merely created.
        EXPECT_EQ(step->decorationPanel.built(c.tab), false);
        clearTrace();
        tapNode(tab(c.tab));
        EXPECT_EQ(count("sound", "button.mp3"), 1);
        EXPECT_EQ(step->decorationPanel.ToppingCategory, c.tab);
        EXPECT_TRUE(step->decorationPanel.built(c.tab));
        // Only the first press slides the panel in and the cake aside.
        EXPECT_EQ(step->decorationPanel.panel->getNumberOfRunningActions(), first ? 1u : 0u);
        EXPECT_EQ(step->plateSprite->getNumberOfRunningActions(), first ? 1u : 0u);
        first = false;
        wait(0.6);
        EXPECT_EQ(step->decorationPanel.panel->getPosition(), Vec2(88, 530));
        // The tag says that the panel is open, not which tab is: it is 1 for tabs 2 and 3 as well.
        // ToppingCategory holds the tab.
        EXPECT_EQ(step->decorationPanel.panel->getTag(), 1);

        EXPECT_EQ(step->decorationPanel.itemList->getInnerContainerSize().height, c.innerHeight);
        ASSERT_EQ(step->decorationPanel.itemButtons[t].size(), std::size_t(c.items));
        for (int n = 1; n <= c.items; ++n) {
            Button* b = item(c.tab, n);
            // Rows run downwards in steps of 100, so the last one is at y 100 in each list: 1600 -
            // 1500 for sixteen items, 1300 - 1200 for thirteen.
            EXPECT_EQ(b->getPosition(), Vec2(55, c.firstItemY - 100.f * float(n - 1))) << n;
            EXPECT_TRUE(b->isVisible());
            EXPECT_TRUE(b->isEnabled());
            EXPECT_EQ(b->getTag(), n);
            EXPECT_EQ(b->getLocalZOrder(), 10);
            EXPECT_EQ(b->getContentSize(), Size(decorating::kPanelW, 100));
        }
        for (int other = 1; other <= 3; ++other) {
            if (other == c.tab) continue;
            // On the first round this matters for the sprinkles, whose buttons already exist and
            // must not show through the candy list. A list not created yet has nothing to loop
            // over.
            for (Button* b : step->decorationPanel.itemButtons[std::size_t(other - 1)]) {
                EXPECT_FALSE(b->isVisible());
                EXPECT_FALSE(b->isEnabled());
            }
        }
    }
    // Three tabs have been pressed, but the plate has moved by 115 once. A shift at each press
    // would have put it at 689.
    EXPECT_EQ(step->plateSprite->getPosition(), Vec2(459, 355));
    EXPECT_EQ(step->cakeSprite->getPosition(), Vec2(459 + 46, 355 + 72));

    // A tab pressed again lays its list out again from the top, without
    // building it again.
    Button* kept = item(2, 9);
    step->decorationPanel.itemList->setInnerPosition({0, 0});
    pressTab(2);
    // The same pointer shows that the button was reused; a rebuilt list would also have lost its
    // place as the owner of pulses and locks.
    EXPECT_EQ(item(2, 9), kept);
    EXPECT_EQ(step->decorationPanel.itemButtons[1].size(), 16u);
    EXPECT_TRUE(kept->isVisible());
}

// Which item carries which lock: every key hides exactly the lock of the item
// it unlocks, and the free items carry none.
TEST_F(DecoratingPanel, TheOddItemsAreLockedAndEachKeyHidesItsOwnLock) {
    struct Tab {
        int tab;
        int items;
        int firstKey;
        int lastLocked;
    };
    const Tab tabs[] = {{1, 16, 18, 15}, {2, 16, 26, 15}, {3, 13, 34, 11}};
    // Gives the key that unlocks item n, or 0 for a free item. Integer division numbers the odd
    // items in turn: candy 5 has 26 + 5 / 2 = 28 and fruit 11 has 34 + 5 = 39. Fruit 13 is odd but
    // past lastLocked, so it gets 0.
    auto keyOf = [](const Tab& t, int n) { return n % 2 == 1 && n <= t.lastLocked ? t.firstKey + n / 2 : 0; };
    // The candy and fruit buttons exist only after their tab has been pressed, and the loops below
    // look at all three lists.
    for (const Tab& t : tabs) pressTab(t.tab);
    int locks = 0;
    for (const Tab& t : tabs) {
        SCOPED_TRACE(t.tab);
        for (int n = 1; n <= t.items; ++n) {
            Button* lock = lockOf(t.tab, n);
            ASSERT_EQ(lock != nullptr, keyOf(t, n) != 0) << "item " << n;
            if (!lock) continue;
            ++locks;
            EXPECT_EQ(lock->getParent(), item(t.tab, n));
            EXPECT_EQ(lock->getPosition(), Vec2(47, 30));
            EXPECT_EQ(lock->getLocalZOrder(), 10);
            // The lock takes no touches itself, so a tap on a locked item reaches the item, which
            // opens the offer.
            EXPECT_FALSE(lock->isTouchEnabled());
            EXPECT_TRUE(lock->isVisible());
        }
    }
    // The same 22 as the keys 18 to 39, so each key has one lock.
    EXPECT_EQ(locks, 8 + 8 + 6);

    // The keys stay set as the loop goes on. After key 28 the locks for 18 to 28 are hidden and
    // those from 29 on still show, so a key that hid a wrong lock would be caught at its own step.
    for (int key = 18; key <= 39; ++key) {
        SCOPED_TRACE("key " + std::to_string(key));
        Settings::instance().setBool(keys::playVideo(key), true);
        frames(1);
        for (const Tab& t : tabs) {
            for (int n = 1; n <= t.items; ++n) {
                const int k = keyOf(t, n);
                if (k == 0) continue;
                EXPECT_EQ(lockOf(t.tab, n)->isVisible(), k > key) << t.tab << "/" << n;
            }
        }
    }
}

TEST_F(DecoratingPanel, ALockedItemOffersTheVideoAndTheRewardUnlocksIt) {
    pressTab(2);
    // Drops the tab's click, so the one counted below comes from the item.
    clearTrace();
    tapItem(2, 5);
    EXPECT_EQ(count("sound", "button.mp3"), 1);
    // Candy 5 maps to 26 + 5 / 2 = 28. The reward call passes no key, so this number, set at the
    // tap, ties the video to the item.
    EXPECT_EQ(requestVideoItemIndex, 28);
    EXPECT_EQ(step->decorationPanel.selection(2), 2) << "not chosen before the video";
    RingAlertExtra* offer = dialogAt(recipetest::kPromptZ);
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->builtMode(), kVideoOffer);
    EXPECT_FALSE(inputOn());
    EXPECT_FALSE(step->decorationPanel.itemList->isEnabled());
    EXPECT_FALSE(step->decorationPanel.itemList->isTouchEnabled());
    for (int t = 1; t <= 3; ++t) EXPECT_FALSE(tab(t)->isTouchEnabled());
    key();
    EXPECT_EQ(AlertIndexEx, kVideoOffer) << "the back key is off while the offer shows";

    // Yes: the offer goes and the host is asked for the video.
    wait(1.0);
    tapNode(find("confirmButton", offer));
    EXPECT_EQ(hostCalls("loadAdcolony_Reward"), 1);
    wait(0.5);
    EXPECT_EQ(dialogAt(recipetest::kPromptZ), nullptr);
    EXPECT_TRUE(allInputOn());
    EXPECT_TRUE(lockOf(2, 5)->isVisible()) << "no reward yet";

    // The host reports the video watched: the lock goes on the next frame
    // and the item is chosen at the next tap.
    videoWatched();
    EXPECT_TRUE(Settings::instance().getBool(keys::playVideo(28)));
    EXPECT_FALSE(lockOf(2, 5)->isVisible());
    // Candy 7 has the next key, 29, and must stay locked: one video unlocks one item.
    EXPECT_TRUE(lockOf(2, 7)->isVisible());
    tapItem(2, 5);
    EXPECT_EQ(dialogAt(recipetest::kPromptZ), nullptr);
    EXPECT_EQ(step->decorationPanel.selection(2), 5);
    EXPECT_EQ(item(2, 5)->getNumberOfRunningActions(), 1u);
}

TEST_F(DecoratingPanel, AnOfferDeclinedLeavesTheItemLockedAndTheStepUsable) {
    pressTab(3);
    tapItem(3, 11);
    EXPECT_EQ(requestVideoItemIndex, 39);
    RingAlertExtra* offer = dialogAt(recipetest::kPromptZ);
    ASSERT_NE(offer, nullptr);
    wait(1.0);
    tapNode(find("closeButton", offer));
    wait(0.5);
    EXPECT_EQ(hostCalls("loadAdcolony_Reward"), 0);
    EXPECT_TRUE(allInputOn());
    EXPECT_TRUE(lockOf(3, 11)->isVisible());
    EXPECT_EQ(step->decorationPanel.selection(3), 2);
    // The two last fruits have no key.
    for (int n : {12, 13}) {
        tapItem(3, n);
        EXPECT_EQ(step->decorationPanel.selection(3), n);
        EXPECT_EQ(dialogAt(recipetest::kPromptZ), nullptr);
    }
}

TEST_F(DecoratingPanel, AVideoWatchedEarlierInTheRunUnlocksAtOnce) {
    // Watched before the candy list exists: its lock hides once it is built.
    Settings::instance().setBool(keys::playVideo(27), true);
    // Lets frames pass while there is no candy lock to hide, so the key must still take effect
    // when the list is created later.
    frames(2);
    tapNode(tab(2));
    ASSERT_NE(lockOf(2, 3), nullptr);
    // Checked straight after the press, before another wait, so the lock never shows on an item
    // already earned.
    EXPECT_FALSE(lockOf(2, 3)->isVisible());
    EXPECT_TRUE(lockOf(2, 1)->isVisible());
    // The panel is still sliding in; the tap needs its items at rest on the screen.
    wait(0.6);
    tapItem(2, 3);
    EXPECT_EQ(step->decorationPanel.selection(2), 3);
    EXPECT_EQ(dialogAt(recipetest::kPromptZ), nullptr);
}

TEST_F(DecoratingPanel, AChosenItemPulsesShowsTheHintAndEachTabKeepsItsChoice) {
    pressTab(1);
    tapItem(1, 4);
    EXPECT_EQ(step->decorationPanel.selection(1), 4);
    EXPECT_EQ(item(1, 4)->getNumberOfRunningActions(), 1u);
    Sprite* hand = step->handPointer[6];
    EXPECT_TRUE(hand->isVisible());
    EXPECT_FLOAT_EQ(hand->getRotation(), 180.f);
    EXPECT_FLOAT_EQ(hand->getPositionX(), 459 - 100);
    // The hand moves while it hints, so its height is only checked to within 10.
    EXPECT_NEAR(hand->getPositionY(), 355 + 180, 10.f);
    recipetest::expectHint(recipetest::hintSpot(hand, [this] { frames(1); }), {459 - 100, 355 + 180}, 180.f, false,
                           step->ratioX, "over the cake");
    // The pulse: down to 0.85 and back to 1 in 0.2 s legs, to the frame.
    float low = 1.f, high = 0.f;
    std::vector<int> lows;
    // A pulse takes 0.4 s, so 1.2 s has room for three and leaves at least two low points to
    // compare.
    for (int f = 0; f < framesOf(1.2); ++f) {
        frames(1);
        const float scale = item(1, 4)->getScaleX();
        low = std::min(low, scale);
        high = std::max(high, scale);
        if (std::abs(scale - 0.85f) < 1e-4f) lows.push_back(f);
    }
    EXPECT_NEAR(low, 0.85f, 1e-4f);
    EXPECT_NEAR(high, 1.f, 1e-4f);
    ASSERT_GE(lows.size(), 2u);
    // From one low point to the next is one leg up and one leg down, 0.4 s in all. Counting frames
    // catches a drift that the scale limits alone would miss.
    for (std::size_t i = 1; i < lows.size(); ++i) EXPECT_EQ(lows[i] - lows[i - 1], framesOf(0.4)) << i;

    tapItem(1, 16);  // past the key row: free
    EXPECT_EQ(step->decorationPanel.selection(1), 16);
    EXPECT_EQ(item(1, 4)->getNumberOfRunningActions(), 0u) << "the earlier choice stops pulsing";
    EXPECT_EQ(item(1, 16)->getNumberOfRunningActions(), 1u);

    pressTab(2);
    tapItem(2, 16);
    pressTab(1);
    EXPECT_EQ(step->decorationPanel.selection(1), 16);
    EXPECT_EQ(step->decorationPanel.selection(2), 16);
    // The fruit tab was never opened here, so it still has its starting choice.
    EXPECT_EQ(step->decorationPanel.selection(3), 2);
}

}  // namespace
