// Direct3D 9 stand-in, device state: initial values and value checks.
// Not provided: anything beyond the states D3D9.h names.
#include "platform/d3d9/PipelineState.h"

namespace platform::d3d9 {

// Gives a device state its starting values and decides which values a render, texture-stage or
// sampler state may take. ResetPipelineState writes into the caller's PipelineState, and the three
// validity checks are pure functions of a state and a value that answer false for a state they
// have no case for. The checks neither read nor change a PipelineState, so an unsupported value is
// kept out only if the caller asks before storing it.
D3DMATRIX IdentityMatrix()
{
    // The braces zero all sixteen elements, so setting the diagonal is enough.
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

// Overwrites the texture, target and shader pointers without releasing the references they stand
// for, so a state that still holds some must have them released first. Array entries not assigned
// here keep their earlier value, zero in a fresh PipelineState.
void ResetPipelineState(PipelineState& s)
{
    DWORD* rs = s.renderStates;
    rs[D3DRS_ZENABLE] = D3DZB_FALSE;
    rs[D3DRS_ZWRITEENABLE] = TRUE;
    rs[D3DRS_LIGHTING] = TRUE;
    rs[D3DRS_SPECULARENABLE] = FALSE;
    rs[D3DRS_DITHERENABLE] = FALSE;
    rs[D3DRS_CULLMODE] = D3DCULL_CCW;
    rs[D3DRS_ALPHABLENDENABLE] = FALSE;
    rs[D3DRS_SEPARATEALPHABLENDENABLE] = FALSE;
    rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
    rs[D3DRS_SRCBLENDALPHA] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLENDALPHA] = D3DBLEND_ZERO;
    rs[D3DRS_BLENDOPALPHA] = D3DBLENDOP_ADD;
    rs[D3DRS_SCISSORTESTENABLE] = FALSE;
    rs[D3DRS_ANTIALIASEDLINEENABLE] = FALSE;

    for (int stage = 0; stage < kMaxStages; ++stage) {
        DWORD* ts = s.stages[stage];
        // PixelPipeline stops at the first stage whose colour operation is DISABLE, so this leaves
        // stage 0 alone in effect.
        ts[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        ts[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        ts[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        // Stage 0 starts with the texture's alpha alone: the diffuse alpha has no effect until the
        // operation is changed.
        ts[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        ts[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        ts[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        DWORD* ss = s.samplers[stage];
        ss[D3DSAMP_ADDRESSU] = D3DTADDRESS_WRAP;
        ss[D3DSAMP_ADDRESSV] = D3DTADDRESS_WRAP;
        ss[D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
        ss[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        ss[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
        s.textures[stage] = nullptr;
    }
    s.world = s.view = s.projection = IdentityMatrix();
    // The size stays zero until the caller sets one; the depth range is already the full 0 to 1.
    s.viewport = D3DVIEWPORT9{0, 0, 0, 0, 0.0f, 1.0f};
    s.scissor = RECT{0, 0, 0, 0};
    s.fvf = 0;
    s.renderTarget = nullptr;
    s.pixelShader = nullptr;
    s.vertexShader = nullptr;
}

// Strict: 2 is refused although C++ would take it as true.
static bool IsBool(DWORD v)
{
    return v == FALSE || v == TRUE;
}

static bool IsBlend(DWORD v)
{
    return v == D3DBLEND_ZERO || v == D3DBLEND_ONE || v == D3DBLEND_SRCALPHA || v == D3DBLEND_INVSRCALPHA;
}

// Plain SUBTRACT, MIN and MAX are refused.
static bool IsBlendOp(DWORD v)
{
    return v == D3DBLENDOP_ADD || v == D3DBLENDOP_REVSUBTRACT;
}

bool IsValidRenderState(D3DRENDERSTATETYPE state, DWORD v)
{
    switch (state) {
    case D3DRS_ZENABLE:
        return v == D3DZB_FALSE || v == D3DZB_TRUE;
    case D3DRS_ZWRITEENABLE:
    case D3DRS_LIGHTING:
    case D3DRS_SPECULARENABLE:
    case D3DRS_DITHERENABLE:
    case D3DRS_ALPHABLENDENABLE:
    case D3DRS_SEPARATEALPHABLENDENABLE:
    case D3DRS_SCISSORTESTENABLE:
    case D3DRS_ANTIALIASEDLINEENABLE:
        return IsBool(v);
    case D3DRS_CULLMODE:
        return v == D3DCULL_NONE || v == D3DCULL_CW || v == D3DCULL_CCW;
    case D3DRS_SRCBLEND:
    case D3DRS_DESTBLEND:
    case D3DRS_SRCBLENDALPHA:
    case D3DRS_DESTBLENDALPHA:
        return IsBlend(v);
    case D3DRS_BLENDOP:
    case D3DRS_BLENDOPALPHA:
        return IsBlendOp(v);
    default:
        return false;
    }
}

// Arguments are compared whole, so one with a modifier added, such as TEXTURE with COMPLEMENT, is
// refused.
bool IsValidStageState(D3DTEXTURESTAGESTATETYPE type, DWORD v)
{
    switch (type) {
    case D3DTSS_COLOROP:
    case D3DTSS_ALPHAOP:
        return v == D3DTOP_DISABLE || v == D3DTOP_SELECTARG1 || v == D3DTOP_SELECTARG2 || v == D3DTOP_MODULATE;
    case D3DTSS_COLORARG1:
    case D3DTSS_COLORARG2:
    case D3DTSS_ALPHAARG1:
    case D3DTSS_ALPHAARG2:
        return v == D3DTA_DIFFUSE || v == D3DTA_CURRENT || v == D3DTA_TEXTURE;
    default:
        return false;
    }
}

// NONE is valid between mip levels only; magnifying and minifying need POINT or LINEAR.
bool IsValidSamplerState(D3DSAMPLERSTATETYPE type, DWORD v)
{
    switch (type) {
    case D3DSAMP_ADDRESSU:
    case D3DSAMP_ADDRESSV:
        return v == D3DTADDRESS_WRAP || v == D3DTADDRESS_CLAMP;
    case D3DSAMP_MAGFILTER:
    case D3DSAMP_MINFILTER:
        return v == D3DTEXF_POINT || v == D3DTEXF_LINEAR;
    case D3DSAMP_MIPFILTER:
        return v == D3DTEXF_NONE || v == D3DTEXF_POINT || v == D3DTEXF_LINEAR;
    default:
        return false;
    }
}

} // namespace platform::d3d9
