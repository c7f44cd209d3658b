#pragma once
// Direct3D 9 stand-in, device state: the render, texture-stage and sampler states, bound
// textures, transforms, viewport, scissor and vertex format, with Direct3D 9's initial values
// where the system relies on them (stage 0 MODULATE of TEXTURE and CURRENT for colour,
// SELECTARG1 of TEXTURE for alpha; higher stages disabled; WRAP addressing; POINT filters;
// blending off with ONE/ZERO; culling CCW).
// Not provided: states the stand-in does not name.
#include "platform/d3d9/D3D9.h"

namespace platform::d3d9 {

class SoftTexture;
class SoftSurface;

constexpr int kMaxStages = 2;

struct PipelineState {
    DWORD renderStates[D3DRS_STATE_COUNT] = {};
    DWORD stages[kMaxStages][D3DTSS_STATE_COUNT] = {};
    DWORD samplers[kMaxStages][D3DSAMP_STATE_COUNT] = {};
    SoftTexture* textures[kMaxStages] = {};   // one reference each
    D3DMATRIX world{};
    D3DMATRIX view{};
    D3DMATRIX projection{};
    D3DVIEWPORT9 viewport{};
    RECT scissor{};
    DWORD fvf = 0;
    SoftSurface* renderTarget = nullptr;      // one reference
    IDirect3DPixelShader9* pixelShader = nullptr;   // one reference
    IDirect3DVertexShader9* vertexShader = nullptr; // one reference
};

// Fills the Direct3D 9 initial values (no texture, render target or shader).
void ResetPipelineState(PipelineState& state);

// True when value is one the stand-in accepts for that state.
bool IsValidRenderState(D3DRENDERSTATETYPE state, DWORD value);
bool IsValidStageState(D3DTEXTURESTAGESTATETYPE type, DWORD value);
bool IsValidSamplerState(D3DSAMPLERSTATETYPE type, DWORD value);

D3DMATRIX IdentityMatrix();

} // namespace platform::d3d9
