// Direct3D 9 stand-in, texture sampling.
// Not provided: filtering beyond point and bilinear.
#include "platform/d3d9/TextureSampler.h"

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

} // namespace platform::d3d9
