#include "platform/win32/SystemInfo.h"
#include "platform/win32/Time.h"

#include <atomic>

namespace {
// Starts at the first use: no input yet reads as input at start-up.
std::atomic<DWORD> gLastInput{GetTickCount()};
} // namespace

BOOL GetLastInputInfo(PLASTINPUTINFO info)
{
    if (!info || info->cbSize != sizeof(LASTINPUTINFO))
        return FALSE;
    info->dwTime = gLastInput.load();
    return TRUE;
}

namespace platform {
void NoteUserInput() { gLastInput = GetTickCount(); }
} // namespace platform
