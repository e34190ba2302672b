// The inner rows of the bilinear demosaic with SSE2 (see BayerPaths.h).
//
// A step starts at an odd column x and covers pixel pairs (x + 2k, x + 2k + 1):
// the odd pixel of a pair and the even one after it. Two unaligned loads per
// raw row, at x - 1 and at x + 1, put each pair's two raw values in one lane
// (the even column in the low half, the odd one in the high half), so every
// neighbour a pair needs is the low or high half of one of six loads. An
// 8-bit frame has eight pairs in 16-bit lanes (sums of four bytes fit); a
// 16-bit frame four pairs in 32-bit lanes. The six results of a pair, blue,
// green and red of both pixels, are two-word halves put in order by a
// three-way interleave of 32-bit lanes.

#include "imaging/images/BayerPaths.h"

#if defined(__SSE2__)

#include <emmintrin.h>

namespace zentrel {

namespace {

// The 32-bit lanes of a, b and c (a0 .. a3 and so on) as a0 b0 c0 a1 b1 c1
// a2 b2 c2 a3 b3 c3: 48 bytes, eight pixels.
void StoreLaneTriples(TRGB48* out, __m128i a, __m128i b, __m128i c) {
    const __m128i ab = _mm_unpacklo_epi32(a, b);    // a0 b0 a1 b1
    const __m128i ca = _mm_unpacklo_epi32(c, a);    // c0 a0 c1 a1
    const __m128i bc = _mm_unpacklo_epi32(b, c);    // b0 c0 b1 c1
    const __m128i abHi = _mm_unpackhi_epi32(a, b);  // a2 b2 a3 b3
    const __m128i caHi = _mm_unpackhi_epi32(c, a);  // c2 a2 c3 a3
    const __m128i bcHi = _mm_unpackhi_epi32(b, c);  // b2 c2 b3 c3
    auto ps = [](__m128i v) { return _mm_castsi128_ps(v); };
    const __m128 o0 = _mm_shuffle_ps(ps(ab), ps(ca), _MM_SHUFFLE(3, 0, 1, 0));      // a0 b0 c0 a1
    const __m128 o1 = _mm_shuffle_ps(ps(bc), ps(abHi), _MM_SHUFFLE(1, 0, 3, 2));    // b1 c1 a2 b2
    const __m128 o2 = _mm_shuffle_ps(ps(caHi), ps(bcHi), _MM_SHUFFLE(3, 2, 3, 0));  // c2 a3 b3 c3
    auto* bytes = reinterpret_cast<__m128i*>(out);
    _mm_storeu_si128(bytes, _mm_castps_si128(o0));
    _mm_storeu_si128(bytes + 1, _mm_castps_si128(o1));
    _mm_storeu_si128(bytes + 2, _mm_castps_si128(o2));
}

// The results of a step's pairs: blue, green and red of the odd pixel (o)
// and of the even one (e).
struct TPairColours {
    __m128i Bo, Go, Ro, Be, Ge, Re;
};

// 8-bit frames: a 16-bit lane per pair, sixteen pixels a step.
struct TByteLanes {
    using Raw = uint8_t;
    static constexpr int Pixels = 16;
    static __m128i Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static __m128i Lo(__m128i v) { return _mm_and_si128(v, _mm_set1_epi16(0xFF)); }
    static __m128i Hi(__m128i v) { return _mm_srli_epi16(v, 8); }
    static __m128i Add(__m128i a, __m128i b) { return _mm_add_epi16(a, b); }
    static __m128i Half(__m128i sum) { return _mm_srli_epi16(sum, 1); }
    static __m128i Quarter(__m128i sum) { return _mm_srli_epi16(sum, 2); }
    static void Store(TRGB48* out, const TPairColours& c) {
        StoreLaneTriples(out, _mm_unpacklo_epi16(c.Bo, c.Go), _mm_unpacklo_epi16(c.Ro, c.Be),
                         _mm_unpacklo_epi16(c.Ge, c.Re));
        StoreLaneTriples(out + 8, _mm_unpackhi_epi16(c.Bo, c.Go), _mm_unpackhi_epi16(c.Ro, c.Be),
                         _mm_unpackhi_epi16(c.Ge, c.Re));
    }
};

// 16-bit frames: a 32-bit lane per pair, eight pixels a step.
struct TWordLanes {
    using Raw = uint16_t;
    static constexpr int Pixels = 8;
    static __m128i Load(const uint16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static __m128i Lo(__m128i v) { return _mm_and_si128(v, _mm_set1_epi32(0xFFFF)); }
    static __m128i Hi(__m128i v) { return _mm_srli_epi32(v, 16); }
    static __m128i Add(__m128i a, __m128i b) { return _mm_add_epi32(a, b); }
    static __m128i Half(__m128i sum) { return _mm_srli_epi32(sum, 1); }
    static __m128i Quarter(__m128i sum) { return _mm_srli_epi32(sum, 2); }
    static void Store(TRGB48* out, const TPairColours& c) {
        auto words = [](__m128i low, __m128i high) { return _mm_or_si128(low, _mm_slli_epi32(high, 16)); };
        StoreLaneTriples(out, words(c.Bo, c.Go), words(c.Ro, c.Be), words(c.Ge, c.Re));
    }
};

// The six loads of a step at odd column x: row up, cur and down at x - 1
// (1) and at x + 1 (2). Low halves are even columns, high halves odd ones.
template <class L>
struct TStepLoads {
    __m128i u1, u2, c1, c2, d1, d2;
    TStepLoads(const typename L::Raw* up, const typename L::Raw* cur, const typename L::Raw* down, int x)
        : u1(L::Load(up + x - 1)), u2(L::Load(up + x + 1)), c1(L::Load(cur + x - 1)), c2(L::Load(cur + x + 1)),
          d1(L::Load(down + x - 1)), d2(L::Load(down + x + 1)) {}
};

// A red row: the odd pixel is a green site, the even one a red site.
template <class L>
TPairColours RedRowPairs(const TStepLoads<L>& s) {
    const __m128i upDownOdd = L::Add(L::Hi(s.u1), L::Hi(s.d1));
    const __m128i curEvenNext = L::Lo(s.c2);
    return {L::Half(upDownOdd),
            L::Hi(s.c1),
            L::Half(L::Add(L::Lo(s.c1), curEvenNext)),
            L::Quarter(L::Add(upDownOdd, L::Add(L::Hi(s.u2), L::Hi(s.d2)))),
            L::Quarter(L::Add(L::Add(L::Hi(s.c1), L::Hi(s.c2)), L::Add(L::Lo(s.u2), L::Lo(s.d2)))),
            curEvenNext};
}

// A blue row: the odd pixel is a blue site, the even one a green site.
template <class L>
TPairColours BlueRowPairs(const TStepLoads<L>& s) {
    const __m128i upDownEvenNext = L::Add(L::Lo(s.u2), L::Lo(s.d2));
    return {L::Hi(s.c1),
            L::Quarter(L::Add(L::Add(L::Lo(s.c1), L::Lo(s.c2)), L::Add(L::Hi(s.u1), L::Hi(s.d1)))),
            L::Quarter(L::Add(L::Add(L::Lo(s.u1), L::Lo(s.d1)), upDownEvenNext)),
            L::Half(L::Add(L::Hi(s.c1), L::Hi(s.c2))),
            L::Lo(s.c2),
            L::Half(upDownEvenNext)};
}

// A step reads columns x - 1 .. x + Pixels and writes x .. x + Pixels - 1,
// which must stay before the last column W - 1.
template <class L, bool RedRow>
int Steps(const typename L::Raw* up, const typename L::Raw* cur, const typename L::Raw* down, int W,
          TRGB48* out) {
    int x = 1;
    for (; x + L::Pixels + 1 <= W; x += L::Pixels) {
        const TStepLoads<L> loads(up, cur, down, x);
        L::Store(out + x, RedRow ? RedRowPairs(loads) : BlueRowPairs(loads));
    }
    return x;
}

template <class L>
int Row(const typename L::Raw* up, const typename L::Raw* cur, const typename L::Raw* down, bool redRow, int W,
        TRGB48* out) {
    return redRow ? Steps<L, true>(up, cur, down, W, out) : Steps<L, false>(up, cur, down, W, out);
}

}  // namespace

int DemosaicRowSse2(const uint8_t* up, const uint8_t* cur, const uint8_t* down, bool redRow, int W, TRGB48* out) {
    return Row<TByteLanes>(up, cur, down, redRow, W, out);
}

int DemosaicRowSse2(const uint16_t* up, const uint16_t* cur, const uint16_t* down, bool redRow, int W,
                    TRGB48* out) {
    return Row<TWordLanes>(up, cur, down, redRow, W, out);
}

}  // namespace zentrel

#endif
