// Direct3D 9 stand-in, pixel pipeline: stage combination and blending of rows.
// Not provided: stages beyond 1.
#include "platform/d3d9/PixelPipeline.h"

#include "platform/d3d9/SoftTexture.h"

#include <algorithm>

namespace platform::d3d9 {

// Turns texture samples and diffuse colours into source pixels and blends them into rows of the
// render target. The constructor digests the device state once: it copies the operations of the
// textured stages, sets up their samplers, notes whether they all merely modulate, and picks the
// blend functions. ShadeRow then takes the shortest route that fits: a direct blend, modulation by
// whole rows, or CombineGeneral pixel by pixel. ShadeTexelRect serves unscaled rectangles from one
// texture and falls back to ShadeRow where opacity runs cannot be used. Operations changed in the
// state after construction are not seen.
static bool IsModulateOfTextureAndCurrent(DWORD op, DWORD a, DWORD b, bool firstStage)
{
    // At stage 0 CURRENT is still the diffuse colour, so both names count. At stage 1 DIFFUSE
    // would bypass the result of stage 0 and does not fit the chain.
    auto current = [&](DWORD arg) { return arg == D3DTA_CURRENT || (firstStage && arg == D3DTA_DIFFUSE); };
    return op == D3DTOP_MODULATE && ((a == D3DTA_TEXTURE && current(b)) || (b == D3DTA_TEXTURE && current(a)));
}

// Keeps bare pointers to the target and the level 0 surfaces, so these must outlive the pipeline.
PixelPipeline::PixelPipeline(const PipelineState& state, SoftSurface* target) : target_(target)
{
    target->Touch(RECT{}); // the draw reports what it wrote when it ends
    for (int s = 0; s < kMaxStages; ++s) {
        const DWORD* ts = state.stages[s];
        if (ts[D3DTSS_COLOROP] == D3DTOP_DISABLE)
            break; // this stage and every later one are off
        SoftTexture* texture = state.textures[s];
        if (!texture)
            continue; // an unbound stage passes its input on
        StageProgram& p = stages_[s];
        p.active = true;
        p.colorOp = ts[D3DTSS_COLOROP];
        p.colorArg1 = ts[D3DTSS_COLORARG1];
        p.colorArg2 = ts[D3DTSS_COLORARG2];
        p.alphaOp = ts[D3DTSS_ALPHAOP];
        p.alphaArg1 = ts[D3DTSS_ALPHAARG1];
        p.alphaArg2 = ts[D3DTSS_ALPHAARG2];
        const DWORD* ss = state.samplers[s];
        textures_[s] = &texture->Level0();
        samplers_[s] = TextureSampler(&texture->Level0(), ss[D3DSAMP_ADDRESSU] == D3DTADDRESS_WRAP,
                                      ss[D3DSAMP_ADDRESSV] == D3DTADDRESS_WRAP);
        linearMag_[s] = ss[D3DSAMP_MAGFILTER] == D3DTEXF_LINEAR;
        linearMin_[s] = ss[D3DSAMP_MINFILTER] == D3DTEXF_LINEAR;
        // One stage that does not modulate both colour and alpha sends all rows through
        // CombineGeneral; the initial alpha operation, SELECTARG1, is such a case. With no active
        // stage the flag stays true and the diffuse colour is the result.
        if (!IsModulateOfTextureAndCurrent(p.colorOp, p.colorArg1, p.colorArg2, s == 0) ||
            !IsModulateOfTextureAndCurrent(p.alphaOp, p.alphaArg1, p.alphaArg2, s == 0))
            modulateChain_ = false;
    }
    blend_ = ClassifyBlend(state.renderStates, target->AlphaFill());
    // Either function may be null: Blend then uses BlendRowReference, and ShadeTexelRect goes row
    // by row through ShadeRow.
    blendFunction_ = SelectBlend(blend_.kind, blend_.alphaFill);
    runsFunction_ = SelectRunBlend(blend_.kind);
}

// Runs the stages in order on one pixel, each result becoming CURRENT for the next. The samples of
// inactive stages are not read and may be null.
uint32_t PixelPipeline::CombineGeneral(uint32_t diffuse, const uint32_t* const texels[kMaxStages], int i) const
{
    uint32_t current = diffuse;
    for (int s = 0; s < kMaxStages; ++s) {
        const StageProgram& p = stages_[s];
        if (!p.active)
            continue;
        const uint32_t texel = texels[s][i];
        auto arg = [&](DWORD a) { return a == D3DTA_TEXTURE ? texel : (a == D3DTA_DIFFUSE ? diffuse : current); };
        auto apply = [&](DWORD op, DWORD a1, DWORD a2, uint32_t mask) {
            switch (op) {
            case D3DTOP_SELECTARG1:
                return arg(a1) & mask;
            case D3DTOP_SELECTARG2:
                return arg(a2) & mask;
            case D3DTOP_MODULATE:
                return ModulatePixel(arg(a1), arg(a2)) & mask;
            default: // DISABLE on alpha: the input alpha goes on
                return current & mask;
            }
        };
        // Both operations read the stage's input, as current is assigned after both are done. The
        // masks keep them apart: with texel 0xFF102030, current 0x80FFFFFF, colour selecting
        // TEXTURE and alpha selecting CURRENT, the result is 0x80102030.
        current = apply(p.colorOp, p.colorArg1, p.colorArg2, 0x00FFFFFFu) |
                  apply(p.alphaOp, p.alphaArg1, p.alphaArg2, 0xFF000000u);
    }
    return current;
}

// Does no clipping: the caller keeps the span inside the target and supplies count samples for
// each active unit.
void PixelPipeline::ShadeRow(int y, int x, int count, const uint32_t* diffuse, uint32_t constantDiffuse,
                             const uint32_t* const texels[kMaxStages])
{
    uint32_t* dst = target_->Row(y) + x;
    const int units = int(stages_[0].active) + int(stages_[1].active);
    if (modulateChain_ && units == 1 && !diffuse && constantDiffuse == 0xFFFFFFFFu) {
        // texture x white: the samples are the source as they stand
        Blend(dst, texels[stages_[0].active ? 0 : 1], count);
        return;
    }
    if (modulateChain_ && units == 0 && diffuse) {
        Blend(dst, diffuse, count);
        return;
    }
    // scratch_ holds kChunk pixels, so a row of 600 goes as 256, 256 and 88.
    for (int start = 0; start < count; start += kChunk) {
        const int n = std::min(kChunk, count - start);
        const uint32_t* d = diffuse ? diffuse + start : nullptr;
        if (modulateChain_) {
            bool filled = false;
            for (int s = 0; s < kMaxStages; ++s) {
                if (!stages_[s].active)
                    continue;
                const uint32_t* t = texels[s] + start;
                // The first active unit multiplies the diffuse colour; a second one multiplies
                // that result in place.
                if (!filled) {
                    if (d)
                        ModulateRows(t, d, scratch_, n);
                    else
                        ModulateRowByColor(t, constantDiffuse, scratch_, n);
                    filled = true;
                } else {
                    ModulateRows(scratch_, t, scratch_, n);
                }
            }
            if (!filled) {
                if (d)
                    std::copy(d, d + n, scratch_);
                else
                    std::fill(scratch_, scratch_ + n, constantDiffuse);
            }
        } else {
            // Moved on by start, so that index i counts within the chunk for the samples as it
            // does for the diffuse colours.
            const uint32_t* shifted[kMaxStages] = {};
            for (int s = 0; s < kMaxStages; ++s)
                shifted[s] = stages_[s].active ? texels[s] + start : nullptr;
            for (int i = 0; i < n; ++i)
                scratch_[i] = CombineGeneral(d ? d[i] : constantDiffuse, shifted, i);
        }
        Blend(dst + start, scratch_, n);
    }
}

// Indexes the texture rows without wrapping or clamping, so the texel rectangle must lie inside
// the texture; TryRect checks this before it calls.
void PixelPipeline::ShadeTexelRect(int y, int rows, int x, int count, int unit, int tx, int ty,
                                   uint32_t constantDiffuse)
{
    SoftSurface& texture = *textures_[unit];
    const bool alone = stages_[unit].active && !stages_[1 - unit].active;
    if (!(modulateChain_ && alone && constantDiffuse == 0xFFFFFFFFu && runsFunction_)) {
        for (int r = 0; r < rows; ++r) {
            const uint32_t* samples[kMaxStages] = {};
            // The other unit's samples stay null, so that unit must be inactive on this path too.
            samples[unit] = texture.Row(ty + r) + tx;
            ShadeRow(y + r, x, count, nullptr, constantDiffuse, samples);
        }
        return;
    }
    const BlendRunsFunction blend = runsFunction_;
    const uint32_t fill = blend_.alphaFill;
    for (int r = 0; r < rows; ++r) {
        // The runs are those of a whole texture row, so tx and count go along to pick out the
        // span.
        const std::vector<uint32_t>& runs = texture.OpacityRuns(ty + r);
        blend(target_->Row(y + r) + x, texture.Row(ty + r) + tx, runs.data(), runs.size(), tx, count, fill);
    }
}

} // namespace platform::d3d9
