// Size limits for decoded pictures: anything beyond them is refused before a
// pixel buffer is allocated, whatever the file's header claims.
#pragma once

#include <cstddef>
#include <cstdint>

namespace eng {

constexpr int kMaxImageSide = 16384;
constexpr std::uint64_t kMaxImagePixels = 32ull * 1024 * 1024;
constexpr std::size_t kMaxImageFileBytes = 256u * 1024 * 1024;

inline bool imageSizeAcceptable(int w, int h) {
    return w >= 0 && h >= 0 && w <= kMaxImageSide && h <= kMaxImageSide &&
           std::uint64_t(w) * std::uint64_t(h) <= kMaxImagePixels;
}

}  // namespace eng
