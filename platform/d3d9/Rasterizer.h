#pragma once
// Direct3D 9 stand-in, rasterizer: clip-space vertices to pixels. Homogeneous clipping at
// the near (z = 0) and far (z = w) planes and at a guard band around the viewport; the
// viewport transform with pixel centres at integer coordinates; positions snapped to 1/256
// pixel; the top-left fill rule; screen-space culling (CW: clockwise as seen on the target
// is dropped); perspective-correct colour and UVs (affine when w is constant); axis-aligned
// quads drawn as rectangles with per-column texel tables (a copy when they are unscaled, and
// bilinear scaling mixed once per texture row along x, then two rows per target row); line strips with the strip's last pixel drawn.
// Not provided: depth, point primitives, wide lines, true antialiased lines (drawn aliased).
#include "platform/d3d9/PixelPipeline.h"
#include "platform/d3d9/ScaleKernels.h"

#include <cstdint>
#include <vector>

namespace platform::d3d9 {

// Attributes carried by a vertex: diffuse a, r, g, b (0 to 255), then u, v of sets 0 and 1.
constexpr int kAttrCount = 8;
constexpr int kAttrColour = 0;
constexpr int kAttrUV = 4;

struct ClipVertex {
    double x, y, z, w;
    float attr[kAttrCount];
};

// Tables the rectangle path fills per draw, kept by the device so that draws do not allocate.
struct RasterScratch {
    struct MixedRow {
        int row = -1; // the texture row mixed along x, -1 for none
        std::vector<uint32_t> texels;
    };
    std::vector<AxisTap> columnTaps[kMaxStages];
    ColumnPairs pairs[kMaxStages];
    MixedRow mixed[kMaxStages][2];
};

class Rasterizer {
public:
    // clip: the pixels that may be written (viewport, target and scissor intersected).
    Rasterizer(PixelPipeline& pixels, const D3DVIEWPORT9& viewport, const RECT& clip, DWORD cullMode,
               RasterScratch& scratch);

    void DrawTriangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c);
    // Four vertices in strip order: triangles (0, 1, 2) and (2, 1, 3).
    void DrawQuad(const ClipVertex& v0, const ClipVertex& v1, const ClipVertex& v2, const ClipVertex& v3);
    void DrawLine(const ClipVertex& a, const ClipVertex& b, bool lastPixel);
    // The bounds of every pixel the draws so far may have written.
    const RECT& Written() const { return written_; }

private:
    struct ScreenVertex {
        int64_t fx, fy; // 1/256 pixel
        double x, y;    // the snapped position in pixels
        double invW;
        float attr[kAttrCount];
    };

    ScreenVertex Project(const ClipVertex& v) const;
    void RasterTriangle(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c);
    bool TryRect(const ClipVertex* v[4]);
    void ShadePixel(int x, int y, const float* attr);
    // The two mixed rows of a unit for rows i0 and i1 of its texture, mixed where not held yet.
    void MixedRows(int unit, int count, int i0, int i1, const uint32_t** a, const uint32_t** b);

    PixelPipeline& pixels_;
    double vpX_, vpY_, vpW_, vpH_;
    RECT clip_;
    DWORD cull_;
    alignas(64) uint32_t diffuse_[kChunk];
    alignas(64) uint32_t texels_[kMaxStages][kChunk];
    RasterScratch& scratch_;
    RECT written_{};
    void Wrote(int64_t x0, int64_t y0, int64_t x1, int64_t y1); // inclusive pixel bounds
};

} // namespace platform::d3d9
