// Direct3D 9 stand-in, separable bilinear scaling: the column table, the mix along x and the
// mix of two rows, in AVX2, SSE2 and a plain loop that all give the same pixels.
// Not provided: other instruction sets (the plain loop serves them).
#include "platform/d3d9/ScaleKernels.h"

#include "platform/d3d9/BlendKernels.h"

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
    pairs->weights.resize(size_t(count) * 8);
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
        uint8_t* w = pairs->weights.data() + size_t(i) * 8;
        for (int c = 0; c < 4; ++c) {
            w[2 * c] = uint8_t(255 - f);
            w[2 * c + 1] = uint8_t(f);
        }
    }
    return true;
}

namespace {

// The row mix in 16-bit lanes: each sum times its weight in 1/128 (at most 256 x 128 = 32768,
// so the products' high halves are (sum x weight) >> 9), the two added and rounded to a channel.
// Every truncation is below 1/256 of a channel, so the result is within 1 of the exact mix.
inline uint32_t MixChannel(uint32_t a, uint32_t b, uint32_t g, uint32_t fy)
{
    return ((((a * (g << 7)) >> 16) + ((b * (fy << 7)) >> 16)) + 64) >> 7;
}

void MixColumnsPlain(const uint32_t* row, const ColumnPairs& pairs, int from, int count, uint16_t* sums)
{
    for (int i = from; i < count; ++i) {
        const uint32_t c0 = row[pairs.first[size_t(i)]], c1 = row[pairs.first[size_t(i)] + 1];
        const uint32_t f = pairs.weights[size_t(i) * 8 + 1], g = 256 - f;
        for (int c = 0; c < 4; ++c)
            sums[size_t(i) * 4 + c] = uint16_t(((c0 >> (8 * c)) & 0xFF) * g + ((c1 >> (8 * c)) & 0xFF) * f);
    }
}

void MixRowsPlain(const uint16_t* a, const uint16_t* b, uint32_t fy, int from, int count, uint32_t fill,
                  uint32_t* out)
{
    const uint32_t g = 256 - fy;
    for (int i = from; i < count; ++i) {
        uint32_t pixel = 0;
        for (int c = 0; c < 4; ++c) {
            pixel |= MixChannel(a[size_t(i) * 4 + c], b[size_t(i) * 4 + c], g, fy) << (8 * c);
        }
        out[i] = pixel | fill;
    }
}

#if OVL_SCALE_SSE2
// The column mix works in 16-bit lanes: c0 g + c1 f fits 16 bits unsigned, products and sum alike.

int MixColumnsSse2(const uint32_t* row, const ColumnPairs& pairs, int count, uint16_t* sums)
{
    const __m128i zero = _mm_setzero_si128();
    auto column = [&](int i) {
        const __m128i texels = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + pairs.first[size_t(i)]));
        const int f = pairs.weights[size_t(i) * 8 + 1];
        const __m128i w = _mm_unpacklo_epi64(_mm_set1_epi16(int16_t(256 - f)), _mm_set1_epi16(int16_t(f)));
        const __m128i m = _mm_mullo_epi16(_mm_unpacklo_epi8(texels, zero), w);
        return _mm_add_epi16(m, _mm_srli_si128(m, 8)); // the column's four sums in the low half
    };
    int i = 0;
    for (; i + 2 <= count; i += 2) {
        const __m128i two = _mm_unpacklo_epi64(column(i), column(i + 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(sums + size_t(i) * 4), two);
    }
    return i;
}

int MixRowsSse2(const uint16_t* a, const uint16_t* b, uint32_t fy, int count, uint32_t fill, uint32_t* out)
{
    const __m128i g = _mm_set1_epi16(int16_t((256 - fy) << 7)), f = _mm_set1_epi16(int16_t(fy << 7));
    const __m128i half = _mm_set1_epi16(64), fillv = _mm_set1_epi32(int(fill));
    auto two = [&](size_t at) { // two pixels' channels as 16-bit values
        const __m128i upper = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + at));
        const __m128i lower = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + at));
        const __m128i sum = _mm_add_epi16(_mm_mulhi_epu16(upper, g), _mm_mulhi_epu16(lower, f));
        return _mm_srli_epi16(_mm_add_epi16(sum, half), 7);
    };
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i pixels = _mm_packus_epi16(two(size_t(i) * 4), two(size_t(i) * 4 + 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_or_si128(pixels, fillv));
    }
    return i;
}
#endif

#if OVL_SCALE_AVX2
#define OVL_AVX2 __attribute__((target("avx2")))

// Two columns' texel pairs in one register, column a below, column b above (two 64-bit loads:
// cheaper than a gather where gathers are slow).
OVL_AVX2 inline __m128i TwoPairs(const uint32_t* row, int a, int b)
{
    const __m128i low = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + a));
    return _mm_castpd_si128(_mm_loadh_pd(_mm_castsi128_pd(low), reinterpret_cast<const double*>(row + b)));
}

// Four columns a step: the pairs' bytes, less 128 so they are signed, are interleaved channel by
// channel and weighed by one unsigned-by-signed multiply-add, (255 - f)(c0 - 128) + f (c1 - 128),
// which with c0 and 32640 added is c0 (256 - f) + c1 f, exactly.
OVL_AVX2 int MixColumnsAvx2(const uint32_t* row, const ColumnPairs& pairs, int count, uint16_t* sums)
{
    const __m256i flip = _mm256_set1_epi8(char(0x80)), bias = _mm256_set1_epi16(32640);
    const __m256i interleave = _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15, 0, 4, 1, 5, 2, 6,
                                                3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
    const __m256i firstTexel = _mm256_setr_epi8(0, -1, 1, -1, 2, -1, 3, -1, 8, -1, 9, -1, 10, -1, 11, -1, 0, -1, 1, -1,
                                                2, -1, 3, -1, 8, -1, 9, -1, 10, -1, 11, -1);
    const int32_t* first = pairs.first.data();
    const uint8_t* weights = pairs.weights.data();
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m256i texels = _mm256_inserti128_si256(_mm256_castsi128_si256(TwoPairs(row, first[i], first[i + 1])),
                                                       TwoPairs(row, first[i + 2], first[i + 3]), 1);
        const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + size_t(i) * 8));
        const __m256i mixed =
            _mm256_maddubs_epi16(w, _mm256_shuffle_epi8(_mm256_xor_si256(texels, flip), interleave));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums + size_t(i) * 4),
                            _mm256_add_epi16(_mm256_add_epi16(mixed, bias), _mm256_shuffle_epi8(texels, firstTexel)));
    }
    return i;
}

// Pixels 0, 1 | 2, 3 of a group of four, 16 bits a channel.
OVL_AVX2 inline __m256i MixFour(const uint16_t* a, const uint16_t* b, __m256i g, __m256i f, __m256i half)
{
    const __m256i upper = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a));
    const __m256i lower = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b));
    const __m256i sum = _mm256_add_epi16(_mm256_mulhi_epu16(upper, g), _mm256_mulhi_epu16(lower, f));
    return _mm256_srli_epi16(_mm256_add_epi16(sum, half), 7);
}

OVL_AVX2 int MixRowsAvx2(const uint16_t* a, const uint16_t* b, uint32_t fy, int count, uint32_t fill, uint32_t* out)
{
    const __m256i g = _mm256_set1_epi16(int16_t((256 - fy) << 7)), f = _mm256_set1_epi16(int16_t(fy << 7));
    const __m256i half = _mm256_set1_epi16(64), fillv = _mm256_set1_epi32(int(fill));
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        // Bytes in the order 0 1 4 5 | 2 3 6 7; the permute puts them in pixel order.
        const size_t at = size_t(i) * 4;
        const __m256i bytes =
            _mm256_packus_epi16(MixFour(a + at, b + at, g, f, half), MixFour(a + at + 16, b + at + 16, g, f, half));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                            _mm256_or_si256(_mm256_permute4x64_epi64(bytes, 0xD8), fillv));
    }
    return i;
}

#undef OVL_AVX2
#endif

} // namespace

void MixColumns(const uint32_t* row, const ColumnPairs& pairs, int count, uint16_t* sums)
{
    int done = 0;
#if OVL_SCALE_AVX2
    if (WideVectorsInUse())
        done = MixColumnsAvx2(row, pairs, count, sums);
#endif
#if OVL_SCALE_SSE2
    if (done == 0)
        done = MixColumnsSse2(row, pairs, count, sums);
#endif
    MixColumnsPlain(row, pairs, done, count, sums);
}

void MixRows(const uint16_t* a, const uint16_t* b, uint32_t fy, int count, uint32_t fill, uint32_t* out)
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
