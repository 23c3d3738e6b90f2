// The resampling kernel, written once over `Lanes` (the register width and
// its instructions, set up by the file that includes this one): it is
// compiled once for each width the machine may have. Every operation works
// within 128-bit halves, so in a wider register each half carries what a
// 128-bit one does, for pixels four further on.
//
// Included inside an unnamed namespace by each form's file (kernels/*.cpp),
// after its Lanes and kernels/resample.h.

using R = Lanes::R;
using L = Lanes;

// (a * (256 - w) + b * w) / 256 = (a * 256 + (b - a) * w) / 256: the sum is
// below 65536, so it comes out right in 16-bit lanes whatever they wrap to.
// w may be 256 (b itself).
inline R lerp(R a, R b, R w) {
    return L::srli16<8>(L::add16(L::slli16<8>(a), L::mullo16(L::sub16(b, a), w)));
}

// x * f / 255, rounded, lane by lane.
inline R mulUn8(R x, R f) {
    R t = L::add16(L::mullo16(x, f), L::set16(0x80));
    return L::srli16<8>(L::add16(t, L::srli16<8>(t)));
}

// Two samples drawn onto two pixels (per half). Each sample comes as its
// upper and lower texel pairs (left texel in lanes 0-3, right one in 4-7),
// with its vertical weight in all lanes; wx has the first sample's
// horizontal weight in lanes 0-3, the second one's in 4-7. d: the two pixels
// in the low 8 bytes.
inline R blendPair(R topA, R bottomA, R wyA, R topB, R bottomB, R wyB, R wx, R d, R tint, const TintBlend& t) {
    const R zero = L::zero();
    R a = lerp(topA, bottomA, wyA), b = lerp(topB, bottomB, wyB);
    R c = lerp(L::unpacklo64(a, b), L::unpackhi64(a, b), wx);
    if (!t.plain) c = mulUn8(c, tint);
    // Colour never above alpha.
    R alpha = L::shufflehi16<0xff>(L::shufflelo16<0xff>(c));
    c = L::min16(c, alpha);
    if (t.add) return L::addsu8(L::packus16(c, zero), d);
    // Opaque (most of a character's pixels): the destination is not seen.
    if (L::allOnes(L::cmpeq16(alpha, L::set16(255)))) return L::packus16(c, zero);
    R kept = mulUn8(L::unpacklo8(d, zero), L::sub16(L::set16(255), alpha));
    return L::packus16(L::add16(c, kept), zero);
}

// Sample points along one axis of a picture `size` texels long (at least
// two), one per 32-bit lane: the pairs of texels they fall between, as the
// first texel of the pair (within the picture once `insideEdges` has been
// through, so that the pair can be fetched unchecked), the weight of the
// second one in 256ths, and which texel of the pair reads as transparent.
struct Axis {
    R at, w, clearFirst, clearSecond;
};
template <bool transparentOutside>
inline Axis axis(R s, int size) {
    const R zero = L::zero(), lastPair = L::set32(size - 2);
    if (!transparentOutside) {
        // Clamped to the edge texels: the last one is the second of the last
        // pair, at full weight.
        s = L::max32(L::min32(s, L::set32((size - 1) << 16)), zero);
        R at = L::min32(L::srli32<16>(s), lastPair);
        return {at, L::srli32<8>(L::sub32(s, L::slli32<16>(at))), zero, zero};
    }
    R i = L::srai32<16>(s), w = L::bitAnd(L::srli32<8>(s), L::set32(0xff));
    return {i, w, L::cmpgt32(i, lastPair), L::cmpgt32(zero, i)};
}

// A point within a texel past the picture's edge keeps its pair inside: at
// the low edge the pair (0, 1) stands for (outside, 0) with its second texel
// cleared and the weight turned round, at the high edge alike; since
// a * (256 - w) + 0 * w = 0 * (256 - (256 - w)) + a * (256 - w), the sample
// comes out exactly as from the pair outside.
inline void insideEdges(Axis& a, int size) {
    R turned = L::bitOr(a.clearFirst, a.clearSecond);
    // 256 - w where turned: (w ^ -1) - -1 = -w.
    a.w = L::add32(L::sub32(L::bitXor(a.w, turned), turned), L::bitAnd(turned, L::set32(256)));
    a.at = L::max32(L::min32(a.at, L::set32(size - 2)), L::zero());
}

// The run L::kPixels pixels a step, sample points and weights in 32-bit
// lanes; the last step's lanes past the run are worked out and dropped.
// Needs the picture at least 2 x 2, its sides below 16384 and its stride
// below 32768, and every sample point of the run within 2^30. Picture and
// tint come by value: as locals no store to `out` can alias them, so they
// stay in registers.
template <bool transparentOutside>
void drawRunLanes(std::uint32_t* out, int n, const Run& r, Picture p, TintBlend t) {
    constexpr int kStep = L::kPixels;
    const R zero = L::zero();
    const R tint = L::set64(std::int64_t(t.fa) << 48 | std::int64_t(t.fr) << 32 | std::int64_t(t.fg) << 16 | t.fb);
    auto lane = [](std::int64_t s) { return std::uint32_t(std::uint64_t(s)); };
    R us = L::ramp(lane(r.u), lane(r.du)), vs = L::ramp(lane(r.v), lane(r.dv));
    const R duStep = L::set32(int(lane(kStep * r.du))), dvStep = L::set32(int(lane(kStep * r.dv)));
    // i + j * stride from j << 16 | i.
    const R rowStep = L::set32(int(p.stride << 16 | 1));
    const std::size_t down = p.stride;
    for (int k = 0; k < n; k += kStep, us = L::add32(us, duStep), vs = L::add32(vs, dvStep)) {
        Axis x = axis<transparentOutside>(us, p.w), y = axis<transparentOutside>(vs, p.h);
        // Mostly all four texels of every sample are inside the picture.
        const bool edges = transparentOutside && !L::allZero(L::bitOr(L::bitOr(x.clearFirst, x.clearSecond),
                                                                      L::bitOr(y.clearFirst, y.clearSecond)));
        if (edges) {
            insideEdges(x, p.w);
            insideEdges(y, p.h);
        }
        alignas(32) std::int32_t at[kStep];
        L::store(at, L::madd16(L::bitOr(x.at, L::slli32<16>(y.at)), rowStep));
        // Texel pairs of samples 0 and 1 (2 and 3) of each half: upper left
        // and right, then the same for the second sample.
        R top01 = L::pairs(p.px, at, 0), bottom01 = L::pairs(p.px + down, at, 0);
        R top23 = L::pairs(p.px, at, 2), bottom23 = L::pairs(p.px + down, at, 2);
        if (edges) {
            // The texels that stand for the outside read as clear.
            const R clearTL = L::bitOr(x.clearFirst, y.clearFirst), clearTR = L::bitOr(x.clearSecond, y.clearFirst);
            const R clearBL = L::bitOr(x.clearFirst, y.clearSecond), clearBR = L::bitOr(x.clearSecond, y.clearSecond);
            top01 = L::bitAndNot(L::unpacklo32(clearTL, clearTR), top01);
            bottom01 = L::bitAndNot(L::unpacklo32(clearBL, clearBR), bottom01);
            top23 = L::bitAndNot(L::unpackhi32(clearTL, clearTR), top23);
            bottom23 = L::bitAndNot(L::unpackhi32(clearBL, clearBR), bottom23);
        }
        // Weights in 16-bit lanes, each twice: wx of the four samples, then wy.
        const R w = L::packs32(x.w, y.w);
        const R wx = L::unpacklo16(w, w), wy = L::unpackhi16(w, w);
        auto draw = [&](R top, R bottom, R d, R wxPair, R wyA, R wyB) {
            // Clear texels (the corners of a round spark) change nothing.
            if (L::allZero(L::bitOr(top, bottom))) return d;
            return blendPair(L::unpacklo8(top, zero), L::unpacklo8(bottom, zero), wyA, L::unpackhi8(top, zero),
                             L::unpackhi8(bottom, zero), wyB, wxPair, d, tint, t);
        };
        std::uint32_t* o = out + k;
        const int left = n - k;
        const R d = left >= kStep ? L::load(o) : L::loadFirst(o, left);
        const R r01 = draw(top01, bottom01, d, L::unpacklo32(wx, wx), L::shuffle32<0x00>(wy), L::shuffle32<0x55>(wy));
        const R r23 = draw(top23, bottom23, L::unpackhi64(d, d), L::unpackhi32(wx, wx), L::shuffle32<0xaa>(wy),
                           L::shuffle32<0xff>(wy));
        if (left >= kStep)
            L::store(o, L::unpacklo64(r01, r23));
        else
            L::storeFirst(o, left, L::unpacklo64(r01, r23));
    }
}
