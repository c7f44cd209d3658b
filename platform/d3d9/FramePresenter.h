#pragma once
// Direct3D 9 stand-in, presenting: each Present copies the back buffer into the device's
// frame store (alpha 255, as the window shows it). The store goes to the SDL window behind
// the device's HWND only on the thread that created the device (the main thread), through an
// SDL renderer (the software one unless SDL_RENDER_DRIVER names another) with a streaming
// texture scaled to the window, waiting for the vertical blank where the renderer offers it and
// keeping to the display's refresh where it does not (the software renderer). A Present from another thread (the cursor thread) leaves the
// frame pending; the main thread uploads it at its next Present or when the event pump calls
// ServicePendingPresents. Without a display (dummy driver) nothing is uploaded and the frame
// stays readable in memory.
// Not provided: presenting rectangles, dirty regions, other windows than the device's.
#include "platform/d3d9/SoftSurface.h"
#include "platform/d3d9/TestControls.h"
#include "platform/win32/WinTypes.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace platform::d3d9 {

class FramePresenter {
public:
    explicit FramePresenter(HWND window);
    ~FramePresenter();
    FramePresenter(const FramePresenter&) = delete;
    FramePresenter& operator=(const FramePresenter&) = delete;

    // Any thread: copies the back buffer (under the device lock).
    void Store(const SoftSurface& backBuffer);
    // After Store, outside the device lock: uploads at once on the main thread.
    void UploadIfMainThread();
    bool CopyFrame(PresentedFrame* frame) const;
    // Main thread: uploads a frame left by another thread.
    void UploadPending();

private:
    void Upload();
    void ForgetSDL();
    void WaitForRefresh();

    const HWND window_;
    const std::thread::id mainThread_;
    mutable std::mutex mutex_;
    int width_ = 0;
    int height_ = 0;
    uint64_t number_ = 0;
    bool pending_ = false;
    std::vector<uint32_t> pixels_;
    // Main thread only.
    SDL_Window* sdlWindow_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int textureWidth_ = 0;
    int textureHeight_ = 0;
    bool rendererFailed_ = false;
    bool shownOnce_ = false;
    bool paced_ = false;
    std::chrono::nanoseconds refreshInterval_{0};
    std::chrono::steady_clock::time_point lastShown_{};
};

// The SDL renderer the presenter asks for: the software one, unless SDL_RENDER_DRIVER (or its
// hint) names another; -1 leaves the choice to SDL.
int PreferredRendererIndex();

// Tests: upload to the SDL window also without a display (the dummy driver's software
// renderer), so the upload path can be checked headless.
void SetUploadWithoutDisplay(bool on);

} // namespace platform::d3d9
