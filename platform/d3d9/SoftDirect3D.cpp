// Direct3D 9 stand-in, the IDirect3D9 object and Direct3DCreate9.
// Not provided: see SoftDirect3D.h.
#include "platform/d3d9/SoftDirect3D.h"

#include "platform/d3d9/DeviceMutex.h"
#include "platform/d3d9/SoftDevice.h"
#include "platform/d3d9/TestControls.h"
#include "platform/win32/WindowBridge.h"

#include <new>

namespace platform::d3d9 {

namespace {

// Answers the adapter, mode, format and caps queries and turns a checked set of present parameters
// into a SoftDevice. The queries and CreateDevice share the same narrow limits: the default
// adapter, the HAL type and an X8R8G8B8 display. Methods that read the display, and CreateDevice,
// hold the device mutex while they work. Caps are fetched anew through CurrentCaps on each
// request, so a query and a later device creation each see the values current at that moment.
bool IsAdapter(UINT adapter, D3DDEVTYPE type)
{
    return adapter == D3DADAPTER_DEFAULT && type == D3DDEVTYPE_HAL;
}

bool IsSurfaceFormat(D3DFORMAT f)
{
    return f == D3DFMT_A8R8G8B8 || f == D3DFMT_X8R8G8B8;
}

} // namespace

ULONG SoftDirect3D::AddRef()
{
    return ++refs_;
}

ULONG SoftDirect3D::Release()
{
    // The result of the decrement is kept in a local because refs_ is gone after the delete, and
    // another thread may change it before the return.
    const ULONG left = --refs_;
    if (left == 0)
        delete this;
    return left;
}

UINT SoftDirect3D::GetAdapterCount()
{
    return 1;
}

UINT SoftDirect3D::GetAdapterModeCount(UINT adapter, D3DFORMAT format)
{
    DeviceGuard guard(DeviceMutex());
    if (adapter != D3DADAPTER_DEFAULT || format != D3DFMT_X8R8G8B8)
        return 0;
    return UINT(display_.Modes().size());
}

HRESULT SoftDirect3D::EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* displayMode)
{
    DeviceGuard guard(DeviceMutex());
    if (!displayMode || adapter != D3DADAPTER_DEFAULT || format != D3DFMT_X8R8G8B8)
        return D3DERR_INVALIDCALL;
    // The lock is not held between GetAdapterModeCount and this call, so the index is checked
    // against the list as it stands now.
    const std::vector<D3DDISPLAYMODE> modes = display_.Modes();
    if (mode >= modes.size())
        return D3DERR_INVALIDCALL;
    *displayMode = modes[mode];
    return D3D_OK;
}

HRESULT SoftDirect3D::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* displayMode)
{
    DeviceGuard guard(DeviceMutex());
    if (!displayMode || adapter != D3DADAPTER_DEFAULT)
        return D3DERR_INVALIDCALL;
    // A display that reports no refresh rate fails here, so callers take their default.
    return display_.DesktopMode(displayMode) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT SoftDirect3D::CheckDeviceType(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat,
                                      D3DFORMAT backBufferFormat, BOOL windowed)
{
    if (!IsAdapter(adapter, deviceType))
        return D3DERR_INVALIDCALL;
    // A window is presented in the desktop's own format.
    if (windowed && adapterFormat != DesktopFormat())
        return D3DERR_NOTAVAILABLE;
    return adapterFormat == D3DFMT_X8R8G8B8 && backBufferFormat == D3DFMT_X8R8G8B8 ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT SoftDirect3D::CheckDeviceFormat(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat, DWORD usage,
                                        D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat)
{
    if (!IsAdapter(adapter, deviceType))
        return D3DERR_INVALIDCALL;
    // Masking out the render-target bit leaves anything unsupported: usage 0 and
    // D3DUSAGE_RENDERTARGET pass, any further bit fails.
    if (adapterFormat != D3DFMT_X8R8G8B8 || (usage & ~D3DUSAGE_RENDERTARGET) != 0)
        return D3DERR_NOTAVAILABLE;
    if (resourceType != D3DRTYPE_SURFACE && resourceType != D3DRTYPE_TEXTURE)
        return D3DERR_NOTAVAILABLE;
    return IsSurfaceFormat(checkFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT SoftDirect3D::GetDeviceCaps(UINT adapter, D3DDEVTYPE deviceType, D3DCAPS9* caps)
{
    if (!caps || !IsAdapter(adapter, deviceType))
        return D3DERR_INVALIDCALL;
    *caps = CurrentCaps();
    caps->AdapterOrdinal = adapter;
    return D3D_OK;
}

HRESULT SoftDirect3D::CreateDevice(UINT adapter, D3DDEVTYPE deviceType, HWND focusWindow, DWORD behaviorFlags,
                                   D3DPRESENT_PARAMETERS* p, IDirect3DDevice9** returnedDevice)
{
    DeviceGuard guard(DeviceMutex());
    if (!returnedDevice)
        return D3DERR_INVALIDCALL;
    *returnedDevice = nullptr;
    if (!p || !IsAdapter(adapter, deviceType))
        return D3DERR_INVALIDCALL;
    // One caps value serves both the vertex processing check below and the new device, so the two
    // cannot disagree.
    const D3DCAPS9 caps = CurrentCaps();
    const DWORD processing = behaviorFlags & (D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_SOFTWARE_VERTEXPROCESSING);
    const DWORD known = D3DCREATE_MULTITHREADED | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                        D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    // Exactly one vertex processing flag must be set. With both, processing holds the two bits
    // together and equals neither constant; with none it is 0. Bits outside known fail too.
    if ((behaviorFlags & ~known) || (processing != D3DCREATE_HARDWARE_VERTEXPROCESSING &&
                                     processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING))
        return D3DERR_INVALIDCALL;
    if (processing == D3DCREATE_HARDWARE_VERTEXPROCESSING && !(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT))
        return D3DERR_NOTAVAILABLE;

    // The device window wins over the focus window, and one of them must exist. It is used here to
    // check and size the back buffer; Create receives the focus window and the parameters
    // unchanged in that respect.
    HWND window = p->hDeviceWindow ? p->hDeviceWindow : focusWindow;
    if (!window || p->BackBufferCount > 1 || p->MultiSampleType != D3DMULTISAMPLE_NONE || p->MultiSampleQuality ||
        p->SwapEffect != D3DSWAPEFFECT_DISCARD || p->EnableAutoDepthStencil)
        return D3DERR_INVALIDCALL;
    // D3DFMT_UNKNOWN is resolved for windowed mode alone; in full screen it stays unknown and
    // fails the next check.
    D3DFORMAT format = p->BackBufferFormat;
    if (format == D3DFMT_UNKNOWN && p->Windowed)
        format = D3DFMT_X8R8G8B8;
    if (format != D3DFMT_X8R8G8B8)
        return D3DERR_NOTAVAILABLE;
    UINT width = p->BackBufferWidth, height = p->BackBufferHeight;
    if (p->Windowed && (width == 0 || height == 0)) {
        // As Direct3D 9 does: a zero side in windowed mode takes the window's client size.
        int w = 0, h = 0;
        if (!platform::GetWindowClientSize(window, &w, &h) || w <= 0 || h <= 0)
            return D3DERR_INVALIDCALL;
        // Each zero side is replaced on its own: a request of 0 x 480 in a window with an 800 x
        // 600 client area gives 800 x 480.
        width = width ? width : UINT(w);
        height = height ? height : UINT(h);
    }
    // A zero side in full screen skips the block above and is refused here.
    if (width == 0 || height == 0 || width > SoftSurface::kMaxSide || height > SoftSurface::kMaxSide)
        return D3DERR_INVALIDCALL;

    // Direct3D writes the values it settled on back into the parameters.
    p->BackBufferWidth = width;
    p->BackBufferHeight = height;
    p->BackBufferFormat = format;
    // A requested count of 0 becomes 1. The write-back comes before Create, which reads the
    // settled values from *p, so the parameters stay changed even when Create fails.
    p->BackBufferCount = 1;
    SoftDevice* device = nullptr;
    const HRESULT hr = SoftDevice::Create(focusWindow, behaviorFlags, *p, caps, &device);
    if (FAILED(hr))
        return hr;
    *returnedDevice = device;
    return D3D_OK;
}

} // namespace platform::d3d9

IDirect3D9* Direct3DCreate9(UINT sdkVersion)
{
    // A version mismatch and a failed allocation both give null. Otherwise the object starts with
    // one reference, which belongs to the caller.
    if (sdkVersion != D3D_SDK_VERSION)
        return nullptr;
    return new (std::nothrow) platform::d3d9::SoftDirect3D();
}
