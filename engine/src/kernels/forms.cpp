// Which form of the kernel draws: the widest this build has and this
// machine runs, or the one a test forced.
#include <atomic>

#include "engine/resampling.h"
#include "kernels/compose.h"
#include "kernels/resample.h"

namespace eng::kernels {
namespace {

// -1: none forced.
std::atomic<int> gForced{-1};

Form widest() {
    static const Form form = [] {
        for (Form f : {Form::Avx2, Form::Neon, Form::Sse2})
            if (available(f)) return f;
        return Form::Scalar;
    }();
    return form;
}

}  // namespace

const char* name(Form form) {
    switch (form) {
        case Form::Scalar: return "scalar";
        case Form::Sse2: return "sse2";
        case Form::Avx2: return "avx2";
        case Form::Neon: return "neon";
    }
    return "scalar";
}

bool available(Form form) {
    switch (form) {
        case Form::Scalar: return true;
        case Form::Sse2: return sse2Run(false) != nullptr;
        case Form::Avx2:
#if defined(__x86_64__) || defined(__i386__)
            // The AVX2 form takes its narrow runs through SSE2. Asked
            // perhaps before the run-time library's own constructors ran.
            __builtin_cpu_init();
            return avx2Run(false) != nullptr && sse2Run(false) != nullptr && __builtin_cpu_supports("avx2");
#else
            return false;
#endif
        case Form::Neon: return neonRun(false) != nullptr;
    }
    return false;
}

Form active() {
    const int forced = gForced.load(std::memory_order_relaxed);
    return forced < 0 ? widest() : Form(forced);
}

void force(Form form) {
    gForced.store(available(form) ? int(form) : -1, std::memory_order_relaxed);
}

void restore() {
    gForced.store(-1, std::memory_order_relaxed);
}

OverKernel overKernel() {
    OverKernel k = nullptr;
    switch (active()) {
        case Form::Avx2: k = avx2Over(); break;
        case Form::Sse2: k = sse2Over(); break;
        case Form::Neon: k = neonOver(); break;
        case Form::Scalar: break;
    }
    return k ? k : overRowByPixel;
}

}  // namespace eng::kernels

const char* eng::resamplingKernel() {
    return kernels::name(kernels::active());
}
