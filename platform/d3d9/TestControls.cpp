// Direct3D 9 stand-in, test controls: the replaced caps and display, injected present
// failures, and the readers of a device's state and presented frame.
// Not provided: see TestControls.h.
#include "platform/d3d9/TestControls.h"

#include "platform/d3d9/SoftDevice.h"
#include "platform/win32/WindowBridge.h"

#include <SDL.h>

#include <cstring>

#include <mutex>
#include <optional>

namespace platform::d3d9 {

namespace {

// The process-wide settings, read and written under the mutex. An empty optional means the setting
// was not replaced, which differs from a setting replaced by an empty value.
struct Controls {
    std::mutex mutex;
    std::optional<D3DCAPS9> caps;
    std::optional<D3DDISPLAYMODE> desktop;
    std::optional<std::vector<D3DDISPLAYMODE>> modes;
    int presentFailures = 0;
    HRESULT presentFailure = D3DERR_DEVICELOST;
    D3DFORMAT desktopFormat = D3DFMT_X8R8G8B8;
};

Controls& TheControls()
{
    // Built on the first call, so it is ready even when another file's static initialiser is the
    // first to use it.
    static Controls controls;
    return controls;
}

} // namespace

D3DCAPS9 DefaultCaps()
{
    // Fields not assigned below stay zero, which reports the features they stand for as absent.
    D3DCAPS9 c{};
    c.DeviceType = D3DDEVTYPE_HAL;
    c.AdapterOrdinal = D3DADAPTER_DEFAULT;
    c.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    c.TextureCaps = 0; // any side, no power-of-two rule
    c.MaxTextureWidth = 4096;
    c.MaxTextureHeight = 4096;
    c.MaxTextureAspectRatio = 4096;
    c.MaxTextureBlendStages = 2;
    c.MaxSimultaneousTextures = 2;
    c.MaxPrimitiveCount = 0xFFFFF;
    c.MaxVertexIndex = 0xFFFFF;
    c.NumSimultaneousRTs = 1;
    c.VertexShaderVersion = 0;
    c.PixelShaderVersion = 0;
    return c;
}

void SetCaps(const D3DCAPS9& caps)
{
    Controls& c = TheControls();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.caps = caps;
}

void SetPow2TextureCaps(DWORD maxWidth, DWORD maxHeight)
{
    // Starting from the defaults drops whatever an earlier SetCaps stored. No lock is taken here,
    // because SetCaps locks the mutex itself and one thread must not lock a std::mutex twice.
    D3DCAPS9 caps = DefaultCaps();
    caps.TextureCaps = D3DPTEXTURECAPS_POW2;
    caps.MaxTextureWidth = maxWidth;
    caps.MaxTextureHeight = maxHeight;
    SetCaps(caps);
}

D3DCAPS9 CurrentCaps()
{
    Controls& c = TheControls();
    std::lock_guard<std::mutex> lock(c.mutex);
    return c.caps ? *c.caps : DefaultCaps();
}

void SetDesktopMode(UINT width, UINT height, UINT refreshRate)
{
    Controls& c = TheControls();
    std::lock_guard<std::mutex> lock(c.mutex);
    // The format is fixed here; SetDesktopFormat writes a separate field and does not alter this
    // mode.
    c.desktop = D3DDISPLAYMODE{width, height, refreshRate, D3DFMT_X8R8G8B8};
}

void SetDisplayModes(const std::vector<D3DDISPLAYMODE>& modes)
{
    Controls& c = TheControls();
    std::lock_guard<std::mutex> lock(c.mutex);
    // An empty list still counts as a replacement: DisplayModesOverride then returns true with no
    // modes.
    c.modes = modes;
}

bool DesktopModeOverride(D3DDISPLAYMODE* mode)
{
    Controls& c = TheControls();
    std::lock_guard<std::mutex> lock(c.mutex);
    if (!c.desktop)
        return false;
    *mode = *c.desktop;
    return true;
}

bool DisplayModesOverride(std::vector<D3DDISPLAYMODE>* modes)
{
    Controls& c = TheControls();
    std::lock_guard<std::mutex> lock(c.mutex);
    if (!c.modes)
        return false;
    *modes = *c.modes;
    return true;
}

void SetDesktopFormat(D3DFORMAT format)
{
    Controls& c = TheControls();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.desktopFormat = format;
}

D3DFORMAT DesktopFormat()
{
    Controls& c = TheControls();
    std::lock_guard<std::mutex> lock(c.mutex);
    return c.desktopFormat;
}

void FailNextPresents(int count, HRESULT result)
{
    Controls& c = TheControls();
    std::lock_guard<std::mutex> lock(c.mutex);
    // A negative count clears pending failures just as 0 does, and a success code is swapped for
    // device loss, so an injected result satisfies FAILED. FailNextPresents(2, S_OK) makes
    // TakePresentFailure return D3DERR_DEVICELOST twice and then S_OK.
    c.presentFailures = count > 0 ? count : 0;
    c.presentFailure = FAILED(result) ? result : D3DERR_DEVICELOST;
}

HRESULT TakePresentFailure()
{
    Controls& c = TheControls();
    std::lock_guard<std::mutex> lock(c.mutex);
    if (c.presentFailures == 0)
        return S_OK;
    --c.presentFailures;
    return c.presentFailure;
}

void ResetTestControls()
{
    Controls& c = TheControls();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.caps.reset();
    c.desktop.reset();
    c.modes.reset();
    c.presentFailures = 0;
    c.presentFailure = D3DERR_DEVICELOST;
    c.desktopFormat = D3DFMT_X8R8G8B8;
}

bool GetPresentedFrame(IDirect3DDevice9* device, PresentedFrame* frame)
{
    SoftDevice* d = AsSoft(device);
    return d && frame && d->CopyPresentedFrame(frame);
}

bool GetWindowPixels(HWND window, PresentedFrame* frame)
{
    // A null frame leads to a null window and so to a null surface, which lets the one test below
    // cover all three.
    SDL_Window* sdl = frame ? platform::SDLWindowFromHWND(window) : nullptr;
    SDL_Surface* surface = sdl ? SDL_GetWindowSurface(sdl) : nullptr;
    if (!surface)
        return false;
    frame->width = surface->w;
    frame->height = surface->h;
    frame->number = 0;
    frame->pixels.resize(size_t(surface->w) * surface->h);
    for (int y = 0; y < surface->h; ++y) {
        for (int x = 0; x < surface->w; ++x) {
            uint32_t p = 0;
            // Source rows lie pitch bytes apart, which can be more than width x 4, while the
            // frame's rows are packed without padding. Copying the four bytes avoids alignment and
            // aliasing rules.
            std::memcpy(&p, static_cast<const uint8_t*>(surface->pixels) + size_t(y) * surface->pitch + size_t(x) * 4, 4);
            Uint8 r, g, b;
            SDL_GetRGB(p, surface->format, &r, &g, &b);
            // SDL_GetRGB undoes the surface's own channel order; alpha is then forced to 255. Red
            // 0x12, green 0x34 and blue 0x56 give 0xFF123456.
            frame->pixels[size_t(y) * surface->w + x] = 0xFF000000u | (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
        }
    }
    return true;
}

bool GetDeviceState(IDirect3DDevice9* device, DeviceStateSnapshot* state)
{
    SoftDevice* d = AsSoft(device);
    if (!d || !state)
        return false;
    d->Snapshot(state);
    return true;
}

bool ResetStateCallCounts(IDirect3DDevice9* device)
{
    SoftDevice* d = AsSoft(device);
    if (!d)
        return false;
    d->ResetCallCounts();
    return true;
}

bool SetStateCallLog(IDirect3DDevice9* device, bool on)
{
    SoftDevice* d = AsSoft(device);
    if (!d)
        return false;
    d->SetCallLog(on);
    return true;
}

std::vector<StateCall> TakeStateCallLog(IDirect3DDevice9* device)
{
    SoftDevice* d = AsSoft(device);
    // A foreign device yields an empty list, which looks the same as a log without entries.
    return d ? d->TakeCallLog() : std::vector<StateCall>();
}

} // namespace platform::d3d9
