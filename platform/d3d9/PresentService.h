#pragma once
// Direct3D 9 stand-in, presenting from other threads: the main thread's event pump calls
// ServicePendingPresents so that a frame presented by the cursor thread reaches the window
// while the main thread draws nothing, and RepaintPresentedWindows when a window was exposed.
// Only platform/ uses this.
// Not provided: anything else.

namespace platform::d3d9 {

class FramePresenter;

// Main thread; cheap when nothing is pending.
void ServicePendingPresents();
// Main thread: the windows were exposed (their contents lost): each shows its last frame again.
void RepaintPresentedWindows();

// Kept by each presenter for its life.
void RegisterPresenter(FramePresenter* presenter);
void UnregisterPresenter(FramePresenter* presenter);

} // namespace platform::d3d9
