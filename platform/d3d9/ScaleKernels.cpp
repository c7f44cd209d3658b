// Direct3D 9 stand-in, separable bilinear scaling: the column table, the mix along x and the
// mix of two rows, in AVX2, SSE2 and a plain loop that all give the same pixels.
// The vector loops weigh bytes less 128 (signed) by unsigned weights that add up to 256 with one
// multiply-add: w0 (c0 - 128) + w1 (c1 - 128) = w0 c0 + w1 c1 - 32768, which fits 16 bits signed
// and gives Lerp's rounding exactly.
// Not provided: other instruction sets (the plain loop serves them).
#include "platform/d3d9/ScaleKernels.h"

#include "platform/d3d9/BlendKernels.h"

#include <algorithm>

#if defined(__SSE2__)
#include <immintrin.h>
#define OVL_SCALE_SSE2 1
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define OVL_SCALE_AVX2 1
#endif
#endif

namespace platform::d3d9 {

bool BuildColumnPairs(const AxisTap* taps, int count, int width, ColumnPairs* pairs)
{
    pairs->first.resize(size_t(count));
    pairs->second.resize(size_t(count));
    pairs->f.resize(size_t(count));
    for (int i = 0; i < count; ++i) {
        const AxisTap& t = taps[i];
        uint32_t f = t.f;
        if (t.i1 == t.i0)
            f = 0; // a clamped edge: the texel weighs everything
        else if (t.i1 != t.i0 + 1)
            return false;
        if (t.i0 < 0 || t.i0 >= width || f > 255)
            return false;
        pairs->first[size_t(i)] = t.i0;
        pairs->second[size_t(i)] = f ? t.i1 : t.i0;
        pairs->f[size_t(i)] = uint8_t(f);
    }
    const int groups = count / 8;
    pairs->groups.assign(size_t(groups), ColumnPairs::Group{});
    pairs->groupWeights.resize(size_t(groups) * 64);
    for (int g = 0; g < groups; ++g) {
        ColumnPairs::Group& group = pairs->groups[size_t(g)];
        const int* first = pairs->first.data() + g * 8;
        const int* second = pairs->second.data() + g * 8;
        const int low = *std::min_element(first, first + 8), high = *std::max_element(second, second + 8);
        // The eight texels loaded end within the row.
        const int base = std::min(low, width - 8);
        if (base >= 0 && high - base < 8) {
            group.base = base;
            for (int k = 0; k < 8; ++k) {
                group.at0[k] = uint8_t(first[k] - base);
                group.at1[k] = uint8_t(second[k] - base);
            }
        }
        for (int k = 0; k < 8; ++k) {
            const uint32_t f = pairs->f[size_t(g * 8 + k)];
            // Columns 0, 1, 4, 5 in the first half, 2, 3, 6, 7 in the second (the vector
            // interleave's order), eight bytes each.
            uint8_t* w = pairs->groupWeights.data() + size_t(g) * 64 + (k & 2) * 16 + (k & 4) * 4 + (k & 1) * 8;
            for (int c = 0; c < 4; ++c) {
                w[2 * c] = uint8_t(f ? 256 - f : 128);
                w[2 * c + 1] = uint8_t(f ? f : 128);
            }
        }
    }
    return true;
}

namespace {

void MixColumnsPlain(const uint32_t* row, const ColumnPairs& pairs, int from, int count, uint32_t* mixed)
{
    for (int i = from; i < count; ++i)
        mixed[i] = Lerp(row[pairs.first[size_t(i)]], row[pairs.second[size_t(i)]], pairs.f[size_t(i)]);
}

void MixRowsPlain(const uint32_t* a, const uint32_t* b, uint32_t fy, int from, int count, uint32_t fill,
                  uint32_t* out)
{
    for (int i = from; i < count; ++i)
        out[i] = Lerp(a[i], b[i], fy) | fill;
}

#if OVL_SCALE_SSE2
// 16-bit lanes: c0 (256 - f) + c1 f + 128 fits 16 bits unsigned, and so do its parts.

int MixColumnsSse2(const uint32_t* row, const ColumnPairs& pairs, int count, uint32_t* mixed)
{
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128);
    auto column = [&](int i) { // the column's four sums, rounded, in the low half
        const __m128i texels = _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(row[pairs.first[size_t(i)]])),
                                                  _mm_cvtsi32_si128(int(row[pairs.second[size_t(i)]])));
        const int f = pairs.f[size_t(i)];
        const __m128i w = _mm_unpacklo_epi64(_mm_set1_epi16(int16_t(256 - f)), _mm_set1_epi16(int16_t(f)));
        const __m128i m = _mm_mullo_epi16(_mm_unpacklo_epi8(texels, zero), w);
        return _mm_add_epi16(_mm_add_epi16(m, _mm_srli_si128(m, 8)), half);
    };
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i low = _mm_srli_epi16(_mm_unpacklo_epi64(column(i), column(i + 1)), 8);
        const __m128i high = _mm_srli_epi16(_mm_unpacklo_epi64(column(i + 2), column(i + 3)), 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(mixed + i), _mm_packus_epi16(low, high));
    }
    return i;
}

int MixRowsSse2(const uint32_t* a, const uint32_t* b, uint32_t fy, int count, uint32_t fill, uint32_t* out)
{
    const __m128i fillv = _mm_set1_epi32(int(fill));
    int i = 0;
    if (fy == 0) {
        for (; i + 4 <= count; i += 4) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_or_si128(x, fillv));
        }
        return i;
    }
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128);
    const __m128i g = _mm_set1_epi16(int16_t(256 - fy)), f = _mm_set1_epi16(int16_t(fy));
    auto mix = [&](__m128i x, __m128i y) {
        const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(x, g), _mm_mullo_epi16(y, f));
        return _mm_srli_epi16(_mm_add_epi16(sum, half), 8);
    };
    for (; i + 4 <= count; i += 4) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        const __m128i pixels = _mm_packus_epi16(mix(_mm_unpacklo_epi8(x, zero), _mm_unpacklo_epi8(y, zero)),
                                                mix(_mm_unpackhi_epi8(x, zero), _mm_unpackhi_epi8(y, zero)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_or_si128(pixels, fillv));
    }
    return i;
}
#endif

#if OVL_SCALE_AVX2
#define OVL_AVX2 __attribute__((target("avx2")))

// Eight columns: their first and second texels (less 128) interleaved byte by byte, so that the
// halves hold columns 0, 1, 4, 5 and 2, 3, 6, 7, weighed and rounded, then packed back in order.
OVL_AVX2 inline __m256i MixEight(__m256i c0, __m256i c1, const uint8_t* weights)
{
    const __m256i bias = _mm256_set1_epi16(int16_t(32768 + 128));
    const __m256i low = _mm256_maddubs_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights)),
                                             _mm256_unpacklo_epi8(c0, c1));
    const __m256i high = _mm256_maddubs_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + 32)),
                                              _mm256_unpackhi_epi8(c0, c1));
    return _mm256_packus_epi16(_mm256_srli_epi16(_mm256_add_epi16(low, bias), 8),
                               _mm256_srli_epi16(_mm256_add_epi16(high, bias), 8));
}

// A group within eight texels takes them with one load and picks its pairs from it; others
// fetch each texel (gathers are slow on some processors, so only where needed).
OVL_AVX2 int MixColumnsAvx2(const uint32_t* row, const ColumnPairs& pairs, int count, uint32_t* mixed)
{
    const __m256i flip = _mm256_set1_epi8(char(0x80));
    const ColumnPairs::Group* group = pairs.groups.data();
    const uint8_t* weights = pairs.groupWeights.data();
    const int whole = std::min(count, int(pairs.groups.size()) * 8) / 8 * 8;
    for (int i = 0; i < whole; i += 8, ++group, weights += 64) {
        __m256i c0, c1;
        if (group->base >= 0) {
            const __m256i texels =
                _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + group->base)), flip);
            const __m256i at0 = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(group->at0)));
            const __m256i at1 = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(group->at1)));
            c0 = _mm256_permutevar8x32_epi32(texels, at0);
            c1 = _mm256_permutevar8x32_epi32(texels, at1);
        } else {
            const int* texels = reinterpret_cast<const int*>(row);
            const __m256i at0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pairs.first.data() + i));
            const __m256i at1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pairs.second.data() + i));
            c0 = _mm256_xor_si256(_mm256_i32gather_epi32(texels, at0, 4), flip);
            c1 = _mm256_xor_si256(_mm256_i32gather_epi32(texels, at1, 4), flip);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(mixed + i), MixEight(c0, c1, weights));
    }
    return whole;
}

// Eight pixels of two mixed rows: (256 - fy, fy) on the bytes less 128, then
// round(v / 256) = (v x 128 + 2^14) >> 15 back to bytes.
OVL_AVX2 inline void MixRowEight(const uint32_t* a, const uint32_t* b, uint32_t* out, __m256i weights, __m256i fill)
{
    const __m256i flip = _mm256_set1_epi8(char(0x80)), scale = _mm256_set1_epi16(128);
    const __m256i x = _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a)), flip);
    const __m256i y = _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(b)), flip);
    const __m256i low = _mm256_mulhrs_epi16(_mm256_maddubs_epi16(weights, _mm256_unpacklo_epi8(x, y)), scale);
    const __m256i high = _mm256_mulhrs_epi16(_mm256_maddubs_epi16(weights, _mm256_unpackhi_epi8(x, y)), scale);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                        _mm256_or_si256(_mm256_xor_si256(_mm256_packs_epi16(low, high), flip), fill));
}

OVL_AVX2 int MixRowsAvx2(const uint32_t* a, const uint32_t* b, uint32_t fy, int count, uint32_t fill, uint32_t* out)
{
    const __m256i fillv = _mm256_set1_epi32(int(fill));
    int i = 0;
    if (fy == 0) {
        for (; i + 8 <= count; i += 8) {
            const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_or_si256(x, fillv));
        }
        return i;
    }
    const __m256i weights = _mm256_set1_epi16(int16_t((fy << 8) | (256 - fy)));
    for (; i + 16 <= count; i += 16) {
        MixRowEight(a + i, b + i, out + i, weights, fillv);
        MixRowEight(a + i + 8, b + i + 8, out + i + 8, weights, fillv);
    }
    for (; i + 8 <= count; i += 8)
        MixRowEight(a + i, b + i, out + i, weights, fillv);
    return i;
}

#undef OVL_AVX2
#endif

} // namespace

void MixColumns(const uint32_t* row, const ColumnPairs& pairs, int count, uint32_t* mixed)
{
    int done = 0;
#if OVL_SCALE_AVX2
    if (WideVectorsInUse())
        done = MixColumnsAvx2(row, pairs, count, mixed);
#endif
#if OVL_SCALE_SSE2
    if (done == 0)
        done = MixColumnsSse2(row, pairs, count, mixed);
#endif
    MixColumnsPlain(row, pairs, done, count, mixed);
}

void MixRows(const uint32_t* a, const uint32_t* b, uint32_t fy, int count, uint32_t fill, uint32_t* out)
{
    int done = 0;
#if OVL_SCALE_AVX2
    if (WideVectorsInUse())
        done = MixRowsAvx2(a, b, fy, count, fill, out);
#endif
#if OVL_SCALE_SSE2
    if (done == 0)
        done = MixRowsSse2(a, b, fy, count, fill, out);
#endif
    MixRowsPlain(a, b, fy, done, count, fill, out);
}

} // namespace platform::d3d9
