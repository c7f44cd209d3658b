// Direct3D 9 stand-in, blending and modulation loops: SSE2 for the set-ups the system sends,
// a per-channel loop for the rest and for the tails of rows.
// Not provided: wider vector paths.
#include "platform/d3d9/BlendKernels.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform::d3d9 {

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

uint32_t Combine(uint32_t s, uint32_t d, uint32_t fs, uint32_t fd, DWORD op)
{
    const int x = int(Mul255(s, fs));
    const int y = int(Mul255(d, fd));
    const int r = op == D3DBLENDOP_REVSUBTRACT ? y - x : x + y;
    return uint32_t(std::clamp(r, 0, 255));
}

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

} // namespace

uint32_t ModulatePixel(uint32_t a, uint32_t b)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= Mul255((a >> shift) & 0xFF, (b >> shift) & 0xFF) << shift;
    return out;
}

void BlendRowReference(const BlendConfig& config, uint32_t* dst, const uint32_t* src, int count)
{
    for (int i = 0; i < count; ++i)
        dst[i] = BlendPixel(config, src[i], dst[i]);
}

#if defined(__SSE2__)
namespace {

inline __m128i Mul255x16(__m128i a, __m128i b)
{
    const __m128i t = _mm_add_epi16(_mm_mullo_epi16(a, b), _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

inline __m128i BroadcastAlpha16(__m128i p)
{
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(p, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}

// s + d x (255 - sa), four pixels.
inline __m128i Over4(__m128i s, __m128i d)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i ff = _mm_set1_epi16(255);
    const __m128i sl = _mm_unpacklo_epi8(s, zero), sh = _mm_unpackhi_epi8(s, zero);
    const __m128i dl = _mm_unpacklo_epi8(d, zero), dh = _mm_unpackhi_epi8(d, zero);
    const __m128i il = _mm_sub_epi16(ff, BroadcastAlpha16(sl));
    const __m128i ih = _mm_sub_epi16(ff, BroadcastAlpha16(sh));
    const __m128i r = _mm_packus_epi16(Mul255x16(dl, il), Mul255x16(dh, ih));
    return _mm_adds_epu8(s, r);
}

// Colour channels times the pixel's alpha, alpha kept.
inline __m128i PremultiplyColour4(__m128i s)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i colourLanes = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
    const __m128i alphaLane = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
    const __m128i sl = _mm_unpacklo_epi8(s, zero), sh = _mm_unpackhi_epi8(s, zero);
    const __m128i fl = _mm_or_si128(_mm_and_si128(BroadcastAlpha16(sl), colourLanes), alphaLane);
    const __m128i fh = _mm_or_si128(_mm_and_si128(BroadcastAlpha16(sh), colourLanes), alphaLane);
    return _mm_packus_epi16(Mul255x16(sl, fl), Mul255x16(sh, fh));
}

inline bool AllOpaque(__m128i s, __m128i alphaMask)
{
    return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, alphaMask), alphaMask)) == 0xFFFF;
}

inline bool AllZero(__m128i v)
{
    return _mm_movemask_epi8(_mm_cmpeq_epi32(v, _mm_setzero_si128())) == 0xFFFF;
}

} // namespace
#endif

void BlendRow(const BlendConfig& config, uint32_t* dst, const uint32_t* src, int count)
{
    if (count <= 0)
        return;
    if (config.kind == BlendKind::Replace && config.alphaFill == 0) {
        std::memmove(dst, src, size_t(count) * 4);
        return;
    }
    if (config.kind == BlendKind::General) {
        BlendRowReference(config, dst, src, count);
        return;
    }
    int i = 0;
#if defined(__SSE2__)
    const __m128i fill = _mm_set1_epi32(int(config.alphaFill));
    const __m128i alphaMask = _mm_set1_epi32(int(0xFF000000u));
    switch (config.kind) {
    case BlendKind::Replace:
        for (; i + 4 <= count; i += 4) {
            const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_or_si128(s, fill));
        }
        break;
    case BlendKind::PremultipliedOver:
        for (; i + 4 <= count; i += 4) {
            const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
            __m128i* d = reinterpret_cast<__m128i*>(dst + i);
            if (AllOpaque(s, alphaMask)) {
                _mm_storeu_si128(d, _mm_or_si128(s, fill));
            } else if (!AllZero(s)) {
                _mm_storeu_si128(d, _mm_or_si128(Over4(s, _mm_loadu_si128(d)), fill));
            }
        }
        break;
    case BlendKind::StraightOver:
        for (; i + 4 <= count; i += 4) {
            const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
            __m128i* d = reinterpret_cast<__m128i*>(dst + i);
            if (AllOpaque(s, alphaMask)) {
                _mm_storeu_si128(d, _mm_or_si128(s, fill));
            } else if (!AllZero(_mm_and_si128(s, alphaMask))) {
                _mm_storeu_si128(d, _mm_or_si128(Over4(PremultiplyColour4(s), _mm_loadu_si128(d)), fill));
            }
        }
        break;
    case BlendKind::Add:
        for (; i + 4 <= count; i += 4) {
            const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
            __m128i* d = reinterpret_cast<__m128i*>(dst + i);
            _mm_storeu_si128(d, _mm_or_si128(_mm_adds_epu8(s, _mm_loadu_si128(d)), fill));
        }
        break;
    case BlendKind::ReverseSubtract:
        for (; i + 4 <= count; i += 4) {
            const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
            __m128i* d = reinterpret_cast<__m128i*>(dst + i);
            _mm_storeu_si128(d, _mm_or_si128(_mm_subs_epu8(_mm_loadu_si128(d), s), fill));
        }
        break;
    case BlendKind::General:
        break;
    }
#endif
    BlendRowReference(config, dst + i, src + i, count - i);
}

void ModulateRowByColor(const uint32_t* src, uint32_t color, uint32_t* out, int count)
{
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i c = _mm_unpacklo_epi8(_mm_set1_epi32(int(color)), zero);
    for (; i + 4 <= count; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i lo = Mul255x16(_mm_unpacklo_epi8(s, zero), c);
        const __m128i hi = Mul255x16(_mm_unpackhi_epi8(s, zero), c);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < count; ++i)
        out[i] = ModulatePixel(src[i], color);
}

void ModulateRows(const uint32_t* a, const uint32_t* b, uint32_t* out, int count)
{
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 4 <= count; i += 4) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        const __m128i lo = Mul255x16(_mm_unpacklo_epi8(x, zero), _mm_unpacklo_epi8(y, zero));
        const __m128i hi = Mul255x16(_mm_unpackhi_epi8(x, zero), _mm_unpackhi_epi8(y, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < count; ++i)
        out[i] = ModulatePixel(a[i], b[i]);
}

} // namespace platform::d3d9
