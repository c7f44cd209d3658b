// DirectSound stand-in, the "dsound.dll" entry points reached by name: DirectSoundCreate.
// Not provided: the other exports of the library (enumeration, capture, the version-8 device).
#include "platform/dsound/DSound.h"
#include "platform/win32/Modules.h"

namespace platform {

const ProcTable& DSoundModuleProcs()
{
    static const ProcTable table = {
        {"DirectSoundCreate", reinterpret_cast<void*>(&DirectSoundCreate)},
    };
    return table;
}

} // namespace platform
