// The OVER row of compose.h in a form's lanes: included inside the form's
// anonymous namespace, after its `Lanes`. Opaque groups of source pixels are
// stored as they are and transparent ones leave the destination unread, as
// pixman's fast paths do.

// x * a / 255 rounded, in 16-bit lanes: t = x a + 128, (t + t / 256) / 256.
inline Lanes::R mulUn8Lanes(Lanes::R x, Lanes::R a) {
    Lanes::R t = Lanes::add16(Lanes::mullo16(x, a), Lanes::set16(0x80));
    return Lanes::srli16<8>(Lanes::add16(t, Lanes::srli16<8>(t)));
}

// s over d for a group of pixels, the source times the opacity first when
// kOpacity.
template <bool kOpacity>
inline Lanes::R overLanes(Lanes::R s, Lanes::R d, Lanes::R opacity) {
    using L = Lanes;
    const L::R zero = L::zero(), full = L::set16(0xff);
    L::R slo = L::unpacklo8(s, zero), shi = L::unpackhi8(s, zero);
    if constexpr (kOpacity) {
        slo = mulUn8Lanes(slo, opacity);
        shi = mulUn8Lanes(shi, opacity);
    }
    // Each pixel's alpha in its four 16-bit lanes, then 255 less it.
    L::R ilo = L::bitXor(L::shufflehi16<0xff>(L::shufflelo16<0xff>(slo)), full);
    L::R ihi = L::bitXor(L::shufflehi16<0xff>(L::shufflelo16<0xff>(shi)), full);
    L::R dlo = mulUn8Lanes(L::unpacklo8(d, zero), ilo), dhi = mulUn8Lanes(L::unpackhi8(d, zero), ihi);
    return L::addsu8(L::packus16(slo, shi), L::packus16(dlo, dhi));
}

template <bool kOpacity>
void overRowLanes(std::uint32_t* dst, const std::uint32_t* src, int n, std::uint32_t opacity) {
    using L = Lanes;
    constexpr int kStep = L::kPixels;
    const L::R o = L::set16(int(opacity)), alphaOff = L::set32(0x00ffffff), ones = L::set32(-1);
    int k = 0;
    for (; k + kStep <= n; k += kStep) {
        L::R s = L::load(src + k);
        if (L::allZero(s)) continue;
        if (!kOpacity && L::allOnes(L::cmpeq16(L::bitOr(s, alphaOff), ones))) {
            L::store(dst + k, s);
            continue;
        }
        L::store(dst + k, overLanes<kOpacity>(s, L::load(dst + k), o));
    }
    if (k < n) {
        const int rest = n - k;
        L::R s = L::loadFirst(src + k, rest);
        if (!L::allZero(s)) L::storeFirst(dst + k, rest, overLanes<kOpacity>(s, L::loadFirst(dst + k, rest), o));
    }
}

void overRow(std::uint32_t* dst, const std::uint32_t* src, int n, std::uint32_t opacity) {
    if (opacity >= 255)
        overRowLanes<false>(dst, src, n, 255);
    else if (opacity > 0)
        overRowLanes<true>(dst, src, n, opacity);
}
