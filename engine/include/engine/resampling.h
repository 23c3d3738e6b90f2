// Which form of the resampling kernel (tinted quads and triangles) draws in
// this build on this machine.
#pragma once

namespace eng {

// "avx2", "sse2", "neon" or "scalar".
const char* resamplingKernel();

}  // namespace eng
