#pragma once
// The application's calls into the device layer (D3DInterface), made through hooks until the
// device layer links into the program; it installs its own with the device. Without a hook a
// call does nothing (no device: nothing to present, no screen image). Every call with a
// device is skipped for a null one.
#include <functional>

#include "platform/win32/WinTypes.h"

class D3DInterface;
class Image;

struct DeviceLayerHooks {
    // D3DInterface::Init; the result is a D3DInitResult.
    std::function<int(D3DInterface*, HWND window, bool windowed, bool stretch)> init;
    std::function<int(D3DInterface*)> displayRefresh; // Hz, after init
    std::function<bool(D3DInterface*)> redraw; // true when the frame was presented
    std::function<void(D3DInterface*)> cleanup;
    std::function<Image*(D3DInterface*)> getScreenImage;
    // Cursor thread: the position the software cursor was last drawn at, and a new one.
    std::function<void(D3DInterface*, int* x, int* y)> drawnCursorPos;
    std::function<void(D3DInterface*, int x, int y)> setCursorPos;
    std::function<void(D3DInterface*)> destroy;
    std::function<void()> releaseVertexScratchBuffers; // the texture layer's, once loading is done
};

// Installs a set of hooks; an empty set restores the defaults.
void SetDeviceLayerHooks(const DeviceLayerHooks& hooks);

// -1 (no result) without a hook.
int DeviceLayerInit(D3DInterface* device, HWND window, bool windowed, bool stretch);
// 0 (unknown) without a hook.
int DeviceLayerDisplayRefresh(D3DInterface* device);
bool DeviceLayerRedraw(D3DInterface* device);
void DeviceLayerCleanup(D3DInterface* device);
Image* DeviceLayerGetScreenImage(D3DInterface* device);
// False without a hook.
bool DeviceLayerDrawnCursorPos(D3DInterface* device, int* x, int* y);
void DeviceLayerSetCursorPos(D3DInterface* device, int x, int y);
void DestroyDeviceLayer(D3DInterface* device);
void ReleaseDeviceScratchBuffers();
