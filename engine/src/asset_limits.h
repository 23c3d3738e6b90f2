// What a file the game reads may cost beyond its bytes, in one place beside
// the size caps of Files::capFor. Every file may come from outside the game
// (a broken install, a modder, a download), and each of these small files
// once cost seconds or gigabytes under its cap. The bounds keep any file
// under about a second to load, 50 ms a frame to draw at 768 x 1024 and
// about 100 MB of memory; what passes one is refused or cut with a log line.
// No file the game ships comes near any of them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace eng {

// ---- pictures ----------------------------------------------------------------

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

// Scans of a JPEG: each one passes over the whole picture again, and
// libjpeg-turbo reads any number of them (a 396 KB file of 10,000 scans took
// 54 s). Progressive encoders write about ten.
constexpr int kMaxJpegScans = 64;

// ---- texture atlases -----------------------------------------------------------

// Pages of one atlas, and the longer side of the placeholder a missing page
// gets (its regions are drawn from the placeholder scaled to the page's
// stated size). A missing page of 5792 x 5792 once cost 128 MB, and an atlas
// of 1.6 KB could name 64 of them.
constexpr int kMaxAtlasPages = 16;
constexpr int kMaxPagePlaceholderSide = 256;
// A page's stated size; larger ones are read as no size at all.
constexpr int kMaxPageSide = 8192;

// ---- skeleton JSON ------------------------------------------------------------

// Real exports nest a handful of levels; the bound keeps hostile nesting
// from costing memory or stack in the tree.
constexpr int kMaxJsonDepth = 64;
// Values of a skeleton JSON, and objects and lists among them: the tree the
// reader builds costs up to 64 bytes a value and more for a container, and a
// file under its cap can hold millions of them.
constexpr std::size_t kMaxJsonValues = 1000000;
constexpr std::size_t kMaxJsonContainers = 100000;
// Bones and slots of one skeleton: each is posed on every frame.
constexpr std::size_t kMaxSkeletonBones = 10000;
constexpr std::size_t kMaxSkeletonSlots = 10000;
// Slots of all draw-order keys together (each key orders every slot).
constexpr std::size_t kMaxDrawOrderSlots = 1000000;

// ---- particle systems -----------------------------------------------------------

constexpr int kMaxParticlePool = 10000;
constexpr float kMaxParticleSize = 4096.f;
// Drawing cost of one system in one frame: the area its particles cover on
// the screen, in screens (the visible area). Past it the remaining
// particles of the frame are left out (10,000 particles of 4096 points once
// took 12.5 s a frame).
constexpr float kMaxParticleScreensPerFrame = 24.f;
// Embedded pictures: decompressed bytes, and pixels per side (a PNG's read
// from its header before decoding, a TIFF's once decoded, within the
// general picture limits, before it becomes a texture).
constexpr std::size_t kMaxEmbeddedBytes = 16u * 1024 * 1024;
constexpr std::uint32_t kMaxEmbeddedSide = 2048;

// ---- logs -----------------------------------------------------------------------

// Items named in one reader's log line about one file; the rest are counted.
constexpr std::size_t kMaxLoggedItems = 20;

}  // namespace eng
