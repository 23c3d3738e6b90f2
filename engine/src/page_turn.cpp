#include "page_turn.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <vector>

#include "engine/director.h"
#include "engine/ref.h"
#include "engine/render_texture.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/texture.h"
#include "mesh_clip.h"
#include "texture_internal.h"

namespace eng::page_turn {

namespace {

// The curl's radius, of the screen's shorter side, and its shadow's width,
// of the radius: together about a tenth of the screen at the turn's middle.
constexpr double kCurlShare = 0.08;
constexpr double kShadowShare = 0.6;
// Strips the curl is drawn in, of equal width on the screen.
constexpr int kStrips = 8;
// The page's back: paper with the picture showing faintly through it,
// lit less towards the curl's outer edge where the paper stands upright
// (the back seen at angle theta on the cylinder is lit by -cos theta).
constexpr double kPaper[3] = {246 / 255.0, 242 / 255.0, 232 / 255.0};
constexpr double kThrough = 0.3;
constexpr double kEdgeDark = 0.45;
// The shadow's darkness next to the curl; it fades out quadratically.
constexpr double kShadowDark = 0.5;
constexpr int kRampTexels = 33;

constexpr double kPi = std::numbers::pi;

// A picture of `n` texels in a row, texel i premultiplied 0xAARRGGBB
// `texel(i / (n - 1))`. Two rows: the renderer's fast samplers take
// pictures from 2 x 2 up.
RefPtr<Texture> ramp(int n, const std::function<std::uint32_t(double f)>& texel) {
    Texture* raw = newTexture(n, 2, "");
    RefPtr<Texture> t(raw);
    raw->release();
    for (int i = 0; i < n; ++i)
        t->premultiplied()[std::size_t(i)] = t->premultiplied()[std::size_t(n + i)] = texel(double(i) / (n - 1));
    return t;
}

std::uint32_t argb(double a, double r, double g, double b) {
    auto c = [](double v) { return std::uint32_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    return c(a) << 24 | c(r) << 16 | c(g) << 8 | c(b);
}

Vec2 at(const Fold& f, double u, double t) {
    return {float(f.corner.x + f.across.x * u + f.along.x * t), float(f.corner.y + f.across.y * u + f.along.y * t)};
}

}  // namespace

Fold foldAt(Vec2 origin, Size visible, float progress, bool backward) {
    const double w = visible.width, h = visible.height, diagonal = std::hypot(w, h);
    Fold f;
    f.corner = {float(origin.x + w), origin.y};
    f.across = {float(-w / diagonal), float(h / diagonal)};
    f.along = {-f.across.y, f.across.x};
    f.length = diagonal;
    f.curl = kCurlShare * std::min(w, h);
    f.shadow = kShadowShare * f.curl;
    const double p = std::clamp(double(progress), 0.0, 1.0);
    f.at = (backward ? 1.0 - p : p) * (diagonal + f.curl + f.shadow);
    return f;
}

void draw(Renderer& renderer, Pictures& kept, Scene* outgoing, Scene* incoming, float progress, bool backward) {
    Scene* page = backward ? incoming : outgoing;
    Scene* below = backward ? outgoing : incoming;
    const Size vis = director().getVisibleSize();
    const Vec2 origin = director().getVisibleOrigin();
    const int w = int(vis.width), h = int(vis.height);

    // One entry each, in this order, whatever global z orders their nodes use.
    renderer.beginGroup(0.f);
    if (below) below->visit(renderer, Affine::identity());
    renderer.endGroup();
    if (!page || w <= 0 || h <= 0) return;

    const Fold f = foldAt(origin, vis, progress, backward);
    // The screen's extent along the fold, with a pixel to spare.
    double t0 = 1e30, t1 = -1e30;
    for (Vec2 c : {Vec2{0, 0}, Vec2{vis.width, 0}, Vec2{0, vis.height}, Vec2{vis.width, vis.height}}) {
        const Vec2 d = origin + c - f.corner;
        const double t = double(d.x) * f.along.x + double(d.y) * f.along.y;
        t0 = std::min(t0, t - 1);
        t1 = std::max(t1, t + 1);
    }

    // Near the end only the curl's shadow is left on the screen.
    if (f.at - f.curl - f.shadow > f.length + 1) return;
    RenderTexture* picture = nullptr;
    if (f.at - f.curl < f.length + 1) {
        if (!kept.page || kept.page->pixelsWide() != w || kept.page->pixelsHigh() != h)
            kept.page = RenderTexture::create(w, h);
        picture = kept.page.get();
    }
    const bool offscreen = picture && picture->pixelsWide() == w && picture->pixelsHigh() == h;
    if (offscreen) {
        // Cleared as the screen is, so that the page is its scene's frame.
        picture->beginWithClear(0, 0, 0, 1);
        page->visit(renderer, Affine::translation(-origin.x, -origin.y));
        picture->end();
    }

    // The flat part of the page: its own picture, pixel for pixel.
    const double flat = f.length + 1 - f.at;
    if (flat > 0) {
        const Vec2 start = at(f, f.at, t0);
        const Affine region{f.across.x, f.across.y, f.along.x, f.along.y, start.x, start.y};
        if (offscreen) {
            renderer.beginClip(region, Size(float(flat), float(t1 - t0)), 0.f);
            renderer.drawQuad(picture->getTexture(), Rect(0, 0, vis.width, vis.height), vis,
                              Affine::translation(origin.x, origin.y), 255, BlendFunc::alphaPremultiplied(), false,
                              true, 0.f);
            renderer.endClip();
        } else {
            renderer.beginClip(region, Size(float(flat), float(t1 - t0)), 0.f);
            page->visit(renderer, Affine::identity());
            renderer.endClip();
        }
    }

    // The curl: strips of the cylinder's upper quarter, from its outer edge
    // (theta = pi / 2, seen at fold - curl) to its top over the fold (theta =
    // pi, seen at the fold), each showing the page's point curl * theta back
    // from the fold: the page's picture, then the paper and the light over
    // it, so that the back is shade * (paper * (1 - through) + picture *
    // through).
    std::vector<TexturedVertex> back, light;
    std::vector<std::uint32_t> backIdx, lightIdx;
    const double r = f.curl;
    const auto lightTexel = [&](const mesh::Corner& c) {
        const double u = (c.px - f.corner.x) * f.across.x + (c.py - f.corner.y) * f.across.y;
        const double theta = (f.at - u) / r;
        return Vec2{float((theta - kPi / 2) / (kPi / 2) * (kRampTexels - 1) + 0.5), 1.f};
    };
    mesh::Polygon poly;
    for (int k = 0; k < kStrips; ++k) {
        const double a = kPi - std::asin(1.0 - double(k) / kStrips), b = kPi - std::asin(1.0 - double(k + 1) / kStrips);
        const double pa = f.at - r * a, pb = f.at - r * b;                      // on the page
        const double sa = f.at - r * std::sin(a), sb = f.at - r * std::sin(b);  // where it is seen
        poly.clear();
        for (auto [u, s, t] : {std::array{pa, sa, t0}, std::array{pb, sb, t0}, std::array{pb, sb, t1},
                               std::array{pa, sa, t1}}) {
            const Vec2 on = at(f, u, t), seen = at(f, s, t);
            poly.push_back({on.x, on.y, seen.x, seen.y});
        }
        // Only the page's own rectangle curls.
        mesh::keepInside(poly, origin.x, origin.y, double(origin.x) + w, double(origin.y) + h);
        if (offscreen) mesh::appendFan(poly, mesh::StoredAt{origin.x, origin.y}, back, backIdx);
        mesh::appendFan(poly, lightTexel, light, lightIdx);
    }
    const BlendFunc over = BlendFunc::alphaPremultiplied();
    if (!backIdx.empty())
        renderer.drawTriangles(picture->getTexture(), std::move(back), std::move(backIdx), Affine::identity(), 255,
                               Color3B{}, over, 0.f);
    if (!lightIdx.empty()) {
        // Over the picture p: paper + (1 - alpha) p, premultiplied.
        RefPtr<Texture> paper = ramp(kRampTexels, [](double s) {
            const double shade = 1 - kEdgeDark * (1 + std::cos(kPi / 2 * (1 + s)));
            const double paper = (1 - kThrough) * shade;
            return argb(1 - kThrough * shade, kPaper[0] * paper, kPaper[1] * paper, kPaper[2] * paper);
        });
        renderer.drawTriangles(paper.get(), std::move(light), std::move(lightIdx), Affine::identity(), 255, Color3B{},
                               over, 0.f);
    }

    // The curl's shadow on the scene below, from its outer edge outwards.
    const double edge = f.at - r;
    poly.clear();
    for (auto [u, t] : {std::array{edge, t0}, std::array{edge - f.shadow, t0}, std::array{edge - f.shadow, t1},
                        std::array{edge, t1}}) {
        const Vec2 p = at(f, u, t);
        poly.push_back({p.x, p.y, p.x, p.y});
    }
    mesh::keepInside(poly, origin.x, origin.y, double(origin.x) + w, double(origin.y) + h);
    std::vector<TexturedVertex> shadow;
    std::vector<std::uint32_t> shadowIdx;
    mesh::appendFan(
        poly,
        [&](const mesh::Corner& c) {
            const double u = (c.px - f.corner.x) * f.across.x + (c.py - f.corner.y) * f.across.y;
            return Vec2{float((edge - u) / f.shadow * (kRampTexels - 1) + 0.5), 1.f};
        },
        shadow, shadowIdx);
    if (!shadowIdx.empty()) {
        if (!kept.fall)
            kept.fall = ramp(kRampTexels, [](double s) { return argb(kShadowDark * (1 - s) * (1 - s), 0, 0, 0); });
        renderer.drawTriangles(kept.fall.get(), std::move(shadow), std::move(shadowIdx), Affine::identity(), 255,
                               Color3B{}, over, 0.f);
    }
}

}  // namespace eng::page_turn
