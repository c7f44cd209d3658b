#pragma once
// Direct3D 9 stand-in, presents scaled by the window: where SDL draws the window through a
// renderer that scales (SDL_RENDER_DRIVER names one other than the software renderer), the
// device can show a part of its back buffer scaled onto a rectangle of the window, the rest of
// the window black, so that the frame need not be stretched in software first.
// Not provided: scaling by the software path (its callers stretch into the back buffer).
#include "platform/d3d9/D3D9.h"

namespace platform::d3d9 {

// Whether PresentScaled is offered for the device's window now.
bool PresentScalesInWindow(IDirect3DDevice9* device);
// As Present, showing source (back-buffer pixels) scaled onto dest (window client pixels);
// D3DERR_INVALIDCALL where it is not offered, inside a scene, or for a source outside the back
// buffer or an empty dest.
HRESULT PresentScaled(IDirect3DDevice9* device, const RECT& source, const RECT& dest);

} // namespace platform::d3d9
