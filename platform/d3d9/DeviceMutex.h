#pragma once
// Direct3D 9 stand-in, serialisation: one re-entrant lock taken by every call of the
// Direct3D objects and their resources, as a device created multithreaded serialises them.
// Not provided: finer-grained locking (a frame is drawn by one thread at a time anyway).
#include <mutex>

namespace platform::d3d9 {

std::recursive_mutex& DeviceMutex();

using DeviceGuard = std::lock_guard<std::recursive_mutex>;

} // namespace platform::d3d9
