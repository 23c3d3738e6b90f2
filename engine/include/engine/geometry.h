// Plain value types for positions, sizes, rectangles and 2D affine transforms.
// Coordinates follow the engine's world convention: origin bottom-left, y up,
// angles in degrees with positive values turning clockwise on screen.
#pragma once

#include <cmath>

namespace eng {

struct Vec2 {
    float x = 0.f;
    float y = 0.f;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
    Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
    constexpr bool operator==(const Vec2&) const = default;

    float length() const { return std::sqrt(x * x + y * y); }
    float distance(Vec2 o) const { return (*this - o).length(); }
};

struct Size {
    float width = 0.f;
    float height = 0.f;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr Size operator*(float s) const { return {width * s, height * s}; }
    constexpr bool operator==(const Size&) const = default;
};

// Axis-aligned rectangle. All tests treat the boundary as inside: a point on an
// edge is contained, rectangles that only touch intersect.
struct Rect {
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(Vec2 o, Size s) : origin(o), size(s) {}

    constexpr float minX() const { return origin.x; }
    constexpr float maxX() const { return origin.x + size.width; }
    constexpr float minY() const { return origin.y; }
    constexpr float maxY() const { return origin.y + size.height; }
    constexpr float midX() const { return origin.x + size.width * 0.5f; }
    constexpr float midY() const { return origin.y + size.height * 0.5f; }
    constexpr Vec2 center() const { return {midX(), midY()}; }

    bool containsPoint(Vec2 p) const;
    bool intersectsRect(const Rect& other) const;
    // Box against circle; a circle that only touches the box counts as a hit.
    bool intersectsCircle(Vec2 center, float radius) const;
    // Smallest rectangle holding both.
    Rect unionWith(const Rect& other) const;

    constexpr bool operator==(const Rect&) const = default;
};

// 2D affine transform:  x' = a*x + c*y + tx,  y' = b*x + d*y + ty.
struct Affine {
    float a = 1.f, b = 0.f, c = 0.f, d = 1.f, tx = 0.f, ty = 0.f;

    static constexpr Affine identity() { return {}; }
    static Affine translation(float x, float y);
    static Affine scale(float sx, float sy);
    // Clockwise rotation on screen (y up) for positive degrees.
    static Affine rotation(float degrees);

    Vec2 apply(Vec2 p) const;
    // Rectangle's four corners transformed, then boxed.
    Rect apply(const Rect& r) const;
    // this after other: (this * other)(p) == this(other(p)).
    Affine operator*(const Affine& other) const;
    float determinant() const { return a * d - b * c; }
    bool isInvertible() const;
    // Inverse; a singular transform yields a transform that maps every point to
    // a far-away sentinel that no rectangle contains.
    Affine inverse() const;

    bool operator==(const Affine&) const = default;
};

// A point that lies outside any rectangle a scene can hold; used as the result
// of converting through a singular transform.
constexpr Vec2 kUnreachablePoint{-1.0e30f, -1.0e30f};

}  // namespace eng
