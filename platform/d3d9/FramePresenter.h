#pragma once
// Direct3D 9 stand-in, presenting: each Present shows the back buffer in the SDL window behind
// the device's HWND. On the thread that created the device (the main thread) it goes there at
// once in one copy: into the window's own surface (the copy SDL sends to the display), only the
// part written since the last present; or, where SDL_RENDER_DRIVER names a renderer other than
// the software one, into a streaming texture that the renderer draws, scaled when the present
// names a source and a destination rectangle (PresentScaled). Presents wait for the vertical
// blank where the renderer offers it and keep to the display's refresh where it does not (the
// window surface). A Present from another thread (the cursor thread), or without a window to
// show it in (no display, dummy driver), keeps a copy of the frame (alpha 255, as the window
// shows it): the main thread shows it at its next Present or when the event pump calls
// ServicePendingPresents, and tests read it.
// Not provided: dirty regions given by the caller, other windows than the device's.
#include "platform/d3d9/SoftSurface.h"
#include "platform/d3d9/TestControls.h"
#include "platform/win32/WinTypes.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace platform::d3d9 {

class FramePresenter {
public:
    explicit FramePresenter(HWND window);
    ~FramePresenter();
    FramePresenter(const FramePresenter&) = delete;
    FramePresenter& operator=(const FramePresenter&) = delete;

    // Any thread, under the device lock: takes the frame from the back buffer, the whole of it
    // or (source and dest both given) its source part, to be shown scaled onto dest.
    void Take(SoftSurface& backBuffer, const RECT* source, const RECT* dest);
    // After Take, outside the device lock: shows the frame on the main thread.
    void ShowIfMainThread();
    // The last frame kept in memory; false when none was, or the last one went straight to the
    // window.
    bool CopyFrame(PresentedFrame* frame) const;
    // Main thread: shows a frame left by another thread.
    void UploadPending();
    // Main thread: the window's contents were lost (exposed again): the last frame is shown
    // again whole.
    void Repaint();
    // Whether frames reach the window through a renderer that scales them (Take with a source
    // and a destination); decided by SDL_RENDER_DRIVER and the display.
    bool ScalesInWindow();

private:
    enum class Route { Unknown, Surface, Renderer };
    bool Prepare();
    void Fill(const uint32_t* pixels, int pitch, int width, int height, RECT region, const RECT* source,
              const RECT* dest);
    void Show();
    void ForgetSDL();
    void WaitForRefresh();

    const HWND window_;
    const std::thread::id mainThread_;
    mutable std::mutex mutex_;
    // The kept frame (under mutex_).
    int width_ = 0;
    int height_ = 0;
    uint64_t number_ = 0;
    bool kept_ = false;
    bool pending_ = false;
    RECT pendingRegion_{}; // of the back buffer, changed since the window last showed it
    bool pendingScaled_ = false;
    RECT pendingSource_{}, pendingDest_{};
    std::vector<uint32_t> pixels_;
    // Main thread only.
    SDL_Window* sdlWindow_ = nullptr;
    Route route_ = Route::Unknown;
    SDL_Surface* surface_ = nullptr; // the window surface as last filled
    int surfaceWidth_ = 0;
    int surfaceHeight_ = 0;
    bool wholeNext_ = true;
    RECT shown_{}; // of the window surface, filled and not yet sent
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int textureWidth_ = 0;
    int textureHeight_ = 0;
    bool scaledShown_ = false;
    RECT shownDest_{};
    bool toShow_ = false;
    bool shownOnce_ = false;
    bool paced_ = false;
    std::atomic<bool> rendererFailed_{false};
    std::chrono::nanoseconds refreshInterval_{0};
    std::chrono::steady_clock::time_point lastShown_{};
};

// The SDL renderer asked for: the software one, unless SDL_RENDER_DRIVER (or its hint) names
// another; -1 leaves the choice to SDL. The presenter asks for one only where the hint names a
// renderer other than the software one; otherwise frames go into the window's surface.
int PreferredRendererIndex();

// Tests: upload to the SDL window also without a display (the dummy driver's window surface),
// so the upload path can be checked headless.
void SetUploadWithoutDisplay(bool on);

} // namespace platform::d3d9
