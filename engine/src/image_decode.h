// Picture decoding into a buffer the caller provides, so that a texture can
// receive the decoded pixels without a second full copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace eng {

// Called once, after the header was checked against the decoding limits and
// before any pixel is decoded: returns room for width * height straight
// RGBA8888 pixels, top row first, or null to give up.
using PixelTarget = std::function<std::uint8_t*(int width, int height, bool hasAlpha)>;

// PNG from memory. False (with a log line) for anything that is not a
// picture within the limits.
bool decodePng(const std::uint8_t* data, std::size_t size, const std::string& nameForLog, const PixelTarget& target);
bool decodeJpeg(const std::uint8_t* data, std::size_t size, const std::string& nameForLog, const PixelTarget& target);
// A picture file read through the file layer (picture cap): JPEG for a
// ".jpg"/".jpeg" name, else PNG.
bool decodePictureFile(const std::string& path, const PixelTarget& target);

}  // namespace eng
