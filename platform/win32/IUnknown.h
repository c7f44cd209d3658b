#pragma once
// COM stand-in: the reference-counted base of the device interfaces (Direct3D, D3DX,
// DirectSound). Objects start with one reference; the last Release destroys them.
// Not provided: QueryInterface, GUIDs, class factories, apartments.
#include "platform/win32/WinTypes.h"

struct IUnknown {
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    virtual ~IUnknown() = default;
};
