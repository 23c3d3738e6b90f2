/*
 * Tests axis-aligned boxes for overlap and builds, combines, applies and inverts 2D affine
 * transforms. A box is a corner plus a size, and its tests count the edges as inside. A transform
 * maps x to a*x + c*y + tx and y to b*x + d*y + ty, and rotation, operator* and inverse all rely
 * on that layout.
 */
#include "engine/geometry.h"

#include <algorithm>

namespace eng {

bool Rect::containsPoint(Vec2 p) const {
    return p.x >= minX() && p.x <= maxX() && p.y >= minY() && p.y <= maxY();
}

// Touching edges count: boxes spanning 0 to 10 and 10 to 20 on x intersect, since 10 < 10 is
// false.
bool Rect::intersectsRect(const Rect& o) const {
    return !(maxX() < o.minX() || o.maxX() < minX() || maxY() < o.minY() || o.maxY() < minY());
}

bool Rect::intersectsCircle(Vec2 c, float radius) const {
    // Squaring below would make a negative radius positive, so it is refused here; zero still
    // tests the centre as a point.
    if (radius < 0.f) return false;
    // Distance from the centre to the nearest point of the box, in double so
    // an exact touch is not lost to rounding of the squares.
    double nx = std::clamp(static_cast<double>(c.x), static_cast<double>(minX()), static_cast<double>(maxX()));
    double ny = std::clamp(static_cast<double>(c.y), static_cast<double>(minY()), static_cast<double>(maxY()));
    double dx = c.x - nx, dy = c.y - ny;
    double r = radius;
    return dx * dx + dy * dy <= r * r;
}

Rect Rect::unionWith(const Rect& o) const {
    float x0 = std::min(minX(), o.minX()), y0 = std::min(minY(), o.minY());
    float x1 = std::max(maxX(), o.maxX()), y1 = std::max(maxY(), o.maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

Affine Affine::translation(float x, float y) { return {1.f, 0.f, 0.f, 1.f, x, y}; }

Affine Affine::scale(float sx, float sy) { return {sx, 0.f, 0.f, sy, 0.f, 0.f}; }

Affine Affine::rotation(float degrees) {
    // Quarter turns are exact so rotated boxes keep integral edges.
    double deg = std::fmod(static_cast<double>(degrees), 360.0);
    // fmod keeps the sign, so -90 stays -90 and becomes 270 here, which reaches its exact branch
    // below.
    if (deg < 0) deg += 360.0;
    float s, co;
    if (deg == 0.0) { s = 0.f; co = 1.f; }
    else if (deg == 90.0) { s = 1.f; co = 0.f; }
    else if (deg == 180.0) { s = 0.f; co = -1.f; }
    else if (deg == 270.0) { s = -1.f; co = 0.f; }
    else {
        double rad = deg * 3.14159265358979323846 / 180.0;
        s = static_cast<float>(std::sin(rad));
        co = static_cast<float>(std::cos(rad));
    }
    // Clockwise on screen with y up: (1, 0) turns towards (0, -1).
    return {co, -s, s, co, 0.f, 0.f};
}

Vec2 Affine::apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }

// A turned box can have its extremes at any corner, so all four are mapped and the result is the
// upright box around them.
Rect Affine::apply(const Rect& r) const {
    Vec2 p0 = apply(Vec2{r.minX(), r.minY()});
    Vec2 p1 = apply(Vec2{r.maxX(), r.minY()});
    Vec2 p2 = apply(Vec2{r.minX(), r.maxY()});
    Vec2 p3 = apply(Vec2{r.maxX(), r.maxY()});
    float x0 = std::min({p0.x, p1.x, p2.x, p3.x}), x1 = std::max({p0.x, p1.x, p2.x, p3.x});
    float y0 = std::min({p0.y, p1.y, p2.y, p3.y}), y1 = std::max({p0.y, p1.y, p2.y, p3.y});
    return {x0, y0, x1 - x0, y1 - y0};
}

// The right-hand transform acts first: translation(10, 0) * scale(2, 2) takes (1, 0) to (12, 0),
// the reverse order takes it to (22, 0).
Affine Affine::operator*(const Affine& o) const {
    return {a * o.a + c * o.b,        b * o.a + d * o.b,        a * o.c + c * o.d,
            b * o.c + d * o.d,        a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
}

bool Affine::isInvertible() const {
    double det = static_cast<double>(a) * d - static_cast<double>(b) * c;
    return det != 0.0 && std::isfinite(det) && std::isfinite(tx) && std::isfinite(ty);
}

Affine Affine::inverse() const {
    // Without an inverse, the zero matrix sends finite points to kUnreachablePoint instead of
    // dividing by zero.
    if (!isInvertible()) return {0.f, 0.f, 0.f, 0.f, kUnreachablePoint.x, kUnreachablePoint.y};
    double det = static_cast<double>(a) * d - static_cast<double>(b) * c;
    double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    double itx = -(ia * tx + ic * ty), ity = -(ib * tx + id * ty);
    return {static_cast<float>(ia), static_cast<float>(ib), static_cast<float>(ic),
            static_cast<float>(id), static_cast<float>(itx), static_cast<float>(ity)};
}

}  // namespace eng
