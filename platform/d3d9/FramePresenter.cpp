// Direct3D 9 stand-in, presenting: the frame store and its upload to the SDL window.
// Not provided: a swap chain (the store is the one presented frame).
#include "platform/d3d9/FramePresenter.h"

#include "platform/d3d9/PresentService.h"
#include "platform/win32/Debug.h"
#include "platform/win32/Time.h"
#include "platform/win32/Video.h"
#include "platform/win32/WindowBridge.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace platform::d3d9 {

namespace {
std::atomic<bool> gUploadWithoutDisplay{false};

SDL_Renderer* CreateRenderer(SDL_Window* window, int index)
{
    SDL_Renderer* renderer = SDL_CreateRenderer(window, index, SDL_RENDERER_PRESENTVSYNC);
    return renderer ? renderer : SDL_CreateRenderer(window, index, 0);
}

// One refresh of the window's display; 60 Hz when the display does not say.
std::chrono::nanoseconds RefreshInterval(SDL_Window* window)
{
    SDL_DisplayMode mode{};
    const int display = std::max(SDL_GetWindowDisplayIndex(window), 0);
    const int hz = SDL_GetDesktopDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : 60;
    return std::chrono::nanoseconds(1000000000 / hz);
}
} // namespace

int PreferredRendererIndex()
{
    const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (named && *named)
        return -1; // SDL takes the named renderer, and falls back to the others itself
    for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
        SDL_RendererInfo info{};
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && info.name && std::strcmp(info.name, "software") == 0)
            return i;
    }
    return -1;
}

void SetUploadWithoutDisplay(bool on)
{
    gUploadWithoutDisplay = on;
}

FramePresenter::FramePresenter(HWND window) : window_(window), mainThread_(std::this_thread::get_id())
{
    RegisterPresenter(this);
}

FramePresenter::~FramePresenter()
{
    UnregisterPresenter(this);
    // SDL objects may only be destroyed on the main thread, and only while their window
    // lives (looked up afresh: a destroyed window took its renderer with it).
    if (std::this_thread::get_id() == mainThread_ && renderer_ && sdlWindow_ &&
        platform::SDLWindowFromHWND(window_) == sdlWindow_ && SDL_GetRenderer(sdlWindow_) == renderer_) {
        if (texture_)
            SDL_DestroyTexture(texture_);
        SDL_DestroyRenderer(renderer_);
    }
}

void FramePresenter::Store(const SoftSurface& backBuffer)
{
    std::lock_guard<std::mutex> lock(mutex_);
    {
        width_ = backBuffer.Width();
        height_ = backBuffer.Height();
        pixels_.resize(size_t(width_) * height_);
        for (int y = 0; y < height_; ++y) {
            const uint32_t* src = backBuffer.Row(y);
            uint32_t* dst = pixels_.data() + size_t(y) * width_;
            for (int x = 0; x < width_; ++x)
                dst[x] = src[x] | 0xFF000000u;
        }
        ++number_;
        pending_ = true;
    }
}

void FramePresenter::UploadIfMainThread()
{
    if (std::this_thread::get_id() == mainThread_)
        Upload();
}

bool FramePresenter::CopyFrame(PresentedFrame* frame) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (number_ == 0)
        return false;
    frame->width = width_;
    frame->height = height_;
    frame->number = number_;
    frame->pixels = pixels_;
    return true;
}

void FramePresenter::UploadPending()
{
    if (std::this_thread::get_id() != mainThread_)
        return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!pending_)
            return;
    }
    Upload();
}

void FramePresenter::ForgetSDL()
{
    sdlWindow_ = nullptr;
    renderer_ = nullptr;
    texture_ = nullptr;
    textureWidth_ = textureHeight_ = 0;
}

void FramePresenter::Upload()
{
    if (!gUploadWithoutDisplay && !platform::HasDisplay()) {
        std::lock_guard<std::mutex> lock(mutex_);
        pending_ = false;
        return;
    }
    SDL_Window* window = platform::SDLWindowFromHWND(window_);
    if (!window) {
        std::lock_guard<std::mutex> lock(mutex_);
        pending_ = false;
        return;
    }
    // The window may have been made again, or have lost its renderer with it.
    if (window != sdlWindow_ || SDL_GetRenderer(window) != renderer_) {
        ForgetSDL();
        rendererFailed_ = false;
    }
    if (!renderer_ && !rendererFailed_) {
        // Frames are composed in software, so the software renderer only has to copy them to
        // the window; a GL renderer first needs a context, which software GL under a virtual
        // display takes a third of a second to make, delaying the first frame by as much.
        const int preferred = PreferredRendererIndex();
        renderer_ = CreateRenderer(window, preferred);
        if (!renderer_ && preferred >= 0)
            renderer_ = CreateRenderer(window, -1);
        if (renderer_) {
            sdlWindow_ = window;
            SDL_RendererInfo info{};
            // The software renderer presents at once whatever it reports; the main loop's
            // vertical-sync pacing counts on a present that waits for the display.
            paced_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
            refreshInterval_ = RefreshInterval(window);
            lastShown_ = {};
        } else {
            rendererFailed_ = true; // tried once per window; the frame stays in memory
        }
    }
    if (!renderer_) {
        std::lock_guard<std::mutex> lock(mutex_);
        pending_ = false;
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!texture_ || textureWidth_ != width_ || textureHeight_ != height_) {
            if (texture_)
                SDL_DestroyTexture(texture_);
            texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width_,
                                         height_);
            textureWidth_ = texture_ ? width_ : 0;
            textureHeight_ = texture_ ? height_ : 0;
            if (texture_)
                SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
        }
        pending_ = false;
        if (!texture_ || SDL_UpdateTexture(texture_, nullptr, pixels_.data(), width_ * 4) != 0)
            return;
    }
    // Outside the frame lock: the vertical-blank wait must not hold up a presenting thread.
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
    if (paced_)
        WaitForRefresh();
    if (!shownOnce_) {
        shownOnce_ = true;
        // Debugger output (stderr with OVL_DEBUG_OUTPUT): start-up is measured against it.
        char line[96];
        std::snprintf(line, sizeof line, "First frame shown in the window at %" PRIu64 " us (monotonic clock)\r\n",
                      platform::ClockNowNs() / 1000);
        OutputDebugStringA(line);
    }
}

void FramePresenter::WaitForRefresh()
{
    // Presents keep to the display's refresh grid: one refresh after the last at the earliest.
    const auto now = std::chrono::steady_clock::now();
    const auto next = lastShown_ + refreshInterval_;
    if (lastShown_.time_since_epoch().count() != 0 && now < next) {
        std::this_thread::sleep_until(next);
        lastShown_ = next;
    } else {
        lastShown_ = now;
    }
}

} // namespace platform::d3d9
