#include "platform/win32/Modules.h"

namespace platform {
// The entry points of "dsound.dll" reached by name.
const ProcTable& DSoundModuleProcs()
{
    static const ProcTable table = {};
    return table;
}
} // namespace platform
