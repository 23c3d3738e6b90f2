// Hit tests treat the boundary as inside; transforms and their inverses.
#include <gtest/gtest.h>

#include "engine/geometry.h"

namespace eng {
namespace {

struct PointCase {
    Vec2 p;
    bool inside;
};

TEST(CoreGeometry, ContainsPointIsClosedOnEveryEdgeAndCorner) {
    const Rect r{10, 20, 30, 40};  // x 10..40, y 20..60
    const PointCase cases[] = {
        {{10, 20}, true},     {{40, 60}, true},    {{10, 60}, true},    {{40, 20}, true},  // corners
        {{25, 20}, true},     {{25, 60}, true},    {{10, 40}, true},    {{40, 40}, true},  // edges
        {{25, 40}, true},                                                                   // inside
        {{9.99f, 40}, false}, {{40.01f, 40}, false}, {{25, 19.99f}, false}, {{25, 60.01f}, false},
        {kUnreachablePoint, false},
    };
    for (const auto& c : cases) EXPECT_EQ(r.containsPoint(c.p), c.inside) << c.p.x << "," << c.p.y;
}

TEST(CoreGeometry, ZeroSizedRectContainsOnlyItsOrigin) {
    const Rect r{5, 5, 0, 0};
    EXPECT_TRUE(r.containsPoint({5, 5}));
    EXPECT_FALSE(r.containsPoint({5.001f, 5}));
}

struct RectCase {
    Rect other;
    bool hit;
};

TEST(CoreGeometry, RectanglesThatOnlyTouchIntersect) {
    const Rect r{0, 0, 10, 10};
    const RectCase cases[] = {
        {{10, 0, 5, 5}, true},       // touches the right edge
        {{-5, 0, 5, 5}, true},       // touches the left edge
        {{0, 10, 5, 5}, true},       // touches the top edge
        {{0, -5, 5, 5}, true},       // touches the bottom edge
        {{10, 10, 5, 5}, true},      // touches a corner only
        {{2, 2, 2, 2}, true},        // inside
        {{-5, -5, 20, 20}, true},    // around
        {{10.01f, 0, 5, 5}, false},  // just apart
        {{0, -5.01f, 5, 5}, false},
        {{11, 11, 1, 1}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(r.intersectsRect(c.other), c.hit) << c.other.origin.x << "," << c.other.origin.y;
        EXPECT_EQ(c.other.intersectsRect(r), c.hit) << "symmetry";
    }
}

struct CircleCase {
    Vec2 center;
    float radius;
    bool hit;
};

TEST(CoreGeometry, BoxAgainstCircleCountsATouchOfTheBoundary) {
    const Rect r{0, 0, 10, 10};
    const CircleCase cases[] = {
        {{15, 5}, 5, true},        // touches the right edge exactly
        {{5, -3}, 3, true},        // touches the bottom edge exactly
        {{13, 14}, 5, true},       // touches the corner (10,10) exactly: 3-4-5
        {{13, 14}, 4.99f, false},  // just short of the corner
        {{15.01f, 5}, 5, false},   // just apart from the edge
        {{5, 5}, 1, true},         // centre inside the box
        {{5, 5}, 0, true},         // a point inside
        {{10, 5}, 0, true},        // a point on the edge
        {{20, 20}, 5, false},
        {{5, 5}, -1, false},       // negative radius hits nothing
    };
    for (const auto& c : cases)
        EXPECT_EQ(r.intersectsCircle(c.center, c.radius), c.hit)
            << c.center.x << "," << c.center.y << " r" << c.radius;
}

TEST(CoreGeometry, UnionHoldsBoth) {
    EXPECT_EQ(Rect(0, 0, 1, 1).unionWith(Rect(5, -2, 1, 1)), Rect(0, -2, 6, 3));
}

TEST(CoreGeometry, PositiveRotationTurnsClockwiseOnScreen) {
    // y is up, so clockwise takes +x towards -y.
    Vec2 p = Affine::rotation(90).apply({1, 0});
    EXPECT_FLOAT_EQ(p.x, 0.f);
    EXPECT_FLOAT_EQ(p.y, -1.f);
    Vec2 q = Affine::rotation(-90).apply({1, 0});
    EXPECT_FLOAT_EQ(q.x, 0.f);
    EXPECT_FLOAT_EQ(q.y, 1.f);
    Vec2 h = Affine::rotation(45).apply({0, 1});
    EXPECT_NEAR(h.x, 0.70710678f, 1e-6);
    EXPECT_NEAR(h.y, 0.70710678f, 1e-6);
}

TEST(CoreGeometry, CompositionAppliesRightOperandFirst) {
    Affine t = Affine::translation(10, 0);
    Affine s = Affine::scale(2, 3);
    EXPECT_EQ((t * s).apply({1, 1}), Vec2(12, 3));  // scale, then move
    EXPECT_EQ((s * t).apply({1, 1}), Vec2(22, 3));  // move, then scale
}

TEST(CoreGeometry, InverseUndoesTheTransform) {
    Affine m = Affine::translation(5, -7) * Affine::rotation(30) * Affine::scale(2, 0.5f);
    ASSERT_TRUE(m.isInvertible());
    Vec2 back = m.inverse().apply(m.apply({3, 4}));
    EXPECT_NEAR(back.x, 3.f, 1e-4);
    EXPECT_NEAR(back.y, 4.f, 1e-4);
}

TEST(CoreGeometry, SingularInverseSendsEveryPointOutOfReach) {
    const Affine singular[] = {Affine::scale(0, 0), Affine::scale(0, 1), Affine::scale(2, 0),
                               Affine{1, 2, 2, 4, 0, 0}};
    const Rect huge{-1e6f, -1e6f, 2e6f, 2e6f};
    for (const Affine& m : singular) {
        EXPECT_FALSE(m.isInvertible());
        Vec2 p = m.inverse().apply({1, 1});
        EXPECT_EQ(p, kUnreachablePoint);
        EXPECT_FALSE(huge.containsPoint(p));
    }
}

TEST(CoreGeometry, TransformedRectIsTheBoxOfItsCorners) {
    Rect box = Affine::rotation(90).apply(Rect{0, 0, 10, 20});
    EXPECT_EQ(box, Rect(0, -10, 20, 10));
    Rect r45 = Affine::rotation(45).apply(Rect{-1, -1, 2, 2});
    EXPECT_NEAR(r45.size.width, 2.f * std::sqrt(2.f), 1e-5);
    EXPECT_NEAR(r45.size.height, 2.f * std::sqrt(2.f), 1e-5);
}

}  // namespace
}  // namespace eng
