// SSE2's 128-bit lanes, four pixels a step: the SSE2 form's registers, and
// the halves of the AVX2 form's.
#pragma once

#include <immintrin.h>

#include <cstdint>

namespace eng::kernels {
namespace {

// Stateless wrappers, so that a kernel written against the name Lanes takes its register type and
// step from whichever struct the alias picks. The number that ends a name is the lane width in
// bits.
struct Lanes128 {
    using R = __m128i;
    static constexpr int kPixels = 4;
    static R zero() { return _mm_setzero_si128(); }
    static R set16(int x) { return _mm_set1_epi16(short(x)); }
    static R set32(int x) { return _mm_set1_epi32(x); }
    static R set64(std::int64_t x) { return _mm_set1_epi64x(x); }
    // s, s + ds, s + 2 ds, ... wrapping at 32 bits.
    static R ramp(std::uint32_t s, std::uint32_t ds) {
        // The intrinsic takes its highest lane first, so s lands in lane 0, where load() puts
        // q[0]. The sums are unsigned because signed overflow would be undefined.
        return _mm_set_epi32(int(s + 3 * ds), int(s + 2 * ds), int(s + ds), int(s));
    }
    // Reads all 16 bytes, so four pixels must be readable; shorter tails go through loadFirst().
    static R load(const std::uint32_t* q) { return _mm_loadu_si128(reinterpret_cast<const R*>(q)); }
    static void store(std::uint32_t* q, R x) { _mm_storeu_si128(reinterpret_cast<R*>(q), x); }
    // The pointer type picks the overload: this one, for 32-bit signed arrays, needs q aligned to
    // 16 bytes, while the pixel one above takes any address.
    static void store(std::int32_t* q, R x) { _mm_store_si128(reinterpret_cast<R*>(q), x); }
    // The first n (1 to 3) pixels only.
    static R loadFirst(const std::uint32_t* q, int n) {
        // Reads nothing past q[n - 1]: one pixel as 4 bytes, two as 8, and a third on its own from
        // q[2]. The lanes left over are zero.
        R first = n == 1 ? _mm_cvtsi32_si128(int(q[0])) : _mm_loadl_epi64(reinterpret_cast<const R*>(q));
        return n == 3 ? _mm_unpacklo_epi64(first, _mm_cvtsi32_si128(int(q[2]))) : first;
    }
    static void storeFirst(std::uint32_t* q, int n, R x) {
        if (n == 1) {
            q[0] = std::uint32_t(_mm_cvtsi128_si32(x));
            return;
        }
        _mm_storel_epi64(reinterpret_cast<R*>(q), x);
        // The third pixel sits in lane 2, so the upper half is moved down before its lowest lane
        // is taken.
        if (n == 3) q[2] = std::uint32_t(_mm_cvtsi128_si32(_mm_unpackhi_epi64(x, x)));
    }
    // The texel pairs at px + at[i] for the samples i and i + 1.
    static R pairs(const std::uint32_t* px, const std::int32_t* at, int i) {
        // Each index loads two neighbouring texels, so at[i] + 1 must be readable too. With at[i]
        // = 5 and at[i + 1] = 9 the lanes hold texels 5, 6, 9, 10. The double type only serves the
        // load into the upper half; the bits are unchanged.
        const __m128d first = _mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const R*>(px + at[i])));
        return _mm_castpd_si128(_mm_loadh_pd(first, reinterpret_cast<const double*>(px + at[i + 1])));
    }
    static bool allZero(R x) { return _mm_movemask_epi8(_mm_cmpeq_epi8(x, zero())) == 0xffff; }
    // Looks at the top bit of each byte alone, so x must be a comparison mask, whose bytes are
    // 0x00 or 0xff.
    static bool allOnes(R x) { return _mm_movemask_epi8(x) == 0xffff; }
    static R add16(R a, R b) { return _mm_add_epi16(a, b); }
    static R sub16(R a, R b) { return _mm_sub_epi16(a, b); }
    // Keeps the low 16 bits of each product, which are the same for signed and unsigned lanes; 255
    // * 255 = 65025 still fits unsigned.
    static R mullo16(R a, R b) { return _mm_mullo_epi16(a, b); }
    template <int n>
    static R slli16(R a) {
        return _mm_slli_epi16(a, n);
    }
    template <int n>
    static R srli16(R a) {
        return _mm_srli_epi16(a, n);
    }
    // Compares as signed: a lane above 0x7fff counts as negative.
    static R min16(R a, R b) { return _mm_min_epi16(a, b); }
    static R cmpeq16(R a, R b) { return _mm_cmpeq_epi16(a, b); }
    static R addsu8(R a, R b) { return _mm_adds_epu8(a, b); }
    // Reads the lanes as signed and clamps them to 0 to 255; a fills the lower half of the result,
    // b the upper.
    static R packus16(R a, R b) { return _mm_packus_epi16(a, b); }
    // Saturates to signed 16 bits: 40000 becomes 32767.
    static R packs32(R a, R b) { return _mm_packs_epi32(a, b); }
    // Multiplies signed 16-bit lanes and adds neighbouring products into 32 bits: (x0, x1) and
    // (y0, y1) give x0 * y0 + x1 * y1.
    static R madd16(R a, R b) { return _mm_madd_epi16(a, b); }
    static R unpacklo8(R a, R b) { return _mm_unpacklo_epi8(a, b); }
    static R unpackhi8(R a, R b) { return _mm_unpackhi_epi8(a, b); }
    static R unpacklo16(R a, R b) { return _mm_unpacklo_epi16(a, b); }
    static R unpackhi16(R a, R b) { return _mm_unpackhi_epi16(a, b); }
    static R unpacklo32(R a, R b) { return _mm_unpacklo_epi32(a, b); }
    static R unpackhi32(R a, R b) { return _mm_unpackhi_epi32(a, b); }
    static R unpacklo64(R a, R b) { return _mm_unpacklo_epi64(a, b); }
    static R unpackhi64(R a, R b) { return _mm_unpackhi_epi64(a, b); }
    template <int imm>
    static R shufflelo16(R a) {
        return _mm_shufflelo_epi16(a, imm);
    }
    template <int imm>
    static R shufflehi16(R a) {
        return _mm_shufflehi_epi16(a, imm);
    }
    template <int imm>
    static R shuffle32(R a) {
        return _mm_shuffle_epi32(a, imm);
    }
    static R bitAnd(R a, R b) { return _mm_and_si128(a, b); }
    static R bitAndNot(R a, R b) { return _mm_andnot_si128(a, b); }  // ~a & b
    static R bitOr(R a, R b) { return _mm_or_si128(a, b); }
    static R bitXor(R a, R b) { return _mm_xor_si128(a, b); }
    static R add32(R a, R b) { return _mm_add_epi32(a, b); }
    static R sub32(R a, R b) { return _mm_sub_epi32(a, b); }
    // Copies the sign in from the left, so a 16.16 coordinate shifted by 16 rounds down; srli32
    // shifts in zeros instead.
    template <int n>
    static R srai32(R a) {
        return _mm_srai_epi32(a, n);
    }
    template <int n>
    static R srli32(R a) {
        return _mm_srli_epi32(a, n);
    }
    template <int n>
    static R slli32(R a) {
        return _mm_slli_epi32(a, n);
    }
    static R cmpgt32(R a, R b) { return _mm_cmpgt_epi32(a, b); }
    // Signed minimum and maximum: instructions only from SSE4.1 on.
    static R min32(R a, R b) {
        // The mask is all ones where a > b, which picks b there and a elsewhere.
        R above = _mm_cmpgt_epi32(a, b);
        return _mm_or_si128(_mm_and_si128(above, b), _mm_andnot_si128(above, a));
    }
    static R max32(R a, R b) {
        R above = _mm_cmpgt_epi32(a, b);
        return _mm_or_si128(_mm_and_si128(above, a), _mm_andnot_si128(above, b));
    }
};

}  // namespace
}  // namespace eng::kernels
