#pragma once
// Direct3D 9 stand-in, test controls: what tests switch and read on the software device.
// Provides: replacing the reported caps (power-of-two textures with small maxima, fewer
// blend stages, no hardware transform), a settable desktop mode, desktop format and mode
// list, failing the next presents (device loss), the presented frame, the device's current
// state, the counts of the state calls it received and an optional log of them, the creation
// parameters.
// Not provided: controls of the real display (these only change what the device reports).
#include "platform/d3d9/D3D9.h"

#include <cstdint>
#include <vector>

namespace platform::d3d9 {

// Caps: what GetDeviceCaps reports; texture creation obeys their size limits.
D3DCAPS9 DefaultCaps();
void SetCaps(const D3DCAPS9& caps);
// Power-of-two sides only, each side at most the given maxima.
void SetPow2TextureCaps(DWORD maxWidth, DWORD maxHeight);
D3DCAPS9 CurrentCaps();

// Display: the desktop mode reported by GetAdapterDisplayMode (a refresh rate of 0 makes it
// fail, as a display that reports none does) and the modes of GetAdapterModeCount and
// EnumAdapterModes, in the given order. Without these the SDL display is asked.
void SetDesktopMode(UINT width, UINT height, UINT refreshRate);
void SetDisplayModes(const std::vector<D3DDISPLAYMODE>& modes);
bool DesktopModeOverride(D3DDISPLAYMODE* mode);
bool DisplayModesOverride(std::vector<D3DDISPLAYMODE>* modes);

// The desktop's pixel format (X8R8G8B8 by default): a windowed device needs the adapter format
// to be the desktop's, so another one (a 16-bit desktop) rules windowed devices out.
void SetDesktopFormat(D3DFORMAT format);
D3DFORMAT DesktopFormat();

// The next count presents of any device fail with result, drawing nothing.
void FailNextPresents(int count = 1, HRESULT result = D3DERR_DEVICELOST);
// Consumes one pending failure; S_OK when none is pending.
HRESULT TakePresentFailure();

// Undoes every control above.
void ResetTestControls();

// The last frame a device presented and kept (FramePresenter.h): the back buffer as the window
// would show it (alpha 255), numbered from 1 by that device.
struct PresentedFrame {
    int width = 0;
    int height = 0;
    uint64_t number = 0;
    std::vector<uint32_t> pixels;
};
bool GetPresentedFrame(IDirect3DDevice9* device, PresentedFrame* frame);
// What the SDL window behind a window handle holds (its surface), as 0xFFRRGGBB pixels; false
// without such a window. The number is 0.
bool GetWindowPixels(HWND window, PresentedFrame* frame);

// Counts of the calls a device received since creation or ResetStateCallCounts.
struct StateCallCounts {
    uint64_t renderState = 0;
    uint64_t transform = 0;
    uint64_t samplerState = 0;
    uint64_t textureStageState = 0;
    uint64_t texture = 0;
    uint64_t scissorRect = 0;
    uint64_t viewport = 0;
    uint64_t renderTarget = 0;
    uint64_t fvf = 0;
    uint64_t pixelShader = 0;
    uint64_t vertexShader = 0;
    uint64_t draw = 0;
    uint64_t clear = 0;
    uint64_t present = 0;
    // Every state call above except draw, clear and present.
    uint64_t StateCalls() const
    {
        return renderState + transform + samplerState + textureStageState + texture + scissorRect +
               viewport + renderTarget + fvf + pixelShader + vertexShader;
    }
};

// One state call in the log: which call, its first argument (stage, sampler, transform or
// render state) and its values (state type and value; a pointer's low bits for SetTexture).
struct StateCall {
    enum Kind {
        RenderState,
        Transform,
        SamplerState,
        TextureStageState,
        Texture,
        ScissorRect,
        Viewport,
        RenderTarget,
        FVF,
        PixelShader,
        VertexShader
    };
    Kind kind;
    DWORD index;
    DWORD type;
    DWORD value;
};

// The device's state as it stands (pointers for identity only; no references taken).
struct DeviceStateSnapshot {
    DWORD renderStates[D3DRS_STATE_COUNT] = {};
    DWORD stages[2][D3DTSS_STATE_COUNT] = {};
    DWORD samplers[2][D3DSAMP_STATE_COUNT] = {};
    IDirect3DTexture9* textures[2] = {};
    D3DMATRIX world{};
    D3DMATRIX view{};
    D3DMATRIX projection{};
    D3DVIEWPORT9 viewport{};
    RECT scissor{};
    DWORD fvf = 0;
    IDirect3DSurface9* renderTarget = nullptr;
    IDirect3DPixelShader9* pixelShader = nullptr;
    IDirect3DVertexShader9* vertexShader = nullptr;
    bool inScene = false;
    HWND focusWindow = nullptr;
    DWORD behaviorFlags = 0;
    D3DPRESENT_PARAMETERS presentParameters{};
    StateCallCounts calls;
};

// False for a device this stand-in did not make.
bool GetDeviceState(IDirect3DDevice9* device, DeviceStateSnapshot* state);
bool ResetStateCallCounts(IDirect3DDevice9* device);
// Starts (and empties) or stops the log of state calls.
bool SetStateCallLog(IDirect3DDevice9* device, bool on);
std::vector<StateCall> TakeStateCallLog(IDirect3DDevice9* device);

} // namespace platform::d3d9
