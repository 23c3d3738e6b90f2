// Convex polygons cut out of a textured mesh: each corner knows the picture
// point it shows and where it is shown, and the mapping between the two is
// affine over the polygon, so a cut corner is the same blend of both.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/renderer.h"

namespace eng::mesh {

struct Corner {
    double px, py;  // the picture point (the offscreen picture's world place)
    double sx, sy;  // where it is shown (world)
};

using Polygon = std::vector<Corner>;

// Keeps the part of the convex polygon where a * px + b * py + c >= 0.
inline void keepSide(Polygon& poly, double a, double b, double c) {
    if (poly.empty()) return;
    Polygon out;
    out.reserve(poly.size() + 1);
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const Corner& p = poly[i];
        const Corner& q = poly[(i + 1) % poly.size()];
        const double dp = a * p.px + b * p.py + c, dq = a * q.px + b * q.py + c;
        if (dp >= 0) out.push_back(p);
        if ((dp >= 0) != (dq >= 0)) {
            const double t = dp / (dp - dq);
            out.push_back({p.px + (q.px - p.px) * t, p.py + (q.py - p.py) * t, p.sx + (q.sx - p.sx) * t,
                           p.sy + (q.sy - p.sy) * t});
        }
    }
    poly.swap(out);
}

// Keeps the part inside [x0, x1] x [y0, y1] of the picture.
inline void keepInside(Polygon& poly, double x0, double y0, double x1, double y1) {
    keepSide(poly, 1, 0, -x0);
    keepSide(poly, -1, 0, x1);
    keepSide(poly, 0, 1, -y0);
    keepSide(poly, 0, -1, y1);
}

// Appends the polygon as a fan of triangles, each corner showing the texel
// `texelOf(corner)`.
template <class TexelOf>
void appendFan(const Polygon& poly, TexelOf texelOf, std::vector<TexturedVertex>& vertices,
               std::vector<std::uint32_t>& indices) {
    if (poly.size() < 3) return;
    const auto first = std::uint32_t(vertices.size());
    for (const Corner& c : poly) vertices.push_back({Vec2{float(c.sx), float(c.sy)}, texelOf(c)});
    for (std::uint32_t k = 1; k + 1 < poly.size(); ++k) {
        indices.push_back(first);
        indices.push_back(first + k);
        indices.push_back(first + k + 1);
    }
}

// The texel of a picture point in a render texture whose bottom-left pixel
// shows the point (ox, oy): stored bottom row first, its rows read upright
// through the renderer's top-left texel rows.
struct StoredAt {
    double ox, oy;
    Vec2 operator()(const Corner& c) const { return {float(c.px - ox), float(c.py - oy)}; }
};

}  // namespace eng::mesh
