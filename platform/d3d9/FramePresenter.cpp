// Direct3D 9 stand-in, presenting: the frame store and its upload to the SDL window.
// Not provided: a swap chain (the store is the one presented frame).
#include "platform/d3d9/FramePresenter.h"

#include "platform/d3d9/PresentService.h"
#include "platform/win32/Debug.h"
#include "platform/win32/Time.h"
#include "platform/win32/Video.h"
#include "platform/win32/WindowBridge.h"

#include <SDL.h>

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace platform::d3d9 {

namespace {
std::atomic<bool> gUploadWithoutDisplay{false};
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
        renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
        if (!renderer_)
            renderer_ = SDL_CreateRenderer(window, -1, 0);
        if (renderer_)
            sdlWindow_ = window;
        else
            rendererFailed_ = true; // tried once per window; the frame stays in memory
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
    if (!shownOnce_) {
        shownOnce_ = true;
        // Debugger output (stderr with OVL_DEBUG_OUTPUT): start-up is measured against it.
        char line[96];
        std::snprintf(line, sizeof line, "First frame shown in the window at %" PRIu64 " us (monotonic clock)\r\n",
                      platform::ClockNowNs() / 1000);
        OutputDebugStringA(line);
    }
}

} // namespace platform::d3d9
