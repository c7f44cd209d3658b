#pragma once
// Direct3D 9 stand-in, texture sampling: point (the texel under u x width) and bilinear (the
// four texels around u x width - 0.5, weights rounded to 1/256, so a sample on a texel centre
// is that texel exactly), with clamp or wrap addressing on each axis.
// Not provided: mipmaps, anisotropy, border colours, mirror addressing.
#include "platform/d3d9/SoftSurface.h"

#include <cstdint>

namespace platform::d3d9 {

// One axis of a sample: the two texel indices (already addressed) and the weight of the
// second, 0 to 255.
struct AxisTap {
    int i0 = 0;
    int i1 = 0;
    uint32_t f = 0;
};

class TextureSampler {
public:
    TextureSampler() = default;
    TextureSampler(const SoftSurface* surface, bool wrapU, bool wrapV);

    bool Bound() const { return surface_ != nullptr; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    const uint32_t* Row(int y) const { return surface_->Row(y); }

    // t is u x width (point) or u x width - 0.5 (linear), in texels.
    AxisTap TapU(double t, bool linear) const { return Tap(t, width_, wrapU_, linear); }
    AxisTap TapV(double t, bool linear) const { return Tap(t, height_, wrapV_, linear); }

    bool Clamps() const { return !wrapU_ && !wrapV_; }
    // For clamped addressing: t as a 32.32 fixed-point texel coordinate (see TapU).
    AxisTap FixedTapU(int64_t t, bool linear) const { return FixedTap(t, width_, linear); }
    AxisTap FixedTapV(int64_t t, bool linear) const { return FixedTap(t, height_, linear); }

    uint32_t Sample(float u, float v, bool linear) const;
    uint32_t Sample(const AxisTap& x, const AxisTap& y) const;
    // Clamped addressing: n samples along a row from the 32.32 fixed-point texel coordinate
    // (u, v) in steps of (du, dv); the same texels as FixedTapU/FixedTapV with Sample, eight at
    // a time where the processor allows.
    void SampleRow(int64_t u, int64_t v, int64_t du, int64_t dv, bool linear, int n, uint32_t* out) const;

    // Far-off or undefined coordinates (a degenerate mapping) land on the edge, never outside
    // the integer range. Weights round to the nearest 1/256 (halves up).
    static AxisTap Tap(double t, int size, bool wrap, bool linear)
    {
        if (!(t > -1.0e7))
            t = -1.0e7;
        else if (t > 1.0e7)
            t = 1.0e7;
        AxisTap tap;
        if (linear) {
            const int64_t fixed = FloorToInt(t * 256.0 + 0.5);
            const int i = int(fixed >> 8);
            tap.i0 = Address(i, size, wrap);
            tap.i1 = Address(i + 1, size, wrap);
            tap.f = uint32_t(fixed & 255);
        } else {
            tap.i0 = tap.i1 = Address(int(FloorToInt(t)), size, wrap);
        }
        return tap;
    }

private:
    static AxisTap FixedTap(int64_t t, int size, bool linear)
    {
        AxisTap tap;
        auto clamp = [size](int64_t i) { return int(i < 0 ? 0 : (i >= size ? size - 1 : i)); };
        if (linear) {
            const int64_t fixed = (t + (int64_t(1) << 23)) >> 24; // 1/256 texel, halves up
            tap.i0 = clamp(fixed >> 8);
            tap.i1 = clamp((fixed >> 8) + 1);
            tap.f = uint32_t(fixed & 255);
        } else {
            tap.i0 = tap.i1 = clamp(t >> 32);
        }
        return tap;
    }
    static int64_t FloorToInt(double v)
    {
        const int64_t i = int64_t(v);
        return i - (double(i) > v ? 1 : 0);
    }
    static int Address(int i, int size, bool wrap)
    {
        if (wrap) {
            const int m = i % size;
            return m < 0 ? m + size : m;
        }
        return i < 0 ? 0 : (i >= size ? size - 1 : i);
    }

    const SoftSurface* surface_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    bool wrapU_ = false;
    bool wrapV_ = false;
};

// Linear mix of two texels, f the weight of c1 (0 to 255).
inline uint32_t Lerp(uint32_t c0, uint32_t c1, uint32_t f)
{
    if (f == 0)
        return c0;
    const uint32_t g = 256 - f;
    const uint32_t rb = (((c0 & 0x00FF00FFu) * g + (c1 & 0x00FF00FFu) * f + 0x00800080u) >> 8) & 0x00FF00FFu;
    const uint32_t ag = ((((c0 >> 8) & 0x00FF00FFu) * g + ((c1 >> 8) & 0x00FF00FFu) * f + 0x00800080u) >> 8) & 0x00FF00FFu;
    return rb | (ag << 8);
}

// Bilinear mix of four texels; fx and fy are the weights (0 to 255) of c10/c11 and c01/c11.
inline uint32_t Bilerp(uint32_t c00, uint32_t c10, uint32_t c01, uint32_t c11, uint32_t fx, uint32_t fy)
{
    if (fy == 0)
        return Lerp(c00, c10, fx);
    if (fx == 0)
        return Lerp(c00, c01, fy);
    const uint64_t w00 = (256 - fx) * (256 - fy), w10 = fx * (256 - fy), w01 = (256 - fx) * fy, w11 = fx * fy;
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

inline uint32_t TextureSampler::Sample(const AxisTap& x, const AxisTap& y) const
{
    const uint32_t* r0 = surface_->Row(y.i0);
    if (y.f == 0)
        return x.f == 0 ? r0[x.i0] : Lerp(r0[x.i0], r0[x.i1], x.f);
    const uint32_t* r1 = surface_->Row(y.i1);
    return Bilerp(r0[x.i0], r0[x.i1], r1[x.i0], r1[x.i1], x.f, y.f);
}

} // namespace platform::d3d9
