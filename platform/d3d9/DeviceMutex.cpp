// Direct3D 9 stand-in, serialisation: the process-wide lock of the device objects.
// Not provided: anything else.
#include "platform/d3d9/DeviceMutex.h"

namespace platform::d3d9 {

std::recursive_mutex& DeviceMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

} // namespace platform::d3d9
