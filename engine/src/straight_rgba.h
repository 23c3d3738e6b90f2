// Premultiplied 0xAARRGGBB pixels (the screen's and the textures') as the
// straight RGBA bytes that images, files and the host take.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace eng {

enum class StraightAlpha {
    Kept,    // each pixel's own alpha
    Opaque,  // 255 everywhere: a picture shown as opaque
};

// `n` pixels from `src` into the 4 n bytes at `out`: each colour channel
// divided by the pixel's alpha, rounded to nearest and at most 255 (0 where
// the alpha is 0).
inline void unpremultiply(const std::uint32_t* src, std::size_t n, std::uint8_t* out,
                          StraightAlpha alpha = StraightAlpha::Kept) {
    for (std::size_t i = 0; i < n; ++i, out += 4) {
        const std::uint32_t v = src[i], a = v >> 24;
        if (a == 255) {
            // Opaque (every pixel of a screen): nothing to divide.
            out[0] = std::uint8_t(v >> 16);
            out[1] = std::uint8_t(v >> 8);
            out[2] = std::uint8_t(v);
            out[3] = 255;
            continue;
        }
        const auto un = [a](std::uint32_t c) -> std::uint8_t {
            return a == 0 ? 0 : std::uint8_t(std::min<std::uint32_t>((c * 255 + a / 2) / a, 255));
        };
        out[0] = un((v >> 16) & 0xff);
        out[1] = un((v >> 8) & 0xff);
        out[2] = un(v & 0xff);
        out[3] = alpha == StraightAlpha::Opaque ? 255 : std::uint8_t(a);
    }
}

}  // namespace eng
