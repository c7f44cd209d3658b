#pragma once
// Direct3D 9 stand-in, the IDirect3D9 object: one adapter with the HAL device type, an
// X8R8G8B8 display, A8R8G8B8 and X8R8G8B8 surfaces and textures (R5G6B5 and A4R4G4B4 fail
// every check), the desktop mode and mode list of the first SDL display, the caps of
// TestControls (non-power-of-two textures up to 4096, two blend stages, hardware transform,
// shader versions 0), and CreateDevice for a window.
// Not provided: other adapters and device types, display mode changes, multisampling.
#include "platform/d3d9/D3D9.h"
#include "platform/d3d9/DisplayModes.h"

#include <atomic>

namespace platform::d3d9 {

class SoftDirect3D final : public IDirect3D9 {
public:
    SoftDirect3D() = default;

    ULONG AddRef() override;
    ULONG Release() override;
    UINT GetAdapterCount() override;
    UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) override;
    HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* displayMode) override;
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* displayMode) override;
    HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat,
                            D3DFORMAT backBufferFormat, BOOL windowed) override;
    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat, DWORD usage,
                              D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) override;
    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE deviceType, D3DCAPS9* caps) override;
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE deviceType, HWND focusWindow, DWORD behaviorFlags,
                         D3DPRESENT_PARAMETERS* presentationParameters, IDirect3DDevice9** returnedDevice) override;

private:
    ~SoftDirect3D() override = default;

    std::atomic<ULONG> refs_{1};
    DisplayModes display_;
};

} // namespace platform::d3d9
