// The renderer's own composite of a row of premultiplied pixels over
// another, for pictures drawn at whole pixels: pixman's OVER of an ARGB
// picture (under an opacity when one is given), with its arithmetic and
// roundings, so the pixels are the same whichever draws them. The renderer
// calls it on pieces of rows (a band of the screen at a time), where
// pixman's set-up per call would cost more than the pixels.
#pragma once

#include <cstdint>

namespace eng::kernels {

// Draws n pixels of `src`, each first times opacity / 255 (255: as they
// are), over the n pixels from `dst` on.
using OverKernel = void (*)(std::uint32_t* dst, const std::uint32_t* src, int n, std::uint32_t opacity);

void overRowByPixel(std::uint32_t* dst, const std::uint32_t* src, int n, std::uint32_t opacity);
// Null where the build has not the instruction set.
OverKernel sse2Over();
OverKernel avx2Over();
OverKernel neonOver();

// The form draws use (see active()).
OverKernel overKernel();

}  // namespace eng::kernels
