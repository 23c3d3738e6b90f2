// The kernel in NEON's 128-bit lanes, four pixels a step (every arm64): the
// SSE2 form's operations one for one, so the same arithmetic and roundings.
#include "kernels/compose.h"
#include "kernels/resample.h"

#if defined(__aarch64__) && defined(__ARM_NEON)
#include <arm_neon.h>

namespace eng::kernels {
namespace {

// Supplies the vector type and operations for the two .inl files included below in the same
// namespace; neonRun and neonOver hand out the functions they yield. Vectors pass between
// operations as plain R, so lane width and signedness belong to each operation, not to the value.
// On other targets both getters return null, which forms.cpp takes as this form being absent.
struct Lanes {
    using R = int32x4_t;
    static constexpr int kPixels = 4;

    // These casts change only the type, never a bit; the overloads of r() turn any intrinsic's
    // result back into R.
    static int16x8_t s16(R x) { return vreinterpretq_s16_s32(x); }
    static uint16x8_t u16(R x) { return vreinterpretq_u16_s32(x); }
    static uint8x16_t u8(R x) { return vreinterpretq_u8_s32(x); }
    static uint32x4_t u32(R x) { return vreinterpretq_u32_s32(x); }
    static uint64x2_t u64(R x) { return vreinterpretq_u64_s32(x); }
    static R r(int16x8_t x) { return vreinterpretq_s32_s16(x); }
    static R r(uint16x8_t x) { return vreinterpretq_s32_u16(x); }
    static R r(uint8x16_t x) { return vreinterpretq_s32_u8(x); }
    static R r(uint32x4_t x) { return vreinterpretq_s32_u32(x); }
    static R r(uint64x2_t x) { return vreinterpretq_s32_u64(x); }
    static R r(int64x2_t x) { return vreinterpretq_s32_s64(x); }
    static R r(R x) { return x; }

    static R zero() { return vdupq_n_s32(0); }
    // Keeps the low 16 bits of x, so 0xffff fills the lanes with -1.
    static R set16(int x) { return r(vdupq_n_s16(std::int16_t(x))); }
    static R set32(int x) { return vdupq_n_s32(x); }
    static R set64(std::int64_t x) { return r(vdupq_n_s64(x)); }
    // s, s + ds, s + 2 ds, ... wrapping at 32 bits.
    static R ramp(std::uint32_t s, std::uint32_t ds) {
        // Unsigned lanes make the wrap well defined: s = 0xffffffff with ds = 1 gives 0xffffffff,
        // 0, 1, 2.
        const std::uint32_t steps[4] = {0, 1, 2, 3};
        return r(vmlaq_n_u32(vdupq_n_u32(s), vld1q_u32(steps), ds));
    }
    static R load(const std::uint32_t* q) { return r(vld1q_u32(q)); }
    static void store(std::uint32_t* q, R x) { vst1q_u32(q, u32(x)); }
    // Needs no vector alignment here, but the AVX2 form's counterpart is an aligned store, so code
    // shared between the forms must pass an aligned array.
    static void store(std::int32_t* q, R x) { vst1q_s32(q, x); }
    // The first n (1 to 3) pixels only, the rest zero.
    static R loadFirst(const std::uint32_t* q, int n) {
        // Reads q[0] alone, since q[1] may lie beyond the pixels the caller owns.
        if (n == 1) return r(vsetq_lane_u32(q[0], vdupq_n_u32(0), 0));
        const uint32x4_t two = vcombine_u32(vld1_u32(q), vdup_n_u32(0));
        return r(n == 3 ? vsetq_lane_u32(q[2], two, 2) : two);
    }
    static void storeFirst(std::uint32_t* q, int n, R x) {
        // Pixels from q + n on stay untouched. n must not be 0, which would reach the two-pixel
        // store below.
        if (n == 1) {
            vst1q_lane_u32(q, u32(x), 0);
            return;
        }
        vst1_u32(q, vget_low_u32(u32(x)));
        if (n == 3) vst1q_lane_u32(q + 2, u32(x), 2);
    }
    // The texel pairs at px + at[i] for the samples i and i + 1.
    static R pairs(const std::uint32_t* px, const std::int32_t* at, int i) {
        // Each load takes two neighbours, so px[at[i] + 1] and px[at[i + 1] + 1] must be readable
        // too.
        return r(vcombine_u32(vld1_u32(px + at[i]), vld1_u32(px + at[i + 1])));
    }
    static bool allZero(R x) { return vmaxvq_u32(u32(x)) == 0; }
    // For comparisons' results, as SSE2's byte mask is.
    static bool allOnes(R x) { return vminvq_u32(u32(x)) == 0xffffffffu; }
    static R add16(R a, R b) { return r(vaddq_s16(s16(a), s16(b))); }
    static R sub16(R a, R b) { return r(vsubq_s16(s16(a), s16(b))); }
    // Keeps the low 16 bits, the same for signed and unsigned lanes: 300 * 300 = 90000 gives
    // 24464.
    static R mullo16(R a, R b) { return r(vmulq_s16(s16(a), s16(b))); }
    template <int n>
    static R slli16(R a) {
        return r(vshlq_n_u16(u16(a), n));
    }
    template <int n>
    static R srli16(R a) {
        // Shifts in zeros, as the lanes are taken as unsigned. The intrinsic accepts constants
        // from 1 to 16 only, hence the template parameter.
        return r(vshrq_n_u16(u16(a), n));
    }
    // Compares as signed: a lane of 0x8000 or more counts as negative and wins.
    static R min16(R a, R b) { return r(vminq_s16(s16(a), s16(b))); }
    static R cmpeq16(R a, R b) { return r(vceqq_s16(s16(a), s16(b))); }
    // Saturates per byte: 200 + 100 gives 255 and carries nothing into the next channel.
    static R addsu8(R a, R b) { return r(vqaddq_u8(u8(a), u8(b))); }
    // Signed 16 bits to unsigned 8, saturated: a into the low half, b the high.
    static R packus16(R a, R b) { return r(vcombine_u8(vqmovun_s16(s16(a)), vqmovun_s16(s16(b)))); }
    // Saturates to signed 16 bits, so 40000 becomes 32767.
    static R packs32(R a, R b) { return r(vcombine_s16(vqmovn_s32(a), vqmovn_s32(b))); }
    // Products of signed 16-bit lanes, each adjacent two summed into 32 bits.
    static R madd16(R a, R b) {
        const int32x4_t low = vmull_s16(vget_low_s16(s16(a)), vget_low_s16(s16(b)));
        const int32x4_t high = vmull_high_s16(s16(a), s16(b));
        // The pairwise add takes low's pairs first, then high's, which keeps lane order: lanes 1,
        // 2 times 3, 4 give 11 in the first result.
        return vpaddq_s32(low, high);
    }
    // Interleaves from a first, so a zero b widens a's low eight bytes to 16 bits.
    static R unpacklo8(R a, R b) { return r(vzip1q_u8(u8(a), u8(b))); }
    static R unpackhi8(R a, R b) { return r(vzip2q_u8(u8(a), u8(b))); }
    static R unpacklo16(R a, R b) { return r(vzip1q_u16(u16(a), u16(b))); }
    static R unpackhi16(R a, R b) { return r(vzip2q_u16(u16(a), u16(b))); }
    static R unpacklo32(R a, R b) { return r(vzip1q_u32(u32(a), u32(b))); }
    static R unpackhi32(R a, R b) { return r(vzip2q_u32(u32(a), u32(b))); }
    static R unpacklo64(R a, R b) { return r(vzip1q_u64(u64(a), u64(b))); }
    static R unpackhi64(R a, R b) { return r(vzip2q_u64(u64(a), u64(b))); }
    // SSE2's shuffles of 16-bit lanes within the low or high four (the
    // others kept), as a table lookup of bytes.
    template <int imm, bool high>
    static R shuffle16(R a) {
        static constexpr struct Table {
            std::uint8_t at[16];
            constexpr Table() : at() {
                for (int lane = 0; lane < 8; ++lane) {
                    int from = lane;
                    // Two bits of imm pick the source for each lane of the chosen half. With imm =
                    // 0xf5, lane 0 takes lane 1 and lane 2 takes lane 3; in the high half, lane 4
                    // takes lane 5.
                    if ((lane >= 4) == high) from = (lane & 4) + ((imm >> (2 * (lane & 3))) & 3);
                    at[2 * lane] = std::uint8_t(2 * from);
                    at[2 * lane + 1] = std::uint8_t(2 * from + 1);
                }
            }
        } table;
        return r(vqtbl1q_u8(u8(a), vld1q_u8(table.at)));
    }
    template <int imm>
    static R shufflelo16(R a) {
        return shuffle16<imm, false>(a);
    }
    template <int imm>
    static R shufflehi16(R a) {
        return shuffle16<imm, true>(a);
    }
    // Only the one-lane broadcasts the kernel takes.
    template <int imm>
    static R shuffle32(R a) {
        // In these four values all two-bit fields are equal, so the lowest names the lane: 0xaa &
        // 3 is 2.
        static_assert(imm == 0x00 || imm == 0x55 || imm == 0xaa || imm == 0xff);
        return vdupq_laneq_s32(a, imm & 3);
    }
    static R bitAnd(R a, R b) { return vandq_s32(a, b); }
    // The operands swap because vbicq inverts its second one.
    static R bitAndNot(R a, R b) { return vbicq_s32(b, a); }  // ~a & b
    static R bitOr(R a, R b) { return vorrq_s32(a, b); }
    static R bitXor(R a, R b) { return veorq_s32(a, b); }
    static R add32(R a, R b) { return vaddq_s32(a, b); }
    static R sub32(R a, R b) { return vsubq_s32(a, b); }
    template <int n>
    static R srai32(R a) {
        // Copies the sign bit and so rounds down: -5 shifted by 1 gives -3.
        return vshrq_n_s32(a, n);
    }
    template <int n>
    static R srli32(R a) {
        // The unsigned view brings in zeros: 0x80000000 shifted by 31 gives 1, where srai32 gives
        // -1.
        return r(vshrq_n_u32(u32(a), n));
    }
    template <int n>
    static R slli32(R a) {
        return r(vshlq_n_u32(u32(a), n));
    }
    static R cmpgt32(R a, R b) { return r(vcgtq_s32(a, b)); }
    static R min32(R a, R b) { return vminq_s32(a, b); }
    static R max32(R a, R b) { return vmaxq_s32(a, b); }
};

#include "kernels/resample_kernel.inl"
#include "kernels/over_kernel.inl"

}  // namespace

RunKernel neonRun(bool transparentOutside) {
    // The flag is settled here as a template argument, so the returned function doesn't take it at
    // run time.
    return transparentOutside ? drawRunLanes<true> : drawRunLanes<false>;
}

OverKernel neonOver() {
    return overRow;
}

}  // namespace eng::kernels
#else
// Defined on every target so that forms.cpp links; null makes available() refuse Form::Neon.
eng::kernels::RunKernel eng::kernels::neonRun(bool) {
    return nullptr;
}
// overKernel() replaces a null with overRowByPixel.
eng::kernels::OverKernel eng::kernels::neonOver() {
    return nullptr;
}
#endif
