// Direct3D 9 stand-in, presenting from other threads: the registry of live presenters.
// Not provided: anything else.
#include "platform/d3d9/PresentService.h"

#include "platform/d3d9/FramePresenter.h"

#include <mutex>
#include <set>

namespace platform::d3d9 {

namespace {
std::mutex gRegistryMutex;
std::set<FramePresenter*>& Registry()
{
    static std::set<FramePresenter*> presenters;
    return presenters;
}
} // namespace

void RegisterPresenter(FramePresenter* presenter)
{
    std::lock_guard<std::mutex> lock(gRegistryMutex);
    Registry().insert(presenter);
}

void UnregisterPresenter(FramePresenter* presenter)
{
    std::lock_guard<std::mutex> lock(gRegistryMutex);
    Registry().erase(presenter);
}

void ServicePendingPresents()
{
    // Held while uploading, so a presenter cannot go away under the upload; presenting threads
    // only take each presenter's own lock.
    std::lock_guard<std::mutex> lock(gRegistryMutex);
    for (FramePresenter* presenter : Registry())
        presenter->UploadPending();
}

void RepaintPresentedWindows()
{
    std::lock_guard<std::mutex> lock(gRegistryMutex);
    for (FramePresenter* presenter : Registry())
        presenter->Repaint();
}

} // namespace platform::d3d9
