// The kernel in SSE2's lanes, four pixels a step (every x86-64).
#include "kernels/compose.h"
#include "kernels/resample.h"

#if defined(__SSE2__)
#include "kernels/sse2_lanes.h"

namespace eng::kernels {
namespace {
using Lanes = Lanes128;
#include "kernels/resample_kernel.inl"
#include "kernels/over_kernel.inl"
}  // namespace

RunKernel sse2Run(bool transparentOutside) {
    return transparentOutside ? drawRunLanes<true> : drawRunLanes<false>;
}

OverKernel sse2Over() {
    return overRow;
}

}  // namespace eng::kernels
#else
eng::kernels::RunKernel eng::kernels::sse2Run(bool) {
    return nullptr;
}
eng::kernels::OverKernel eng::kernels::sse2Over() {
    return nullptr;
}
#endif
