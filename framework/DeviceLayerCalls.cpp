/*
 * Passes the application's device calls to one shared set of replaceable hooks. Each wrapper tests
 * the device and its hook before calling, and otherwise returns a neutral result. Hooks have to be
 * installed before the first call that should reach the device layer.
 */
#include "framework/DeviceLayerCalls.h"

namespace {
DeviceLayerHooks& Hooks()
{
    // Built on first use, so it is ready even for calls made while other static objects are being
    // constructed.
    static DeviceLayerHooks hooks;
    return hooks;
}
} // namespace

void SetDeviceLayerHooks(const DeviceLayerHooks& hooks) { Hooks() = hooks; }

int DeviceLayerInit(D3DInterface* device, HWND window, bool windowed, bool stretch)
{
    return device && Hooks().init ? Hooks().init(device, window, windowed, stretch) : -1;
}

int DeviceLayerDisplayRefresh(D3DInterface* device)
{
    return device && Hooks().displayRefresh ? Hooks().displayRefresh(device) : 0;
}

bool DeviceLayerRedraw(D3DInterface* device) { return device && Hooks().redraw && Hooks().redraw(device); }

void DeviceLayerCleanup(D3DInterface* device)
{
    if (device && Hooks().cleanup)
        Hooks().cleanup(device);
}

Image* DeviceLayerGetScreenImage(D3DInterface* device)
{
    return device && Hooks().getScreenImage ? Hooks().getScreenImage(device) : nullptr;
}

bool DeviceLayerDrawnCursorPos(D3DInterface* device, int* x, int* y)
{
    // On false x and y are left unwritten, so the caller must not read them.
    if (!device || !Hooks().drawnCursorPos)
        return false;
    Hooks().drawnCursorPos(device, x, y);
    return true;
}

void DeviceLayerSetCursorPos(D3DInterface* device, int x, int y)
{
    if (device && Hooks().setCursorPos)
        Hooks().setCursorPos(device, x, y);
}

void DestroyDeviceLayer(D3DInterface* device)
{
    if (device && Hooks().destroy)
        Hooks().destroy(device);
}

void ReleaseDeviceScratchBuffers()
{
    if (Hooks().releaseVertexScratchBuffers)
        Hooks().releaseVertexScratchBuffers();
}
