// The decorating step's Next: the decorated cake saved as the picture the
// serving scene shows (read back from disk and checked pixel by pixel), the
// loading screen opened over the step, and the loading screen's hand-over
// to the serving scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/ScreenManager.h"
#include "engine/director.h"
#include "recipes/common/DishSnapshot.h"
#include "recipes/pizza/Pizza_Eat_Serve.h"
#include "tiramisu_level7_fixture.h"

using namespace eng;
using decorating::countNear;
using decorating::near;
using decorating::pixel;

namespace {

RefPtr<Image> readBack(const std::string& file) {
    const std::string path = recipe::snapshotPath(file);
    if (!Files::exists(path)) return {};
    return RefPtr<Image>(Image::fromPngFile(path));
}

class DecoratingSnapshot : public DecoratingFixture {
protected:
    void SetUp() override {
        DecoratingFixture::SetUp();
        throughFlyIn();
    }
    // One decoration of each tab on markers 40 (inside), 5 and 16 (rim),
    // and three more sprinkles, each given time to pop in; Next shows.
    void decorate() {
        pressTab(1);
        for (int m : {40, 33, 36, 54}) tap(onMarker(m));
        pressTab(2);
        tap(onMarker(5));
        pressTab(3);
        tap(onMarker(16));
        wait(0.15);
        ASSERT_TRUE(step->nextButton->isVisible());
    }
    // Where a point of the cake's own space lies in the saved picture: the
    // cake in the middle of a canvas a quarter larger, rows from the top.
    static std::pair<int, int> pictureSpot(Vec2 local) {
        const float marginX = decorating::kCakeW * 0.125f, marginY = decorating::kCakeH * 0.125f;
        const int height = int(decorating::kCakeH * 1.25f);
        return {int(marginX + local.x), int(float(height) - (marginY + local.y))};
    }
};

TEST_F(DecoratingSnapshot, NextOpensTheLoadingScreenAndSavesTheDecoratedCake) {
    decorate();
    adTypeIndex = kInterstitialCheck;  // as the tray layering step left it
    clearTrace();
    tapNode(step->nextButton);

    const auto sounds = traced("sound");
    ASSERT_FALSE(sounds.empty());
    EXPECT_EQ(sounds.front(), "button.mp3");
    EXPECT_EQ(loadingScreenTag, kDestPizzaEatServe);
    EXPECT_EQ(adTypeIndex, kInterstitialCheck) << "left for the loading screen";
    EXPECT_FALSE(inputOn());
    EXPECT_FALSE(panelInputOn());
    RingAlertExtra* loading = dialogAt(101);
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->getTag(), 101);
    EXPECT_EQ(loading->builtMode(), kLoadingScreen);
    EXPECT_EQ(step->nextButton->getNumberOfRunningActions(), 1u) << "no tap pulse: only its own";

    // The cake leaves the stage; a picture of it stands aside, under the
    // loading screen.
    EXPECT_FALSE(step->cakeSprite->isVisible());
    EXPECT_EQ(step->cakeSprite->getLocalZOrder(), -10);
    EXPECT_TRUE(step->plateSprite->isVisible());
    ASSERT_NE(step->snapshotPreview, nullptr);
    EXPECT_EQ(step->snapshotPreview->getParent(), step);
    EXPECT_EQ(step->snapshotPreview->getPosition(), Vec2(700, 555));
    EXPECT_TRUE(step->snapshotPreview->isFlippedY());
    EXPECT_LT(step->snapshotPreview->getLocalZOrder(), 101);

    // One file, the baked name the serving scene reads; no raw one.
    EXPECT_EQ(traced("file"), std::vector<std::string>{recipetest::kBakedSnapshotFile});
    EXPECT_FALSE(Files::exists(recipe::snapshotPath(recipetest::kRawSnapshotFile)));
    const RefPtr<Image> cake = readBack(recipetest::kBakedSnapshotFile);
    ASSERT_TRUE(cake);
    EXPECT_TRUE(cake->hasAlpha());
    ASSERT_EQ(cake->width(), 500);
    ASSERT_EQ(cake->height(), 400);

    struct Spot {
        int marker;
        decorating::Rgba colour;
    };
    const Spot spots[] = {{40, decorating::kSprinkle}, {33, decorating::kSprinkle}, {36, decorating::kSprinkle},
                          {54, decorating::kSprinkle}, {5, decorating::kCandy},     {16, decorating::kFruit}};
    for (const Spot& spot : spots) {
        const auto [x, y] = pictureSpot(marker(spot.marker)->getPosition());
        EXPECT_TRUE(near(pixel(*cake, x, y), spot.colour)) << "marker " << spot.marker << " at " << x << "," << y;
    }
    // Sprinkles at 0.7 (7 x 7 of 10 x 10), candy and fruit at 0.6.
    EXPECT_GE(countNear(*cake, decorating::kSprinkle), 4 * 36);
    EXPECT_LE(countNear(*cake, decorating::kSprinkle), 4 * 64);
    EXPECT_GE(countNear(*cake, decorating::kCandy), 25);
    EXPECT_LE(countNear(*cake, decorating::kCandy), 49);
    // The cocoa over the middle, the cake's rim round it, and an eighth of
    // the cake's size left clear on every side.
    EXPECT_TRUE(near(pixel(*cake, 250, 200), decorating::kCocoa));
    EXPECT_TRUE(near(pixel(*cake, 55, 200), decorating::kCake));
    EXPECT_TRUE(near(pixel(*cake, 250, 45), decorating::kCake));
    int clear = 0;
    for (int y = 0; y < cake->height(); ++y)
        for (int x = 0; x < cake->width(); ++x) clear += pixel(*cake, x, y).a == 0;
    EXPECT_EQ(clear, 500 * 400 - decorating::kCakeW * decorating::kCakeH);
    EXPECT_EQ(pixel(*cake, 49, 200).a, 0);
    EXPECT_EQ(pixel(*cake, 450, 200).a, 0);
    EXPECT_EQ(pixel(*cake, 250, 39).a, 0);
    EXPECT_EQ(pixel(*cake, 250, 360).a, 0);
}

// How long the loading screen runs before it switches to the serving scene.
struct LoadingCase {
    int interstitialCheck;
    double earliest, latest;  // seconds from Next to the switch
    long loadAdmob;
};

class DecoratingLoading : public DecoratingSnapshot, public ::testing::WithParamInterface<LoadingCase> {};

TEST_P(DecoratingLoading, TheLoadingScreenHandsOverToTheServingSceneWhichShowsThePicture) {
    const LoadingCase& c = GetParam();
    FoodIndex = kDishTiramisu;
    decorate();
    adTypeIndex = c.interstitialCheck;
    tapNode(step->nextButton);
    clearTrace();
    const int took = framesUntil([&] { return !traced("switch").empty(); }, 6.0);
    EXPECT_GE(took, framesOf(c.earliest));
    EXPECT_LE(took, framesOf(c.latest));
    EXPECT_EQ(count("host", "loadAdmob"), c.loadAdmob);
    EXPECT_EQ(adTypeIndex, kNoInterstitialCheck);
    EXPECT_EQ(traced("switch"), std::vector<std::string>{"onPizza_Eat_Serve"});

    ASSERT_LT(framesUntil([&] { return !director().isInTransition() && running()->getName() == "Pizza_Eat_Serve"; },
                          2.0),
              framesOf(2.0));
    Node* dish = find("dish");
    ASSERT_NE(dish, nullptr);
    EXPECT_EQ(dish->getContentSize(), Size(500, 400)) << "the serving scene shows the saved cake";
}

// With the check and no interstitial ready the bar runs to 99 % (498 ticks
// of 0.01 s); without it, it stops just past 40 % (203 ticks).
INSTANTIATE_TEST_SUITE_P(Check, DecoratingLoading,
                         ::testing::Values(LoadingCase{kInterstitialCheck, 4.9, 5.1, 1},
                                           LoadingCase{kNoInterstitialCheck, 1.9, 2.2, 0}));

TEST_F(DecoratingSnapshot, WithIsDebugNextWorksAtOnceAndSavesTheBareCake) {
    isDebug = true;
    ScreenManager::goToScene(Tiramisu_Level7::createScene());
    frames(1);
    step = dynamic_cast<Tiramisu_Level7*>(running()->getChildByName("Tiramisu_Level7"));
    ASSERT_NE(step, nullptr);
    throughFlyIn();
    ASSERT_TRUE(step->nextButton->isVisible());
    ASSERT_TRUE(step->nextButton->isEnabled());
    tapNode(step->nextButton);
    ASSERT_NE(dialogAt(101), nullptr);
    const RefPtr<Image> cake = readBack(recipetest::kBakedSnapshotFile);
    ASSERT_TRUE(cake);
    EXPECT_EQ(countNear(*cake, decorating::kCocoa), decorating::kCocoaW * decorating::kCocoaH);
    for (decorating::Rgba d : {decorating::kSprinkle, decorating::kCandy, decorating::kFruit, decorating::kOtherItem})
        EXPECT_EQ(countNear(*cake, d), 0);
}

// The picture is the cake texture's pixel size x ratioMin x 1.25, cut to
// whole pixels.
struct SizeCase {
    Size visible;
    int width, height;
};

class DecoratingSnapshotSize : public DecoratingFixture, public ::testing::WithParamInterface<SizeCase> {
protected:
    DecoratingSnapshotSize() : DecoratingFixture(GetParam().visible) {}
};

TEST_P(DecoratingSnapshotSize, ThePictureIsTheCakeAQuarterLarger) {
    step->onLevelCompleted(step->nextButton);
    frames(1);
    const RefPtr<Image> cake = readBack(recipetest::kBakedSnapshotFile);
    ASSERT_TRUE(cake);
    EXPECT_EQ(cake->width(), GetParam().width);
    EXPECT_EQ(cake->height(), GetParam().height);
    EXPECT_EQ(step->snapshot.canvas()->pixelsWide(), GetParam().width);
    EXPECT_EQ(step->snapshot.canvas()->pixelsHigh(), GetParam().height);
    // Centred: the cocoa's middle is the picture's middle.
    EXPECT_TRUE(near(pixel(*cake, GetParam().width / 2, GetParam().height / 2), decorating::kCocoa));
}

INSTANTIATE_TEST_SUITE_P(Screens, DecoratingSnapshotSize,
                         ::testing::Values(SizeCase{{768, 1024}, 500, 400}, SizeCase{{1536, 2048}, 1000, 800},
                                           SizeCase{{600, 1024}, 390, 312}, SizeCase{{768, 768}, 375, 300}));

}  // namespace
