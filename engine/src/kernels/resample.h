// The resampling kernel behind the renderer's tinted quads (particles by the
// hundred) and triangles (skeleton meshes and regions): a bilinear sample of
// four premultiplied texels, times a premultiplied tint, drawn over or added
// to a pixel. One file per instruction set, all with the same arithmetic and
// roundings, so that every form draws the same pixels: eight pixels a step
// with AVX2 (chosen at run time), four with SSE2 (every x86-64) or NEON
// (every arm64), one at a time elsewhere.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/node.h"  // Color3B

namespace eng::kernels {

// x * a / 255 for 8-bit values, rounded.
inline std::uint32_t mulUn8(std::uint32_t x, std::uint32_t a) {
    std::uint32_t t = x * a + 0x80;
    return (t + (t >> 8)) >> 8;
}

// A picture sampled bilinearly: premultiplied texels, w x h in rows of
// `stride`. Past its edges it reads as its edge texels (GL's clamp-to-edge),
// or as transparent ones when `transparentOutside`.
struct Picture {
    const std::uint32_t* px;
    std::size_t stride;
    int w, h;
    bool transparentOutside;
};

// Where a row of pixels samples the picture: pixel k at (u + k du, v + k dv),
// 16.16 fixed point, less half a texel. A transparent outside is read at most
// one texel past the picture.
struct Run {
    std::int64_t u, v, du, dv;
};

// The tint and opacity of a draw, premultiplied, out of 255, and whether the
// sample is drawn over or added to the pixel.
struct TintBlend {
    std::uint32_t fr, fg, fb, fa;
    bool add, plain;
    TintBlend(Color3B tint, std::uint8_t opacity, bool adding)
        : fr(mulUn8(tint.r, opacity)),
          fg(mulUn8(tint.g, opacity)),
          fb(mulUn8(tint.b, opacity)),
          fa(opacity),
          add(adding),
          plain(fr == 255 && fg == 255 && fb == 255 && fa == 255) {}
};

// Samples the run of n pixels from `out` on, tints the samples and draws
// them over or adds them to the pixels.
using RunKernel = void (*)(std::uint32_t* out, int n, const Run& r, Picture p, TintBlend t);

// One pixel at a time, in 64-bit coordinates: every run of every picture.
void drawRunByPixel(std::uint32_t* out, int n, const Run& r, Picture p, TintBlend t);

// Several pixels a step, for a picture clamped at its edges or transparent
// outside; null where the build has not the instruction set. They need the
// picture at least 2 x 2, its sides below 16384 and its stride below 32768,
// and every sample point of the run within 2^30 (see Resampler).
RunKernel sse2Run(bool transparentOutside);
RunKernel avx2Run(bool transparentOutside);
RunKernel neonRun(bool transparentOutside);

enum class Form { Scalar, Sse2, Avx2, Neon };
// "scalar", "sse2", "avx2", "neon".
const char* name(Form form);
// Whether this build has the form and this machine runs it.
bool available(Form form);
// The form draws use: the widest available, unless one was forced.
Form active();
// For tests that check every form the machine has: draws use `form` (which
// must be available) until restore().
void force(Form form);
void restore();

// The rows of one draw: its picture, its tint and blend, and the kernels
// that suit them. Each row samples the picture at (u, v) + k (du, dv), with
// du and dv the draw's own.
class Resampler {
public:
    // `reach`: how far (in texels) past the picture's edges any sample of
    // the draw may lie.
    Resampler(const Picture& p, const TintBlend& t, std::int64_t du, std::int64_t dv, double reach)
        : picture_(p), blend_(t) {
        // The lanes hold sample points in 16.16 fixed point in 32 bits, a
        // step of eight of them included.
        constexpr std::int64_t step = std::int64_t(1) << 27;
        bool fits = p.w >= 2 && p.h >= 2 && p.w < 16384 && p.h < 16384 && p.stride < 32768 && reach < 8192 &&
                    du > -step && du < step && dv > -step && dv < step;
        if (!fits) return;
        switch (active()) {
            case Form::Avx2:
                wide_ = avx2Run(p.transparentOutside);
                narrow_ = sse2Run(p.transparentOutside);
                break;
            case Form::Sse2: narrow_ = sse2Run(p.transparentOutside); break;
            case Form::Neon: narrow_ = neonRun(p.transparentOutside); break;
            case Form::Scalar: break;
        }
    }
    // Samples the run of n pixels from `out` on, tints the samples and draws
    // them over or adds them to the pixels.
    void draw(std::uint32_t* out, int n, const Run& r) const {
        if (n <= 0) return;
        // Eight pixels a step, but four for a run that fits in four.
        (wide_ && n > 4 ? wide_ : narrow_)(out, n, r, picture_, blend_);
    }

private:
    Picture picture_;
    TintBlend blend_;
    RunKernel narrow_ = drawRunByPixel, wide_ = nullptr;
};

}  // namespace eng::kernels
