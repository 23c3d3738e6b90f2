// The serving scene's numbers, each checked at both sides of its edge: the
// timeline from the choice's close to the customer's arrival, the customer's
// idle times, the end of a meal, the again button's pulse and the way a
// served customer walks off; where the eraser, the crop, the customer and the
// again button sit on a tall screen; and the order the frozen copy draws its
// layers in, by a pixel where the plate lies on the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "engine/texture.h"
#include "recipes/common/DishSnapshot.h"
#include "serving_fixture.h"

using namespace eng;

namespace {

constexpr double kEdge = 2.0 / 60.0;  // two frames either side of an edge

class ServingNumbers : public ServingFixture {
protected:
    explicit ServingNumbers(Size visible = {768, 1024}) : ServingFixture(visible) {}

    // Game time from a mark set by `startClock`.
    void startClock() { origin_ = 0; }
    void advanceTo(double seconds) {
        const int target = framesOf(seconds);
        frames(target - origin_);
        origin_ = target;
    }
    // `holds` is false just before `at` and true just after.
    void expectEdge(double at, const std::function<bool()>& holds, const std::string& what) {
        SCOPED_TRACE(what);
        advanceTo(at - kEdge);
        EXPECT_FALSE(holds()) << "already at " << at - kEdge << " s";
        advanceTo(at + kEdge);
        EXPECT_TRUE(holds()) << "not yet at " << at + kEdge << " s";
    }
    bool near(Vec2 a, Vec2 b, float tolerance = 0.5f) const { return a.distance(b) <= tolerance; }

    int origin_ = 0;
};

TEST_F(ServingNumbers, FromTheCloseOfTheChoiceToTheCustomersArrival) {
    start(kDishPizza);
    answerChoice(kEatMode);
    frames(1);  // the close is consumed: everything below starts here
    startClock();
    ASSERT_NE(scene->customerSkeleton, nullptr);
    EXPECT_EQ(scene->customerSkeleton->getPosition(), Vec2(-300.f, 295.f));
    expectEdge(0.5, [&] { return count("sound", "maker_cake_fly_on_table.mp3") == 1; }, "the dish lands");
    expectEdge(2.0, [&] { return near(scene->plate->getPosition(), {384.f, 330.f}); }, "the plate slid in");
    EXPECT_TRUE(near(scene->dish->getPosition(), {389.f, 340.f}));
    EXPECT_TRUE(scene->revealTexture->isVisible()) << "frozen as the slide ends";
    // To the frame: the clock is fixed at 60 a second.
    int setOff = origin_;
    while (scene->customerSkeleton->getPositionX() <= -300.f && setOff < 300) {
        frames(1);
        ++setOff;
    }
    EXPECT_EQ(setOff, framesOf(2.1)) << "the customer sets off 2.1 s after the close";
    origin_ = setOff;
    expectEdge(3.6, [&] { return inputOn(); }, "the customer has arrived");
    EXPECT_EQ(scene->customerSkeleton->getPosition(), Vec2(255.f, 295.f));
}

TEST_F(ServingNumbers, TheCustomerIsIdleAgainAfterItsAnimationsOwnTime) {
    struct Case {
        int mode;
        double idleAfter;  // from the start of the animation
    };
    // Eating from the choice's close: 5 s; serving from a bite: 2 s.
    const Case cases[] = {{kEatMode, 5.0}, {kServeMode, 2.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        resetGameState();
        start(kDishPizza);
        answerChoice(c.mode);
        frames(1);
        if (c.mode == kServeMode) {
            ASSERT_GE(framesUntil([this] { return inputOn(); }, 5.0), 0);
            bite(dishCentre());  // the press starts the serve; the tap's second frame has run
            origin_ = 1;
        } else {
            startClock();
        }
        EXPECT_FALSE(scene->customerIdle);
        expectEdge(c.idleAfter, [&] { return scene->customerIdle; }, "idle again");
    }
}

TEST_F(ServingNumbers, TheMealEndsWithTheCheerThenAgainAndNextTogether) {
    start(kDishPizza);
    choose(kEatMode);
    bites(8);
    bite(dishCentre());  // the ninth, pressed one frame ago
    origin_ = 1;
    expectEdge(0.25, [&] { return count("sound", "cheer.mp3") == 1; }, "the cheer");
    expectEdge(4.25, [&] { return scene->nextButton->isVisible(); }, "Next shows");
    EXPECT_TRUE(scene->againButton->isVisible());
    EXPECT_GT(scene->againButton->getPositionY(), 1100.f) << "it comes down from above the top edge";
    expectEdge(5.25, [&] { return inputOn(); }, "the again button in place");
    EXPECT_NEAR(scene->againButton->getPositionY(), 355.f, 2.f);
    // Its bob: 340, 355, 370, 355, half a second each.
    const float bob[] = {340.f, 355.f, 370.f, 355.f, 340.f};
    for (int i = 0; i < 5; ++i) {
        advanceTo(5.25 + 0.5 * (i + 1));
        EXPECT_NEAR(scene->againButton->getPositionY(), bob[i], 0.6f) << i;
    }
}

TEST_F(ServingNumbers, TheAgainButtonPulsesThenRisesAndTheServedCustomerWalksOffRight) {
    start(kDishPizza);
    choose(kServeMode);
    finishMeal();
    const float standing = scene->customerSkeleton->getPositionX();
    tapNode(scene->againButton);  // pressed two frames ago
    origin_ = 2;
    Node* again = scene->againButton;
    struct Scale {
        double at;
        float x, y;
    };
    const Scale pulse[] = {{0.25, 0.9f, 1.f}, {0.5, 1.f, 0.9f}};
    for (const Scale& s : pulse) {
        advanceTo(s.at);
        EXPECT_NEAR(again->getScaleX(), s.x, 0.01f) << s.at;
        EXPECT_NEAR(again->getScaleY(), s.y, 0.01f) << s.at;
    }
    expectEdge(0.75, [&] { return scene->customerSkeleton->getPositionX() > standing; }, "the customer walks off");
    EXPECT_NEAR(again->getScaleX(), 1.f, 0.01f);
    EXPECT_NEAR(again->getScaleY(), 1.f, 0.01f);
    advanceTo(1.75 - kEdge);
    EXPECT_NEAR(scene->customerSkeleton->getPositionX(), 768.f - (768.f - standing) * 2.f / 60.f, 0.2f)
        << "on its way to the right edge";
    EXPECT_NEAR(again->getPositionY(), 1200.f - (1200.f - 355.f) * 2.f / 60.f, 0.2f) << "the button rises in 1 s";
    EXPECT_TRUE(again->isVisible());
    advanceTo(1.75 + kEdge);
    EXPECT_FALSE(again->isVisible());
    EXPECT_LT(scene->customerSkeleton->getPositionX(), 0.f) << "the next customer comes in from the left";
    expectEdge(3.25, [&] { return inputOn(); }, "the next customer has arrived");
}

// Next: down to 0.9 in 0.2 s, back in 0.2 s, faded out in 0.5 s, then the
// switch; its endless pulse between 0.95 and 1.05 before that.
TEST_F(ServingNumbers, NextsPulsesAndFadeBeforeTheSwitch) {
    start(kDishPizza);
    choose(kEatMode);
    finishMeal();
    Node* next = scene->nextButton;
    float lo = 1e9f, hi = -1e9f;
    for (int f = 0; f < 60; ++f) {
        frames(1);
        lo = std::min(lo, next->getScale());
        hi = std::max(hi, next->getScale());
    }
    EXPECT_NEAR(lo, 0.95f, 1e-3f);
    EXPECT_NEAR(hi, 1.05f, 1e-3f);
    clearTrace();
    press(worldCenter(next));
    release(worldCenter(next));
    origin_ = 0;
    float lowest = 1e9f;
    for (int f = 0; f < framesOf(0.4); ++f) {
        frames(1);
        lowest = std::min(lowest, next->getScale());
    }
    origin_ = framesOf(0.4);
    EXPECT_NEAR(lowest, 0.9f, 1e-3f);
    EXPECT_NEAR(next->getScale(), 1.f, 1e-3f);
    EXPECT_EQ(int(next->getOpacity()), 255);
    advanceTo(0.65);
    EXPECT_GT(int(next->getOpacity()), 0);
    EXPECT_LT(int(next->getOpacity()), 255);
    expectEdge(0.9, [&] { return !traced("switch").empty(); }, "the switch after the fade");
    EXPECT_EQ(int(next->getOpacity()), 0);
}

// Layers where the plate lies on the table: the copy has the plate there
// (background, table, plate, dish, in that order), not the table.
TEST_F(ServingNumbers, TheFrozenCopyDrawsThePlateOverTheTable) {
    start(kDishPizza);
    // A plate much wider than the dish, in a colour of its own.
    Image* picture = Image::create(400, 160);
    ASSERT_NE(picture, nullptr);
    auto& px = picture->pixels();
    for (std::size_t i = 0; i + 3 < px.size(); i += 4) {
        px[i] = 0;
        px[i + 1] = 0xff;
        px[i + 2] = 0;
        px[i + 3] = 0xff;
    }
    const std::string path = recipe::snapshotPath("plate_probe.png");
    ASSERT_TRUE(picture->savePng(path));
    Texture* plateTexture = Texture::fromFile(path);
    ASSERT_NE(plateTexture, nullptr);
    scene->plate->setTexture(plateTexture);
    choose(kEatMode);
    const Rect plate = scene->plate->getBoundingBox();
    const Rect dish = scene->dish->getBoundingBox();
    const Rect table = scene->table->getBoundingBox();
    const Vec2 onPlateOnly{plate.minX() + 10.f, plate.midY()};
    ASSERT_FALSE(dish.containsPoint(onPlateOnly));
    ASSERT_TRUE(table.containsPoint(onPlateOnly));
    EXPECT_EQ(copyAt(onPlateOnly), 0x00ff00ffu);
    EXPECT_EQ(copyAt(dishCentre()), kRed);
}

class ServingTall : public ServingNumbers {
protected:
    ServingTall() : ServingNumbers({1080, 1920}) {}
};

TEST_F(ServingTall, EraserCropCustomerAndAgainButtonSitByTheirRatios) {
    start(kDishPizza);
    const float rx = 1080.f / 768.f, ry = 1920.f / 1024.f, rm = std::min(rx, ry);
    EXPECT_FLOAT_EQ(scene->eraserSprite->getScaleX(), 2.f * rm);
    EXPECT_FLOAT_EQ(scene->eraserSprite->getScaleY(), 2.f * rm);
    EXPECT_EQ(scene->eraserSprite->getLocalZOrder(), -1);
    EXPECT_EQ(scene->topCrop->getPosition(), Vec2(384.f * rx, 1920.f - 255.f * ry));
    EXPECT_FLOAT_EQ(scene->topCrop->getScaleX(), rx);
    EXPECT_FLOAT_EQ(scene->topCrop->getScaleY(), ry);
    EXPECT_EQ(scene->topCrop->getLocalZOrder(), -1);
    EXPECT_EQ(scene->againButton->getPosition(), Vec2(540.f, 1200.f * ry));
    EXPECT_FLOAT_EQ(scene->againButton->getScale(), rm);
    EXPECT_EQ(scene->revealTexture->getPosition(), Vec2(540.f, 960.f));
    EXPECT_EQ(scene->revealTexture->getLocalZOrder(), 10);
    answerChoice(kServeMode);
    frames(1);
    EXPECT_EQ(scene->customerSkeleton->getPosition(), Vec2(-300.f * rx, 295.f * ry));
    EXPECT_FLOAT_EQ(scene->customerSkeleton->getScaleX(), rx);
    EXPECT_FLOAT_EQ(scene->customerSkeleton->getScaleY(), ry);
    ASSERT_GE(framesUntil([this] { return inputOn(); }, 5.0), 0);
    EXPECT_EQ(scene->customerSkeleton->getPosition(), Vec2(255.f * rx, 295.f * ry));
    EXPECT_EQ(scene->plate->getPosition(), Vec2(384.f * rx, 330.f * ry));
    EXPECT_EQ(scene->dish->getPosition(), Vec2(384.f * rx + 5.f * rm, 330.f * ry + 10.f * rm));
    EXPECT_FLOAT_EQ(scene->dish->getScaleX(), 1.f);
    EXPECT_FLOAT_EQ(scene->dish->getScaleY(), 0.6f);
    bite(dishCentre());
    EXPECT_EQ(scene->eraserSprite->getPosition(), dishCentre());
    finishMeal();
    EXPECT_EQ(scene->againButton->getPosition(), Vec2(384.f * rx, 355.f * ry));
    tapNode(scene->againButton);
    ASSERT_GE(framesUntil([this] { return scene->customerSkeleton->getPositionX() < 0.f; }, 3.0), 0);
    // It had walked right off to 768 across before the next one came.
    EXPECT_EQ(scene->customerSkeleton->getPositionY(), 295.f * ry);
}

// Every dish by FoodIndex as built (off the left edge) and where it slides
// to, on the tall screen; the backdrop; the arancini spoon's place, wait and
// fade.
TEST_F(ServingTall, DishesByFoodIndexFromTheirBuildToTheirPlaces) {
    const float rx = 1080.f / 768.f, ry = 1920.f / 1024.f, rm = std::min(rx, ry);
    struct Row {
        int dish;
        Vec2 plateBuilt, dishBuilt, plateAt, dishAt;
    };
    const Row rows[] = {
        {kDishPizza, {-400 * rx, 333 * ry}, {-400 * rx, 333 * ry + 10 * rm}, {384 * rx, 330 * ry},
         {384 * rx + 5 * rm, 330 * ry + 10 * rm}},
        {kDishTiramisu, {-400 * rx, 270 * ry}, {-400 * rx, 270 * ry + 78 * rm}, {339 * rx, 270 * ry},
         {339 * rx + 45 * rm, 270 * ry + 78 * rm}},
        {kDishArancini, {-400 * rx, 270 * ry}, {-400 * rx, 270 * ry + 78 * rm}, {384 * rx, 308 * ry},
         {384 * rx + rm, 308 * ry + 34 * rm}},
    };
    auto expectAt = [](const Node* n, Vec2 at, const char* what) {
        EXPECT_NEAR(n->getPositionX(), at.x, 1e-2f) << what;
        EXPECT_NEAR(n->getPositionY(), at.y, 1e-2f) << what;
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.dish);
        resetGameState();
        start(r.dish);
        expectAt(scene->background, {384 * rx, 512 * ry}, "background");
        EXPECT_FLOAT_EQ(scene->background->getScaleX(), rx);
        EXPECT_FLOAT_EQ(scene->background->getScaleY(), ry);
        expectAt(scene->table, {384 * rx, 273 * ry}, "table");
        EXPECT_EQ(scene->table->getLocalZOrder(), 2);
        EXPECT_EQ(scene->plate->getLocalZOrder(), 3);
        EXPECT_EQ(scene->dish->getLocalZOrder(), 3);
        expectAt(scene->plate, r.plateBuilt, "plate as built");
        expectAt(scene->dish, r.dishBuilt, "dish as built");
        EXPECT_FALSE(scene->plate->isVisible());
        answerChoice(kEatMode);
        frames(1);
        if (r.dish == kDishArancini) {
            Node* spoon = scene->getChildByName("spoon");
            ASSERT_NE(spoon, nullptr);
            EXPECT_EQ(spoon->getLocalZOrder(), 11);
            expectAt(spoon, {384 * rx, 308 * ry + 37 * rm}, "spoon");
            wait(2.0 - 3.0 / 60.0);
            EXPECT_EQ(int(spoon->getOpacity()), 0) << "it waits 2 s";
            wait(4.0 / 60.0);
            EXPECT_GT(int(spoon->getOpacity()), 0);
            EXPECT_LT(int(spoon->getOpacity()), 60);
            wait(0.5);
            EXPECT_EQ(int(spoon->getOpacity()), 255);
        } else {
            wait(2.0 + 2.0 / 60.0);
        }
        expectAt(scene->plate, r.plateAt, "plate in place");
        expectAt(scene->dish, r.dishAt, "dish in place");
    }
}

}  // namespace
