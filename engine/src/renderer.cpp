// The software renderer: a queue of draw commands carried out with pixman.
//
// Every command is captured when it is queued (texture, transform, opacity,
// blend), except the channel write mask: like the GL state it stands for, it
// is read when the command is carried out.
#include "engine/renderer.h"

#include <pixman.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <set>
#include <unordered_map>
#include <utility>

#include "engine/director.h"
#include "engine/log.h"
#include "engine/render_texture.h"
#include "engine/scene.h"
#include "engine/texture.h"
#include "kernels/compose.h"
#include "kernels/resample.h"
#include "page_turn.h"
#include "straight_rgba.h"
#include "texture_internal.h"

namespace eng {

namespace {

// Double-precision affine, same layout as Affine.
struct Aff {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Aff operator*(const Aff& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    std::pair<double, double> apply(double x, double y) const { return {a * x + c * y + tx, b * x + d * y + ty}; }
    double det() const { return a * d - b * c; }
    Aff inverse() const {
        double k = det();
        Aff r;
        r.a = d / k;
        r.b = -b / k;
        r.c = -c / k;
        r.d = a / k;
        r.tx = -(r.a * tx + r.c * ty);
        r.ty = -(r.b * tx + r.d * ty);
        return r;
    }
    static Aff from(const Affine& m) { return {m.a, m.b, m.c, m.d, m.tx, m.ty}; }
};

bool near(double x, double y) {
    return std::fabs(x - y) < 1e-6;
}
bool integral(double x) {
    return near(x, std::round(x));
}

struct Target {
    pixman_image_t* image = nullptr;
    std::uint32_t* data = nullptr;
    int w = 0, h = 0;
    // Render textures keep their bottom row first; the screen and plain
    // images keep the top row first.
    bool bottomUp = false;
    Vec2 origin;  // world point at the target's bottom-left corner
    const Texture* texture = nullptr;
    std::vector<std::uint32_t>* ownBuffer = nullptr;  // renderNode
};

struct QuadCommand {
    RefPtr<Texture> texture;
    Rect source;
    Size quad;
    Affine toWorld;
    std::uint8_t opacity = 255;
    Color3B tint;
    BlendFunc blend;
    bool flipX = false, flipY = false;
};

struct TrianglesCommand {
    RefPtr<Texture> texture;
    std::vector<TexturedVertex> vertices;
    std::vector<std::uint32_t> indices;
    Affine toWorld;
    std::uint8_t opacity = 255;
    Color3B tint;
    BlendFunc blend;
};

struct Group;

struct Command {
    enum class Kind { Quad, Triangles, Custom, Group } kind = Kind::Custom;
    float globalZ = 0.f;
    // The screen pixels it may write (set while a frame's damage is found):
    // commands outside the damage are not carried out.
    pixman_box32_t box{0, 0, 0, 0};
    QuadCommand quad;
    std::unique_ptr<TrianglesCommand> triangles;
    std::function<void()> fn;
    std::unique_ptr<Group> group;
};

struct Group {
    std::vector<Command> commands;
    std::function<void()> onEnter, onExit;
    // Its callbacks only narrow the clip: they neither read nor write
    // pixels, so quads before and inside it may be drawn together.
    bool clipOnly = false;
    // A clip's rectangle (0,0,clipSize) under clipToWorld.
    Affine clipToWorld;
    Size clipSize;
};

// Fills w x h packed pixels (rows w apart) with one value: pixman's fill is
// vectorised, where a plain loop compiles to one 4-byte store per pixel.
void fillPixels(std::uint32_t* data, int w, int h, std::uint32_t value) {
    if (w <= 0 || h <= 0) return;
    if (!pixman_fill(data, w, 32, 0, 0, w, h, value)) std::fill(data, data + std::size_t(w) * std::size_t(h), value);
}

pixman_image_t* imageOver(std::uint32_t* data, int w, int h, int stridePixels, bool opaque = false) {
    // An opaque picture read as having no alpha lets pixman copy instead of
    // blend.
    return pixman_image_create_bits(opaque ? PIXMAN_x8r8g8b8 : PIXMAN_a8r8g8b8, w, h, data, stridePixels * 4);
}

// One pixman step of a blend: `op` with the picture as source; `selfMask`
// uses the picture's own alpha as the mask (the SRC_ALPHA source factor on a
// premultiplied picture).
struct BlendStep {
    pixman_op_t op;
    bool selfMask;
    // Instead of `op`: the destination multiplied, channel by channel, by
    // the picture over opaque white (DST_COLOR, ONE_MINUS_SRC_ALPHA:
    // s*d + d*(1 - sa) = d*(s + 1 - sa), its alpha kept). pixman's MULTIPLY
    // is that only where the destination is opaque.
    bool multipliesDst = false;
};

// The blend factor pairs that have an exact Porter-Duff equivalent on
// premultiplied pixels. Empty = destination untouched.
bool blendSteps(BlendFunc f, std::vector<BlendStep>& steps) {
    using F = BlendFactor;
    auto is = [&](F s, F d) { return f.src == s && f.dst == d; };
    steps.clear();
    if (is(F::One, F::OneMinusSrcAlpha))
        steps = {{PIXMAN_OP_OVER, false}};
    else if (is(F::One, F::Zero))
        steps = {{PIXMAN_OP_SRC, false}};
    else if (is(F::Zero, F::OneMinusSrcAlpha))
        steps = {{PIXMAN_OP_OUT_REVERSE, false}};
    else if (is(F::One, F::One))
        steps = {{PIXMAN_OP_ADD, false}};
    else if (is(F::Zero, F::One))
        steps = {};
    else if (is(F::Zero, F::Zero))
        steps = {{PIXMAN_OP_CLEAR, false}};
    else if (is(F::DstAlpha, F::OneMinusSrcAlpha))
        steps = {{PIXMAN_OP_ATOP, false}};
    else if (is(F::OneMinusDstAlpha, F::One))
        steps = {{PIXMAN_OP_OVER_REVERSE, false}};
    else if (is(F::DstAlpha, F::Zero))
        steps = {{PIXMAN_OP_IN, false}};
    else if (is(F::Zero, F::SrcAlpha))
        steps = {{PIXMAN_OP_IN_REVERSE, false}};
    else if (is(F::OneMinusDstAlpha, F::Zero))
        steps = {{PIXMAN_OP_OUT, false}};
    else if (is(F::OneMinusDstAlpha, F::OneMinusSrcAlpha))
        steps = {{PIXMAN_OP_XOR, false}};
    else if (is(F::SrcAlpha, F::OneMinusSrcAlpha))
        steps = {{PIXMAN_OP_OUT_REVERSE, false}, {PIXMAN_OP_ADD, true}};
    else if (is(F::SrcAlpha, F::One))
        steps = {{PIXMAN_OP_ADD, true}};
    else if (is(F::SrcAlpha, F::Zero))
        steps = {{PIXMAN_OP_SRC, true}};
    else if (is(F::One, F::OneMinusSrcColor))
        steps = {{PIXMAN_OP_SCREEN, false}};
    else if (is(F::DstColor, F::OneMinusSrcAlpha))
        // MULTIPLY stands for its bounds (untouched where the picture is
        // transparent); compositeStep draws it exactly.
        steps = {{PIXMAN_OP_MULTIPLY, false, true}};
    else
        return false;
    return true;
}

// One blend step from `src` (under `mask`) onto the (w x h) box at (dx, dy)
// of `dst`, within dst's clip region.
void compositeStep(const BlendStep& st, pixman_image_t* src, pixman_image_t* mask, pixman_image_t* dst, int sx, int sy,
                   int mx, int my, int dx, int dy, int w, int h) {
    if (!st.multipliesDst) {
        pixman_image_composite32(st.op, src, mask, dst, sx, sy, mx, my, dx, dy, w, h);
        return;
    }
    if (w <= 0 || h <= 0) return;
    // The factor: the picture over opaque white, as a component-alpha mask
    // for IN_REVERSE of opaque white, which scales each destination channel
    // by its own factor (alpha by 1).
    std::vector<std::uint32_t> factor(std::size_t(w) * std::size_t(h), 0xffffffffu);
    pixman_image_t* f = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, factor.data(), w * 4);
    pixman_image_composite32(PIXMAN_OP_OVER, src, mask, f, sx, sy, mx, my, 0, 0, w, h);
    pixman_image_set_component_alpha(f, 1);
    pixman_color_t white{0xffff, 0xffff, 0xffff, 0xffff};
    pixman_image_t* one = pixman_image_create_solid_fill(&white);
    pixman_image_composite32(PIXMAN_OP_IN_REVERSE, one, f, dst, 0, 0, 0, 0, dx, dy, w, h);
    pixman_image_unref(one);
    pixman_image_unref(f);
}

// Operators that leave the destination alone where the source (or the mask)
// is transparent.
bool boundedOp(pixman_op_t op) {
    return op == PIXMAN_OP_OVER || op == PIXMAN_OP_OUT_REVERSE || op == PIXMAN_OP_ADD || op == PIXMAN_OP_ATOP ||
           op == PIXMAN_OP_XOR || op == PIXMAN_OP_OVER_REVERSE || op == PIXMAN_OP_SCREEN || op == PIXMAN_OP_MULTIPLY;
}

pixman_color_t pixmanColor(double r, double g, double b, double a) {
    auto c = [](double v) { return std::uint16_t(std::lround(std::clamp(v, 0.0, 1.0) * 65535.0)); };
    return {c(r), c(g), c(b), c(a)};
}

// Pixel rows of the target covered by the quad (pixel centres inside it), as
// a pixman region clipped to the target.
// With `boxOnly` the region is the pixel box around the quad (for turned
// quads drawn with a transparent outside, whose operator leaves the
// destination alone where the source is transparent).
void coverage(const std::array<std::pair<double, double>, 4>& p, int w, int h, pixman_region32_t* region,
              pixman_box32_t& box, bool boxOnly = false) {
    double minX = p[0].first, maxX = minX, minY = p[0].second, maxY = minY;
    for (const auto& q : p) {
        minX = std::min(minX, q.first);
        maxX = std::max(maxX, q.first);
        minY = std::min(minY, q.second);
        maxY = std::max(maxY, q.second);
    }
    auto firstCentre = [](double v) { return int(std::ceil(v - 0.5)); };
    int y0 = std::max(0, firstCentre(minY)), y1 = std::min(h, firstCentre(maxY));
    int bx0 = std::max(0, firstCentre(minX)), bx1 = std::min(w, firstCentre(maxX));
    if (boxOnly) {
        y0 = std::max(0, int(std::floor(minY)));
        y1 = std::min(h, int(std::ceil(maxY)));
        bx0 = std::max(0, int(std::floor(minX)));
        bx1 = std::min(w, int(std::ceil(maxX)));
    }
    box = {bx0, y0, bx1, y1};
    if (y1 <= y0 || bx1 <= bx0) {
        pixman_region32_init(region);
        box = {0, 0, 0, 0};
        return;
    }
    bool axisAligned = (near(p[0].second, p[1].second) && near(p[1].first, p[2].first)) ||
                       (near(p[0].first, p[1].first) && near(p[1].second, p[2].second));
    if (axisAligned || boxOnly) {
        pixman_region32_init_rect(region, bx0, y0, unsigned(bx1 - bx0), unsigned(y1 - y0));
        return;
    }
    std::vector<pixman_box32_t> rows;
    rows.reserve(std::size_t(y1 - y0));
    for (int y = y0; y < y1; ++y) {
        double yc = y + 0.5;
        double lo = 1e300, hi = -1e300;
        for (int i = 0; i < 4; ++i) {
            auto [xa, ya] = p[std::size_t(i)];
            auto [xb, yb] = p[std::size_t((i + 1) % 4)];
            if ((ya <= yc && yb > yc) || (yb <= yc && ya > yc)) {
                double x = xa + (yc - ya) * (xb - xa) / (yb - ya);
                lo = std::min(lo, x);
                hi = std::max(hi, x);
            }
        }
        if (hi < lo) continue;
        int x0 = std::max(0, firstCentre(lo)), x1 = std::min(w, firstCentre(hi));
        if (x1 > x0) rows.push_back({x0, y, x1, y + 1});
    }
    if (rows.empty()) {
        pixman_region32_init(region);
        box = {0, 0, 0, 0};
        return;
    }
    pixman_region32_init_rects(region, rows.data(), int(rows.size()));
}

// ---- the resampling core ---------------------------------------------------------
// Tinted quads (particles by the hundred) and triangles (skeleton meshes and
// regions) are both drawn through the kernel of kernels/: rows found here,
// pixels sampled and blended there.

using kernels::Picture;
using kernels::Resampler;
using kernels::Run;
using kernels::TintBlend;

// Floor and ceiling of values well within int (std::floor and std::ceil are
// calls without SSE4.1, and these are taken once per row).
inline int floorOf(double x) {
    int i = int(x);
    return i - (x < i ? 1 : 0);
}
inline int ceilOf(double x) {
    int i = int(x);
    return i + (x > i ? 1 : 0);
}

// Coordinates to 16.16 fixed point, rounded half away from zero.
inline std::int64_t fixedPoint(double x) {
    x *= 65536.0;
    return std::int64_t(x + std::copysign(0.5, x));
}

// A tinted quad that is scaled or turned, drawn over or added: sampled,
// tinted and blended in one pass over the pixels it covers. pixman would need
// a tinted copy of the whole picture first (as dear as a small quad itself)
// and its general affine path, several times slower per pixel than this;
// particles are such quads by the hundred. The sampling is the pixman path's:
// bilinear, transparent outside a turned picture, clamped at the edges of an
// upright one, whose pixels are those with their centre inside the quad.
// False (nothing drawn) for a transform too extreme for fixed point.
bool drawTintedResampled(std::uint32_t* dst, int dw, int dh, const std::uint32_t* src, int srcStride, int sw, int sh,
                         const Aff& m, bool transparentOutside, Color3B tint, std::uint8_t opacity, bool add) {
    const Aff inv = m.inverse();
    for (double k : {inv.a, inv.b, inv.c, inv.d, inv.tx, inv.ty})
        if (!(std::fabs(k) < 1e9)) return false;
    std::array<std::pair<double, double>, 4> corners = {m.apply(0, 0), m.apply(sw, 0), m.apply(sw, sh), m.apply(0, sh)};
    double minX = corners[0].first, maxX = minX, minY = corners[0].second, maxY = minY;
    for (const auto& c : corners) {
        minX = std::min(minX, c.first);
        maxX = std::max(maxX, c.first);
        minY = std::min(minY, c.second);
        maxY = std::max(maxY, c.second);
    }
    auto within = [](double v, int limit) { return int(std::clamp(v, 0.0, double(limit))); };
    int x0 = within(std::floor(minX) - 1, dw), x1 = within(std::ceil(maxX) + 1, dw);
    int y0 = within(std::floor(minY) - 1, dh), y1 = within(std::ceil(maxY) + 1, dh);
    if (x1 <= x0 || y1 <= y0) return true;
    // Where a sample can still reach the picture.
    const double margin = transparentOutside ? 0.5 : 0.0;
    const double uLo = -margin, uHi = sw + margin, vLo = -margin, vHi = sh + margin;
    const Picture picture{src, std::size_t(srcStride), sw, sh, transparentOutside};
    // Texel centres sit at half pixels; a turned picture's pixels lie
    // strictly past its low edges.
    const std::int64_t past = transparentOutside ? 1 : 0;
    Run run{0, 0, fixedPoint(inv.a), fixedPoint(inv.b)};
    // Every sample within a texel of the picture.
    const Resampler resampler(picture, TintBlend(tint, opacity, add), run.du, run.dv, 1.0);
    const std::int64_t uMin = fixedPoint(uLo) + past - 0x8000, uMax = fixedPoint(uHi) - 0x8000;
    const std::int64_t vMin = fixedPoint(vLo) + past - 0x8000, vMax = fixedPoint(vHi) - 0x8000;
    auto inside = [&](int k) {
        std::int64_t u = run.u + k * run.du, v = run.v + k * run.dv;
        return u >= uMin && u < uMax && v >= vMin && v < vMax;
    };
    // The stretch of a row whose centres map into the picture, along each of
    // u and v: where s(x) = k (x + 0.5) + cy * yc + c0 lies within [from, to),
    // from x = (from - c0 - cy * yc) / k - 0.5 to the same with `to`, both
    // linear in yc. Found in floating point, widened to whole pixels, then
    // trimmed to the pixels whose fixed-point samples are inside.
    struct Reach {
        double lo0, loY, hi0, hiY;  // the stretch [lo0 + loY yc, hi0 + hiY yc]
    };
    auto reach = [](double k, double cy, double c0, double from, double to) {
        if (std::fabs(k) < 1e-12) return Reach{-1e300, 0, 1e300, 0};  // s constant along the row
        Reach r{(from - c0) / k - 0.5, -cy / k, (to - c0) / k - 0.5, -cy / k};
        if (k < 0) std::swap(r.lo0, r.hi0);
        return r;
    };
    const Reach ru = reach(inv.a, inv.c, inv.tx, uLo, uHi), rv = reach(inv.b, inv.d, inv.ty, vLo, vHi);
    for (int y = y0; y < y1; ++y) {
        const double yc = y + 0.5;
        double lo = std::max({double(x0), ru.lo0 + ru.loY * yc, rv.lo0 + rv.loY * yc});
        double hi = std::min({double(x1), ru.hi0 + ru.hiY * yc, rv.hi0 + rv.hiY * yc});
        if (hi < lo - 1) continue;
        const int first = floorOf(lo);
        int ka = 0, kb = std::min(x1, ceilOf(hi) + 1) - first;
        run.u = fixedPoint(inv.a * (first + 0.5) + inv.c * yc + inv.tx) - 0x8000;
        run.v = fixedPoint(inv.b * (first + 0.5) + inv.d * yc + inv.ty) - 0x8000;
        while (ka < kb && !inside(ka)) ++ka;
        while (kb > ka && !inside(kb - 1)) --kb;
        if (kb <= ka) continue;
        run.u += ka * run.du;
        run.v += ka * run.dv;
        resampler.draw(dst + std::size_t(y) * std::size_t(dw) + std::size_t(first + ka), kb - ka, run);
    }
    return true;
}

// The pixel rows of a triangle (target pixels whose centres lie inside it,
// half-open on the right and bottom), clipped to `box`. Each edge is
// evaluated from its upper end, so two triangles sharing an edge split its
// pixels between them exactly, none twice and none left out.
template <class Row>
void triangleRows(const std::pair<double, double>& a, const std::pair<double, double>& b,
                  const std::pair<double, double>& c, const pixman_box32_t& box, const Row& row) {
    std::array<std::pair<double, double>, 3> p = {a, b, c};
    struct Edge {
        double x0, y0, y1, slope;
    };
    std::array<Edge, 3> edges{};
    for (std::size_t i = 0; i < 3; ++i) {
        auto u = p[i], v = p[(i + 1) % 3];
        if (v.second < u.second || (v.second == u.second && v.first < u.first)) std::swap(u, v);
        // A level edge meets no row centre.
        double slope = v.second > u.second ? (v.first - u.first) / (v.second - u.second) : 0.0;
        edges[i] = {u.first, u.second, v.second, slope};
    }
    auto firstCentre = [](double v) { return ceilOf(v - 0.5); };
    for (int y = box.y1; y < box.y2; ++y) {
        double yc = y + 0.5, lo = 1e300, hi = -1e300;
        for (const Edge& e : edges) {
            if (!(e.y0 <= yc && yc < e.y1)) continue;
            double x = e.x0 + (yc - e.y0) * e.slope;
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
        if (hi < lo) continue;
        int x0 = std::max(int(box.x1), firstCentre(lo)), x1 = std::min(int(box.x2), firstCentre(hi));
        if (x1 > x0) row(y, x0, x1);
    }
}

}  // namespace

// The longest run of opaque pixels in each row of a picture, [from, to)
// (empty where there is none): what a picture drawn over others at whole
// pixels hides of them.
struct OpaqueSpan {
    std::int32_t from = 0, to = 0;
};
std::vector<OpaqueSpan> opaqueSpans(const std::uint32_t* px, std::size_t stride, int w, int h) {
    std::vector<OpaqueSpan> spans(std::size_t(std::max(0, h)));
    for (int y = 0; y < h; ++y) {
        const std::uint32_t* row = px + std::size_t(y) * stride;
        OpaqueSpan best;
        for (int x = 0; x < w;) {
            if (row[x] < 0xff000000u) {
                ++x;
                continue;
            }
            int from = x;
            while (x < w && row[x] >= 0xff000000u) ++x;
            if (x - from > best.to - best.from) best = {from, x};
        }
        spans[std::size_t(y)] = best;
    }
    return spans;
}

// A picture filtered once at the scale it is drawn at (the art scaled by the
// screen ratio), with the turn of the target's axes baked in: drawn from
// here it lands on whole pixels, copied instead of resampled.
struct ScaledPicture {
    std::uint64_t serial = 0;  // the texture's
    int sx0 = 0, sy0 = 0, sw = 0, sh = 0;
    double a = 1, d = 1;  // the picture-to-target scale, signs included
    std::uint64_t lastFrame = 0;
    // Made at the first draw at this scale, so that a picture comes out the
    // same whether or not the frame before was drawn.
    std::vector<std::uint32_t> pixels;
    int w = 0, h = 0;
    std::vector<OpaqueSpan> opaque;  // made with the pixels
};

// A sub-picture of a texture whose pixels never change.
struct SubPicture {
    std::uint64_t serial = 0;
    int sx0 = 0, sy0 = 0, sw = 0, sh = 0;
    bool operator==(const SubPicture&) const = default;
};
struct SubPictureHash {
    std::size_t operator()(const SubPicture& k) const {
        std::uint64_t h = k.serial * 0x9e3779b97f4a7c15ull;
        for (int v : {k.sx0, k.sy0, k.sw, k.sh}) h = (h ^ std::uint32_t(v)) * 0x100000001b3ull;
        return std::size_t(h ^ (h >> 29));
    }
};
// Its opaque spans, kept while it is drawn.
struct TextureSpans {
    std::uint64_t lastFrame = 0;
    std::vector<OpaqueSpan> spans;
};

// Bounds the cached scaled pixels (bytes: four times this).
constexpr std::size_t kMaxScaledPixels = std::size_t(32) << 20;

// One quad's pixman work, ready to be carried out.
struct Composite {
    pixman_image_t* src = nullptr;
    pixman_image_t* opacityMask = nullptr;
    std::vector<BlendStep> steps;
    pixman_region32_t region;         // where it draws, clip included
    pixman_box32_t box;               // the region's extents
    int srcX = 0, srcY = 0;           // source pixel at the box's corner
    std::vector<std::uint32_t> copy;  // the pixels src reads, when they are a copy
    // Every pixel of the region comes out as an opaque source pixel,
    // whatever lay under it.
    bool replaces = false;
    // Drawn through the resampling kernel instead of pixman (src is null):
    // the whole quad at once, or nothing when its region is wholly hidden.
    struct Resampled {
        std::uint32_t* dst = nullptr;
        int dw = 0, dh = 0;
        const std::uint32_t* src = nullptr;
        int srcStride = 0, sw = 0, sh = 0;
        Aff m;
        bool turned = false, add = false;
        Color3B tint;
        std::uint8_t opacity = 255;
    };
    bool resampled = false;
    Resampled kernel;
    // Drawn by the renderer's own OVER instead of pixman: a picture at whole
    // pixels, over (or copied, `copies`) under at most an opacity. The source
    // of target pixel (x, y) is `base` + (y + offY) * stride + x + offX.
    struct Blit {
        const std::uint32_t* base = nullptr;
        std::ptrdiff_t stride = 0;
        int offX = 0, offY = 0;
        std::uint8_t opacity = 255;
        bool copies = false;
        // The source rows' opaque spans, indexed as its rows are (null: none
        // known, or drawn under an opacity, so that it hides nothing).
        const OpaqueSpan* opaque = nullptr;
    };
    bool blit = false;
    Blit rows;
    // The first of the region's rectangles not yet wholly drawn, a row of
    // tiles at a time.
    int nextRect = 0;
};

// What a command drawn onto the screen depends on, compared between frames:
// two commands with equal keys come out the same on every pixel. Only POD
// fields without padding, so that keys compare and hash as words.
struct DrawKey {
    std::uint64_t serial = 0;   // the texture's
    std::uint64_t written = 0;  // the texture's content generation
    std::uint64_t context = 0;  // the clips it is drawn inside
    std::uint64_t extra = 0;    // triangles: their vertices and indices
    std::uint64_t bits = 0;     // kind, opacity, flips, tint, blend
    float f[12] = {};           // source rect, quad size, transform
};
static_assert(sizeof(DrawKey) == 88, "DrawKey has no padding");

inline std::uint64_t mixWord(std::uint64_t h, std::uint64_t w) {
    h = (h ^ w) * 0x9e3779b97f4a7c15ull;
    return h ^ (h >> 29);
}

std::uint64_t hashWords(const void* data, std::size_t bytes, std::uint64_t h = 0) {
    const auto* p = static_cast<const unsigned char*>(data);
    std::size_t i = 0;
    for (; i + 8 <= bytes; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        h = mixWord(h, w);
    }
    std::uint64_t tail = 0;
    if (bytes > i) std::memcpy(&tail, p + i, bytes - i);
    return mixWord(h, tail ^ (std::uint64_t(bytes) << 56));
}

struct DrawSig {
    DrawKey key;
    pixman_box32_t box{0, 0, 0, 0};
    bool operator==(const DrawSig& o) const { return std::memcmp(&key, &o.key, sizeof(DrawKey)) == 0; }
};

// Commands of two frames matched in order (a common subsequence, found
// greedily with a short look-ahead); the boxes of every command left
// unmatched on either side are handed to `damage`. Where no unmatched
// command of either frame reaches a pixel, the same commands reach it in the
// same order in both, so it comes out the same.
template <class Damage>
void diffFrames(const std::vector<DrawSig>& was, const std::vector<DrawSig>& now, const Damage& damage) {
    constexpr std::size_t kLookAhead = 16;
    std::size_t i = 0, j = 0;
    while (i < was.size() && j < now.size()) {
        if (was[i] == now[j]) {
            ++i;
            ++j;
            continue;
        }
        std::size_t k = 1, l = 1;
        while (k <= kLookAhead && i + k < was.size() && !(was[i + k] == now[j])) ++k;
        while (l <= kLookAhead && j + l < now.size() && !(now[j + l] == was[i])) ++l;
        bool removed = k <= kLookAhead && i + k < was.size();
        bool added = l <= kLookAhead && j + l < now.size();
        if (removed && (!added || k <= l)) {
            for (std::size_t n = 0; n < k; ++n) damage(was[i + n].box);
            i += k;
        } else if (added) {
            for (std::size_t n = 0; n < l; ++n) damage(now[j + n].box);
            j += l;
        } else {
            damage(was[i++].box);
            damage(now[j++].box);
        }
    }
    for (; i < was.size(); ++i) damage(was[i].box);
    for (; j < now.size(); ++j) damage(now[j].box);
}

// Pixels of the target outside a damage region, kept while a command that
// cannot be clipped draws over them and put back afterwards.
struct OutsideDamage {
    std::vector<pixman_box32_t> boxes;
    std::vector<std::uint32_t> pixels;

    // False when the box lies wholly inside the damage (nothing to keep).
    bool save(const std::uint32_t* data, int stride, const pixman_box32_t& box, pixman_region32_t* damage) {
        boxes.clear();
        pixels.clear();
        if (box.x2 <= box.x1 || box.y2 <= box.y1) return false;
        pixman_region32_t out;
        pixman_region32_init_rect(&out, box.x1, box.y1, unsigned(box.x2 - box.x1), unsigned(box.y2 - box.y1));
        pixman_region32_subtract(&out, &out, damage);
        int n = 0;
        const pixman_box32_t* r = pixman_region32_rectangles(&out, &n);
        boxes.assign(r, r + n);
        pixman_region32_fini(&out);
        for (const auto& b : boxes)
            for (int y = b.y1; y < b.y2; ++y) {
                const std::uint32_t* row = data + std::size_t(y) * std::size_t(stride);
                pixels.insert(pixels.end(), row + b.x1, row + b.x2);
            }
        return !boxes.empty();
    }
    void restore(std::uint32_t* data, int stride) const {
        std::size_t at = 0;
        for (const auto& b : boxes)
            for (int y = b.y1; y < b.y2; ++y) {
                std::size_t n = std::size_t(b.x2 - b.x1);
                std::memcpy(data + std::size_t(y) * std::size_t(stride) + std::size_t(b.x1), &pixels[at], n * 4);
                at += n;
            }
    }
};

// Quads onto targets at least this large are held back and drawn together,
// after the parts of them that later quads hide are cut away.
constexpr std::size_t kDeferredPixels = std::size_t(1) << 18;

struct Renderer::Impl {
    Group root;
    std::vector<Group*> open{&root};
    std::vector<Command> spareCommands;
    ColorMask mask;
    std::vector<Target> targets;
    std::vector<std::uint32_t> screen;
    int screenW = 0, screenH = 0;
    bool screenDrawn = false;
    // The screen's clear to black, held back until the first command of the
    // frame is carried out: an opaque picture covering the whole screen as
    // the first command makes it needless.
    bool clearPending = false;
    std::uint64_t screenFrame = 0;
    bool drawEveryFrame = false;
    std::weak_ptr<int> hookToken;
    int executing = 0;
    std::set<std::pair<int, int>> warnedBlends;
    page_turn::Pictures pageTurn;  // for the turn under way
    struct Clip {
        std::size_t target;
        pixman_region32_t region;
    };
    std::vector<Clip> clips;
    std::vector<ScaledPicture> scaled;
    // Made once: an entry is dropped only after the frame's draws.
    std::unordered_map<SubPicture, TextureSpans, SubPictureHash> spansOf;
    std::size_t spanRows = 0;
    // Per tile of the deferred target: the last deferred quad that hides it.
    std::vector<int> tileCover;
    ScaledPicture scratchScaled;  // a copy for one draw, when `scaled` is full
    std::size_t scaledPixels = 0;
    // Quads held back to be carried out in one pass, all into one target.
    std::vector<Composite> deferred;
    pixman_image_t* deferredTarget = nullptr;

    // ---- what changed between frames ----
    bool fullRedraw = false;  // every frame drawn in full
    bool inScene = false;     // carrying out drawScene's commands
    // Something drew onto the kept screen outside drawScene.
    bool screenWrittenOutside = false;
    // This frame's damage, while drawScene carries out its commands.
    bool damageActive = false;
    pixman_region32_t damage;
    std::vector<pixman_box32_t> damageBoxes;
    // The commands of the last frame drawn, and of this one; `lastValid`
    // when every one of them was understood.
    std::vector<DrawSig> lastSigs, sigs;
    bool lastValid = false;
    Vec2 lastOrigin;
    int changedTop = 0, changedBottom = 0;
    std::uint64_t screenDraws = 0;
    OutsideDamage outside;

    // The damage of the screen when `t` is the screen and the frame has one.
    pixman_region32_t* screenDamage(const Target& t) {
        return damageActive && t.data == screen.data() ? &damage : nullptr;
    }
    bool outsideDamage(const pixman_box32_t& b) {
        return b.x2 <= b.x1 || b.y2 <= b.y1 ||
               pixman_region32_contains_rectangle(&damage, const_cast<pixman_box32_t*>(&b)) == PIXMAN_REGION_OUT;
    }
    void wrote(const Target& t) {
        if (!inScene && t.data && t.data == screen.data()) screenWrittenOutside = true;
    }

    // The screen pixels within `margin` of the corners of (0,0,w,h) under
    // `m`, clipped to `within` (the whole screen for a non-finite corner).
    pixman_box32_t boundsOf(const Aff& m, double w, double h, int margin, const pixman_box32_t& within) const {
        const double x0 = m.tx, x1 = m.a * w + m.tx, x2 = m.a * w + m.c * h + m.tx, x3 = m.c * h + m.tx;
        const double y0 = m.ty, y1 = m.b * w + m.ty, y2 = m.b * w + m.d * h + m.ty, y3 = m.d * h + m.ty;
        // Not finite (NaN included): anywhere.
        if (!(std::fabs(x0 + x1 + x2 + x3 + y0 + y1 + y2 + y3) < 1e300)) return within;
        return clampBox(std::min(std::min(x0, x1), std::min(x2, x3)), std::min(std::min(y0, y1), std::min(y2, y3)),
                        std::max(std::max(x0, x1), std::max(x2, x3)), std::max(std::max(y0, y1), std::max(y2, y3)),
                        margin, within);
    }
    static pixman_box32_t clampBox(double minX, double minY, double maxX, double maxY, int margin,
                                   const pixman_box32_t& within) {
        auto bounded = [](double v) { return v < -1e9 ? -1e9 : v > 1e9 ? 1e9 : v; };
        auto lo = [&](double v, int a, int b) { return std::clamp(floorOf(bounded(v)) - margin, a, b); };
        auto hi = [&](double v, int a, int b) { return std::clamp(ceilOf(bounded(v)) + margin, a, b); };
        pixman_box32_t r{lo(minX, within.x1, within.x2), lo(minY, within.y1, within.y2), hi(maxX, within.x1, within.x2),
                         hi(maxY, within.y1, within.y2)};
        if (r.x2 <= r.x1 || r.y2 <= r.y1) r = {0, 0, 0, 0};
        return r;
    }

    static void sortByZ(Group& g) {
        auto byZ = [](const Command& l, const Command& r) { return l.globalZ < r.globalZ; };
        // Most frames are queued in order already.
        if (!std::is_sorted(g.commands.begin(), g.commands.end(), byZ))
            std::stable_sort(g.commands.begin(), g.commands.end(), byZ);
    }

    // The keys (and with `boxes` the screen boxes) of a group's commands in
    // drawing order, appended to `sigs`; false for a command whose effect is
    // not known (custom commands, render-texture and layer groups).
    bool describe(Group& g, std::uint64_t context, const pixman_box32_t& within, const Aff& toScreen, bool boxes) {
        sortByZ(g);
        for (auto& c : g.commands) {
            DrawSig& s = sigs.emplace_back();
            s.key.context = context;
            auto blendBits = [](BlendFunc b) { return (std::uint64_t(b.src) << 48) | (std::uint64_t(b.dst) << 56); };
            auto tintBits = [](Color3B t) {
                return (std::uint64_t(t.r) << 24) | (std::uint64_t(t.g) << 32) | (std::uint64_t(t.b) << 40);
            };
            auto putAffine = [](float* f, const Affine& m) {
                f[0] = m.a;
                f[1] = m.b;
                f[2] = m.c;
                f[3] = m.d;
                f[4] = m.tx;
                f[5] = m.ty;
            };
            switch (c.kind) {
                case Command::Kind::Quad: {
                    const QuadCommand& q = c.quad;
                    if (!q.texture) return false;
                    s.key.serial = q.texture->serial();
                    s.key.written = q.texture->contentGeneration();
                    s.key.bits = 1 | (std::uint64_t(q.opacity) << 8) | (std::uint64_t(q.flipX) << 16) |
                                 (std::uint64_t(q.flipY) << 17) | tintBits(q.tint) | blendBits(q.blend);
                    s.key.f[0] = q.source.origin.x;
                    s.key.f[1] = q.source.origin.y;
                    s.key.f[2] = q.source.size.width;
                    s.key.f[3] = q.source.size.height;
                    s.key.f[4] = q.quad.width;
                    s.key.f[5] = q.quad.height;
                    putAffine(s.key.f + 6, q.toWorld);
                    // Filtering reaches a pixel past the corners, whole-pixel
                    // placement half a pixel.
                    if (boxes)
                        s.box = boundsOf(toScreen * Aff::from(q.toWorld), q.quad.width, q.quad.height, 2, within);
                    break;
                }
                case Command::Kind::Triangles: {
                    if (!c.triangles) return false;
                    const TrianglesCommand& t = *c.triangles;
                    if (!t.texture) return false;
                    s.key.serial = t.texture->serial();
                    s.key.written = t.texture->contentGeneration();
                    s.key.bits = 2 | (std::uint64_t(t.opacity) << 8) | tintBits(t.tint) | blendBits(t.blend);
                    s.key.extra = hashWords(t.indices.data(), t.indices.size() * sizeof(std::uint32_t),
                                            hashWords(t.vertices.data(), t.vertices.size() * sizeof(TexturedVertex)));
                    putAffine(s.key.f, t.toWorld);
                    if (!boxes) break;
                    Aff m = toScreen * Aff::from(t.toWorld);
                    double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
                    for (const TexturedVertex& v : t.vertices) {
                        auto [x, y] = m.apply(v.position.x, v.position.y);
                        // The vertices the drawing leaves out.
                        if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) >= 1e7 || std::fabs(y) >= 1e7)
                            continue;
                        minX = std::min(minX, x);
                        maxX = std::max(maxX, x);
                        minY = std::min(minY, y);
                        maxY = std::max(maxY, y);
                    }
                    s.box = maxX >= minX ? clampBox(minX, minY, maxX, maxY, 2, within) : pixman_box32_t{0, 0, 0, 0};
                    break;
                }
                case Command::Kind::Group: {
                    if (!c.group || !c.group->clipOnly) return false;
                    const Group& cg = *c.group;
                    s.key.bits = 3;
                    putAffine(s.key.f, cg.clipToWorld);
                    s.key.f[6] = cg.clipSize.width;
                    s.key.f[7] = cg.clipSize.height;
                    pixman_box32_t clip = boxes ? boundsOf(toScreen * Aff::from(cg.clipToWorld), cg.clipSize.width,
                                                           cg.clipSize.height, 1, within)
                                                : within;
                    c.box = clip;
                    // Its commands are keyed with the clip, so that a command
                    // that moves into or out of a clip, or whose clip
                    // changes, counts as changed.
                    std::uint64_t inner = hashWords(&s.key, sizeof(DrawKey), context);
                    sigs.pop_back();
                    if (!describe(*c.group, inner, clip, toScreen, boxes)) return false;
                    continue;
                }
                case Command::Kind::Custom:
                    return false;
            }
            c.box = s.box;
        }
        return true;
    }

    // Finds what this frame changes against the last one drawn. False when
    // nothing changed; otherwise the commands are to be carried out, with
    // the damage as their clip when `damageActive`.
    bool planDamage(bool drawAll) {
        sigs.clear();
        Vec2 origin = director().getVisibleOrigin();
        Aff toScreen{1, 0, 0, -1, -origin.x, double(screenH) + origin.y};
        const pixman_box32_t all{0, 0, screenW, screenH};
        bool described = describe(root, 0, all, toScreen, false);
        bool full = drawAll || fullRedraw || !described || !lastValid || screenWrittenOutside || !maskAll() ||
                    origin.x != lastOrigin.x || origin.y != lastOrigin.y;
        // The same commands as last time (an idle screen): the last frame's
        // keys, boxes found, stand for this one too.
        if (!full && sigs.size() == lastSigs.size() && std::equal(sigs.begin(), sigs.end(), lastSigs.begin())) {
            changedTop = changedBottom = 0;
            damageActive = false;
            return false;
        }
        if (described) {
            // Boxes only for frames that are drawn.
            sigs.clear();
            describe(root, 0, all, toScreen, true);
        }
        damageBoxes.clear();
        if (!full) diffFrames(lastSigs, sigs, [this](const pixman_box32_t& b) {
            if (b.x2 > b.x1 && b.y2 > b.y1) damageBoxes.push_back(b);
        });
        lastSigs.swap(sigs);
        lastValid = described;
        lastOrigin = origin;
        screenWrittenOutside = false;
        damageActive = false;
        changedTop = 0;
        changedBottom = screenH;
        if (full) return true;
        if (damageBoxes.empty()) {
            changedBottom = 0;
            return false;
        }
        pixman_region32_init_rects(&damage, damageBoxes.data(), int(damageBoxes.size()));
        const pixman_box32_t e = *pixman_region32_extents(&damage);
        changedTop = e.y1;
        changedBottom = e.y2;
        if (pixman_region32_n_rects(&damage) == 1 && e.x1 == 0 && e.y1 == 0 && e.x2 == screenW && e.y2 == screenH) {
            pixman_region32_fini(&damage);  // all of it: drawn unclipped
            return true;
        }
        damageActive = true;
        return true;
    }

    void endDamage() {
        if (!damageActive) return;
        pixman_region32_fini(&damage);
        damageActive = false;
    }

    Group& current() { return *open.back(); }

    void push(Command&& c) { current().commands.push_back(std::move(c)); }

    Target screenTarget() {
        Size vis = director().getVisibleSize();
        int w = std::max(0, int(vis.width)), h = std::max(0, int(vis.height));
        if (w != screenW || h != screenH) {
            screenW = w;
            screenH = h;
            screen.assign(std::size_t(w) * std::size_t(h), 0xff000000u);
            screenDrawn = false;
        }
        Target t;
        t.data = screen.data();
        t.w = w;
        t.h = h;
        t.origin = director().getVisibleOrigin();
        return t;
    }

    Target& target() {
        if (targets.empty()) {
            targets.push_back(screenTarget());
            targets.back().image = imageOver(targets.back().data, targets.back().w, targets.back().h, targets.back().w);
            // The screen stays at the bottom of the stack for this flush.
        }
        return targets.back();
    }

    void releaseClips() {
        for (auto& c : clips) pixman_region32_fini(&c.region);
        clips.clear();
    }

    // The clip in force for the current target, or null.
    pixman_region32_t* activeClip() {
        if (clips.empty() || clips.back().target != targets.size() - 1) return nullptr;
        return &clips.back().region;
    }

    Aff targetFromWorld(const Target& t) const {
        if (t.bottomUp) return {1, 0, 0, 1, -t.origin.x, -t.origin.y};
        return {1, 0, 0, -1, -t.origin.x, double(t.h) + t.origin.y};
    }

    void pushClipNow(const Affine& toWorld, Size size) {
        Target& t = target();
        Aff m = targetFromWorld(t) * Aff::from(toWorld);
        double w = size.width, h = size.height;
        std::array<std::pair<double, double>, 4> corners = {m.apply(0, 0), m.apply(w, 0), m.apply(w, h), m.apply(0, h)};
        Clip c;
        c.target = targets.size() - 1;
        pixman_box32_t box;
        if (w > 0 && h > 0)
            coverage(corners, t.w, t.h, &c.region, box);
        else
            pixman_region32_init(&c.region);
        if (pixman_region32_t* outer = activeClip()) pixman_region32_intersect(&c.region, &c.region, outer);
        clips.push_back(c);
    }

    // Clips left open on the target about to be popped.
    void dropClipsOfTop() {
        while (!clips.empty() && clips.back().target + 1 >= targets.size()) {
            pixman_region32_fini(&clips.back().region);
            clips.pop_back();
        }
    }

    void popClipNow() {
        if (clips.empty() || clips.back().target != targets.size() - 1) {
            log("renderer: clip stack underflow (ignored)");
            return;
        }
        pixman_region32_fini(&clips.back().region);
        clips.pop_back();
    }

    void releaseTargets() {
        flushDeferred();
        releaseClips();
        for (auto& t : targets) {
            if (t.image) pixman_image_unref(t.image);
            delete t.ownBuffer;
        }
        targets.clear();
    }

    void settleClear() {
        flushDeferred();
        if (!clearPending) return;
        clearPending = false;
        if (damageActive) {
            int n = 0;
            const pixman_box32_t* r = pixman_region32_rectangles(&damage, &n);
            for (int i = 0; i < n; ++i)
                if (!pixman_fill(screen.data(), screenW, 32, r[i].x1, r[i].y1, r[i].x2 - r[i].x1, r[i].y2 - r[i].y1,
                                 0xff000000u))
                    for (int y = r[i].y1; y < r[i].y2; ++y)
                        std::fill_n(screen.data() + std::size_t(y) * std::size_t(screenW) + std::size_t(r[i].x1),
                                    r[i].x2 - r[i].x1, 0xff000000u);
            return;
        }
        fillPixels(screen.data(), screenW, screenH, 0xff000000u);
    }

    void execute(Group& g) {
        sortByZ(g);
        for (auto& c : g.commands) {
            // Wholly outside this frame's damage: what it drew last frame is
            // still there.
            if (damageActive && c.kind != Command::Kind::Custom && outsideDamage(c.box)) continue;
            switch (c.kind) {
                case Command::Kind::Quad:
                    drawQuadNow(c.quad);
                    break;
                case Command::Kind::Triangles:
                    settleClear();  // and the deferred quads
                    if (c.triangles) drawTrianglesNow(*c.triangles);
                    break;
                case Command::Kind::Custom:
                    settleClear();  // and the deferred quads
                    if (c.fn) c.fn();
                    break;
                case Command::Kind::Group:
                    if (!c.group || !c.group->clipOnly) settleClear();
                    if (c.group) {
                        if (c.group->onEnter) c.group->onEnter();
                        execute(*c.group);
                        if (c.group->onExit) c.group->onExit();
                    }
                    break;
            }
        }
        if (!g.clipOnly) flushDeferred();
    }

    // Copies the channels the mask protects back from `before`.
    void applyMask(Target& t, const pixman_box32_t& box, const std::vector<std::uint32_t>& before) {
        std::uint32_t keep = (mask.a ? 0u : 0xff000000u) | (mask.r ? 0u : 0x00ff0000u) | (mask.g ? 0u : 0x0000ff00u) |
                             (mask.b ? 0u : 0x000000ffu);
        int bw = box.x2 - box.x1;
        for (int y = box.y1; y < box.y2; ++y) {
            std::uint32_t* row = t.data + std::size_t(y) * std::size_t(t.w) + std::size_t(box.x1);
            const std::uint32_t* old = before.data() + std::size_t(y - box.y1) * std::size_t(bw);
            for (int x = 0; x < bw; ++x) row[x] = (row[x] & ~keep) | (old[x] & keep);
        }
    }

    bool maskAll() const { return mask.r && mask.g && mask.b && mask.a; }

    // Drawn as premultiplied alpha instead, with one warning per pair.
    void unsupportedBlend(BlendFunc f, std::vector<BlendStep>& steps) {
        if (warnedBlends.insert({int(f.src), int(f.dst)}).second)
            log("renderer: blend factors (%d, %d) not supported, drawn as premultiplied alpha", int(f.src), int(f.dst));
        steps = {{PIXMAN_OP_OVER, false}};
    }

    // The cached copy of the sub-picture (sx0, sy0, sw, sh) of `tex` at the
    // axis-aligned scale of `m`.
    const ScaledPicture* scaledPicture(const Texture& tex, int sx0, int sy0, int sw, int sh, const Aff& m) {
        // Counted in screen frames drawn: a runner drawing only its
        // screenshots keeps them from shot to shot.
        std::uint64_t now = screenDraws;
        // Pixel centres covered from a whole-pixel corner.
        auto cover = [](double extent) { return std::max(1.0, std::ceil(extent - 0.5)); };
        const double cw = cover(sw * std::fabs(m.a)), ch = cover(sh * std::fabs(m.d));
        // A copy larger than the screen costs more to make than the draw it
        // serves, which computes only the pixels it covers (a particle of
        // 4096 points made a 64 MB copy per draw): such a picture is drawn
        // directly.
        if (!(cw * ch <= double(screen.size()))) return nullptr;
        auto same = [](double x, double y) { return std::fabs(x - y) <= 1e-9 * std::max(1.0, std::fabs(x)); };
        auto it = std::find_if(scaled.begin(), scaled.end(), [&](const ScaledPicture& e) {
            return e.serial == tex.serial() && e.sx0 == sx0 && e.sy0 == sy0 && e.sw == sw && e.sh == sh &&
                   same(e.a, m.a) && same(e.d, m.d);
        });
        if (it == scaled.end()) {
            ScaledPicture e;
            e.serial = tex.serial();
            e.sx0 = sx0;
            e.sy0 = sy0;
            e.sw = sw;
            e.sh = sh;
            e.a = m.a;
            e.d = m.d;
            e.lastFrame = now;
            scaled.push_back(std::move(e));
            it = std::prev(scaled.end());
        }
        it->lastFrame = now;
        if (!it->pixels.empty()) return &*it;
        const int w = int(cw), h = int(ch);
        std::size_t n = std::size_t(w) * std::size_t(h);
        // Over the bound the copy is made for this draw only: a picture must
        // come out the same whatever was drawn before it.
        if (scaledPixels + n > kMaxScaledPixels) {
            // Room made from the copies drawn longest ago, none of this
            // frame's.
            std::size_t at = std::size_t(it - scaled.begin());
            std::vector<std::size_t> order;
            for (std::size_t i = 0; i < scaled.size(); ++i)
                if (i != at && scaled[i].lastFrame < now && !scaled[i].pixels.empty()) order.push_back(i);
            std::sort(order.begin(), order.end(),
                      [&](std::size_t l, std::size_t r) { return scaled[l].lastFrame < scaled[r].lastFrame; });
            for (std::size_t i : order) {
                if (scaledPixels + n <= kMaxScaledPixels) break;
                scaledPixels -= scaled[i].pixels.size();
                std::vector<std::uint32_t>().swap(scaled[i].pixels);
                scaled[i].lastFrame = 0;  // dropped at the end of the frame
            }
        }
        ScaledPicture* into = &*it;
        if (scaledPixels + n > kMaxScaledPixels) {
            scratchScaled = *it;
            into = &scratchScaled;
        } else {
            scaledPixels += n;
        }
        into->pixels.resize(n);
        into->w = w;
        into->h = h;
        // The same filtering as a direct draw: bilinear, clamped at the edges.
        Aff place{m.a, 0, 0, m.d, m.a < 0 ? sw * -m.a : 0.0, m.d < 0 ? sh * -m.d : 0.0};
        Aff inv = place.inverse();
        pixman_f_transform_t fxf;
        fxf.m[0][0] = inv.a;
        fxf.m[0][1] = 0;
        fxf.m[0][2] = inv.tx;
        fxf.m[1][0] = 0;
        fxf.m[1][1] = inv.d;
        fxf.m[1][2] = inv.ty;
        fxf.m[2][0] = 0;
        fxf.m[2][1] = 0;
        fxf.m[2][2] = 1;
        pixman_transform_t xf;
        pixman_transform_from_pixman_f_transform(&xf, &fxf);
        std::size_t first = std::size_t(sy0) * std::size_t(tex.pixelsWide()) + std::size_t(sx0);
        auto* data = const_cast<std::uint32_t*>(tex.premultiplied().data()) + first;
        pixman_image_t* src = imageOver(data, sw, sh, tex.pixelsWide());
        pixman_image_set_transform(src, &xf);
        pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
        pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
        pixman_image_t* dst = imageOver(into->pixels.data(), w, h, w);
        pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, w, h);
        pixman_image_unref(dst);
        pixman_image_unref(src);
        into->opaque = tex.isOpaque() ? std::vector<OpaqueSpan>(std::size_t(h), OpaqueSpan{0, w})
                                      : opaqueSpans(into->pixels.data(), std::size_t(w), w, h);
        return into;
    }

    // The opaque spans of a sub-picture of a texture drawn at whole pixels
    // onto the screen, found at its first such draw; null for pictures that
    // change (render textures) and over the bound.
    static constexpr std::size_t kMaxSpanRows = std::size_t(1) << 22;
    const OpaqueSpan* textureSpans(const Texture& tex, int sx0, int sy0, int sw, int sh) {
        if (tex.contentGeneration() != 0 || sh <= 0) return nullptr;
        const SubPicture key{tex.serial(), sx0, sy0, sw, sh};
        auto it = spansOf.find(key);
        if (it == spansOf.end()) {
            if (spanRows + std::size_t(sh) > kMaxSpanRows) return nullptr;
            const std::uint32_t* px =
                tex.premultiplied().data() + std::size_t(sy0) * std::size_t(tex.pixelsWide()) + std::size_t(sx0);
            TextureSpans e{0, tex.isOpaque() ? std::vector<OpaqueSpan>(std::size_t(sh), OpaqueSpan{0, sw})
                                             : opaqueSpans(px, std::size_t(tex.pixelsWide()), sw, sh)};
            spanRows += e.spans.size();
            it = spansOf.emplace(key, std::move(e)).first;
        }
        it->second.lastFrame = screenDraws;
        return it->second.spans.data();
    }

    // Drops the scaled copies not drawn in the last kKeepScaledDraws screen
    // frames (and those given up for room).
    static constexpr std::uint64_t kKeepScaledDraws = 600;
    void evictScaled() {
        std::uint64_t now = screenDraws;
        for (auto it = spansOf.begin(); it != spansOf.end();) {
            if (it->second.lastFrame + kKeepScaledDraws >= now && it->second.lastFrame <= now) {
                ++it;
                continue;
            }
            spanRows -= it->second.spans.size();
            it = spansOf.erase(it);
        }
        auto stale = std::remove_if(scaled.begin(), scaled.end(), [&](const ScaledPicture& e) {
            if (!e.pixels.empty() && e.lastFrame + kKeepScaledDraws >= now && e.lastFrame <= now) return false;
            scaledPixels -= e.pixels.size();
            return true;
        });
        scaled.erase(stale, scaled.end());
    }

    void drawQuadNow(const QuadCommand& q) {
        Texture* tex = q.texture.get();
        if (!tex) return;
        Target& t = target();
        if (!t.image || t.w <= 0 || t.h <= 0) return;
        wrote(t);
        int tw = tex->pixelsWide(), th = tex->pixelsHigh();
        if (tw <= 0 || th <= 0 || !(q.quad.width > 0.f) || !(q.quad.height > 0.f)) return;
        int sx0 = std::clamp(int(std::lround(q.source.minX())), 0, tw);
        int sy0 = std::clamp(int(std::lround(q.source.minY())), 0, th);
        int sx1 = std::clamp(int(std::lround(q.source.maxX())), 0, tw);
        int sy1 = std::clamp(int(std::lround(q.source.maxY())), 0, th);
        int sw = sx1 - sx0, sh = sy1 - sy0;
        if (sw <= 0 || sh <= 0) return;
        if (q.opacity == 0 && q.blend == BlendFunc::alphaPremultiplied()) return;

        std::vector<BlendStep> steps;
        if (!blendSteps(q.blend, steps)) unsupportedBlend(q.blend, steps);
        if (steps.empty()) return;

        // Sub-picture pixel (u, v), top-left origin, into the node's space,
        // then world, then target pixels.
        double qw = q.quad.width, qh = q.quad.height;
        Aff local;
        local.a = (q.flipX ? -qw : qw) / sw;
        local.tx = q.flipX ? qw : 0.0;
        local.d = (q.flipY ? qh : -qh) / sh;
        local.ty = q.flipY ? 0.0 : qh;
        Aff m = targetFromWorld(t) * Aff::from(q.toWorld) * local;
        if (!(std::fabs(m.det()) > 1e-12) || !std::isfinite(m.det())) return;
        // An unscaled, unturned picture lands on whole pixels: at most half a
        // pixel off, and copied unfiltered instead of resampled.
        if (near(std::fabs(m.a), 1) && near(std::fabs(m.d), 1) && near(m.b, 0) && near(m.c, 0)) {
            m.a = m.a < 0 ? -1 : 1;
            m.d = m.d < 0 ? -1 : 1;
            m.b = m.c = 0;
            m.tx = std::round(m.tx);
            m.ty = std::round(m.ty);
        }

        {
            bool tinted = !(q.tint == Color3B{});
            bool wholePixels = near(std::fabs(m.a), 1) && near(std::fabs(m.d), 1) && near(m.b, 0) && near(m.c, 0) &&
                               integral(m.tx) && integral(m.ty);
            bool overOrAdd = steps.size() == 1 && !steps[0].selfMask &&
                             (steps[0].op == PIXMAN_OP_OVER || steps[0].op == PIXMAN_OP_ADD);
            bool turned = !((near(m.b, 0) && near(m.c, 0)) || (near(m.a, 0) && near(m.d, 0)));
            // Tinted pictures, and turned ones (pixman's general affine path
            // is several times slower than the kernel).
            if ((tinted || turned) && !wholePixels && overOrAdd && maskAll() && !activeClip() && tex != t.texture &&
                resamplable(m)) {
                const std::uint32_t* src =
                    tex->premultiplied().data() + std::size_t(sy0) * std::size_t(tw) + std::size_t(sx0);
                if (std::size_t(t.w) * std::size_t(t.h) >= kDeferredPixels) {
                    deferResampled(t, src, tw, sw, sh, m, turned, q.tint, q.opacity, steps[0].op == PIXMAN_OP_ADD);
                    return;
                }
                settleClear();  // drawn at once: what comes before it must be there
                // It cannot be clipped: what it draws outside the damage is
                // put back.
                pixman_region32_t* dmg = screenDamage(t);
                bool keep = dmg && outside.save(t.data, t.w, boundsOf(m, sw, sh, 2, {0, 0, t.w, t.h}), dmg);
                bool drawn = drawTintedResampled(t.data, t.w, t.h, src, tw, sw, sh, m, turned, q.tint, q.opacity,
                                                 steps[0].op == PIXMAN_OP_ADD);
                if (keep) outside.restore(t.data, t.w);
                if (drawn) return;
            }
        }

        // Upright but scaled onto the screen, from a texture whose pixels
        // never change: drawn from its copy at this scale, placed on whole
        // pixels, when that copy is no larger than the screen. Pictures
        // saved from render textures stay exactly placed.
        const ScaledPicture* prescaled = nullptr;
        if (near(m.b, 0) && near(m.c, 0) && !(near(std::fabs(m.a), 1) && near(std::fabs(m.d), 1)) &&
            !tex->key().empty() && tex->contentGeneration() == 0 && t.data == screen.data() && !screen.empty())
            prescaled = scaledPicture(*tex, sx0, sy0, sw, sh, m);
        if (prescaled) {
            auto [xa, ya] = m.apply(0, 0);
            auto [xb, yb] = m.apply(sw, sh);
            m = {1, 0, 0, 1, std::round(std::min(xa, xb)), std::round(std::min(ya, yb))};
            sw = prescaled->w;
            sh = prescaled->h;
        }

        std::array<std::pair<double, double>, 4> corners = {m.apply(0, 0), m.apply(sw, 0), m.apply(sw, sh),
                                                            m.apply(0, sh)};
        pixman_region32_t region;
        pixman_box32_t box;
        // A turned quad under an operator that leaves the destination alone
        // where the source is transparent needs no row-by-row region: the
        // source is transparent outside the picture.
        bool turned = !((near(m.b, 0) && near(m.c, 0)) || (near(m.a, 0) && near(m.d, 0)));
        bool bounded = std::all_of(steps.begin(), steps.end(), [](const BlendStep& st) { return boundedOp(st.op); });
        bool transparentOutside = turned && bounded;
        coverage(corners, t.w, t.h, &region, box, transparentOutside);
        if (pixman_region32_t* clip = activeClip()) {
            pixman_region32_intersect(&region, &region, clip);
            const pixman_box32_t* ext = pixman_region32_extents(&region);
            box = *ext;
        }
        if (box.x2 <= box.x1 || box.y2 <= box.y1 || !pixman_region32_not_empty(&region)) {
            pixman_region32_fini(&region);
            return;
        }
        // Every pixel of its region comes out as an opaque picture pixel,
        // whatever lay under it.
        const bool replaces = steps.size() == 1 && !steps[0].selfMask &&
                              (steps[0].op == PIXMAN_OP_OVER || steps[0].op == PIXMAN_OP_SRC) && q.opacity == 255 &&
                              tex->isOpaque() && tex != t.texture && !turned;
        if (clearPending && targets.size() == 1 && t.data == screen.data()) {
            // Every screen pixel replaced by an opaque one: the clear below
            // would never show.
            bool replacesAll = replaces && maskAll() && !activeClip() && box.x1 == 0 && box.y1 == 0 && box.x2 == t.w &&
                               box.y2 == t.h && pixman_region32_n_rects(&region) == 1;
            if (replacesAll)
                clearPending = false;
            else
                settleClear();
        }
        if (pixman_region32_t* dmg = screenDamage(t)) {
            pixman_region32_intersect(&region, &region, dmg);
            box = *pixman_region32_extents(&region);
            if (box.x2 <= box.x1 || box.y2 <= box.y1 || !pixman_region32_not_empty(&region)) {
                pixman_region32_fini(&region);
                return;
            }
        }

        // The picture as pixman source; a picture drawn into itself (a
        // render texture's own texture) is read from a copy.
        std::vector<std::uint32_t> copy;
        std::uint32_t* srcData = tex->premultiplied().data() + std::size_t(sy0) * std::size_t(tw) + std::size_t(sx0);
        int srcStride = tw;
        const OpaqueSpan* spans = nullptr;
        if (prescaled) {
            srcData = const_cast<std::uint32_t*>(prescaled->pixels.data());
            srcStride = prescaled->w;
            spans = prescaled->opaque.data();
            if (prescaled == &scratchScaled) {
                // The next draw over the bound makes its copy in the same
                // place: this one keeps its own pixels.
                copy = std::move(scratchScaled.pixels);
                srcData = copy.data();
                spans = nullptr;
            }
        }
        bool tinted = !(q.tint == Color3B{});
        bool needTemp = tinted || tex == t.texture;
        bool selfMask = std::any_of(steps.begin(), steps.end(), [](const BlendStep& s) { return s.selfMask; });
        if (needTemp || (selfMask && q.opacity < 255)) {
            copy.resize(std::size_t(sw) * std::size_t(sh));
            for (int y = 0; y < sh; ++y)
                std::memcpy(&copy[std::size_t(y) * std::size_t(sw)], srcData + std::size_t(y) * std::size_t(srcStride),
                            std::size_t(sw) * 4);
            srcData = copy.data();
            srcStride = sw;
        }
        // Whole-pixel placement, upright or upside down: drawn without a
        // transform (pixman's fastest paths); upside down reads the rows from
        // the last one with a negative stride.
        bool plain =
            near(m.a, 1) && near(std::fabs(m.d), 1) && near(m.b, 0) && near(m.c, 0) && integral(m.tx) && integral(m.ty);
        bool upsideDown = plain && m.d < 0;
        int tx = int(std::lround(m.tx)), ty = int(std::lround(m.ty));
        // A tinted copy is still opaque; only a folded opacity is not.
        bool folds = tinted || (selfMask && q.opacity < 255);
        // Read as having no alpha only where that lets pixman copy: filtered
        // under an opacity mask, or with a transparent outside, pixman has no
        // fast path for such a source and falls back to a scalar one.
        bool filteredUnderMask = !plain && q.opacity < 255 && !folds;
        bool opaque = tex->isOpaque() && !(folds && q.opacity < 255) && tex != t.texture && !filteredUnderMask &&
                      !transparentOutside;
        pixman_image_t* src =
            upsideDown ? imageOver(srcData + std::size_t(sh - 1) * std::size_t(srcStride), sw, sh, -srcStride, opaque)
                       : imageOver(srcData, sw, sh, srcStride, opaque);
        if (!copy.empty() && (tinted || (selfMask && q.opacity < 255))) {
            // Fold tint and opacity into the copy (the vertex colour of a
            // premultiplied picture: r*o, g*o, b*o, o), multiplying every
            // channel: IN_REVERSE of an opaque source scales the destination
            // by the mask, and a component-alpha mask does it per channel.
            double o = q.opacity / 255.0;
            pixman_color_t c = pixmanColor(q.tint.r / 255.0 * o, q.tint.g / 255.0 * o, q.tint.b / 255.0 * o, o);
            pixman_color_t white = pixmanColor(1, 1, 1, 1);
            pixman_image_t* colour = pixman_image_create_solid_fill(&c);
            pixman_image_t* one = pixman_image_create_solid_fill(&white);
            pixman_image_set_component_alpha(colour, 1);
            pixman_image_composite32(PIXMAN_OP_IN_REVERSE, one, colour, src, 0, 0, 0, 0, 0, 0, sw, sh);
            pixman_image_unref(one);
            pixman_image_unref(colour);
        }
        bool opacityFolded = !copy.empty() && (tinted || (selfMask && q.opacity < 255));

        // Source coordinates of the box's first pixel.
        int srcX = box.x1, srcY = box.y1;
        if (plain) {
            srcX = box.x1 - tx;
            srcY = upsideDown ? box.y1 - (ty - sh) : box.y1 - ty;
        } else {
            pixman_transform_t xf;
            pixman_f_transform_t fxf;
            Aff inv = m.inverse();
            fxf.m[0][0] = inv.a;
            fxf.m[0][1] = inv.c;
            fxf.m[0][2] = inv.tx;
            fxf.m[1][0] = inv.b;
            fxf.m[1][1] = inv.d;
            fxf.m[1][2] = inv.ty;
            fxf.m[2][0] = 0;
            fxf.m[2][1] = 0;
            fxf.m[2][2] = 1;
            pixman_transform_from_pixman_f_transform(&xf, &fxf);
            // Mirrored across at whole pixels: every target pixel centre
            // still falls on a picture pixel centre.
            bool exact = near(std::fabs(m.a), 1) && near(std::fabs(m.d), 1) && near(m.b, 0) && near(m.c, 0) &&
                         integral(m.tx) && integral(m.ty);
            pixman_image_set_transform(src, &xf);
            pixman_image_set_filter(src, exact ? PIXMAN_FILTER_NEAREST : PIXMAN_FILTER_BILINEAR, nullptr, 0);
            // Clamped at the picture's edges, as GL's clamp-to-edge; the
            // quad's coverage region bounds what is drawn.
            pixman_image_set_repeat(src, transparentOutside ? PIXMAN_REPEAT_NONE : PIXMAN_REPEAT_PAD);
        }

        pixman_image_t* opacityMask = nullptr;
        if (q.opacity < 255 && !opacityFolded) {
            pixman_color_t c = pixmanColor(0, 0, 0, q.opacity / 255.0);
            opacityMask = pixman_image_create_solid_fill(&c);
        }

        Composite c;
        c.src = src;
        c.opacityMask = opacityMask;
        c.steps = std::move(steps);
        c.region = region;
        c.box = box;
        c.srcX = srcX;
        c.srcY = srcY;
        c.replaces = replaces;
        // At whole pixels, over or copied as it is, under at most an
        // opacity: the renderer's own rows. A picture read as having no
        // alpha has every alpha 255 already: over it is a copy.
        const pixman_op_t op = c.steps.size() == 1 && !c.steps[0].selfMask ? c.steps[0].op : PIXMAN_OP_CLEAR;
        const std::uint8_t blitOpacity = opacityMask ? q.opacity : 255;
        if (plain && !tinted && tex != t.texture &&
            ((op == PIXMAN_OP_OVER && (!opaque || blitOpacity == 255)) || (op == PIXMAN_OP_SRC && blitOpacity == 255))) {
            c.blit = true;
            c.rows.stride = upsideDown ? -std::ptrdiff_t(srcStride) : std::ptrdiff_t(srcStride);
            c.rows.base = upsideDown ? srcData + std::size_t(sh - 1) * std::size_t(srcStride) : srcData;
            c.rows.offX = srcX - box.x1;
            c.rows.offY = srcY - box.y1;
            c.rows.opacity = blitOpacity;
            c.rows.copies = op == PIXMAN_OP_SRC || opaque;
            if (blitOpacity == 255 && !upsideDown && copy.empty()) {
                // Only the held-back pass looks at what a picture hides.
                if (!spans && t.data == screen.data() && !screen.empty() &&
                    std::size_t(t.w) * std::size_t(t.h) >= kDeferredPixels)
                    spans = textureSpans(*tex, sx0, sy0, sw, sh);
                c.rows.opaque = spans;
            }
        }
        c.copy = std::move(copy);  // the buffer src reads stays where it is
        if (maskAll() && std::size_t(t.w) * std::size_t(t.h) >= kDeferredPixels) {
            if (deferredTarget != t.image) flushDeferred();
            deferredTarget = t.image;
            deferred.push_back(std::move(c));
            return;
        }
        flushDeferred();
        std::vector<std::uint32_t> before;
        bool masked = !maskAll();
        if (masked) {
            int bw = box.x2 - box.x1, bh = box.y2 - box.y1;
            before.resize(std::size_t(bw) * std::size_t(bh));
            for (int y = 0; y < bh; ++y)
                std::memcpy(&before[std::size_t(y) * std::size_t(bw)],
                            t.data + std::size_t(box.y1 + y) * std::size_t(t.w) + std::size_t(box.x1),
                            std::size_t(bw) * 4);
        }
        composite(t.image, c);
        if (masked) applyMask(t, box, before);
        release(c);
    }

    // Carries out one quad's work inside its region.
    static void composite(pixman_image_t* dst, Composite& c) {
        if (!pixman_region32_not_empty(&c.region)) return;  // all of it hidden
        if (c.blit) {
            c.nextRect = 0;
            blitRows(dst, c, INT_MIN, INT_MAX);
            return;
        }
        const pixman_box32_t& e = c.box;
        pixman_image_set_clip_region32(dst, &c.region);
        for (const auto& s : c.steps) {
            pixman_image_t* maskImage = s.selfMask ? c.src : c.opacityMask;
            int mx = s.selfMask ? c.srcX : 0, my = s.selfMask ? c.srcY : 0;
            compositeStep(s, c.src, maskImage, dst, c.srcX, c.srcY, mx, my, e.x1, e.y1, e.x2 - e.x1, e.y2 - e.y1);
        }
        pixman_image_set_clip_region32(dst, nullptr);
    }

    // Tiles of the deferred target, for what later quads hide of earlier
    // ones: opaque art over other art hides most of it, but its outline is
    // not a rectangle, and pixman regions of such outlines cost more to cut
    // than the pixels they save.
    static constexpr int kTile = 16;
    int tilesWide() const { return (pixman_image_get_width(deferredTarget) + kTile - 1) / kTile; }

    // Marks each tile of the deferred target with the last deferred quad
    // whose opaque pixels cover it whole (a picture at whole pixels, drawn
    // over at full opacity or copied, its region holding the tile); false
    // when no tile is covered. Pictures opaque all over are left to
    // dropHidden, which cuts them exactly. Taken before that cut: what it
    // takes from a quad's region a later opaque one draws, so the tile is
    // still covered by then.
    bool coverTiles() {
        if (std::none_of(deferred.begin(), deferred.end(),
                         [](const Composite& c) { return c.blit && c.rows.opaque && !c.replaces; }))
            return false;
        const int w = pixman_image_get_width(deferredTarget), h = pixman_image_get_height(deferredTarget);
        const int gw = tilesWide(), gh = (h + kTile - 1) / kTile;
        tileCover.assign(std::size_t(gw) * std::size_t(gh), -1);
        bool any = false;
        for (int i = int(deferred.size()) - 1; i >= 0; --i) {
            Composite& c = deferred[std::size_t(i)];
            if (!c.blit || !c.rows.opaque || c.replaces || !pixman_region32_not_empty(&c.region)) continue;
            const pixman_box32_t b = c.box;
            const bool whole = pixman_region32_n_rects(&c.region) == 1;
            // Tiles wholly inside the box; those of the last row and column
            // may be cut by the target's edge.
            const int ty0 = (b.y1 + kTile - 1) / kTile, ty1 = b.y2 == h ? gh : b.y2 / kTile;
            for (int ty = ty0; ty < ty1; ++ty) {
                const int y0 = ty * kTile, y1 = std::min(h, y0 + kTile);
                int lo = b.x1, hi = b.x2;
                for (int y = y0; y < y1 && lo < hi; ++y) {
                    const OpaqueSpan& sp = c.rows.opaque[y + c.rows.offY];
                    lo = std::max(lo, sp.from - c.rows.offX);
                    hi = std::min(hi, sp.to - c.rows.offX);
                }
                if (lo >= hi) continue;
                const int tx0 = (lo + kTile - 1) / kTile, tx1 = hi == w ? gw : hi / kTile;
                for (int tx = tx0; tx < tx1; ++tx) {
                    int& cover = tileCover[std::size_t(ty) * std::size_t(gw) + std::size_t(tx)];
                    if (cover >= 0) continue;  // a later quad hides it already
                    if (!whole) {
                        pixman_box32_t tile{tx * kTile, y0, std::min(w, tx * kTile + kTile), y1};
                        if (pixman_region32_contains_rectangle(&c.region, &tile) != PIXMAN_REGION_IN) continue;
                    }
                    cover = i;
                    any = true;
                }
            }
        }
        return any;
    }

    // A blit's region less the tiles a later quad covers, a row of tiles
    // at a time.
    void blitVisible(Composite& c, int index) {
        if (!pixman_region32_not_empty(&c.region)) return;
        const int gw = tilesWide();
        const pixman_box32_t b = c.box;
        c.nextRect = 0;
        for (int ty = b.y1 / kTile; ty * kTile < b.y2; ++ty) {
            const int y0 = std::max(int(b.y1), ty * kTile), y1 = std::min(int(b.y2), ty * kTile + kTile);
            const int* row = &tileCover[std::size_t(ty) * std::size_t(gw)];
            const int last = (b.x2 - 1) / kTile;
            for (int tx = b.x1 / kTile; tx <= last;) {
                if (row[tx] > index) {
                    ++tx;
                    continue;
                }
                int end = tx;
                while (end <= last && row[end] <= index) ++end;
                blitRows(deferredTarget, c, y0, y1, std::max(int(b.x1), tx * kTile),
                         std::min(int(b.x2), end * kTile));
                tx = end;
            }
        }
    }

    // The part of a blit's region in rows [y0, y1) and columns [x0, x1), its
    // rectangles taken in order from the first one that reaches y0 (rows of
    // tiles come top to bottom).
    static void blitRows(pixman_image_t* dst, Composite& c, int y0, int y1, int x0 = INT_MIN, int x1 = INT_MAX) {
        // Pictures' rows lie far apart in memory, as do the target's: each
        // row's first loads wait unless its pixels are fetched a couple of
        // rows ahead (a third faster at 2048 x 2732, measured; one row
        // ahead is too late, four no better).
        constexpr int kAhead = 2;
        int n = 0;
        const pixman_box32_t* r = pixman_region32_rectangles(&c.region, &n);
        std::uint32_t* data = pixman_image_get_data(dst);
        const std::ptrdiff_t dstStride = pixman_image_get_stride(dst) / 4;
        const Composite::Blit& b = c.rows;
        const kernels::OverKernel over = kernels::overKernel();
        while (c.nextRect < n && r[c.nextRect].y2 <= y0) ++c.nextRect;
        for (int i = c.nextRect; i < n && r[i].y1 < y1; ++i) {
            const int from = std::max(int(r[i].y1), y0), to = std::min(int(r[i].y2), y1);
            const int left = std::max(int(r[i].x1), x0), w = std::min(int(r[i].x2), x1) - left;
            if (w <= 0) continue;
            for (int y = from; y < to; ++y) {
                std::uint32_t* out = data + y * dstStride + left;
                const std::uint32_t* in = b.base + (y + b.offY) * b.stride + (left + b.offX);
                if (y + kAhead < to) {
                    for (int x = 0; x < w; x += 16) {
                        __builtin_prefetch(out + kAhead * dstStride + x, 1);
                        __builtin_prefetch(in + kAhead * b.stride + x, 0);
                    }
                }
                if (b.copies)
                    std::memcpy(out, in, std::size_t(w) * 4);
                else
                    over(out, in, w, b.opacity);
            }
        }
    }

    static void release(Composite& c) {
        pixman_region32_fini(&c.region);
        if (c.opacityMask) pixman_image_unref(c.opacityMask);
        if (c.src) pixman_image_unref(c.src);
    }

    // Within what the kernel draws (it refuses transforms too extreme for
    // its fixed point).
    static bool resamplable(const Aff& m) {
        const Aff inv = m.inverse();
        for (double k : {inv.a, inv.b, inv.c, inv.d, inv.tx, inv.ty})
            if (!(std::fabs(k) < 1e9)) return false;
        return true;
    }

    // A quad for the kernel, held back with the pixman ones: its region
    // (the box it may draw in) takes part in the hidden-picture pass.
    void deferResampled(Target& t, const std::uint32_t* src, int srcStride, int sw, int sh, const Aff& m, bool turned,
                        Color3B tint, std::uint8_t opacity, bool add) {
        pixman_box32_t box = boundsOf(m, sw, sh, 2, {0, 0, t.w, t.h});
        if (box.x2 <= box.x1 || box.y2 <= box.y1) return;
        Composite c;
        pixman_region32_init_rect(&c.region, box.x1, box.y1, unsigned(box.x2 - box.x1), unsigned(box.y2 - box.y1));
        if (pixman_region32_t* dmg = screenDamage(t)) {
            pixman_region32_intersect(&c.region, &c.region, dmg);
            if (!pixman_region32_not_empty(&c.region)) {
                pixman_region32_fini(&c.region);
                return;
            }
        }
        if (clearPending && targets.size() == 1 && t.data == screen.data()) settleClear();
        c.box = box;
        c.resampled = true;
        c.kernel = {t.data, t.w, t.h, src, srcStride, sw, sh, m, turned, add, tint, opacity};
        if (deferredTarget != t.image) flushDeferred();
        deferredTarget = t.image;
        deferred.push_back(std::move(c));
    }

    void drawResampled(const Composite& c) {
        if (!pixman_region32_not_empty(&c.region)) return;  // hidden by later quads
        const Composite::Resampled& k = c.kernel;
        // It cannot be clipped: what it draws outside the damage is put
        // back. Drawn whole, the part that later quads replace does not show.
        pixman_region32_t* dmg = damageActive && k.dst == screen.data() ? &damage : nullptr;
        bool keep = dmg && outside.save(k.dst, k.dw, c.box, dmg);
        drawTintedResampled(k.dst, k.dw, k.dh, k.src, k.srcStride, k.sw, k.sh, k.m, k.turned, k.tint, k.opacity, k.add);
        if (keep) outside.restore(k.dst, k.dw);
    }

    // Carries out the deferred quads in their order, one after the other,
    // each picture at whole pixels only where no later one hides it. Drawing
    // them band by band of rows (each band kept in the cache through all of
    // its quads) was measured slower here at every screen size, with pixman
    // and with the renderer's own rows alike.
    void flushDeferred() {
        if (deferred.empty()) return;
        const bool covered = coverTiles();
        dropHidden();
        for (std::size_t i = 0; i < deferred.size(); ++i) {
            Composite& c = deferred[i];
            if (c.resampled)
                drawResampled(c);
            else if (c.blit && covered)
                blitVisible(c, int(i));
            else
                composite(deferredTarget, c);
        }
        for (auto& c : deferred) release(c);
        deferred.clear();
        deferredTarget = nullptr;
    }

    // What a later quad replaces outright never shows: it is cut from every
    // quad before it, so a screen of opaque pictures is drawn about once
    // instead of once per layer. Boxes keep their extents (the source
    // offsets are taken from them); only the regions shrink.
    void dropHidden() {
        pixman_region32_t hidden;
        pixman_region32_init(&hidden);
        for (auto c = deferred.rbegin(); c != deferred.rend(); ++c) {
            if (pixman_region32_not_empty(&hidden)) pixman_region32_subtract(&c->region, &c->region, &hidden);
            if (c->replaces) pixman_region32_union(&hidden, &hidden, &c->region);
        }
        pixman_region32_fini(&hidden);
    }

    // The triangles are texture-mapped into a transparent layer over their
    // box, then the layer is composited like any picture (blend steps, clip,
    // channel mask). Mapping them one by one through pixman costs a few
    // microseconds of set-up per triangle, several times the whole mapping
    // here for a typical mesh (bench_skeleton).
    void drawTrianglesNow(const TrianglesCommand& q) {
        Texture* tex = q.texture.get();
        if (!tex || q.vertices.empty() || q.indices.size() < 3) return;
        Target& t = target();
        if (!t.image || t.w <= 0 || t.h <= 0) return;
        wrote(t);
        int tw = tex->pixelsWide(), th = tex->pixelsHigh();
        if (tw <= 0 || th <= 0) return;
        std::vector<BlendStep> steps;
        if (!blendSteps(q.blend, steps)) unsupportedBlend(q.blend, steps);
        if (steps.empty()) return;
        bool bounded = std::all_of(steps.begin(), steps.end(), [](const BlendStep& st) { return boundedOp(st.op); });
        if (q.opacity == 0 && bounded) return;

        Aff m = targetFromWorld(t) * Aff::from(q.toWorld);
        std::vector<std::pair<double, double>> at(q.vertices.size());
        std::vector<char> usable(q.vertices.size());
        for (std::size_t i = 0; i < q.vertices.size(); ++i) {
            const TexturedVertex& v = q.vertices[i];
            at[i] = m.apply(v.position.x, v.position.y);
            usable[i] = std::isfinite(at[i].first) && std::isfinite(at[i].second) && std::fabs(at[i].first) < 1e7 &&
                        std::fabs(at[i].second) < 1e7 && std::isfinite(v.texel.x) && std::isfinite(v.texel.y);
        }
        struct Tri {
            std::uint32_t i[3];
            pixman_box32_t box;
        };
        std::vector<Tri> tris;
        pixman_box32_t all = {t.w, t.h, 0, 0};
        std::size_t n = q.vertices.size();
        for (std::size_t k = 0; k + 2 < q.indices.size(); k += 3) {
            Tri tri{{q.indices[k], q.indices[k + 1], q.indices[k + 2]}, {}};
            if (tri.i[0] >= n || tri.i[1] >= n || tri.i[2] >= n) continue;
            if (!usable[tri.i[0]] || !usable[tri.i[1]] || !usable[tri.i[2]]) continue;
            const auto &a = at[tri.i[0]], &b = at[tri.i[1]], &c = at[tri.i[2]];
            double area = (b.first - a.first) * (c.second - a.second) - (c.first - a.first) * (b.second - a.second);
            if (!(std::fabs(area) > 1e-9)) continue;
            double minX = std::min({a.first, b.first, c.first}), maxX = std::max({a.first, b.first, c.first});
            double minY = std::min({a.second, b.second, c.second}), maxY = std::max({a.second, b.second, c.second});
            tri.box = {int(std::clamp(std::floor(minX), 0.0, double(t.w))),
                       int(std::clamp(std::floor(minY), 0.0, double(t.h))),
                       int(std::clamp(std::ceil(maxX), 0.0, double(t.w))),
                       int(std::clamp(std::ceil(maxY), 0.0, double(t.h)))};
            if (tri.box.x2 <= tri.box.x1 || tri.box.y2 <= tri.box.y1) continue;
            all = {std::min(all.x1, tri.box.x1), std::min(all.y1, tri.box.y1), std::max(all.x2, tri.box.x2),
                   std::max(all.y2, tri.box.y2)};
            tris.push_back(tri);
        }
        if (tris.empty()) return;
        int aw = all.x2 - all.x1, ah = all.y2 - all.y1;

        const TintBlend blend(q.tint, q.opacity, false);
        const Picture picture{tex->premultiplied().data(), std::size_t(tw), tw, th, false};

        // Drawn over the target with nothing between: straight onto it, one
        // triangle over the other, as the layer drawn over it would come out
        // (to rounding), without its clearing and its second pass.
        const bool direct = steps.size() == 1 && steps[0].op == PIXMAN_OP_OVER && !steps[0].selfMask && maskAll() &&
                            !activeClip() && tex != t.texture;
        std::vector<std::uint32_t> layer(direct ? 0 : std::size_t(aw) * std::size_t(ah), 0u);
        std::uint32_t* into = direct ? t.data : layer.data();
        const int intoX = direct ? 0 : all.x1, intoY = direct ? 0 : all.y1, intoW = direct ? t.w : aw;
        std::vector<pixman_box32_t> covered;
        // Drawn straight onto the screen, it cannot be clipped: what it draws
        // outside the damage is put back.
        pixman_region32_t* dmg = screenDamage(t);
        const bool keep = direct && dmg && outside.save(t.data, t.w, all, dmg);
        for (const Tri& tri : tris) {
            const auto &a = at[tri.i[0]], &b = at[tri.i[1]], &c = at[tri.i[2]];
            // Target point onto texel: u = mu.x * x + mu.y * y + mu0.
            const Vec2 &ta = q.vertices[tri.i[0]].texel, &tb = q.vertices[tri.i[1]].texel,
                       &tc = q.vertices[tri.i[2]].texel;
            double e00 = b.first - a.first, e01 = c.first - a.first, e10 = b.second - a.second,
                   e11 = c.second - a.second;
            double det = e00 * e11 - e01 * e10;
            double i00 = e11 / det, i01 = -e01 / det, i10 = -e10 / det, i11 = e00 / det;
            double f00 = double(tb.x) - ta.x, f01 = double(tc.x) - ta.x, f10 = double(tb.y) - ta.y,
                   f11 = double(tc.y) - ta.y;
            double ux = f00 * i00 + f01 * i10, uy = f00 * i01 + f01 * i11;
            double vx = f10 * i00 + f11 * i10, vy = f10 * i01 + f11 * i11;
            double u0 = ta.x - (ux * a.first + uy * a.second), v0 = ta.y - (vx * a.first + vy * a.second);
            auto fixed = [](double x) { return fixedPoint(std::clamp(x, -1e9, 1e9)); };
            Run run{0, 0, fixed(ux), fixed(vx)};
            // The triangle's pixels sample within its texel triangle.
            double reach = 1;
            for (const Vec2* v : {&ta, &tb, &tc})
                reach = std::max({reach, 1.0 - v->x, v->x - tw + 1.0, 1.0 - v->y, v->y - th + 1.0});
            const Resampler resampler(picture, blend, run.du, run.dv, reach);
            triangleRows(a, b, c, tri.box, [&](int y, int x0, int x1) {
                if (!bounded) covered.push_back({x0, y, x1, y + 1});
                std::uint32_t* out = into + std::size_t(y - intoY) * std::size_t(intoW) + std::size_t(x0 - intoX);
                double xc = x0 + 0.5, yc = y + 0.5;
                run.u = fixed(ux * xc + uy * yc + u0 - 0.5);
                run.v = fixed(vx * xc + vy * yc + v0 - 0.5);
                resampler.draw(out, x1 - x0, run);
            });
        }

        if (direct) {
            if (keep) outside.restore(t.data, t.w);
            return;
        }

        // Where the operator would reach past the triangles, the clip keeps
        // it to the pixels they cover.
        pixman_region32_t region;
        pixman_region32_t* clip = activeClip();
        bool regionUsed = !bounded || dmg;
        if (regionUsed) {
            if (!bounded)
                pixman_region32_init_rects(&region, covered.data(), int(covered.size()));
            else
                pixman_region32_init_rect(&region, all.x1, all.y1, unsigned(aw), unsigned(ah));
            if (clip) pixman_region32_intersect(&region, &region, clip);
            if (dmg) pixman_region32_intersect(&region, &region, dmg);
            clip = &region;
        }
        if (clip) {
            pixman_region32_t inBox;
            pixman_region32_init_rect(&inBox, all.x1, all.y1, unsigned(aw), unsigned(ah));
            bool empty = !pixman_region32_intersect(&inBox, &inBox, clip) || !pixman_region32_not_empty(&inBox);
            pixman_region32_fini(&inBox);
            if (empty) {
                if (regionUsed) pixman_region32_fini(&region);
                return;
            }
        }
        std::vector<std::uint32_t> before;
        bool masked = !maskAll();
        if (masked) {
            before.resize(std::size_t(aw) * std::size_t(ah));
            for (int y = 0; y < ah; ++y)
                std::memcpy(&before[std::size_t(y) * std::size_t(aw)],
                            t.data + std::size_t(all.y1 + y) * std::size_t(t.w) + std::size_t(all.x1),
                            std::size_t(aw) * 4);
        }
        pixman_image_t* src = imageOver(layer.data(), aw, ah, aw);
        if (clip) pixman_image_set_clip_region32(t.image, clip);
        for (const auto& st : steps)
            compositeStep(st, src, st.selfMask ? src : nullptr, t.image, 0, 0, 0, 0, all.x1, all.y1, aw, ah);
        if (clip) pixman_image_set_clip_region32(t.image, nullptr);
        if (regionUsed) pixman_region32_fini(&region);
        if (masked) applyMask(t, all, before);
        pixman_image_unref(src);
    }

    void clearTarget(float r, float g, float b, float a) {
        Target& t = target();
        if (!t.data) return;
        wrote(t);
        auto ch = [](float v) { return std::uint32_t(std::lround(std::clamp(double(v), 0.0, 1.0) * 255.0)); };
        std::uint32_t value = (ch(a) << 24) | (ch(r) << 16) | (ch(g) << 8) | ch(b);
        std::size_t n = std::size_t(t.w) * std::size_t(t.h);
        if (maskAll()) {
            fillPixels(t.data, t.w, t.h, value);
            return;
        }
        std::uint32_t write = (mask.a ? 0xff000000u : 0u) | (mask.r ? 0x00ff0000u : 0u) | (mask.g ? 0x0000ff00u : 0u) |
                              (mask.b ? 0x000000ffu : 0u);
        for (std::size_t i = 0; i < n; ++i) t.data[i] = (t.data[i] & ~write) | (value & write);
    }

    void fillOverlay(std::uint8_t alpha) {
        Target& t = target();
        if (!t.image || alpha == 0) return;
        wrote(t);
        pixman_color_t c = pixmanColor(0, 0, 0, alpha / 255.0);
        pixman_image_t* black = pixman_image_create_solid_fill(&c);
        pixman_image_composite32(PIXMAN_OP_OVER, black, nullptr, t.image, 0, 0, 0, 0, 0, 0, t.w, t.h);
        pixman_image_unref(black);
    }
};

Renderer& Renderer::instance() {
    static Renderer* renderer = new Renderer;
    return *renderer;
}

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}

Renderer::~Renderer() {
    impl_->releaseTargets();
}

void Renderer::drawQuad(Texture* texture, const Rect& source, Size quadSize, const Affine& nodeToWorld,
                        std::uint8_t opacity, BlendFunc blend, bool flipX, bool flipY, float globalZ) {
    drawQuad(texture, source, quadSize, nodeToWorld, opacity, Color3B{}, blend, flipX, flipY, globalZ);
}

void Renderer::drawQuad(Texture* texture, const Rect& source, Size quadSize, const Affine& nodeToWorld,
                        std::uint8_t opacity, Color3B tint, BlendFunc blend, bool flipX, bool flipY, float globalZ) {
    if (!texture) return;
    Command c;
    c.kind = Command::Kind::Quad;
    c.globalZ = globalZ;
    c.quad.texture = texture;
    c.quad.source = source;
    c.quad.quad = quadSize;
    c.quad.toWorld = nodeToWorld;
    c.quad.opacity = opacity;
    c.quad.tint = tint;
    c.quad.blend = blend;
    c.quad.flipX = flipX;
    c.quad.flipY = flipY;
    impl_->push(std::move(c));
}

void Renderer::drawTriangles(Texture* texture, std::vector<TexturedVertex> vertices, std::vector<std::uint32_t> indices,
                             const Affine& nodeToWorld, std::uint8_t opacity, Color3B tint, BlendFunc blend,
                             float globalZ) {
    if (!texture || indices.size() < 3) return;
    Command c;
    c.kind = Command::Kind::Triangles;
    c.globalZ = globalZ;
    c.triangles = std::make_unique<TrianglesCommand>();
    TrianglesCommand& t = *c.triangles;
    t.texture = texture;
    t.vertices = std::move(vertices);
    t.indices = std::move(indices);
    t.toWorld = nodeToWorld;
    t.opacity = opacity;
    t.tint = tint;
    t.blend = blend;
    impl_->push(std::move(c));
}

void Renderer::queueCustom(std::function<void()> command, float globalZ) {
    Command c;
    c.kind = Command::Kind::Custom;
    c.globalZ = globalZ;
    c.fn = std::move(command);
    impl_->push(std::move(c));
    if (!impl_->hookToken.lock()) attachToDirector(impl_->drawEveryFrame);
}

void Renderer::beginGroup(float globalZ, std::function<void()> onEnter, std::function<void()> onExit) {
    Command c;
    c.kind = Command::Kind::Group;
    c.globalZ = globalZ;
    c.group = std::make_unique<Group>();
    c.group->onEnter = std::move(onEnter);
    c.group->onExit = std::move(onExit);
    Group* g = c.group.get();
    impl_->push(std::move(c));
    impl_->open.push_back(g);
    if (!impl_->hookToken.lock()) attachToDirector(impl_->drawEveryFrame);
}

void Renderer::endGroup() {
    if (impl_->open.size() > 1) {
        impl_->open.pop_back();
    } else {
        log("renderer: end of a drawing group that was never begun (ignored)");
    }
}

void Renderer::beginClip(const Affine& nodeToWorld, Size size, float globalZ) {
    beginGroup(
        globalZ, [this, nodeToWorld, size] { impl_->pushClipNow(nodeToWorld, size); }, [this] { impl_->popClipNow(); });
    Group* g = impl_->open.back();
    g->clipOnly = true;
    g->clipToWorld = nodeToWorld;
    g->clipSize = size;
}

void Renderer::flush() {
    Impl& d = *impl_;
    if (d.open.size() > 1) {
        log("renderer: %zu drawing group(s) still open at flush; closing them", d.open.size() - 1);
    }
    bool outer = d.executing == 0;
    ++d.executing;
    // Commands queued while carrying out (by custom commands) run in the
    // same flush, after the ones before them.
    while (!d.root.commands.empty()) {
        Group batch = std::move(d.root);
        d.root = Group{};
        // The last frame's list, emptied, so that a frame of hundreds of
        // commands does not grow its list from nothing again.
        d.root.commands.swap(d.spareCommands);
        d.open.assign(1, &d.root);
        d.execute(batch);
        batch.commands.clear();
        if (batch.commands.capacity() > d.spareCommands.capacity()) d.spareCommands.swap(batch.commands);
    }
    --d.executing;
    // The target stack lives for one flush; render textures left pushed by
    // an unbalanced begin are dropped with it.
    if (outer) {
        d.releaseTargets();
        d.evictScaled();
    }
}

std::size_t Renderer::queued() const {
    std::size_t n = 0;
    std::function<void(const Group&)> count = [&](const Group& g) {
        for (const auto& c : g.commands) {
            ++n;
            if (c.group) count(*c.group);
        }
    };
    count(impl_->root);
    return n;
}

void Renderer::setColorMask(ColorMask mask) {
    impl_->mask = mask;
}
ColorMask Renderer::colorMask() const {
    return impl_->mask;
}

void Renderer::drawScene() {
    Impl& d = *impl_;
    bool fresh = d.screen.empty();
    int wasW = d.screenW, wasH = d.screenH;
    d.screenTarget();  // sizes the screen to the visible size
    bool resized = fresh || wasW != d.screenW || wasH != d.screenH;
    d.clearPending = true;
    Scene* running = director().getRunningScene();
    Scene* outgoing = director().getOutgoingScene();
    float p = director().transitionProgress();
    if (outgoing && director().transitionKind() == TransitionKind::Fade) {
        // Fade through black: the old scene darkens over the first half, the
        // new one brightens over the second.
        Scene* shown = p < 0.5f ? outgoing : running;
        float dark = p < 0.5f ? p * 2.f : (1.f - p) * 2.f;
        if (shown) shown->visit(*this, Affine::identity());
        auto alpha = std::uint8_t(std::lround(std::clamp(dark, 0.f, 1.f) * 255.f));
        queueCustom([this, alpha] { impl_->fillOverlay(alpha); }, 1e30f);
    } else if (outgoing) {
        // The page turn, the other transition.
        page_turn::draw(*this, d.pageTurn, outgoing, running, p, director().isTransitionBackward());
    } else if (running) {
        running->visit(*this, Affine::identity());
    }
    if (!outgoing || director().transitionKind() == TransitionKind::Fade) d.pageTurn = {};
    // A transition changes the whole screen.
    d.inScene = true;
    if (d.planDamage(outgoing != nullptr || resized)) {
        flush();
        d.settleClear();
    } else {
        // Nothing changed: the screen already shows this frame.
        d.root.commands.clear();
        d.clearPending = false;
    }
    d.endDamage();
    d.inScene = false;
    ++d.screenDraws;
    d.screenDrawn = true;
    d.screenFrame = director().frameCount();
}

Image* Renderer::renderNode(Node* node, int width, int height) {
    Impl& d = *impl_;
    Image* out = Image::create(std::max(0, width), std::max(0, height));
    if (!out || !node || width <= 0 || height <= 0) return out;
    Group saved = std::move(d.root);
    d.root = Group{};
    std::vector<Group*> savedOpen = d.open;
    d.open.assign(1, &d.root);
    std::vector<Target> savedTargets = std::move(d.targets);
    d.targets.clear();

    Target t;
    t.ownBuffer = new std::vector<std::uint32_t>(std::size_t(width) * std::size_t(height), 0u);
    t.data = t.ownBuffer->data();
    t.w = width;
    t.h = height;
    t.image = imageOver(t.data, width, height, width);
    d.targets.push_back(t);
    node->visit(*this, Affine::identity());
    int wasExecuting = d.executing;
    d.executing = 1;  // keep the image target through the flush
    flush();
    d.executing = wasExecuting;
    Target done = d.targets.front();
    Texture* tmp = newTexture(width, height, "");
    tmp->premultiplied() = *done.ownBuffer;
    Image* img = tmp->newImage();
    tmp->release();
    d.releaseTargets();
    d.targets = std::move(savedTargets);
    d.root = std::move(saved);
    d.open = savedOpen;
    if (!d.open.empty()) d.open[0] = &d.root;
    return img ? img : out;
}

Image* Renderer::screenshot() {
    Impl& d = *impl_;
    if (!d.screenDrawn || d.screenFrame != director().frameCount()) drawScene();
    // Straight from the screen (no copy of it first): at tablet sizes a
    // shot's buffers are megabytes.
    Image* img = Image::create(d.screenW, d.screenH);
    if (!img) return nullptr;
    unpremultiply(d.screen.data(), d.screen.size(), img->pixels().data());
    return img;
}

Renderer::ScreenPixels Renderer::screenPixels() {
    Impl& d = *impl_;
    if (!d.screenDrawn || d.screenFrame != director().frameCount()) drawScene();
    return {d.screen.data(), d.screenW, d.screenH};
}

Renderer::ChangedRows Renderer::changedRows() const {
    return {impl_->changedTop, impl_->changedBottom};
}

void Renderer::setFullRedraw(bool on) {
    impl_->fullRedraw = on;
}

bool Renderer::fullRedraw() const {
    return impl_->fullRedraw;
}

bool Renderer::saveScreenshot(const std::string& path) {
    Image* img = screenshot();
    if (!img || img->width() == 0 || img->height() == 0) {
        log("renderer: no screen to save into %s", path.c_str());
        return false;
    }
    // The screen is opaque: its alpha channel would only cost time and bytes.
    return img->savePng(path, false);
}

void Renderer::attachToDirector(bool drawEveryFrame) {
    impl_->drawEveryFrame = drawEveryFrame;
    auto token = std::make_shared<int>(0);
    impl_->hookToken = token;
    director().setDrawHook([token] {
        Renderer& r = Renderer::instance();
        if (r.impl_->drawEveryFrame)
            r.drawScene();
        else
            r.flush();
    });
}

void Renderer::detachFromDirector() {
    if (impl_->hookToken.lock()) director().setDrawHook(nullptr);
    impl_->hookToken.reset();
    impl_->drawEveryFrame = false;
}

bool Renderer::drawsEveryFrame() const {
    return impl_->drawEveryFrame && !impl_->hookToken.expired();
}

void Renderer::pushTarget(RenderTexture* rt) {
    Impl& d = *impl_;
    d.target();  // the screen below
    Target t;
    Texture* tex = rt ? rt->getTexture() : nullptr;
    if (tex && tex->pixelsWide() > 0 && tex->pixelsHigh() > 0) {
        t.data = tex->premultiplied().data();
        t.w = tex->pixelsWide();
        t.h = tex->pixelsHigh();
        t.image = imageOver(t.data, t.w, t.h, t.w);
    }
    t.bottomUp = true;
    t.texture = tex;
    // Its pictures change: where they are shown changes too.
    if (tex) tex->contentChanged();
    d.targets.push_back(t);
}

void Renderer::popTarget() {
    Impl& d = *impl_;
    if (d.targets.size() <= 1) {
        log("renderer: render target stack underflow (ignored)");
        return;
    }
    d.dropClipsOfTop();
    if (d.targets.back().image) pixman_image_unref(d.targets.back().image);
    delete d.targets.back().ownBuffer;
    d.targets.pop_back();
}

void Renderer::reset() {
    Impl& d = *impl_;
    d.root = Group{};
    d.open.assign(1, &d.root);
    d.releaseTargets();
    d.mask = ColorMask{};
    d.screen.clear();
    d.screenW = d.screenH = 0;
    d.screenDrawn = false;
    d.clearPending = false;
    d.drawEveryFrame = false;
    d.hookToken.reset();
    d.warnedBlends.clear();
    d.pageTurn = {};
    d.scaled.clear();
    d.scaledPixels = 0;
    d.spansOf.clear();
    d.spanRows = 0;
    d.fullRedraw = false;
    d.screenWrittenOutside = false;
    d.lastSigs.clear();
    d.lastValid = false;
    d.changedTop = d.changedBottom = 0;
}

void Renderer::clearCurrentTarget(float r, float g, float b, float a) {
    impl_->clearTarget(r, g, b, a);
}

}  // namespace eng

void glColorMask(GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha) {
    eng::Renderer::instance().setColorMask({red != 0, green != 0, blue != 0, alpha != 0});
}
