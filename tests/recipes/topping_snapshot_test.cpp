// The topping step's Next: the loading screen towards the oven step and the
// two dish pictures, written to the writable directory and read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "app/ScreenManager.h"
#include "engine/director.h"
#include "recipes/common/DishSnapshot.h"
#include "topping_fixture.h"

using namespace eng;
using topping::near;
using topping::pixel;

namespace {

// The fixture behind the picture tests: SetUp() has the step started before a test body runs, and
// the helpers turn offsets from the dish centre into taps and into the pixels to look at
// afterwards.
class ToppingSnapshot : public ToppingFixture {
protected:
    void SetUp() override {
        ToppingFixture::SetUp();
        start();
    }

    // The intro, the fruit tab, and toppings at `offsets` from the dish
    // centre (world units), each given time to pop in.
    void topWith(const std::vector<Vec2>& offsets) {
        // Only taps and waits: the callers run throughIntro() and pressTab() first. The one wait
        // comes after the last tap, so earlier toppings get at least as long.
        for (const Vec2& d : offsets) tap(onDish(d.x, d.y));
        wait(0.15);
    }
    void pressNext() {
        // A fatal assertion in a helper leaves only the helper: with Next hidden no tap is made,
        // but the calling test goes on.
        ASSERT_TRUE(step->nextButton->isVisible());
        tapNode(step->nextButton);
    }

    // Gives a null pointer when the file is absent, so callers assert the result before they read
    // pixels.
    static RefPtr<Image> readBack(const std::string& file) {
        const std::string path = recipe::snapshotPath(file);
        if (!Files::exists(path)) return {};
        return RefPtr<Image>(Image::fromPngFile(path));
    }
    // Where a topping placed at `offset` from the dish centre lies in a
    // picture of the dish (upright rows, 1:1 on a ratioMin 1 screen).
    static std::pair<int, int> pictureSpot(Vec2 offset) {
        // World y grows upwards and picture rows grow downwards, hence the minus. In a 100 x 80
        // picture the offset {-14, 15} lands at column 36, row 25.
        return {int(topping::kDishW / 2 + offset.x), int(topping::kDishH / 2 - offset.y)};
    }
};

// Neighbours in a row are at least 12 apart and the rows 15 apart, so even the 10 x 10 twins don't
// overlap. The pixel counts below can therefore be multiplied by the number of toppings.
const std::vector<Vec2> kSix = {{-20, 0}, {-8, 0}, {4, 0}, {16, 0}, {-14, 15}, {10, 15}};
const std::vector<Vec2> kTwoMore = {{-10, -15}, {14, -15}};

// The trace is cleared just before the tap, so the sounds and files checked below are those that
// Next sets off.
TEST_F(ToppingSnapshot, NextOpensTheLoadingScreenThenSavesTheRawAndTheBakedPizza) {
    throughIntro();
    pressTab(1);
    topWith(kSix);
    topWith(kTwoMore);  // placed after Next showed: in both pictures too
    clearTrace();
    tapNode(step->nextButton);

    // Next leaves this check pending; the loading screen test below sees it replaced by
    // kNoInterstitialCheck once the bar has run.
    EXPECT_EQ(adTypeIndex, kInterstitialCheck);
    EXPECT_EQ(loadingScreenTag, kDestPizzaLevel5);
    EXPECT_FALSE(step->inputEnabled());
    EXPECT_FALSE(step->decorationPanel.inputOn());
    RingAlertExtra* loading = dialogAt(101);
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->getTag(), 101);
    EXPECT_EQ(loading->builtMode(), kLoadingScreen);
    const auto sounds = traced("sound");
    ASSERT_FALSE(sounds.empty());
    EXPECT_EQ(sounds.front(), "button.mp3");
    EXPECT_EQ(step->nextButton->getNumberOfRunningActions(), 1u) << "no tap pulse: only its own";

    // Dough gone from the plate, plate stays, two previews stand aside.
    EXPECT_FALSE(step->readyDough->isVisible());
    EXPECT_EQ(step->readyDough->getLocalZOrder(), -10);
    EXPECT_TRUE(step->doughPlate->isVisible());
    EXPECT_FALSE(step->bakedTwin->isVisible());
    EXPECT_EQ(step->bakedTwin->getLocalZOrder(), -10);
    ASSERT_EQ(step->snapshotPreviews.size(), 2u);
    for (Sprite* preview : step->snapshotPreviews) {
        EXPECT_EQ(preview->getPosition(), Vec2(700, 555));
        EXPECT_TRUE(preview->isFlippedY());
        EXPECT_EQ(preview->getParent(), step);
    }
    // Comparing whole lists fixes the order and also that each file is written exactly once.
    EXPECT_EQ(traced("file"), (std::vector<std::string>{recipetest::kRawSnapshotFile, recipetest::kBakedSnapshotFile}));

    const RefPtr<Image> raw = readBack(recipetest::kRawSnapshotFile);
    const RefPtr<Image> baked = readBack(recipetest::kBakedSnapshotFile);
    ASSERT_TRUE(raw && baked);
    for (const RefPtr<Image>* image : {&raw, &baked}) {
        EXPECT_EQ((*image)->width(), topping::kDishW);
        EXPECT_EQ((*image)->height(), topping::kDishH);
    }
    // Each topping is looked up at the same pixel in both pictures: {-20, 0} gives (30, 40), which
    // must be a topping in the raw one and its twin in the baked one.
    std::vector<Vec2> all = kSix;
    all.insert(all.end(), kTwoMore.begin(), kTwoMore.end());
    for (const Vec2& d : all) {
        const auto [x, y] = pictureSpot(d);
        EXPECT_TRUE(near(pixel(*raw, x, y), topping::kTopping)) << "raw topping at " << x << "," << y;
        EXPECT_TRUE(near(pixel(*baked, x, y), topping::kTwin)) << "baked twin at " << x << "," << y;
    }
    // Between the toppings: the raw dough, and the baked base.
    EXPECT_TRUE(near(pixel(*raw, 3, 3), topping::kDough));
    // Sampled further in than the raw dough, because the baked base has transparent corners.
    EXPECT_TRUE(near(pixel(*baked, 10, 10), topping::kBaked));
    // Each picture holds its own dish only.
    EXPECT_EQ(topping::countNear(*raw, topping::kBaked), 0);
    EXPECT_EQ(topping::countNear(*raw, topping::kTwin), 0);
    EXPECT_EQ(topping::countNear(*baked, topping::kDough), 0);
    EXPECT_EQ(topping::countNear(*baked, topping::kTopping), 0);
    // The toppings at 0.7 (7 x 7 of their 10 x 10), the twins at 1.
    const int toppingPixels = topping::countNear(*raw, topping::kTopping);
    // The bounds allow one pixel either way on the 7 x 7 side: 6 x 6 = 36 to 8 x 8 = 64 each, so
    // 288 to 512 for eight toppings.
    EXPECT_GE(toppingPixels, int(all.size()) * 36);
    EXPECT_LE(toppingPixels, int(all.size()) * 64);
    // At least 9 x 9 = 81 pixels for each full-size twin, 648 for eight.
    EXPECT_GE(topping::countNear(*baked, topping::kTwin), int(all.size()) * 81);
}

// The tap is split into press and release so that the work can be pinned to a frame: nothing on
// the press, one preview right after the release, both files and both previews one frame later.
TEST_F(ToppingSnapshot, BothPicturesAreWrittenRawFirstByTheFrameAfterNext) {
    throughIntro();
    pressTab(2);
    topWith(kSix);
    clearTrace();
    press(worldCenter(step->nextButton));
    frames(1);
    EXPECT_TRUE(traced("file").empty());
    release(worldCenter(step->nextButton));
    EXPECT_EQ(step->snapshotPreviews.size(), 1u) << "the raw capture runs in the Next handler itself";
    frames(1);
    EXPECT_EQ(traced("file"), (std::vector<std::string>{recipetest::kRawSnapshotFile, recipetest::kBakedSnapshotFile}));
    EXPECT_EQ(step->snapshotPreviews.size(), 2u);
    // The baked base has transparent corners: the canvas was cleared of the
    // raw dough before it was drawn.
    const RefPtr<Image> baked = readBack(recipetest::kBakedSnapshotFile);
    ASSERT_TRUE(baked);
    EXPECT_EQ(topping::countNear(*baked, topping::kDough), 0);
    // The alpha is compared exactly: raw dough left on the canvas would show here, since the raw
    // picture has dough at this same pixel.
    EXPECT_EQ(pixel(*baked, 1, 1).a, 0);
    const RefPtr<Image> raw = readBack(recipetest::kRawSnapshotFile);
    ASSERT_TRUE(raw);
    EXPECT_TRUE(near(pixel(*raw, 1, 1), topping::kDough));
}

TEST_F(ToppingSnapshot, TheLoadingScreenLeavesForTheOvenStepWithBothFilesOnDisk) {
    throughIntro();
    pressTab(1);
    topWith(kSix);
    clearTrace();
    tapNode(step->nextButton);
    // No interstitial ready: the bar runs to 99 % (498 ticks of 0.01 s).
    wait(4.9);
    // 498 ticks take 4.98 s, so 4.9 s ends just before the switch, when both files must already
    // exist. The further 0.2 s passes it.
    EXPECT_TRUE(traced("switch").empty());
    EXPECT_TRUE(Files::exists(recipe::snapshotPath(recipetest::kRawSnapshotFile)));
    EXPECT_TRUE(Files::exists(recipe::snapshotPath(recipetest::kBakedSnapshotFile)));
    wait(0.2);
    const auto hostCalls = traced("host");
    // Exact counts, so a request repeated on every tick of the bar would fail.
    EXPECT_EQ(std::count(hostCalls.begin(), hostCalls.end(), "isAvailAd"), 1);
    EXPECT_EQ(std::count(hostCalls.begin(), hostCalls.end(), "loadAdmob"), 1);
    EXPECT_EQ(adTypeIndex, kNoInterstitialCheck);
    EXPECT_EQ(traced("switch"), std::vector<std::string>{"onPizza_Level5"});
}

// Both pictures take the plate picture's pixel size times ratioMin, cut to
// whole pixels.
struct SizeCase {
    Size visible;
    int width, height;
};

class SnapshotSize : public ToppingFixture, public ::testing::WithParamInterface<SizeCase> {
protected:
    // The size goes in through the constructor, which gtest runs before SetUp(). GetParam() is
    // static, so it can be used before the parameter base is constructed.
    SnapshotSize() : ToppingFixture(GetParam().visible) {}
};

TEST_P(SnapshotSize, BothPicturesHaveThePlateSizeTimesRatioMin) {
    start();
    // The handler is called directly, as no topping is placed here. Two frames then cover the
    // baked picture, which comes a frame after the raw one.
    step->onLevelCompleted(step->nextButton);
    frames(2);
    for (const char* file : {recipetest::kRawSnapshotFile, recipetest::kBakedSnapshotFile}) {
        SCOPED_TRACE(file);
        RefPtr<Image> image(Image::fromPngFile(recipe::snapshotPath(file)));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width(), GetParam().width);
        EXPECT_EQ(image->height(), GetParam().height);
        EXPECT_TRUE(image->hasAlpha());
    }
    EXPECT_EQ(step->snapshot.canvas()->pixelsWide(), GetParam().width);
    EXPECT_EQ(step->snapshot.canvas()->pixelsHigh(), GetParam().height);
}

// The expected sizes fit a 100 x 80 plate and the smaller of width / 768 and height / 1024. For
// 600 x 1024 that is 0.78125: 78.125 x 62.5, cut to 78 x 62.
INSTANTIATE_TEST_SUITE_P(Screens, SnapshotSize,
                         ::testing::Values(SizeCase{{768, 1024}, 100, 80}, SizeCase{{1536, 2048}, 200, 160},
                                           SizeCase{{600, 1024}, 78, 62}, SizeCase{{768, 768}, 75, 60}));

TEST_F(ToppingSnapshot, ASecondPizzaOverwritesBothFilesAndIsReadFreshFromDisk) {
    throughIntro();
    pressTab(1);
    topWith(kSix);
    tapNode(step->nextButton);
    frames(2);
    // A reader of the first pizza; the engine's cache now holds that picture
    // under the file's path.
    RefPtr<Texture> cachedFirst(TextureCache::instance().get(recipe::snapshotPath(recipetest::kRawSnapshotFile)));
    // Holding this reference keeps the first texture alive, so its address can't be reused and the
    // pointer comparison further down means something.
    ASSERT_TRUE(cachedFirst);

    ScreenManager::onPizza_Level4();
    frames(1);
    ASSERT_TRUE(waitFor([&] { return !director().isInTransition() && running()->getName() == "Pizza_Level4"; }, 2.0));
    // The new scene has its own layer, so step must be fetched again before any helper uses it.
    step = dynamic_cast<Pizza_Level4*>(running()->getChildByName("Pizza_Level4"));
    ASSERT_NE(step, nullptr);
    throughIntro();
    pressTab(1);
    topWith({{0, 0}});
    step->onLevelCompleted(step->nextButton);
    frames(2);

    const RefPtr<Image> raw(Image::fromPngFile(recipe::snapshotPath(recipetest::kRawSnapshotFile)));
    ASSERT_TRUE(raw);
    const int one = topping::countNear(*raw, topping::kTopping);
    EXPECT_GT(one, 0);
    // Six toppings would give at least 6 x 36 = 216 pixels, well above this limit.
    EXPECT_LE(one, 64) << "one topping, not the first pizza's six";

    Sprite* shown = recipe::loadSnapshot(recipetest::kRawSnapshotFile);
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(shown->getTexture(), nullptr);
    EXPECT_NE(shown->getTexture(), cachedFirst.get());
    RefPtr<Image> seen(shown->getTexture()->newImage());
    ASSERT_TRUE(seen);
    // A different texture alone proves little; the equal count shows that it holds the second
    // pizza's picture.
    EXPECT_EQ(topping::countNear(*seen, topping::kTopping), one);
}

// loadSnapshot() must return a sprite even when there is no picture, with zero size, so a caller
// can use the result without a null check. The first half relies on no baked file being on disk
// yet.
TEST_F(ToppingSnapshot, AMissingOrBrokenSnapshotShowsNothingAndDoesNotFail) {
    Sprite* missing = recipe::loadSnapshot(recipetest::kBakedSnapshotFile);
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->getContentSize(), Size(0, 0));

    // The unnamed stream is destroyed at the end of this statement, which closes the file before
    // loadSnapshot() reads it.
    std::ofstream(recipe::snapshotPath(recipetest::kBakedSnapshotFile), std::ios::binary) << "\x89PNG not really";
    Sprite* broken = recipe::loadSnapshot(recipetest::kBakedSnapshotFile);
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(broken->getContentSize(), Size(0, 0));
}

}  // namespace
