// The kernel one pixel at a time, in 64-bit coordinates: for builds without
// lanes, and for the rare run too steep or too far out for 32-bit lanes.
// Same arithmetic and roundings as the forms that take several at a time.
#include <algorithm>

#include "kernels/compose.h"
#include "kernels/resample.h"

namespace eng::kernels {

// The lambdas share p, and every choice between the clamped and the transparent outside is made
// inside the pixel loop, so both kinds of picture run through the same arithmetic.
void drawRunByPixel(std::uint32_t* out, int n, const Run& r, Picture p, TintBlend t) {
    auto texel = [&](std::int64_t x, std::int64_t y) {
        return x < 0 || y < 0 || x >= p.w || y >= p.h ? 0u : p.px[std::size_t(y) * p.stride + std::size_t(x)];
    };
    // Two channels of a pixel at once (bits 0-7 and 16-23).
    auto lerpPair = [](std::uint32_t a, std::uint32_t b, std::uint32_t w) {
        // The weights sum to 256, so a channel reaches at most 255 * 256 = 65280 and can't carry
        // into its neighbour 16 bits up. The shift truncates: 0 and 255 at w = 128 give 127.
        return (((a & 0x00ff00ffu) * (256 - w) + (b & 0x00ff00ffu) * w) >> 8) & 0x00ff00ffu;
    };
    auto lerp = [&](std::uint32_t a, std::uint32_t b, std::uint32_t w) {
        return lerpPair(a, b, w) | (lerpPair(a >> 8, b >> 8, w) << 8);
    };
    for (int k = 0; k < n; ++k) {
        std::int64_t u = r.u + k * r.du, v = r.v + k * r.dv;
        if (!p.transparentOutside) {
            // At the upper bound the fraction is zero, so the neighbour past the edge would weigh
            // nothing; i1 and j1 are still held inside below, because texel() answers 0 out there.
            u = std::clamp<std::int64_t>(u, 0, std::int64_t(p.w - 1) << 16);
            v = std::clamp<std::int64_t>(v, 0, std::int64_t(p.h - 1) << 16);
        }
        // The shift rounds down, also below zero: u = -0x8000 gives i = -1, i1 = 0 and wx = 128,
        // half outside and half the first column.
        std::int64_t i = u >> 16, j = v >> 16, i1 = i + 1, j1 = j + 1;
        if (!p.transparentOutside) {
            i1 = std::min<std::int64_t>(i1, p.w - 1);
            j1 = std::min<std::int64_t>(j1, p.h - 1);
        }
        std::uint32_t c00 = texel(i, j), c10 = texel(i1, j), c01 = texel(i, j1), c11 = texel(i1, j1);
        // A wholly transparent sample changes nothing in either blend, as mulUn8(d, 255) is d.
        if ((c00 | c10 | c01 | c11) == 0) continue;
        std::uint32_t wx = std::uint32_t(u >> 8) & 0xff, wy = std::uint32_t(v >> 8) & 0xff;
        // Columns first, then across. Each lerp truncates, so another order could round
        // differently.
        std::uint32_t c = lerp(lerp(c00, c01, wy), lerp(c10, c11, wy), wx);
        std::uint32_t sa = mulUn8(c >> 24, t.fa);
        // Colour is capped at alpha, so the result stays premultiplied even if a texel's channel
        // exceeds its alpha.
        std::uint32_t sr = std::min(sa, mulUn8((c >> 16) & 0xff, t.fr));
        std::uint32_t sg = std::min(sa, mulUn8((c >> 8) & 0xff, t.fg));
        std::uint32_t sb = std::min(sa, mulUn8(c & 0xff, t.fb));
        std::uint32_t d = out[k];
        // Adding keeps the whole pixel. Drawing over with sa = 128 keeps 127 / 255 of it, so a
        // channel of 200 contributes 100.
        std::uint32_t keep = t.add ? 255 : 255 - sa;
        auto channel = [&](std::uint32_t s8, int shift) {
            return std::min(255u, s8 + mulUn8((d >> shift) & 0xff, keep)) << shift;
        };
        out[k] = channel(sa, 24) | channel(sr, 16) | channel(sg, 8) | channel(sb, 0);
    }
}

void overRowByPixel(std::uint32_t* dst, const std::uint32_t* src, int n, std::uint32_t opacity) {
    if (opacity == 0) return;
    for (int k = 0; k < n; ++k) {
        std::uint32_t s = src[k];
        // Full opacity skips the scaling, which would return the same values.
        if (opacity < 255) {
            s = mulUn8(s >> 24, opacity) << 24 | mulUn8((s >> 16) & 0xff, opacity) << 16 |
                mulUn8((s >> 8) & 0xff, opacity) << 8 | mulUn8(s & 0xff, opacity);
        }
        if (s == 0) continue;
        std::uint32_t keep = 255 - (s >> 24), d = dst[k], out = 0;
        for (int shift = 0; shift < 32; shift += 8)
            out |= std::min(255u, ((s >> shift) & 0xff) + mulUn8((d >> shift) & 0xff, keep)) << shift;
        dst[k] = out;
    }
}

}  // namespace eng::kernels
