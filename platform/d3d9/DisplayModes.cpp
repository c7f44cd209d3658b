// Direct3D 9 stand-in, display modes over SDL's display queries.
// Not provided: displays other than the first.
#include "platform/d3d9/DisplayModes.h"

#include "platform/d3d9/TestControls.h"
#include "platform/win32/Video.h"

#include <SDL.h>

#include <algorithm>
#include <tuple>

namespace platform::d3d9 {

DisplayModes::DisplayModes()
{
    platform::EnsureVideo();
}

bool DisplayModes::DesktopMode(D3DDISPLAYMODE* mode) const
{
    D3DDISPLAYMODE m{};
    if (!DesktopModeOverride(&m)) {
        SDL_DisplayMode sdl{};
        if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_GetDesktopDisplayMode(0, &sdl) != 0)
            return false;
        m = D3DDISPLAYMODE{UINT(sdl.w), UINT(sdl.h), UINT(std::max(sdl.refresh_rate, 0)), D3DFMT_X8R8G8B8};
    }
    if (m.RefreshRate == 0)
        return false;
    *mode = m;
    return true;
}

std::vector<D3DDISPLAYMODE> DisplayModes::Modes() const
{
    std::vector<D3DDISPLAYMODE> modes;
    if (DisplayModesOverride(&modes))
        return modes;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return modes;
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode sdl{};
        if (SDL_GetDisplayMode(0, i, &sdl) != 0 || sdl.w <= 0 || sdl.h <= 0 ||
            SDL_BITSPERPIXEL(sdl.format) < 24)
            continue;
        modes.push_back(D3DDISPLAYMODE{UINT(sdl.w), UINT(sdl.h), UINT(std::max(sdl.refresh_rate, 0)),
                                       D3DFMT_X8R8G8B8});
    }
    auto key = [](const D3DDISPLAYMODE& m) { return std::make_tuple(m.Width, m.Height, m.RefreshRate); };
    std::sort(modes.begin(), modes.end(), [&](const auto& a, const auto& b) { return key(a) < key(b); });
    modes.erase(std::unique(modes.begin(), modes.end(), [&](const auto& a, const auto& b) { return key(a) == key(b); }),
                modes.end());
    return modes;
}

} // namespace platform::d3d9
