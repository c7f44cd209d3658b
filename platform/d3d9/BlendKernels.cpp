// Direct3D 9 stand-in, blending and modulation loops: AVX2 (chosen at run time) and SSE2 for
// the set-ups the system sends, a per-channel loop for the rest and for the ends of rows.
// Every channel pair is worked in 16-bit lanes (blue/red and green/alpha of each pixel);
// x * f / 255 rounded is ((x * f + 128) * 257) >> 16, exact for 8-bit x and f.
// Not provided: other instruction sets (the per-channel loop serves them).
#include "platform/d3d9/BlendKernels.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
// Where these macros stay undefined, #if reads them as 0 and the guarded code drops out.
#define OVL_D3D9_SSE2 1
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
// Needs GCC or Clang on x86, for the target attribute and __builtin_cpu_supports. It sits inside
// the SSE2 test because it relies on immintrin.h being included there.
#define OVL_D3D9_AVX2 1
#endif
#endif

namespace platform::d3d9 {

// Reduces the render states to one kind with a dedicated loop, or to General, which BlendPixel
// works out from the stored factors. For Replace the factors are not filled in, so code that uses
// them must test the kind first.
BlendConfig ClassifyBlend(const DWORD* rs, uint32_t alphaFill)
{
    BlendConfig c;
    c.alphaFill = alphaFill;
    if (!rs[D3DRS_ALPHABLENDENABLE]) {
        c.kind = BlendKind::Replace;
        return c;
    }
    c.srcColor = rs[D3DRS_SRCBLEND];
    c.dstColor = rs[D3DRS_DESTBLEND];
    c.opColor = rs[D3DRS_BLENDOP];
    // Without separate alpha states the colour factors serve alpha too. SRCALPHA/INVSRCALPHA alone
    // therefore ends as General: StraightOver also needs ONE/INVSRCALPHA for alpha, which only the
    // separate states can give.
    if (rs[D3DRS_SEPARATEALPHABLENDENABLE]) {
        c.srcAlpha = rs[D3DRS_SRCBLENDALPHA];
        c.dstAlpha = rs[D3DRS_DESTBLENDALPHA];
        c.opAlpha = rs[D3DRS_BLENDOPALPHA];
    } else {
        c.srcAlpha = c.srcColor;
        c.dstAlpha = c.dstColor;
        c.opAlpha = c.opColor;
    }
    auto is = [](DWORD s, DWORD d, DWORD op, DWORD ws, DWORD wd, DWORD wop) {
        return s == ws && d == wd && op == wop;
    };
    const bool colourOver = is(c.srcColor, c.dstColor, c.opColor, D3DBLEND_ONE, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD);
    const bool alphaOver = is(c.srcAlpha, c.dstAlpha, c.opAlpha, D3DBLEND_ONE, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD);
    if (colourOver && alphaOver)
        c.kind = BlendKind::PremultipliedOver;
    else if (is(c.srcColor, c.dstColor, c.opColor, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD) && alphaOver)
        c.kind = BlendKind::StraightOver;
    else if (is(c.srcColor, c.dstColor, c.opColor, D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_ADD) &&
             is(c.srcAlpha, c.dstAlpha, c.opAlpha, D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_ADD))
        c.kind = BlendKind::Add;
    else if (is(c.srcColor, c.dstColor, c.opColor, D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_REVSUBTRACT) &&
             is(c.srcAlpha, c.dstAlpha, c.opAlpha, D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_REVSUBTRACT))
        c.kind = BlendKind::ReverseSubtract;
    else
        c.kind = BlendKind::General;
    return c;
}

namespace {

// Read with relaxed order, since no other data is published through it.
std::atomic<bool> gWideAllowed{true};

// Factors run from 0 to 255, with 255 meaning one. For a source alpha of 64, INVSRCALPHA gives
// 191.
uint32_t Factor(DWORD f, uint32_t sa)
{
    switch (f) {
    case D3DBLEND_ZERO:
        return 0;
    case D3DBLEND_ONE:
        return 255;
    case D3DBLEND_SRCALPHA:
        return sa;
    case D3DBLEND_INVSRCALPHA:
        return 255 - sa;
    default:
        return 0;
    }
}

// Blends one channel. Signed arithmetic lets the difference fall below zero before the clamp: 50 -
// 80 ends as 0, and 200 + 100 as 255. The vector loops get the same limits from saturating adds
// and subtracts.
uint32_t Combine(uint32_t s, uint32_t d, uint32_t fs, uint32_t fd, DWORD op)
{
    const int x = int(Mul255(s, fs));
    const int y = int(Mul255(d, fd));
    const int r = op == D3DBLENDOP_REVSUBTRACT ? y - x : x + y;
    return uint32_t(std::clamp(r, 0, 255));
}

// The per-pixel form of every kind, which the vector loops have to match. Premultiplied example:
// source colour 100 with alpha 128 over destination 200 uses the factor 127, so 200 * 127 / 255
// rounds to 100 and the result is 200.
uint32_t BlendPixel(const BlendConfig& c, uint32_t s, uint32_t d)
{
    if (c.kind == BlendKind::Replace)
        return s | c.alphaFill;
    const uint32_t sa = s >> 24;
    const uint32_t fsc = Factor(c.srcColor, sa), fdc = Factor(c.dstColor, sa);
    const uint32_t fsa = Factor(c.srcAlpha, sa), fda = Factor(c.dstAlpha, sa);
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8)
        out |= Combine((s >> shift) & 0xFF, (d >> shift) & 0xFF, fsc, fdc, c.opColor) << shift;
    out |= Combine(sa, d >> 24, fsa, fda, c.opAlpha) << 24;
    return out | c.alphaFill;
}

#if OVL_D3D9_SSE2
// ---- SSE2, four pixels a register ----

struct Consts4 {
    // Built once per row call and passed by reference. lowLane and highFF are used together, to
    // swap the factor of the alpha lane for 255.
    __m128i m00ff = _mm_set1_epi32(0x00FF00FF);
    __m128i c128 = _mm_set1_epi16(128);
    __m128i c257 = _mm_set1_epi16(257);
    __m128i alpha = _mm_set1_epi32(int(0xFF000000u));
    __m128i lowLane = _mm_set1_epi32(0x0000FFFF);
    __m128i highFF = _mm_set1_epi32(0x00FF0000);
};

// No lane overflows: the largest sum is 255 * 255 + 128 = 65153, under 65536. The high half of the
// product with 257 is the shift by 16. For 200 and 127: 25528 * 257 >> 16 = 100.
inline __m128i Mul255Lanes(const Consts4& k, __m128i x, __m128i f)
{
    return _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(x, f), k.c128), k.c257);
}

// Puts each pixel's alpha in both of its 16-bit lanes, ready as a factor for either channel pair:
// 0x80402010 gives 0x00800080.
inline __m128i AlphaPairs(__m128i p)
{
    const __m128i a = _mm_srli_epi32(p, 24);
    return _mm_or_si128(a, _mm_slli_epi32(a, 16));
}

// p x f channel by channel: frb applies to blue/red, fga to green/alpha.
inline __m128i MulPixels(const Consts4& k, __m128i p, __m128i frb, __m128i fga)
{
    // Pixel 0x80402010 splits into 0x00400010 (red, blue) and 0x00800020 (alpha, green). Each
    // product is at most 255, so shifting the second pair back by 8 and ORing cannot mix channels.
    const __m128i rb = Mul255Lanes(k, _mm_and_si128(p, k.m00ff), frb);
    const __m128i ga = Mul255Lanes(k, _mm_srli_epi16(p, 8), fga);
    return _mm_or_si128(rb, _mm_slli_epi16(ga, 8));
}

// Source plus destination times (255 - source alpha). The add saturates because a source whose
// colour exceeds its alpha can pass 255; a wrapped sum would turn a bright pixel dark.
inline __m128i Over(const Consts4& k, __m128i s, __m128i d)
{
    const __m128i inv = _mm_sub_epi16(k.m00ff, AlphaPairs(s));
    return _mm_adds_epu8(s, MulPixels(k, d, inv, inv));
}

// Multiplies colour by alpha but alpha by 255, which leaves it unchanged. Over then reads the true
// alpha from the result, so StraightOver needs no blend of its own. In the green/alpha factor the
// low lane is alpha and the high lane 255.
inline __m128i PremultiplyColour(const Consts4& k, __m128i s)
{
    const __m128i a = AlphaPairs(s);
    return MulPixels(k, s, a, _mm_or_si128(_mm_and_si128(a, k.lowLane), k.highFF));
}

// Handles whole groups of four and returns how many pixels it did, so the caller must finish the
// rest. Seven pixels give 4; fewer than four give 0 and touch nothing.
template <BlendKind Kind>
int BlendLoopSse2(uint32_t* dst, const uint32_t* src, int count, uint32_t alphaFill)
{
    const Consts4 k;
    const __m128i fill = _mm_set1_epi32(int(alphaFill));
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        __m128i* d = reinterpret_cast<__m128i*>(dst + i);
        if constexpr (Kind == BlendKind::Replace) {
            _mm_storeu_si128(d, _mm_or_si128(s, fill));
        } else if constexpr (Kind == BlendKind::PremultipliedOver) {
            // Exact for opaque and empty pixels too: no branches.
            _mm_storeu_si128(d, _mm_or_si128(Over(k, s, _mm_loadu_si128(d)), fill));
        } else if constexpr (Kind == BlendKind::StraightOver) {
            _mm_storeu_si128(d, _mm_or_si128(Over(k, PremultiplyColour(k, s), _mm_loadu_si128(d)), fill));
        } else if constexpr (Kind == BlendKind::Add) {
            _mm_storeu_si128(d, _mm_or_si128(_mm_adds_epu8(s, _mm_loadu_si128(d)), fill));
        } else {
            // Reached for ReverseSubtract: SelectBlend gives no function for General. The
            // subtraction is destination minus source and stops at 0; the fill is ORed in
            // afterwards, so it survives the subtraction.
            _mm_storeu_si128(d, _mm_or_si128(_mm_subs_epu8(_mm_loadu_si128(d), s), fill));
        }
    }
    return i;
}

// A whole row: four at a time, the last one to three through a padded register.
template <BlendKind Kind>
void BlendRowSse2(uint32_t* dst, const uint32_t* src, int count, uint32_t alphaFill)
{
    const int done = BlendLoopSse2<Kind>(dst, src, count, alphaFill);
    const int rest = count - done;
    if (rest > 0) {
        // For 7 pixels the last 3 go through here. Only those are copied in and back, so memory
        // past the row is neither read nor written; the zero padding is blended too, and then
        // dropped.
        alignas(16) uint32_t s4[4] = {}, d4[4] = {};
        std::memcpy(s4, src + done, size_t(rest) * 4);
        std::memcpy(d4, dst + done, size_t(rest) * 4);
        BlendLoopSse2<Kind>(d4, s4, 4, alphaFill);
        std::memcpy(dst + done, d4, size_t(rest) * 4);
    }
}

// Multiplies all four channels and returns the count done, a multiple of four. Each group is
// loaded before it is stored, so out may be the same row as a or b.
int ModulateRowsSse2(const uint32_t* a, const uint32_t* b, uint32_t* out, int count)
{
    const Consts4 k;
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         MulPixels(k, x, _mm_and_si128(y, k.m00ff), _mm_srli_epi16(y, 8)));
    }
    return i;
}

int FillSse2(uint32_t* dst, uint32_t colour, int count)
{
    const __m128i v = _mm_set1_epi32(int(colour));
    int i = 0;
    for (; i + 4 <= count; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), v);
    return i;
}

int ModulateByColorSse2(const uint32_t* src, uint32_t color, uint32_t* out, int count)
{
    const Consts4 k;
    // The colour is split once for the whole row: 0x80FF4020 gives 0x00FF0020 for blue/red and
    // 0x00800040 for green/alpha.
    const __m128i frb = _mm_set1_epi32(int(color & 0x00FF00FFu));
    const __m128i fga = _mm_set1_epi32(int((color >> 8) & 0x00FF00FFu));
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), MulPixels(k, x, frb, fga));
    }
    return i;
}
#endif

#if OVL_D3D9_AVX2
// ---- AVX2, eight pixels a register; compiled for AVX2 alone and called only where the
// processor has it ----
#define OVL_AVX2 __attribute__((target("avx2")))

// Has no initialisers, unlike Consts4: the AVX2 intrinsics that make the values need a function
// compiled for AVX2, which is what MakeConsts8 is.
struct Consts8 {
    __m256i m00ff, c128, c257, alpha, lowLane, highFF;
};

OVL_AVX2 inline Consts8 MakeConsts8()
{
    return Consts8{_mm256_set1_epi32(0x00FF00FF), _mm256_set1_epi16(128), _mm256_set1_epi16(257),
                   _mm256_set1_epi32(int(0xFF000000u)), _mm256_set1_epi32(0x0000FFFF),
                   _mm256_set1_epi32(0x00FF0000)};
}

OVL_AVX2 inline __m256i Mul255Lanes8(const Consts8& k, __m256i x, __m256i f)
{
    return _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(x, f), k.c128), k.c257);
}

OVL_AVX2 inline __m256i AlphaPairs8(__m256i p)
{
    // Byte 3 of each pixel into bytes 0 and 2, zeros in 1 and 3.
    const __m256i spread = _mm256_setr_epi8(3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1, 3, -1, 3, -1, 7,
                                            -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1);
    // The shuffle works within each 128-bit half, so the index pattern is given twice. An index of
    // -1 has its top bit set and yields a zero byte.
    return _mm256_shuffle_epi8(p, spread);
}

OVL_AVX2 inline __m256i MulPixels8(const Consts8& k, __m256i p, __m256i frb, __m256i fga)
{
    const __m256i rb = Mul255Lanes8(k, _mm256_and_si256(p, k.m00ff), frb);
    const __m256i ga = Mul255Lanes8(k, _mm256_srli_epi16(p, 8), fga);
    return _mm256_or_si256(rb, _mm256_slli_epi16(ga, 8));
}

// Takes the same steps in the same order as Over. The two have to stay in step, or a picture would
// change with the processor it is drawn on.
OVL_AVX2 inline __m256i Over8(const Consts8& k, __m256i s, __m256i d)
{
    const __m256i inv = _mm256_sub_epi16(k.m00ff, AlphaPairs8(s));
    return _mm256_adds_epu8(s, MulPixels8(k, d, inv, inv));
}

OVL_AVX2 inline __m256i PremultiplyColour8(const Consts8& k, __m256i s)
{
    const __m256i a = AlphaPairs8(s);
    return MulPixels8(k, s, a, _mm256_or_si256(_mm256_and_si256(a, k.lowLane), k.highFF));
}

// One register of the kind's blend (exact for opaque and empty pixels too, so no branches).
template <BlendKind Kind>
OVL_AVX2 inline __m256i Blend8(const Consts8& k, __m256i s, __m256i d, __m256i fill)
{
    if constexpr (Kind == BlendKind::Replace)
        return _mm256_or_si256(s, fill);
    else if constexpr (Kind == BlendKind::PremultipliedOver)
        return _mm256_or_si256(Over8(k, s, d), fill);
    else if constexpr (Kind == BlendKind::StraightOver)
        return _mm256_or_si256(Over8(k, PremultiplyColour8(k, s), d), fill);
    else if constexpr (Kind == BlendKind::Add)
        return _mm256_or_si256(_mm256_adds_epu8(s, d), fill);
    else
        return _mm256_or_si256(_mm256_subs_epu8(d, s), fill);
}

// A whole row: eight at a time, the last one to seven through masked loads and stores.
template <BlendKind Kind>
OVL_AVX2 void BlendRowAvx2(uint32_t* dst, const uint32_t* src, int count, uint32_t alphaFill)
{
    const Consts8 k = MakeConsts8();
    const __m256i fill = _mm256_set1_epi32(int(alphaFill));
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        __m256i* d = reinterpret_cast<__m256i*>(dst + i);
        // Replace ignores the destination, so the load is saved.
        const __m256i old = Kind == BlendKind::Replace ? _mm256_setzero_si256() : _mm256_loadu_si256(d);
        _mm256_storeu_si256(d, Blend8<Kind>(k, s, old, fill));
    }
    const int rest = count - i;
    if (rest > 0) {
        // A lane is on where its index is below rest: for 3, lanes 0 to 2. The masked loads give 0
        // in the other lanes and do not touch their memory, and the store leaves it alone, so the
        // row's end is respected.
        const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(rest), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        const __m256i s = _mm256_maskload_epi32(reinterpret_cast<const int*>(src + i), mask);
        const __m256i d = _mm256_maskload_epi32(reinterpret_cast<const int*>(dst + i), mask);
        _mm256_maskstore_epi32(reinterpret_cast<int*>(dst + i), mask, Blend8<Kind>(k, s, d, fill));
    }
}

OVL_AVX2 inline __m256i load(const uint32_t* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

OVL_AVX2 inline void store(uint32_t* p, __m256i v)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// A row of texels with its opacity runs (see BlendRunsFunction): empty runs are skipped, opaque
// runs copied (added, for Add), the rest blended, all in one pass.
template <BlendKind Kind>
OVL_AVX2 void BlendRunsAvx2(uint32_t* dst, const uint32_t* texels, const uint32_t* runs, size_t runCount, int tx,
                            int count, uint32_t alphaFill)
{
    const Consts8 k = MakeConsts8();
    const __m256i fill = _mm256_set1_epi32(int(alphaFill));
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    // Positions count in the columns the runs use, while dst and texels already point at column
    // tx; hence the offset start - tx below.
    int start = tx;
    const int end = tx + count;
    for (size_t r = 0; r < runCount && start < end; ++r) {
        // A run packs its end column above two bits of kind; it begins where the one before ended.
        // With tx 4 and count 8, the run 42 (end 10, kind 2) skips columns 4 to 9, and the run 81
        // (end 20, kind 1) is cut at 12 and copies columns 10 and 11.
        const int runEnd = int(runs[r] >> 2);
        // The run lies wholly left of the part being drawn, or has no length.
        if (runEnd <= start)
            continue;
        const int stop = runEnd < end ? runEnd : end;
        const uint32_t kind = runs[r] & 3;
        // The destination stays as it is, and alphaFill is not ORed in here either.
        if (kind == 2) { // empty
            start = stop;
            continue;
        }
        // With alpha 255 nothing of the destination shows through either form of Over, so a copy
        // gives the blend's result. Add still needs the destination.
        const bool copy = kind == 1 && Kind != BlendKind::Add;
        uint32_t* d = dst + (start - tx);
        const uint32_t* s = texels + (start - tx);
        const int n = stop - start;
        if (n < 8) {
            const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(n), lanes);
            const __m256i sv = _mm256_maskload_epi32(reinterpret_cast<const int*>(s), mask);
            const __m256i dv = _mm256_maskload_epi32(reinterpret_cast<const int*>(d), mask);
            _mm256_maskstore_epi32(reinterpret_cast<int*>(d), mask,
                                   copy ? _mm256_or_si256(sv, fill) : Blend8<Kind>(k, sv, dv, fill));
        } else if (copy) {
            for (int i = 0; i + 8 <= n; i += 8)
                store(d + i, _mm256_or_si256(load(s + i), fill));
            // Writes the last eight again, overlapping the loop: for 10 pixels, 0 to 7 and then 2
            // to 9. Copying a pixel twice does no harm, and a masked tail is avoided.
            store(d + n - 8, _mm256_or_si256(load(s + n - 8), fill));
        } else {
            // The last eight, overlapping the loop's last register, are worked from the
            // destination as it was before the loop, so nothing is blended twice.
            const __m256i lastS = load(s + n - 8), lastD = load(d + n - 8);
            int i = 0;
            for (; i + 8 <= n; i += 8)
                store(d + i, Blend8<Kind>(k, load(s + i), load(d + i), fill));
            // For 10 pixels this stores 2 to 9. Pixels 2 to 7 get the values the loop gave them,
            // as both start from the old destination. A multiple of eight leaves nothing to do.
            if (i < n)
                store(d + n - 8, Blend8<Kind>(k, lastS, lastD, fill));
        }
        start = stop;
    }
}

// Returns a multiple of eight; ModulateRows passes what is left to the narrower loops.
OVL_AVX2 int ModulateRowsAvx2(const uint32_t* a, const uint32_t* b, uint32_t* out, int count)
{
    const Consts8 k = MakeConsts8();
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
        const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                            MulPixels8(k, x, _mm256_and_si256(y, k.m00ff), _mm256_srli_epi16(y, 8)));
    }
    return i;
}

OVL_AVX2 int FillAvx2(uint32_t* dst, uint32_t colour, int count)
{
    const __m256i v = _mm256_set1_epi32(int(colour));
    int i = 0;
    for (; i + 8 <= count; i += 8)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), v);
    return i;
}

OVL_AVX2 int ModulateByColorAvx2(const uint32_t* src, uint32_t color, uint32_t* out, int count)
{
    const Consts8 k = MakeConsts8();
    const __m256i frb = _mm256_set1_epi32(int(color & 0x00FF00FFu));
    const __m256i fga = _mm256_set1_epi32(int((color >> 8) & 0x00FF00FFu));
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), MulPixels8(k, x, frb, fga));
    }
    return i;
}

bool HasAvx2()
{
    // The processor is asked once, on the first call, and the answer kept.
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

// Asked at each selection, so a change through SetWideVectors takes effect at the next one. A
// function pointer picked earlier keeps the path it was picked for.
bool Wide()
{
#if OVL_D3D9_AVX2
    return gWideAllowed.load(std::memory_order_relaxed) && HasAvx2();
#else
    return false;
#endif
}

} // namespace

// Can hold AVX2 back but not force it: Wide also requires the processor to have it.
void SetWideVectors(bool on)
{
    gWideAllowed = on;
}

bool WideVectorsInUse()
{
    return Wide();
}

// Multiplies each channel as a fraction of 255: 128 by 128 gives 64, and 255 leaves the other
// value unchanged. It finishes the rows the vector loops leave, so it must round as they do.
uint32_t ModulatePixel(uint32_t a, uint32_t b)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= Mul255((a >> shift) & 0xFF, (b >> shift) & 0xFF) << shift;
    return out;
}

// Works for any kind, General included, and needs no vector support. BlendRow falls back on it
// when SelectBlend has no function.
void BlendRowReference(const BlendConfig& config, uint32_t* dst, const uint32_t* src, int count)
{
    for (int i = 0; i < count; ++i)
        dst[i] = BlendPixel(config, src[i], dst[i]);
}

namespace {

// Ignores alphaFill, so it may be chosen only when that is 0. The unnamed parameter keeps the
// signature of BlendFunction. memmove allows the rows to overlap.
void CopyRow(uint32_t* dst, const uint32_t* src, int count, uint32_t)
{
    std::memmove(dst, src, size_t(count) * 4);
}

// Gives null in a build without SSE2; callers have to test for that and take the per-pixel way.
template <BlendKind Kind>
BlendFunction Pick()
{
#if OVL_D3D9_AVX2
    if (Wide())
        return &BlendRowAvx2<Kind>;
#endif
#if OVL_D3D9_SSE2
    return &BlendRowSse2<Kind>;
#else
    return nullptr;
#endif
}

} // namespace

// The same walk over the runs as BlendRunsAvx2, with a row function called for each run. PickRuns
// hands it out only when Pick has a function, so blend and copy are not null here.
template <BlendKind Kind>
void BlendRunsGeneric(uint32_t* dst, const uint32_t* texels, const uint32_t* runs, size_t runCount, int tx, int count,
                      uint32_t alphaFill)
{
    const BlendFunction blend = Pick<Kind>();
    // Opaque runs go through Replace, which is a plain copy when there is no fill to OR in. Add
    // has to keep adding.
    const BlendFunction copy = Kind == BlendKind::Add ? blend : SelectBlend(BlendKind::Replace, alphaFill);
    int start = tx;
    const int end = tx + count;
    for (size_t r = 0; r < runCount && start < end; ++r) {
        const int runEnd = int(runs[r] >> 2);
        if (runEnd <= start)
            continue;
        const int stop = std::min(runEnd, end);
        const uint32_t kind = runs[r] & 3;
        if (kind != 2)
            (kind == 1 ? copy : blend)(dst + (start - tx), texels + (start - tx), stop - start, alphaFill);
        start = stop;
    }
}

template <BlendKind Kind>
BlendRunsFunction PickRuns()
{
#if OVL_D3D9_AVX2
    if (Wide())
        return &BlendRunsAvx2<Kind>;
#endif
    if (!Pick<Kind>())
        return nullptr;
    return &BlendRunsGeneric<Kind>;
}

// Null for the other kinds, where the run shortcuts do not hold: under Replace an empty texel
// still overwrites the pixel, and under ReverseSubtract an opaque one is not a copy. The caller
// must test the result.
BlendRunsFunction SelectRunBlend(BlendKind kind)
{
    switch (kind) {
    case BlendKind::PremultipliedOver:
        return PickRuns<BlendKind::PremultipliedOver>();
    case BlendKind::StraightOver:
        return PickRuns<BlendKind::StraightOver>();
    case BlendKind::Add:
        return PickRuns<BlendKind::Add>();
    default:
        return nullptr;
    }
}

// The caller passes the same alphaFill to the chosen function: a fill of 0 may select CopyRow,
// which would drop any other value. Null means there is no vector loop, as for General.
BlendFunction SelectBlend(BlendKind kind, uint32_t alphaFill)
{
    switch (kind) {
    case BlendKind::Replace:
        return alphaFill == 0 ? &CopyRow : Pick<BlendKind::Replace>();
    case BlendKind::PremultipliedOver:
        return Pick<BlendKind::PremultipliedOver>();
    case BlendKind::StraightOver:
        return Pick<BlendKind::StraightOver>();
    case BlendKind::Add:
        return Pick<BlendKind::Add>();
    case BlendKind::ReverseSubtract:
        return Pick<BlendKind::ReverseSubtract>();
    case BlendKind::General:
        break;
    }
    return nullptr;
}

void BlendRow(const BlendConfig& config, uint32_t* dst, const uint32_t* src, int count)
{
    // A negative count must stop here: CopyRow would turn it into a huge size_t length.
    if (count <= 0)
        return;
    if (BlendFunction f = SelectBlend(config.kind, config.alphaFill))
        f(dst, src, count, config.alphaFill);
    else
        BlendRowReference(config, dst, src, count);
}

// Each loop takes up where the wider one stopped. With AVX2, 15 pixels go as 8, then 4, then 3
// singly; without it i is still 0 when the SSE2 loop starts.
void ModulateRowByColor(const uint32_t* src, uint32_t color, uint32_t* out, int count)
{
    int i = 0;
#if OVL_D3D9_AVX2
    if (Wide())
        i = ModulateByColorAvx2(src, color, out, count);
#endif
#if OVL_D3D9_SSE2
    i += ModulateByColorSse2(src + i, color, out + i, count - i);
#endif
    for (; i < count; ++i)
        out[i] = ModulatePixel(src[i], color);
}

// A count of zero or less writes nothing, as no loop finds a full group or a single pixel to do.
void FillRow(uint32_t* dst, uint32_t colour, int count)
{
    int i = 0;
#if OVL_D3D9_AVX2
    if (Wide())
        i = FillAvx2(dst, colour, count);
#endif
#if OVL_D3D9_SSE2
    i += FillSse2(dst + i, colour, count - i);
#endif
    for (; i < count; ++i)
        dst[i] = colour;
}

void ModulateRows(const uint32_t* a, const uint32_t* b, uint32_t* out, int count)
{
    int i = 0;
#if OVL_D3D9_AVX2
    if (Wide())
        i = ModulateRowsAvx2(a, b, out, count);
#endif
#if OVL_D3D9_SSE2
    // All three pointers advance by the pixels already done, so the rows stay aligned with each
    // other.
    i += ModulateRowsSse2(a + i, b + i, out + i, count - i);
#endif
    for (; i < count; ++i)
        out[i] = ModulatePixel(a[i], b[i]);
}

} // namespace platform::d3d9
