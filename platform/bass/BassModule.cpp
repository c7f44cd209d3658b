#include "platform/win32/Modules.h"

namespace platform {
// The entry points of "bass.dll" reached by name.
const ProcTable& BassModuleProcs()
{
    static const ProcTable table = {};
    return table;
}
} // namespace platform
