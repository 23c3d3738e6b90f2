// The decorating step as it is built and while its tabs fly in: no banner
// and no recipe card, the cake on its plate, the panel and the tabs off
// screen, the first list parked, the hidden markers on the cake, and input
// that comes on in two stages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/MyAds.h"
#include "app/ScreenManager.h"
#include "engine/director.h"
#include "tiramisu_level7_fixture.h"
#include "test_helpers.h"

using namespace eng;

namespace {

// Checks the decorating step right after it is built and during the seconds in which its tabs fly
// in. One parameterised test reads the freshly built nodes on three screen shapes, where positions
// scale per axis and sizes by a single ratio. The other tests run on the fixture's default 768 x
// 1024 screen, so their coordinates need no scaling. They move time on in small waits and rely on
// two separate switches, one for the panel with its tabs and list and one for the cake and the
// menu. The panel answers first, and a dialog opened in between must keep both off until it
// closes.
struct Screen {
    Size visible;
    float rx, ry, rm;
};

class DecoratingBuild : public DecoratingFixture, public ::testing::WithParamInterface<Screen> {
protected:
    DecoratingBuild() : DecoratingFixture(GetParam().visible) {}
    void beforeBuild() override {
        // The base call writes the pictures and adds their directory to the asset paths. It has to
        // happen before the step is built, because the step's sizes come from those pictures.
        DecoratingFixture::beforeBuild();
        // As the cocoa step leaves them.
        LevelNumber = 6;
        RingIndex = kPopupIdle;
    }
    // Turns a point of the 768 x 1024 design into a screen point, each axis by its own ratio. On
    // the 600 x 1024 screen s(384, 322) gives (300, 322). Sizes use rm instead, so that pictures
    // keep their shape.
    Vec2 s(float x, float y) const { return {x * GetParam().rx, y * GetParam().ry}; }
};

// Reads the step as set-up leaves it, without waiting first, so the values are starting values.
// The exception is the first tab, which is already moving.
TEST_P(DecoratingBuild, HidesTheBannerOpensNoCardAndSetsTheStage) {
    const float rm = GetParam().rm;
    EXPECT_EQ(running()->getName(), "Tiramisu_Level7");
    EXPECT_EQ(step->getName(), "Tiramisu_Level7");
    EXPECT_EQ(hostCalls("hideAd"), 1);
    EXPECT_EQ(hostCalls("showAd"), 0);
    EXPECT_EQ(hostCalls("loadAdmob"), 0);
    EXPECT_TRUE(AdManage);
    EXPECT_EQ(LevelNumber, 6) << "no card, so no page is written";
    EXPECT_EQ(AlertIndexEx, kNoExtraPopup);
    for (Node* child : step->getChildren()) EXPECT_EQ(dynamic_cast<RingAlertExtra*>(child), nullptr);
    Node* strip = step->getChildByTag(500);
    ASSERT_NE(dynamic_cast<MyAds*>(strip), nullptr);
    EXPECT_EQ(strip->getLocalZOrder(), 105);

    // No ingredients board and no notes icon in this step.
    EXPECT_EQ(step->notesIcon, nullptr);
    EXPECT_EQ(step->ingredientsBoard, nullptr);
    EXPECT_FLOAT_EQ(step->tableOffset, 0.f);
    EXPECT_EQ(step->background->pictureName(), "bg.png");
    EXPECT_EQ(step->table->pictureName(), "bg_table.png");
    EXPECT_EQ(step->table->getPosition(), s(384, 322));
    EXPECT_FLOAT_EQ(step->table->getScaleX(), GetParam().rx);
    EXPECT_FLOAT_EQ(step->table->getScaleY(), GetParam().ry);

    EXPECT_EQ(step->plateSprite->getPosition(), s(344, 355));
    EXPECT_FLOAT_EQ(step->plateSprite->getScaleX(), rm);
    // The cake's offset from the plate scales by rm, like the pictures, not by the axis ratios;
    // otherwise the cake would slide off its place on the plate. At 600 x 1024 the plate is at
    // (268.75, 355) and the cake at (304.6875, 411.25).
    EXPECT_EQ(step->cakeSprite->getPosition(), s(344, 355) + Vec2(46 * rm, 72 * rm));
    EXPECT_FLOAT_EQ(step->cakeSprite->getScaleX(), rm);
    EXPECT_EQ(step->cocoaLayer->getParent(), step->cakeSprite);
    EXPECT_EQ(step->cocoaLayer->getPosition(), Vec2(decorating::kCakeW / 2.f, decorating::kCakeH / 2.f));
    // The cocoa is a child of the cake and inherits its scale, so its own scale stays 1 on each
    // screen. A scale of rm here would shrink it twice.
    EXPECT_FLOAT_EQ(step->cocoaLayer->getScaleX(), 1.f);

    RenderTexture* canvas = step->snapshot.canvas();
    ASSERT_NE(canvas, nullptr);
    EXPECT_FALSE(canvas->isVisible());
    EXPECT_EQ(canvas->getLocalZOrder(), 10);
    // The canvas is the scaled cake plus a quarter, cut down to whole pixels. At rm 0.78125 the
    // width is 400 * 0.78125 * 1.25 = 390.625, so 390, and the height 312.5 becomes 312.
    EXPECT_EQ(canvas->pixelsWide(), int(float(decorating::kCakeW) * rm * 1.25f));
    EXPECT_EQ(canvas->pixelsHigh(), int(float(decorating::kCakeH) * rm * 1.25f));

    const recipe::DecorationPanel& panel = step->decorationPanel;
    EXPECT_EQ(panel.panel->getPosition(), s(-100, 530));
    // Tag 0 marks the panel as closed; pressing a tab changes it to 1.
    EXPECT_EQ(panel.panel->getTag(), 0);
    EXPECT_FLOAT_EQ(panel.panel->getScaleX(), rm);
    // The first tab leaves below the screen at once; the others wait.
    EXPECT_GT(tab(1)->getPositionY(), s(0, -200).y);
    EXPECT_LT(tab(1)->getPositionY(), s(0, 85).y);
    for (int t = 1; t <= 3; ++t) {
        if (t > 1) {
            // Waiting tabs stand 200 apart, at x 350 and 550 in design units. They land further
            // apart, at 385 and 640, so start and landing points must not be derived from each
            // other.
            EXPECT_EQ(tab(t)->getPosition(), s(150.f + 200.f * float(t - 1), -200)) << t;
        }
        EXPECT_EQ(tab(t)->getTag(), t);
        EXPECT_FLOAT_EQ(tab(t)->getScaleX(), rm);
    }
    EXPECT_EQ(panel.ToppingCategory, 0);
    // Each tab starts with item 2 chosen, though no tab is open yet. Item 2 carries no lock, so a
    // decoration can be placed before the player has picked one.
    for (int t = 1; t <= 3; ++t) EXPECT_EQ(panel.selection(t), 2);

    ScrollView* list = panel.itemList;
    EXPECT_EQ(list->getParent(), panel.panel);
    EXPECT_EQ(list->getPosition(), Vec2(23, 40));
    EXPECT_EQ(list->getLocalZOrder(), 10);
    EXPECT_EQ(list->getContentSize(), Size(decorating::kPanelW, decorating::kPanelH - 75));
    // Sixteen rows of 100 plus 50 make 1650. The view is 700 - 75 = 625 high, so the list has to
    // scroll.
    EXPECT_EQ(list->getInnerContainerSize(), Size(decorating::kPanelW, 1650));
    EXPECT_TRUE(list->isBounceEnabled());
    EXPECT_FALSE(list->isScrollBarEnabled());

    // The sprinkles exist, parked at the first slot; the others do not.
    ASSERT_EQ(panel.itemButtons[0].size(), 16u);
    for (int n = 1; n <= 16; ++n) {
        Button* b = item(1, n);
        // All sixteen buttons share one spot until their tab is pressed; the press spreads them
        // out 100 apart.
        EXPECT_EQ(b->getPosition(), Vec2(55, 1600)) << n;
        EXPECT_EQ(b->getTag(), n);
        EXPECT_EQ(b->getContentSize(), Size(decorating::kPanelW, 100));
        EXPECT_EQ(lockOf(1, n) != nullptr, n % 2 == 1 && n < 16) << n;
    }
    EXPECT_TRUE(panel.itemButtons[1].empty());
    EXPECT_TRUE(panel.itemButtons[2].empty());

    // Hands 0-4 small, 5 and 6 full size, all above the stage and hidden.
    for (int i = 0; i < 7; ++i) {
        EXPECT_FLOAT_EQ(step->handPointer[i]->getScaleX(), (i < 5 ? 0.7f : 1.f) * rm) << i;
        EXPECT_EQ(step->handPointer[i]->getLocalZOrder(), 12);
        EXPECT_FALSE(step->handPointer[i]->isVisible());
    }

    EXPECT_FALSE(step->nextButton->isVisible());
    EXPECT_FALSE(step->nextButton->isEnabled());
    EXPECT_EQ(step->nextButton->getPosition(), s(710, 830));
}

// The design size, a narrower screen and a shorter one. The ratios are width / 768, height / 1024
// and the smaller of the two, and must be worked out again by hand when a size changes.
INSTANTIATE_TEST_SUITE_P(Screens, DecoratingBuild,
                         ::testing::Values(Screen{{768, 1024}, 1.f, 1.f, 1.f},
                                           Screen{{600, 1024}, 0.78125f, 1.f, 0.78125f},
                                           Screen{{768, 768}, 1.f, 0.75f, 0.75f}));

// Adds no waiting of its own, so a test body begins while the tabs are still flying.
class DecoratingStart : public DecoratingFixture {};

TEST_F(DecoratingStart, TheMarkersLieHiddenOnTheCakeRimFirstThenInside) {
    // Must be fatal: marker(i) indexes the vector without a bounds check, and the loop below runs
    // to 57.
    ASSERT_EQ(step->placementMarker.size(), 57u);
    // Local to the cake, unscaled: 0-31 round the rim of its top, 32-56
    // inside that ring.
    const Vec2 points[57] = {
        {67.51642f, 280.7272f}, {66.5181f, 253.7717f},  {61.52628f, 227.8144f}, {57.53287f, 203.8538f},
        {52.54108f, 186.8817f}, {45.55258f, 168.9113f}, {71.50989f, 169.9097f}, {99.46384f, 170.908f},
        {125.4211f, 173.9031f}, {148.3834f, 173.9031f}, {172.3439f, 171.9064f}, {203.293f, 171.9064f},
        {233.2437f, 172.9047f}, {264.1927f, 172.9047f}, {294.1434f, 170.908f},  {325.0925f, 170.908f},
        {351.0498f, 168.9113f}, {349.0531f, 194.8685f}, {343.063f, 218.8292f},  {337.0728f, 241.7913f},
        {331.0826f, 269.7453f}, {328.0876f, 280.7272f}, {302.1303f, 280.7272f}, {277.1714f, 277.7322f},
        {253.2108f, 276.7339f}, {231.2469f, 277.7322f}, {205.2897f, 276.7339f}, {181.3291f, 277.7322f},
        {159.3653f, 276.7339f}, {137.4014f, 276.7339f}, {114.4392f, 275.7355f}, {92.47534f, 276.7339f},
        {99.6528f, 243.7305f},  {134.5953f, 243.7305f}, {165.5444f, 241.7339f}, {195.4951f, 240.7355f},
        {228.4409f, 241.7339f}, {258.3915f, 239.7371f}, {286.3455f, 240.7355f}, {307.311f, 244.7289f},
        {316.2963f, 204.7946f}, {283.3505f, 205.793f},  {253.3997f, 204.7946f}, {221.4524f, 204.7946f},
        {198.4901f, 204.7946f}, {170.5362f, 204.7946f}, {140.5854f, 205.793f},  {118.6216f, 205.793f},
        {107.6397f, 220.7684f}, {97.65613f, 223.7634f}, {85.67581f, 201.7996f}, {112.6315f, 203.7963f},
        {278.3587f, 244.7289f}, {239.4228f, 247.7239f}, {198.4901f, 246.7256f}, {168.5395f, 249.7206f},
        {188.5066f, 205.793f},
    };
    for (int i = 0; i < 57; ++i) {
        SCOPED_TRACE(i);
        Node* m = marker(i);
        EXPECT_EQ(m->getName(), "placementMarker" + std::to_string(i));
        EXPECT_EQ(m->getParent(), step->cakeSprite);
        recipetest::expectNear(m->getPosition(), points[i], "marker");
        EXPECT_EQ(m->getLocalZOrder(), 5);
        EXPECT_FALSE(m->isVisible());
        // The inner markers are half as large again. With the fixture's 20 x 20 picture they cover
        // 30 x 30, against 20 x 20 on the rim.
        EXPECT_FLOAT_EQ(m->getScaleX(), i < 32 ? 1.f : 1.5f);
        EXPECT_FLOAT_EQ(m->getScaleY(), i < 32 ? 1.f : 1.5f);
    }
}

// The waits add up to 0.45, 0.55, 1.05, 1.55, 1.95 and 2.05 s. Tab t sets off after 0.5 * (t - 1)
// s and has landed with a click half a second later, so each check falls just beside an event and
// a changed delay shows up.
TEST_F(DecoratingStart, TheTabsFlyInClickingWhileInputComesOnAfterTwoSeconds) {
    // The tabs and the list answer from the start; the cake and the menu
    // only once the tabs are in.
    EXPECT_TRUE(panelInputOn());
    EXPECT_FALSE(inputOn());
    EXPECT_EQ(count("sound", "button.mp3"), 0);

    wait(0.45);
    EXPECT_EQ(count("sound", "button.mp3"), 0);
    EXPECT_NE(tab(1)->getPosition(), Vec2(130, 85));
    EXPECT_EQ(tab(2)->getPosition(), Vec2(350, -200)) << "the second tab waits 0.5 s";
    wait(0.1);
    EXPECT_EQ(count("sound", "button.mp3"), 1);
    EXPECT_EQ(tab(1)->getPosition(), Vec2(130, 85));
    EXPECT_EQ(tab(3)->getPosition(), Vec2(550, -200)) << "the third tab waits 1 s";
    wait(0.5);
    EXPECT_EQ(count("sound", "button.mp3"), 2);
    EXPECT_EQ(tab(2)->getPosition(), Vec2(385, 85));
    wait(0.5);
    EXPECT_EQ(count("sound", "button.mp3"), 3);
    EXPECT_EQ(tab(3)->getPosition(), Vec2(640, 85));
    EXPECT_FALSE(inputOn());
    // This wait ends at about 1.95 s and the next at 2.05 s, which pins the unlocking to the
    // two-second mark.
    wait(0.4);
    EXPECT_FALSE(inputOn());
    wait(0.1);
    EXPECT_TRUE(allInputOn());
    wait(2.0);
    EXPECT_EQ(count("sound", "button.mp3"), 3) << "three clicks only";
}

TEST_F(DecoratingStart, ATabPressedWhileTheTabsFlyOpensThePanel) {
    // Long enough for the first tab to land, and well short of the two seconds at which the cake
    // and menu come on.
    wait(0.6);
    ASSERT_FALSE(inputOn());
    tapNode(tab(1));
    EXPECT_EQ(step->decorationPanel.ToppingCategory, 1);
    EXPECT_EQ(step->decorationPanel.panel->getTag(), 1);
    wait(0.6);
    EXPECT_EQ(step->decorationPanel.panel->getPosition(), Vec2(88, 530));
    // Opening the panel moves the plate 115 to the right, from 344 to 459. The cake moves with it
    // and keeps its offset of (46, 72).
    EXPECT_EQ(step->plateSprite->getPosition(), Vec2(459, 355));
    EXPECT_EQ(step->cakeSprite->getPosition(), Vec2(459 + 46, 355 + 72));
}

TEST_F(DecoratingStart, ALockedItemTappedWhileTheTabsFlyKeepsTheSceneLockedUnderTheOffer) {
    wait(0.6);
    tapNode(tab(1));
    wait(0.6);
    // A precondition of the test: at about 1.2 s the unlock is still to come. If input were
    // already on, the offer would never meet it.
    ASSERT_FALSE(inputOn()) << "the tabs are still flying";
    tapItem(1, 1);
    RingAlertExtra* offer = dialogAt(recipetest::kPromptZ);
    ASSERT_NE(offer, nullptr);
    ASSERT_EQ(offer->builtMode(), kVideoOffer);

    // The fly-in's unlock comes under the offer and leaves everything off.
    wait(1.0);
    // About 2.2 s have passed, so the unlock has had its turn while the offer was open.
    EXPECT_FALSE(inputOn());
    EXPECT_FALSE(panelInputOn());
    tap(onMarker(40));
    EXPECT_EQ(placed(), 0) << "nothing goes on the cake under the offer";

    // Declining gives input back.
    tapNode(find("closeButton", offer));
    wait(0.5);
    EXPECT_EQ(dialogAt(recipetest::kPromptZ), nullptr);
    EXPECT_TRUE(allInputOn());
    // The same tap as under the offer. That it now places a decoration shows the earlier zero came
    // from the lock and not from a badly aimed point.
    tap(onMarker(40));
    EXPECT_EQ(placed(), 1);
}

TEST_F(DecoratingStart, TheBackKeyWaitsForTheMenuAndItsPromptLocksEverything) {
    key();
    EXPECT_EQ(dialogAt(recipetest::kPromptZ), nullptr) << "the menu is off while the tabs fly";
    throughFlyIn();
    // Drops the three clicks of the tabs, so that the count of one below belongs to the prompt
    // alone.
    clearTrace();
    key();
    RingAlertExtra* prompt = dialogAt(recipetest::kPromptZ);
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->builtMode(), kExitPrompt);
    EXPECT_EQ(count("sound", "button.mp3"), 1);
    EXPECT_FALSE(inputOn());
    EXPECT_FALSE(panelInputOn());
    for (int t = 1; t <= 3; ++t) EXPECT_FALSE(tab(t)->isTouchEnabled());

    // The first close signal of this step only gives input back: no tool
    // turn starts.
    closeDialog(prompt);
    frames(1);
    EXPECT_TRUE(allInputOn());
    EXPECT_TRUE(step->toolsStarted);
    EXPECT_EQ(step->toolIndex, 0);
    EXPECT_EQ(RingIndex, kPopupIdle);
}

TEST_F(DecoratingStart, TheCocoaStepHandsItsSceneOverWithoutATransition) {
    // The traces below are compared as whole lists, so entries left from set-up would make them
    // fail.
    clearTrace();
    ScreenManager::goToScene(Tiramisu_Level7::createScene());
    EXPECT_EQ(traced("switch"), std::vector<std::string>{"goToScene"});
    frames(1);
    EXPECT_FALSE(director().isInTransition());
    EXPECT_EQ(running()->getName(), "Tiramisu_Level7");
    EXPECT_NE(running()->getChildByName("Tiramisu_Level7"), step) << "a new step";
    EXPECT_EQ(traced("scene"), std::vector<std::string>{"Tiramisu_Level7"});
}

}  // namespace
