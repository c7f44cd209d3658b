#pragma once
#include "framework/ZarnAppBase.h"
#include "graphics/D3DInterface.h"

// The application's device layer, or null before it exists or after it is gone.
inline D3DInterface* CurrentD3D() { return gZarnApp ? gZarnApp->d3dInterface : nullptr; }

// Holds the device lock when there is a device layer to hold it.
class DeviceHold {
public:
    DeviceHold() : d3d_(CurrentD3D())
    {
        if (d3d_)
            d3d_->deviceLock.Enter();
    }
    ~DeviceHold()
    {
        if (d3d_)
            d3d_->deviceLock.Leave();
    }
    DeviceHold(const DeviceHold&) = delete;
    DeviceHold& operator=(const DeviceHold&) = delete;
    D3DInterface* d3d() const { return d3d_; }

private:
    D3DInterface* d3d_;
};
