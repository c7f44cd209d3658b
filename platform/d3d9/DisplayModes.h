#pragma once
// Direct3D 9 stand-in, display modes: the desktop mode and the mode list of adapter 0 from
// SDL (or from the test controls), as X8R8G8B8 modes sorted by width, height and refresh.
// Holds a reference on SDL's video subsystem while an IDirect3D9 object lives.
// Not provided: other adapters, 16-bit modes, changing the display mode.
#include "platform/d3d9/D3D9.h"

#include <vector>

namespace platform::d3d9 {

class DisplayModes {
public:
    DisplayModes();
    ~DisplayModes();
    DisplayModes(const DisplayModes&) = delete;
    DisplayModes& operator=(const DisplayModes&) = delete;

    // False when there is no display or it reports no refresh rate.
    bool DesktopMode(D3DDISPLAYMODE* mode) const;
    std::vector<D3DDISPLAYMODE> Modes() const;

private:
    bool startedVideo_ = false;
};

} // namespace platform::d3d9
