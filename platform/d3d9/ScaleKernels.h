#pragma once
// Direct3D 9 stand-in, separable bilinear scaling of axis-aligned rectangles: each texture row
// the rectangle reads is mixed along x once per draw into a row of pixels (Lerp of each column's
// texel pair), and each target row is the Lerp of two of those rows. Rounding twice keeps the
// result within 1 of Bilerp's on every channel, and exact where either weight is 0 (a sample in
// line with texels, so on a texel too).
// AVX2 (chosen at run time with the blending loops' switch), SSE2, and a plain loop, all giving
// the same pixels.
// Not provided: wrapped addressing (a column whose two texels are not neighbours).
#include "platform/d3d9/TextureSampler.h"

#include <cstdint>
#include <vector>

namespace platform::d3d9 {

// The columns of one texture unit: column i mixes texels first[i] and second[i] with weight
// f[i] (0 to 255) on the second; second is first + 1, or first itself where f is 0 (a clamped
// edge or a column on a texel), so no column reads past its row.
struct ColumnPairs {
    // Eight columns whose texels lie within eight from base on (base >= 0) take them from one
    // load; otherwise (base < 0) each texel is fetched on its own.
    struct Group {
        int32_t base = -1;
        uint8_t at0[8] = {}, at1[8] = {}; // first and second less base
    };
    std::vector<int32_t> first, second;
    std::vector<uint8_t> f;
    std::vector<Group> groups; // one per whole eight columns
    // Per group, the byte weights of its two halves (columns 0, 1, 4, 5 and 2, 3, 6, 7, four
    // channels each): 256 - f and f, or 128 and 128 where f is 0 (the texel taken twice).
    std::vector<uint8_t> groupWeights;
};

// From the clamped taps of count columns on a texture width texels wide; false when a tap's
// two texels are neither neighbours nor the same texel (wrapped addressing).
bool BuildColumnPairs(const AxisTap* taps, int count, int width, ColumnPairs* pairs);

// One texture row mixed along x: mixed[i] = Lerp(row[first[i]], row[second[i]], f[i]).
void MixColumns(const uint32_t* row, const ColumnPairs& pairs, int count, uint32_t* mixed);

// count pixels from two mixed rows, fy the weight of the second (0 to 255):
// out[i] = Lerp(a[i], b[i], fy) | fill.
void MixRows(const uint32_t* a, const uint32_t* b, uint32_t fy, int count, uint32_t fill, uint32_t* out);

} // namespace platform::d3d9
