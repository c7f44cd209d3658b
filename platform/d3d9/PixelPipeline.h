#pragma once
// Direct3D 9 stand-in, pixel pipeline: texture stages 0 and 1 (DISABLE, SELECTARG1/2 and
// MODULATE of TEXTURE, CURRENT and DIFFUSE; a stage without a texture passes its input) and
// the blend into one row of the render target.
// Not provided: other stage operations, texture factors, specular, fog, alpha test.
#include "platform/d3d9/BlendKernels.h"
#include "platform/d3d9/PipelineState.h"
#include "platform/d3d9/SoftSurface.h"
#include "platform/d3d9/TextureSampler.h"

#include <cstdint>

namespace platform::d3d9 {

// Pixels handled at once by the per-pixel paths (scratch rows of this length).
constexpr int kChunk = 256;

struct StageProgram {
    bool active = false; // enabled and textured
    DWORD colorOp = D3DTOP_DISABLE, colorArg1 = D3DTA_TEXTURE, colorArg2 = D3DTA_CURRENT;
    DWORD alphaOp = D3DTOP_DISABLE, alphaArg1 = D3DTA_TEXTURE, alphaArg2 = D3DTA_CURRENT;
};

class PixelPipeline {
public:
    PixelPipeline(const PipelineState& state, SoftSurface* target);

    SoftSurface& Target() const { return *target_; }
    bool UnitActive(int unit) const { return stages_[unit].active; }
    const TextureSampler& Sampler(int unit) const { return samplers_[unit]; }
    // The filter of a unit for a primitive that shows scale texels per pixel.
    bool LinearFilter(int unit, double scale) const { return scale > 1.0 ? linearMin_[unit] : linearMag_[unit]; }

    // Shades and blends count pixels of row y from x. diffuse is one colour per pixel, or
    // null for constantDiffuse on all; texels[unit] holds the samples of each active unit.
    void ShadeRow(int y, int x, int count, const uint32_t* diffuse, uint32_t constantDiffuse,
                  const uint32_t* const texels[kMaxStages]);
    // Whether the samples of unit are the pixels to store as they stand (ORed with the target's
    // alpha fill): the unit alone, modulated by white, blending off.
    bool WritesSamplesAsTheyStand(int unit, uint32_t constantDiffuse) const
    {
        return modulateChain_ && stages_[unit].active && !stages_[1 - unit].active &&
               constantDiffuse == 0xFFFFFFFFu && blend_.kind == BlendKind::Replace;
    }
    // Whether the blend is linear in the source pixel, so that a sample rounded once more moves
    // the result by at most that step: off, added or subtracted (an over blend also weighs the
    // target by the sample's alpha, which doubles the step).
    bool BlendLinearInSource() const
    {
        return blend_.kind == BlendKind::Replace || blend_.kind == BlendKind::Add ||
               blend_.kind == BlendKind::ReverseSubtract;
    }
    // The unscaled path with one active unit: rows y to y + rows - 1 from x take texels
    // [tx, tx + count) of texture rows ty onwards. Opaque runs of the texture are copied and
    // empty runs skipped where the blend allows it.
    void ShadeTexelRect(int y, int rows, int x, int count, int unit, int tx, int ty, uint32_t constantDiffuse);

private:
    void Blend(uint32_t* dst, const uint32_t* src, int count) const
    {
        if (blendFunction_)
            blendFunction_(dst, src, count, blend_.alphaFill);
        else
            BlendRowReference(blend_, dst, src, count);
    }
    uint32_t CombineGeneral(uint32_t diffuse, const uint32_t* const texels[kMaxStages], int i) const;

    SoftSurface* target_;
    StageProgram stages_[kMaxStages];
    TextureSampler samplers_[kMaxStages];
    SoftSurface* textures_[kMaxStages] = {};
    bool linearMag_[kMaxStages] = {};
    bool linearMin_[kMaxStages] = {};
    bool modulateChain_ = true;
    BlendConfig blend_;
    BlendFunction blendFunction_ = nullptr;
    BlendRunsFunction runsFunction_ = nullptr;
    alignas(64) uint32_t scratch_[kChunk];
};

} // namespace platform::d3d9
