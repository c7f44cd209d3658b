#pragma once
// Direct3D 9 stand-in, display modes: the desktop mode and the mode list of adapter 0 from
// SDL (or from the test controls), as X8R8G8B8 modes sorted by width, height and refresh.
// SDL video is started through the window stand-in (it stays up for the process).
// Not provided: other adapters, 16-bit modes, changing the display mode.
#include "platform/d3d9/D3D9.h"

#include <vector>

namespace platform::d3d9 {

class DisplayModes {
public:
    DisplayModes();

    // False when there is no display or it reports no refresh rate.
    bool DesktopMode(D3DDISPLAYMODE* mode) const;
    std::vector<D3DDISPLAYMODE> Modes() const;
};

} // namespace platform::d3d9
