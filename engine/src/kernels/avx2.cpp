// The kernel in AVX2's 256-bit lanes, eight pixels a step, for x86-64
// machines that have AVX2 (chosen at run time). This file alone is compiled
// for AVX2: all it defines but avx2Run has internal linkage, and it calls no
// header's inline function, so no code compiled here for AVX2 can stand in
// for another file's copy on a machine without it.
#include "kernels/compose.h"
#include "kernels/resample.h"

#if defined(__AVX2__)
#include "kernels/sse2_lanes.h"

namespace eng::kernels {
namespace {
struct Lanes {
    using R = __m256i;
    static constexpr int kPixels = 8;
    static R zero() { return _mm256_setzero_si256(); }
    static R set16(int x) { return _mm256_set1_epi16(short(x)); }
    static R set32(int x) { return _mm256_set1_epi32(x); }
    static R set64(std::int64_t x) { return _mm256_set1_epi64x(x); }
    // s, s + ds, s + 2 ds, ... wrapping at 32 bits.
    static R ramp(std::uint32_t s, std::uint32_t ds) {
        return _mm256_add_epi32(
            _mm256_set1_epi32(int(s)),
            _mm256_mullo_epi32(_mm256_set1_epi32(int(ds)), _mm256_set_epi32(7, 6, 5, 4, 3, 2, 1, 0)));
    }
    static R load(const std::uint32_t* q) { return _mm256_loadu_si256(reinterpret_cast<const R*>(q)); }
    static void store(std::uint32_t* q, R x) { _mm256_storeu_si256(reinterpret_cast<R*>(q), x); }
    static void store(std::int32_t* q, R x) { _mm256_store_si256(reinterpret_cast<R*>(q), x); }
    // The first n (1 to 7) pixels only, a half at a time.
    static R loadFirst(const std::uint32_t* q, int n) {
        using Half = Lanes128;
        __m128i low = n >= 4 ? Half::load(q) : Half::loadFirst(q, n);
        __m128i high = n > 4 ? Half::loadFirst(q + 4, n - 4) : _mm_setzero_si128();
        return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
    }
    static void storeFirst(std::uint32_t* q, int n, R x) {
        using Half = Lanes128;
        if (n < 4) {
            Half::storeFirst(q, n, _mm256_castsi256_si128(x));
            return;
        }
        Half::store(q, _mm256_castsi256_si128(x));
        if (n > 4) Half::storeFirst(q + 4, n - 4, _mm256_extracti128_si256(x, 1));
    }
    // The texel pairs at px + at[i] for the samples i and i + 1, and i + 4
    // and i + 5 in the upper half.
    static R pairs(const std::uint32_t* px, const std::int32_t* at, int i) {
        return _mm256_inserti128_si256(_mm256_castsi128_si256(Lanes128::pairs(px, at, i)),
                                       Lanes128::pairs(px, at, i + 4), 1);
    }
    static bool allZero(R x) { return _mm256_testz_si256(x, x); }
    static bool allOnes(R x) { return _mm256_movemask_epi8(x) == -1; }
    static R add16(R a, R b) { return _mm256_add_epi16(a, b); }
    static R sub16(R a, R b) { return _mm256_sub_epi16(a, b); }
    static R mullo16(R a, R b) { return _mm256_mullo_epi16(a, b); }
    template <int n>
    static R slli16(R a) {
        return _mm256_slli_epi16(a, n);
    }
    template <int n>
    static R srli16(R a) {
        return _mm256_srli_epi16(a, n);
    }
    static R min16(R a, R b) { return _mm256_min_epi16(a, b); }
    static R cmpeq16(R a, R b) { return _mm256_cmpeq_epi16(a, b); }
    static R addsu8(R a, R b) { return _mm256_adds_epu8(a, b); }
    static R packus16(R a, R b) { return _mm256_packus_epi16(a, b); }
    static R packs32(R a, R b) { return _mm256_packs_epi32(a, b); }
    static R madd16(R a, R b) { return _mm256_madd_epi16(a, b); }
    static R unpacklo8(R a, R b) { return _mm256_unpacklo_epi8(a, b); }
    static R unpackhi8(R a, R b) { return _mm256_unpackhi_epi8(a, b); }
    static R unpacklo16(R a, R b) { return _mm256_unpacklo_epi16(a, b); }
    static R unpackhi16(R a, R b) { return _mm256_unpackhi_epi16(a, b); }
    static R unpacklo32(R a, R b) { return _mm256_unpacklo_epi32(a, b); }
    static R unpackhi32(R a, R b) { return _mm256_unpackhi_epi32(a, b); }
    static R unpacklo64(R a, R b) { return _mm256_unpacklo_epi64(a, b); }
    static R unpackhi64(R a, R b) { return _mm256_unpackhi_epi64(a, b); }
    template <int imm>
    static R shufflelo16(R a) {
        return _mm256_shufflelo_epi16(a, imm);
    }
    template <int imm>
    static R shufflehi16(R a) {
        return _mm256_shufflehi_epi16(a, imm);
    }
    template <int imm>
    static R shuffle32(R a) {
        return _mm256_shuffle_epi32(a, imm);
    }
    static R bitAnd(R a, R b) { return _mm256_and_si256(a, b); }
    static R bitAndNot(R a, R b) { return _mm256_andnot_si256(a, b); }  // ~a & b
    static R bitOr(R a, R b) { return _mm256_or_si256(a, b); }
    static R bitXor(R a, R b) { return _mm256_xor_si256(a, b); }
    static R add32(R a, R b) { return _mm256_add_epi32(a, b); }
    static R sub32(R a, R b) { return _mm256_sub_epi32(a, b); }
    template <int n>
    static R srai32(R a) {
        return _mm256_srai_epi32(a, n);
    }
    template <int n>
    static R srli32(R a) {
        return _mm256_srli_epi32(a, n);
    }
    template <int n>
    static R slli32(R a) {
        return _mm256_slli_epi32(a, n);
    }
    static R cmpgt32(R a, R b) { return _mm256_cmpgt_epi32(a, b); }
    static R min32(R a, R b) { return _mm256_min_epi32(a, b); }
    static R max32(R a, R b) { return _mm256_max_epi32(a, b); }
};
#include "kernels/resample_kernel.inl"
#include "kernels/over_kernel.inl"
}  // namespace

RunKernel avx2Run(bool transparentOutside) {
    return transparentOutside ? drawRunLanes<true> : drawRunLanes<false>;
}

OverKernel avx2Over() {
    return overRow;
}

}  // namespace eng::kernels
#else
eng::kernels::RunKernel eng::kernels::avx2Run(bool) {
    return nullptr;
}
eng::kernels::OverKernel eng::kernels::avx2Over() {
    return nullptr;
}
#endif
