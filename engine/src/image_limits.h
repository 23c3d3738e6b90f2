// Size limits for pictures: anything beyond them is refused before a pixel
// buffer is allocated, whatever a file's header claims.
#pragma once

#include <cstddef>
#include <cstdint>

namespace eng {

// Pictures made in memory (render textures, screenshots, placeholders).
constexpr int kMaxImageSide = 16384;
constexpr std::uint64_t kMaxImagePixels = 32ull * 1024 * 1024;

inline bool imageSizeAcceptable(int w, int h) {
    return w >= 0 && h >= 0 && w <= kMaxImageSide && h <= kMaxImageSide &&
           std::uint64_t(w) * std::uint64_t(h) <= kMaxImagePixels;
}

// Pictures decoded from files: the largest art the game uses at the largest
// supported screen fits; a hostile header (16384 x 2048 in a 1 KB JPEG)
// does not.
constexpr int kMaxDecodedSide = 4096;
constexpr std::uint64_t kMaxDecodedPixels = 4096ull * 4096;

inline bool decodedSizeAcceptable(std::uint64_t w, std::uint64_t h) {
    return w > 0 && h > 0 && w <= std::uint64_t(kMaxDecodedSide) && h <= std::uint64_t(kMaxDecodedSide) &&
           w * h <= kMaxDecodedPixels;
}

}  // namespace eng
