// Direct3D 9 stand-in, presenting: the frame taken from the back buffer, its way into the SDL
// window (its surface, or a renderer's texture), and the copy kept for other threads and tests.
// Not provided: a swap chain (the back buffer is the one presented frame).
#include "platform/d3d9/FramePresenter.h"

#include "platform/d3d9/BlendKernels.h"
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
#include <strings.h>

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

// A renderer other than the software one is named: frames go through it, and it may scale them.
bool RendererNamed()
{
    const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    return named && *named && strcasecmp(named, "software") != 0;
}

bool CanShow()
{
    return gUploadWithoutDisplay || platform::HasDisplay();
}

bool IsEmpty(const RECT& r)
{
    return r.left >= r.right || r.top >= r.bottom;
}

RECT Union(const RECT& a, const RECT& b)
{
    if (IsEmpty(a))
        return b;
    if (IsEmpty(b))
        return a;
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

RECT Intersect(const RECT& a, const RECT& b)
{
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

SDL_Rect ToSDL(const RECT& r)
{
    return SDL_Rect{int(r.left), int(r.top), int(r.right - r.left), int(r.bottom - r.top)};
}

// An SDL surface over frame memory (not owned), for SDL's own blits.
SDL_Surface* WrapPixels(const uint32_t* pixels, int pitch, int width, int height)
{
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pixels), width, height, 32, pitch * 4,
                                                        SDL_PIXELFORMAT_ARGB8888);
    if (s)
        SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
    return s;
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

bool FramePresenter::ScalesInWindow()
{
    return RendererNamed() && CanShow() && !rendererFailed_ && platform::SDLWindowFromHWND(window_);
}

void FramePresenter::ForgetSDL()
{
    sdlWindow_ = nullptr;
    route_ = Route::Unknown;
    surface_ = nullptr;
    surfaceWidth_ = surfaceHeight_ = 0;
    shown_ = RECT{};
    renderer_ = nullptr;
    texture_ = nullptr;
    textureWidth_ = textureHeight_ = 0;
    toShow_ = false;
    wholeNext_ = true;
}

bool FramePresenter::Prepare()
{
    if (!CanShow())
        return false;
    SDL_Window* window = platform::SDLWindowFromHWND(window_);
    if (!window)
        return false;
    // The window may have been made again, or have lost its renderer with it.
    if (window != sdlWindow_ || (renderer_ && SDL_GetRenderer(window) != renderer_)) {
        ForgetSDL();
        sdlWindow_ = window;
    }
    if (route_ == Route::Unknown) {
        route_ = Route::Surface;
        paced_ = true; // the window surface is sent at once, whatever the display does
        if (RendererNamed() && !rendererFailed_) {
            renderer_ = CreateRenderer(window, PreferredRendererIndex());
            SDL_RendererInfo info{};
            if (renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0) {
                route_ = Route::Renderer;
                // A software renderer presents at once whatever it reports; the main loop's
                // vertical-sync pacing counts on a present that waits for the display.
                paced_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
            } else {
                rendererFailed_ = true; // tried once per device; the window surface serves
                if (renderer_)
                    SDL_DestroyRenderer(renderer_);
                renderer_ = nullptr;
            }
        }
        refreshInterval_ = RefreshInterval(window);
        lastShown_ = {};
    }
    return true;
}

void FramePresenter::Take(SoftSurface& backBuffer, const RECT* source, const RECT* dest)
{
    const bool scaled = source && dest;
    const RECT changed = backBuffer.TakeChanged();
    if (std::this_thread::get_id() == mainThread_ && Prepare()) {
        // Straight from the back buffer into the window: no copy of the frame is kept.
        RECT region;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++number_;
            kept_ = false;
            region = Union(changed, pending_ ? pendingRegion_ : RECT{});
            pending_ = false;
            pendingRegion_ = RECT{};
        }
        Fill(backBuffer.Row(0), backBuffer.PitchPixels(), backBuffer.Width(), backBuffer.Height(), region,
             scaled ? source : nullptr, scaled ? dest : nullptr);
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    const RECT whole{0, 0, backBuffer.Width(), backBuffer.Height()};
    // The copy mirrors the back buffer as of the last present when that one was kept too: then
    // only what changed since is copied.
    const bool sameFrame = kept_ && width_ == backBuffer.Width() && height_ == backBuffer.Height();
    const RECT copy = sameFrame ? Intersect(changed, whole) : whole;
    width_ = backBuffer.Width();
    height_ = backBuffer.Height();
    pixels_.resize(size_t(width_) * height_);
    BlendConfig opaque; // a copy with alpha 255, as the window shows it
    opaque.alphaFill = 0xFF000000u;
    for (LONG y = copy.top; y < copy.bottom; ++y)
        BlendRow(opaque, pixels_.data() + size_t(y) * width_ + copy.left, backBuffer.Row(y) + copy.left,
                 int(copy.right - copy.left));
    ++number_;
    kept_ = true;
    pending_ = true;
    pendingRegion_ = Union(pendingRegion_, changed);
    pendingScaled_ = scaled;
    if (scaled) {
        pendingSource_ = *source;
        pendingDest_ = *dest;
    }
}

void FramePresenter::Fill(const uint32_t* pixels, int pitch, int width, int height, RECT region, const RECT* source,
                          const RECT* dest)
{
    const RECT whole{0, 0, width, height};
    if (route_ == Route::Renderer) {
        const RECT from = source ? Intersect(*source, whole) : whole;
        const int w = int(from.right - from.left), h = int(from.bottom - from.top);
        if (w <= 0 || h <= 0)
            return;
        bool all = false;
        if (!texture_ || textureWidth_ != w || textureHeight_ != h) {
            if (texture_)
                SDL_DestroyTexture(texture_);
            texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
            textureWidth_ = texture_ ? w : 0;
            textureHeight_ = texture_ ? h : 0;
            if (!texture_)
                return;
            SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
            SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
            all = true;
        }
        const RECT part = all ? from : Intersect(region, from);
        if (!IsEmpty(part)) {
            const SDL_Rect at{int(part.left - from.left), int(part.top - from.top), int(part.right - part.left),
                              int(part.bottom - part.top)};
            SDL_UpdateTexture(texture_, &at, pixels + size_t(part.top) * pitch + part.left, pitch * 4);
        }
        scaledShown_ = dest != nullptr;
        if (dest)
            shownDest_ = *dest;
        toShow_ = true;
        return;
    }
    SDL_Surface* surface = SDL_GetWindowSurface(sdlWindow_);
    if (!surface)
        return;
    const RECT target{0, 0, surface->w, surface->h};
    const bool all = wholeNext_ || surface != surface_ || surface->w != surfaceWidth_ || surface->h != surfaceHeight_;
    const Uint32 format = surface->format->format;
    if (!source && surface->w == width && surface->h == height &&
        (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888)) {
        // The one copy of the frame on its way to the display, and only of what changed.
        const RECT part = all ? whole : Intersect(region, whole);
        for (LONG y = part.top; y < part.bottom; ++y)
            std::memcpy(static_cast<uint8_t*>(surface->pixels) + size_t(y) * surface->pitch + size_t(part.left) * 4,
                        pixels + size_t(y) * pitch + part.left, size_t(part.right - part.left) * 4);
        shown_ = Union(shown_, part);
    } else if (SDL_Surface* frame = WrapPixels(pixels, pitch, width, height)) {
        // Another size or format (a window changing size, a scaled present without a renderer
        // to scale it): SDL's blit, whole.
        if (source && dest) {
            SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
            SDL_Rect from = ToSDL(*source), to = ToSDL(*dest);
            SDL_BlitScaled(frame, &from, surface, &to);
        } else {
            SDL_BlitScaled(frame, nullptr, surface, nullptr);
        }
        SDL_FreeSurface(frame);
        shown_ = target;
    }
    surface_ = surface;
    surfaceWidth_ = surface->w;
    surfaceHeight_ = surface->h;
    wholeNext_ = false;
    toShow_ = true;
}

void FramePresenter::Show()
{
    if (!toShow_)
        return;
    toShow_ = false;
    if (route_ == Route::Renderer) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_); // the bars around a scaled frame are black
        if (scaledShown_) {
            const SDL_Rect to = ToSDL(shownDest_);
            SDL_RenderCopy(renderer_, texture_, nullptr, &to);
        } else {
            SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        }
        SDL_RenderPresent(renderer_);
    } else if (!IsEmpty(shown_)) {
        const SDL_Rect rect = ToSDL(shown_);
        SDL_UpdateWindowSurfaceRects(sdlWindow_, &rect, 1);
        shown_ = RECT{};
    }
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

void FramePresenter::ShowIfMainThread()
{
    if (std::this_thread::get_id() == mainThread_)
        Show();
}

bool FramePresenter::CopyFrame(PresentedFrame* frame) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (number_ == 0 || !kept_)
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
        pending_ = false;
        if (!Prepare())
            return; // nowhere to show it: the frame stays in memory
        const RECT region = pendingRegion_;
        pendingRegion_ = RECT{};
        Fill(pixels_.data(), width_, width_, height_, region, pendingScaled_ ? &pendingSource_ : nullptr,
             pendingScaled_ ? &pendingDest_ : nullptr);
    }
    // Outside the frame lock: the vertical-blank wait must not hold up a presenting thread.
    Show();
}

void FramePresenter::Repaint()
{
    if (std::this_thread::get_id() != mainThread_ || !sdlWindow_ || platform::SDLWindowFromHWND(window_) != sdlWindow_)
        return;
    if (route_ == Route::Renderer) {
        if (texture_) {
            toShow_ = true;
            Show();
        }
        return;
    }
    SDL_Surface* surface = SDL_GetWindowSurface(sdlWindow_);
    if (surface && surface == surface_ && surface->w == surfaceWidth_ && surface->h == surfaceHeight_) {
        SDL_UpdateWindowSurface(sdlWindow_);
        shown_ = RECT{};
    } else {
        wholeNext_ = true; // a new surface: the next present fills all of it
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
