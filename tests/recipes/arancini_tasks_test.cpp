// The arancini steps' numbered call-backs called by their numbers: each
// number does its own thing and its neighbours leave the pictures alone.
#include <array>
#include <functional>

#include "arancini_level2_fixture.h"
#include "arancini_level3_fixture.h"
#include "arancini_level5_fixture.h"

namespace {

using MixingTasks = MixingFixture;

TEST_F(MixingTasks, TwoRestsAndFivePoursTheShakerOfTheTurn) {
    throughCard();
    struct Row {
        int n;
        int toolIndex;
        std::function<eng::Sprite*(Arancini_Level2&)> shaker;
        const char* before;
        const char* after;
    };
    const auto salt = [](Arancini_Level2& s) { return s.saltShaker; };
    const auto pepper = [](Arancini_Level2& s) { return s.pepperShaker; };
    const Row rows[] = {
        {2, 1, salt, "pizza_salt3.png", "pizza_salt2.png"},
        {5, 1, salt, "pizza_salt2.png", "pizza_salt3.png"},
        {2, 2, pepper, "AR_screen2__pepper3.png", "AR_screen2__pepper2.png"},
        {5, 2, pepper, "AR_screen2__pepper2.png", "AR_screen2__pepper3.png"},
        // Only the shaker of the turn.
        {2, 2, salt, "pizza_salt3.png", "pizza_salt3.png"},
        {5, 1, pepper, "AR_screen2__pepper2.png", "AR_screen2__pepper2.png"},
        // Outside the shaker turns nothing.
        {2, 3, salt, "pizza_salt3.png", "pizza_salt3.png"},
        {5, 3, pepper, "AR_screen2__pepper2.png", "AR_screen2__pepper2.png"},
        // The neighbouring numbers are no pictures.
        {1, 1, salt, "pizza_salt3.png", "pizza_salt3.png"},
        {3, 1, salt, "pizza_salt3.png", "pizza_salt3.png"},
        {4, 2, pepper, "AR_screen2__pepper2.png", "AR_screen2__pepper2.png"},
        {6, 2, pepper, "AR_screen2__pepper2.png", "AR_screen2__pepper2.png"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "DelayTask(" << row.n << ") in turn " << row.toolIndex);
        eng::Sprite* shaker = row.shaker(*step);
        shaker->setTexture(row.before);
        step->toolIndex = row.toolIndex;
        step->DelayTask(row.n);
        EXPECT_EQ(shaker->pictureName(), row.after);
    }
}

// Eleven is one stroke of the spoon: the rice and its seasoning turn by 2
// degrees, the cheese and basil by 3; its neighbours turn nothing.
TEST_F(MixingTasks, ElevenIsOneStirTick) {
    throughCard();
    struct Row {
        int n;
        float rice, cheese;  // turned by
    };
    const Row rows[] = {{11, 2.f, 3.f}, {10, 0.f, 0.f}, {12, 0.f, 0.f}, {11, 2.f, 3.f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "DelayTask(" << row.n << ")");
        const float rice = step->riceLayer->getRotation();
        const float salt = step->saltLayer->getRotation();
        const float cheese = step->cheeseLayer->getRotation();
        step->DelayTask(row.n);
        EXPECT_FLOAT_EQ(step->riceLayer->getRotation(), rice + row.rice);
        EXPECT_FLOAT_EQ(step->saltLayer->getRotation(), salt + row.rice);
        EXPECT_FLOAT_EQ(step->cheeseLayer->getRotation(), cheese + row.cheese);
    }
}

using ShapingTasks = ShapingFixture;

TEST_F(ShapingTasks, TwoPutsTheHeapBackToItsScoopsInTheScoopTurns) {
    throughCard();
    constexpr const char* kMarker = "AR_screen3_plate_rice_7.png";
    struct Row {
        int n;
        int toolIndex;
        int scoopCount;
        const char* after;
    };
    const Row rows[] = {
        {2, 1, 0, "AR_screen3_plate_rice_1.png"},
        {2, 3, 1, "AR_screen3_plate_rice_2.png"},
        {2, 1, 4, "AR_screen3_plate_rice_5.png"},
        {2, 3, 5, "AR_screen3_plate_rice_6.png"},
        // The cheese and rolling turns carry no scoop.
        {2, 2, 1, kMarker},
        {2, 4, 2, kMarker},
        {2, 5, 2, kMarker},
        // The neighbouring numbers leave the heap alone.
        {3, 1, 0, kMarker},
        {4, 3, 1, kMarker},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "DelayTask(" << row.n << ") in turn " << row.toolIndex << " after "
                                        << row.scoopCount << " scoops");
        step->riceHeap->setTexture(kMarker);
        step->toolIndex = row.toolIndex;
        step->scoopCount = row.scoopCount;
        step->DelayTask(row.n);
        EXPECT_EQ(step->riceHeap->pictureName(), row.after);
    }
}

using CrumbTasks = CrumbFixture;

TEST_F(CrumbTasks, TwoPutsTheCopiesOnTheServingPlateBackInNumberOrder) {
    closeCard();
    struct Row {
        int n;
        std::array<int, 3> z;  // of copies 1, 2, 3 afterwards
    };
    const Row rows[] = {
        {2, {1, 2, 3}},
        // The neighbouring numbers leave the copies alone.
        {3, {7, 8, 9}},
        {4, {7, 8, 9}},
        {15, {7, 8, 9}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "DelayTask(" << row.n << ")");
        for (int b = 1; b <= 3; ++b) step->coatedCopy[std::size_t(b)]->setLocalZOrder(6 + b);
        step->DelayTask(row.n);
        for (int b = 1; b <= 3; ++b)
            EXPECT_EQ(step->coatedCopy[std::size_t(b)]->getLocalZOrder(), row.z[std::size_t(b - 1)]) << b;
    }
}

}  // namespace
