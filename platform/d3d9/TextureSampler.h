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

    uint32_t Sample(float u, float v, bool linear) const;
    uint32_t Sample(const AxisTap& x, const AxisTap& y) const;

private:
    static AxisTap Tap(double t, int size, bool wrap, bool linear);

    const SoftSurface* surface_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    bool wrapU_ = false;
    bool wrapV_ = false;
};

// Bilinear mix of four texels; fx and fy are the weights (0 to 255) of c10/c11 and c01/c11.
uint32_t Bilerp(uint32_t c00, uint32_t c10, uint32_t c01, uint32_t c11, uint32_t fx, uint32_t fy);
// Linear mix of two texels, f the weight of c1 (0 to 255).
uint32_t Lerp(uint32_t c0, uint32_t c1, uint32_t f);

} // namespace platform::d3d9
