// Direct3D 9 stand-in, texture sampling; rows of clamped bilinear samples in AVX2 (chosen at
// run time, with the blending loops' switch) and a plain loop.
// Not provided: filtering beyond point and bilinear.
#include "platform/d3d9/TextureSampler.h"

#include "platform/d3d9/BlendKernels.h"

#include <cstdlib>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define OVL_SAMPLER_AVX2 1
#endif

namespace platform::d3d9 {

TextureSampler::TextureSampler(const SoftSurface* surface, bool wrapU, bool wrapV)
    : surface_(surface), width_(surface ? surface->Width() : 0), height_(surface ? surface->Height() : 0),
      wrapU_(wrapU), wrapV_(wrapV)
{
}

uint32_t TextureSampler::Sample(float u, float v, bool linear) const
{
    const double offset = linear ? 0.5 : 0.0;
    return Sample(TapU(double(u) * width_ - offset, linear), TapV(double(v) * height_ - offset, linear));
}

#if OVL_SAMPLER_AVX2
namespace {

#define OVL_AVX2_FN __attribute__((target("avx2"))) inline

// Two channels a lane, 16 bits apart: a row's mix (at most 255 x 256) fits 16 bits.
OVL_AVX2_FN __m256i RowMix(__m256i a, __m256i b, int shift, __m256i gx, __m256i fx)
{
    const __m256i pairs = _mm256_set1_epi32(0x00FF00FF);
    const __m256i pa = _mm256_and_si256(_mm256_srli_epi32(a, shift), pairs);
    const __m256i pb = _mm256_and_si256(_mm256_srli_epi32(b, shift), pairs);
    // 16-bit products are exact here (at most 255 x 256), and so is their sum.
    return _mm256_add_epi16(_mm256_mullo_epi16(pa, gx), _mm256_mullo_epi16(pb, fx));
}

// One channel of the two row mixes (the low or the high 16 bits), mixed down the column.
OVL_AVX2_FN __m256i ColumnMix(__m256i top, __m256i bottom, bool high, __m256i gy, __m256i fy)
{
    const __m256i lowHalf = _mm256_set1_epi32(0xFFFF);
    const __m256i t = high ? _mm256_srli_epi32(top, 16) : _mm256_and_si256(top, lowHalf);
    const __m256i b = high ? _mm256_srli_epi32(bottom, 16) : _mm256_and_si256(bottom, lowHalf);
    const __m256i sum = _mm256_add_epi32(_mm256_add_epi32(_mm256_mullo_epi32(t, gy), _mm256_mullo_epi32(b, fy)),
                                         _mm256_set1_epi32(32768));
    return _mm256_srli_epi32(sum, 16); // 0 to 255
}

// Eight bilinear samples, clamped, from 24.8 fixed-point coordinates (the FixedTap values). The
// four-texel sum is taken in two exact stages: per channel
// (((c00 (256 - fx) + c10 fx) (256 - fy) + (c01 (256 - fx) + c11 fx) fy) + 32768) >> 16,
// which is Bilerp's sum of the four weights times the texels, and Lerp's result where a
// weight is 0.
OVL_AVX2_FN void SampleLinear8(const uint32_t* base, int pitch, int width, int height,
                                                   __m256i fixedU, __m256i fixedV, uint32_t* out)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lastX = _mm256_set1_epi32(width - 1), lastY = _mm256_set1_epi32(height - 1);
    const __m256i low8 = _mm256_set1_epi32(0xFF), w256 = _mm256_set1_epi32(256);
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i iu = _mm256_srai_epi32(fixedU, 8), iv = _mm256_srai_epi32(fixedV, 8);
    const __m256i x0 = _mm256_min_epi32(_mm256_max_epi32(iu, zero), lastX);
    const __m256i x1 = _mm256_min_epi32(_mm256_max_epi32(_mm256_add_epi32(iu, one), zero), lastX);
    const __m256i y0 = _mm256_mullo_epi32(_mm256_min_epi32(_mm256_max_epi32(iv, zero), lastY), _mm256_set1_epi32(pitch));
    const __m256i y1 = _mm256_mullo_epi32(
        _mm256_min_epi32(_mm256_max_epi32(_mm256_add_epi32(iv, one), zero), lastY), _mm256_set1_epi32(pitch));
    const __m256i fx = _mm256_and_si256(fixedU, low8), fy = _mm256_and_si256(fixedV, low8);
    const __m256i gx = _mm256_sub_epi32(w256, fx), gy = _mm256_sub_epi32(w256, fy);
    const int* texels = reinterpret_cast<const int*>(base);
    const __m256i c00 = _mm256_i32gather_epi32(texels, _mm256_add_epi32(y0, x0), 4);
    const __m256i c10 = _mm256_i32gather_epi32(texels, _mm256_add_epi32(y0, x1), 4);
    const __m256i c01 = _mm256_i32gather_epi32(texels, _mm256_add_epi32(y1, x0), 4);
    const __m256i c11 = _mm256_i32gather_epi32(texels, _mm256_add_epi32(y1, x1), 4);
    // The column weights in both 16-bit halves of a lane, for the two channels of a pair.
    const __m256i gx2 = _mm256_or_si256(gx, _mm256_slli_epi32(gx, 16)), fx2 = _mm256_or_si256(fx, _mm256_slli_epi32(fx, 16));
    const __m256i top02 = RowMix(c00, c10, 0, gx2, fx2), top13 = RowMix(c00, c10, 8, gx2, fx2);
    const __m256i bottom02 = RowMix(c01, c11, 0, gx2, fx2), bottom13 = RowMix(c01, c11, 8, gx2, fx2);
    const __m256i blue = ColumnMix(top02, bottom02, false, gy, fy), red = ColumnMix(top02, bottom02, true, gy, fy);
    const __m256i green = ColumnMix(top13, bottom13, false, gy, fy), alpha = ColumnMix(top13, bottom13, true, gy, fy);
    const __m256i pixel = _mm256_or_si256(_mm256_or_si256(blue, _mm256_slli_epi32(green, 8)),
                                          _mm256_or_si256(_mm256_slli_epi32(red, 16), _mm256_slli_epi32(alpha, 24)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), pixel);
}

// The 24.8 coordinates of eight steps, from the 32.32 ones: (t + 2^23) >> 24, in 64-bit lanes
// with a bias that keeps them positive for the logical shift; the low 32 bits are the value.
OVL_AVX2_FN __m256i FixedOf8(int64_t t, int64_t step)
{
    constexpr int64_t kBias = (int64_t(1) << 56) + (int64_t(1) << 23);
    const __m256i lo = _mm256_setr_epi64x(t + kBias, t + step + kBias, t + 2 * step + kBias, t + 3 * step + kBias);
    const __m256i hi = _mm256_add_epi64(lo, _mm256_set1_epi64x(4 * step));
    const __m256i a = _mm256_srli_epi64(lo, 24), b = _mm256_srli_epi64(hi, 24);
    // Low halves of a and b, in lane order.
    const __m256i packed = _mm256_unpacklo_epi64(_mm256_shuffle_epi32(a, 0x08), _mm256_shuffle_epi32(b, 0x08));
    return _mm256_permute4x64_epi64(packed, 0xD8);
}

__attribute__((target("avx2"))) int SampleLinearRow8(const uint32_t* base, int pitch, int width, int height,
                                                     int64_t u, int64_t v, int64_t du, int64_t dv, int n,
                                                     uint32_t* out)
{
    int i = 0;
    for (; i + 8 <= n; i += 8, u += 8 * du, v += 8 * dv)
        SampleLinear8(base, pitch, width, height, FixedOf8(u, du), FixedOf8(v, dv), out + i);
    return i;
}

#undef OVL_AVX2_FN

} // namespace
#endif

void TextureSampler::SampleRow(int64_t u, int64_t v, int64_t du, int64_t dv, bool linear, int n, uint32_t* out) const
{
    int i = 0;
#if OVL_SAMPLER_AVX2
    // The vector loop keeps 24.8 coordinates in 32 bits: both ends of the row well inside that.
    constexpr int64_t kLimit = int64_t(1) << 53; // 2^21 texels in 32.32
    const int64_t endU = u + du * n, endV = v + dv * n;
    if (linear && WideVectorsInUse() && std::llabs(u) < kLimit && std::llabs(v) < kLimit &&
        std::llabs(endU) < kLimit && std::llabs(endV) < kLimit && surface_->PitchPixels() <= (1 << 20) &&
        int64_t(surface_->PitchPixels()) * height_ < (int64_t(1) << 31))
        i = SampleLinearRow8(surface_->Row(0), surface_->PitchPixels(), width_, height_, u, v, du, dv, n, out);
#endif
    for (u += du * i, v += dv * i; i < n; ++i, u += du, v += dv)
        out[i] = Sample(FixedTap(u, width_, linear), FixedTap(v, height_, linear));
}

} // namespace platform::d3d9
