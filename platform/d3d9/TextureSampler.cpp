// Direct3D 9 stand-in, texture sampling.
// Not provided: filtering beyond point and bilinear.
#include "platform/d3d9/TextureSampler.h"

#include <cmath>

namespace platform::d3d9 {

TextureSampler::TextureSampler(const SoftSurface* surface, bool wrapU, bool wrapV)
    : surface_(surface), width_(surface ? surface->Width() : 0), height_(surface ? surface->Height() : 0),
      wrapU_(wrapU), wrapV_(wrapV)
{
}

static int Address(int i, int size, bool wrap)
{
    if (wrap) {
        const int m = i % size;
        return m < 0 ? m + size : m;
    }
    return i < 0 ? 0 : (i >= size ? size - 1 : i);
}

AxisTap TextureSampler::Tap(double t, int size, bool wrap, bool linear)
{
    // Far-off or undefined coordinates (a degenerate mapping) land on the edge, never
    // outside the integer range.
    if (!(t > -1.0e7))
        t = -1.0e7;
    else if (t > 1.0e7)
        t = 1.0e7;
    AxisTap tap;
    const double whole = std::floor(t);
    int i = static_cast<int>(whole);
    if (linear) {
        int f = static_cast<int>(std::lround((t - whole) * 256.0));
        if (f >= 256) {
            ++i;
            f = 0;
        }
        tap.i0 = Address(i, size, wrap);
        tap.i1 = Address(i + 1, size, wrap);
        tap.f = uint32_t(f);
    } else {
        tap.i0 = tap.i1 = Address(i, size, wrap);
    }
    return tap;
}

uint32_t Lerp(uint32_t c0, uint32_t c1, uint32_t f)
{
    if (f == 0)
        return c0;
    const uint32_t g = 256 - f;
    const uint32_t rb = (((c0 & 0x00FF00FFu) * g + (c1 & 0x00FF00FFu) * f + 0x00800080u) >> 8) & 0x00FF00FFu;
    const uint32_t ag = ((((c0 >> 8) & 0x00FF00FFu) * g + ((c1 >> 8) & 0x00FF00FFu) * f + 0x00800080u) >> 8) & 0x00FF00FFu;
    return rb | (ag << 8);
}

uint32_t Bilerp(uint32_t c00, uint32_t c10, uint32_t c01, uint32_t c11, uint32_t fx, uint32_t fy)
{
    if (fy == 0)
        return Lerp(c00, c10, fx);
    if (fx == 0)
        return Lerp(c00, c01, fy);
    const uint32_t w00 = (256 - fx) * (256 - fy), w10 = fx * (256 - fy), w01 = (256 - fx) * fy, w11 = fx * fy;
    // Two channels a word, 32 bits apart, so the weighted sums (below 2^24) cannot meet.
    auto spread = [](uint32_t c) { return uint64_t(c & 0xFF) | (uint64_t(c & 0xFF0000) << 16); };
    const uint64_t round = (uint64_t(1) << 15) | (uint64_t(1) << 47);
    const uint64_t br = spread(c00) * w00 + spread(c10) * w10 + spread(c01) * w01 + spread(c11) * w11 + round;
    const uint64_t ga = spread(c00 >> 8) * w00 + spread(c10 >> 8) * w10 + spread(c01 >> 8) * w01 +
                        spread(c11 >> 8) * w11 + round;
    const uint32_t b = uint32_t(br >> 16) & 0xFF, r = uint32_t(br >> 48) & 0xFF;
    const uint32_t g = uint32_t(ga >> 16) & 0xFF, a = uint32_t(ga >> 48) & 0xFF;
    return b | (g << 8) | (r << 16) | (a << 24);
}

uint32_t TextureSampler::Sample(const AxisTap& x, const AxisTap& y) const
{
    const uint32_t* r0 = surface_->Row(y.i0);
    if (y.f == 0)
        return x.f == 0 ? r0[x.i0] : Lerp(r0[x.i0], r0[x.i1], x.f);
    const uint32_t* r1 = surface_->Row(y.i1);
    return Bilerp(r0[x.i0], r0[x.i1], r1[x.i0], r1[x.i1], x.f, y.f);
}

uint32_t TextureSampler::Sample(float u, float v, bool linear) const
{
    const double offset = linear ? 0.5 : 0.0;
    return Sample(TapU(double(u) * width_ - offset, linear), TapV(double(v) * height_ - offset, linear));
}

} // namespace platform::d3d9
