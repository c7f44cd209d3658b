#pragma once
// Direct3D 9 stand-in, blending and modulation of pixel rows (0xAARRGGBB, 8 bits a channel).
// Products are rounded (x * y / 255 to nearest), sums and differences saturate at 0 and 255.
// The set-ups the system sends have SSE2 loops, and AVX2 loops chosen at run time where the
// processor has them; any other combination of the factors ZERO, ONE, SRCALPHA, INVSRCALPHA
// with ADD or REVSUBTRACT takes the per-channel loop. All give the same pixels.
// Not provided: factors that read the destination or a constant colour.
#include "platform/d3d9/D3D9.h"

#include <cstddef>
#include <cstdint>

namespace platform::d3d9 {

enum class BlendKind {
    Replace,           // blending off
    PremultipliedOver, // ONE, INVSRCALPHA, ADD on colour and alpha
    StraightOver,      // colour SRCALPHA, INVSRCALPHA, ADD; alpha ONE, INVSRCALPHA, ADD
    Add,               // ONE, ONE, ADD
    ReverseSubtract,   // ONE, ONE, REVSUBTRACT: destination minus source
    General
};

struct BlendConfig {
    BlendKind kind = BlendKind::Replace;
    DWORD srcColor = D3DBLEND_ONE, dstColor = D3DBLEND_ZERO, opColor = D3DBLENDOP_ADD;
    DWORD srcAlpha = D3DBLEND_ONE, dstAlpha = D3DBLEND_ZERO, opAlpha = D3DBLENDOP_ADD;
    // ORed into every written pixel: 0xFF000000 on X8R8G8B8 targets.
    uint32_t alphaFill = 0;
};

// From the render-state table of the device.
BlendConfig ClassifyBlend(const DWORD* renderStates, uint32_t alphaFill);

inline uint32_t Mul255(uint32_t a, uint32_t b)
{
    const uint32_t t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

// A whole-row loop for one of the fast kinds (count >= 0; fill is the config's alphaFill); null
// for General. Chosen once for many rows.
using BlendFunction = void (*)(uint32_t* dst, const uint32_t* src, int count, uint32_t alphaFill);
BlendFunction SelectBlend(BlendKind kind, uint32_t alphaFill);

// A row of texels [tx, tx + count) blended by their opacity runs (SoftSurface::OpacityRuns:
// end << 2 | kind, 1 opaque, 2 empty): empty texels are skipped, opaque ones copied (added for
// Add). For PremultipliedOver, StraightOver and Add only; null otherwise.
using BlendRunsFunction = void (*)(uint32_t* dst, const uint32_t* texels, const uint32_t* runs, size_t runCount,
                                   int tx, int count, uint32_t alphaFill);
BlendRunsFunction SelectRunBlend(BlendKind kind);

// dst[i] = blend(src[i], dst[i]).
void BlendRow(const BlendConfig& config, uint32_t* dst, const uint32_t* src, int count);
// The per-channel definition the fast loops must match.
void BlendRowReference(const BlendConfig& config, uint32_t* dst, const uint32_t* src, int count);

// dst[i] = colour: a screen's clear, several times faster than the compiler's own loop.
void FillRow(uint32_t* dst, uint32_t colour, int count);

// out[i] = src[i] x colour, channel by channel.
void ModulateRowByColor(const uint32_t* src, uint32_t color, uint32_t* out, int count);
// out[i] = a[i] x b[i], channel by channel; out may be a or b.
void ModulateRows(const uint32_t* a, const uint32_t* b, uint32_t* out, int count);
uint32_t ModulatePixel(uint32_t a, uint32_t b);

// Tests: off keeps the loops at SSE2 width even where AVX2 is there.
void SetWideVectors(bool on);
bool WideVectorsInUse();

} // namespace platform::d3d9
