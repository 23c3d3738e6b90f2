// The name written on a placeholder, so that a screen drawn without its art
// can still be read: set in a system font through FreeType.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

// Writes `name` in `colour` (0xAARRGGBB, opaque) over `pixels` (premultiplied
// 0xAARRGGBB, `width` x `height`, top row first), as large as fits inside a
// margin of `margin` pixels, broken into lines after '_', '-' and '.' where
// one line would not do; centred, or at the top edge of pictures high enough
// to be layers of a scene. False when no font can be read: the caller keeps its
// box unlabelled (the missing font is logged once).
bool drawPlaceholderLabel(std::vector<std::uint32_t>& pixels, int width, int height, int margin,
                          const std::string& name, std::uint32_t colour);

// The font files tried in order (the first one readable wins). An empty list
// restores the system's own; the font is read again at the next label.
void setLabelFontFiles(std::vector<std::string> files);

}  // namespace eng
