#pragma once
// Direct3D 9 stand-in, separable bilinear scaling of axis-aligned rectangles: each texture row
// the rectangle reads is mixed along x once per draw into a row of 16-bit sums, and each target
// row mixes two of those rows. The sums are kept unrounded, so the result is within 1 of
// Bilerp's on every channel (and exact where a sample falls on a texel).
// AVX2 (chosen at run time with the blending loops' switch), SSE2, and a plain loop.
// Not provided: wrapped addressing (a column whose two texels are not neighbours).
#include "platform/d3d9/TextureSampler.h"

#include <cstdint>
#include <vector>

namespace platform::d3d9 {

// The columns of one texture unit: each reads the texel pair (first, first + 1) with weights
// 256 - f and f, f from 0 to 255. A column on the last texel reads the pair there with f = 0:
// the texel after it is the surface's slack or padding, and weighs nothing.
struct ColumnPairs {
    std::vector<int32_t> first;
    std::vector<uint8_t> weights; // per column: 255 - f, f, four times (one pair per channel)
};

// From the clamped taps of count columns on a texture width texels wide; false when a tap's
// two texels are neither neighbours nor the same texel (wrapped addressing).
bool BuildColumnPairs(const AxisTap* taps, int count, int width, ColumnPairs* pairs);

// One texture row mixed along x: four sums per column (blue, green, red, alpha), each
// c0 (256 - f) + c1 f (at most 65280).
void MixColumns(const uint32_t* row, const ColumnPairs& pairs, int count, uint16_t* sums);

// count pixels from two mixed rows, fy the weight of the second (0 to 255): per channel
// (a (256 - fy) + b fy) / 65536 to within 1, ORed with fill.
void MixRows(const uint16_t* a, const uint16_t* b, uint32_t fy, int count, uint32_t fill, uint32_t* out);

} // namespace platform::d3d9
