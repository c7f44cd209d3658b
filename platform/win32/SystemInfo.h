#pragma once
// Win32 stand-in, system information: GetLastInputInfo (the program's own last input, which
// the event pump records).
#include "platform/win32/WinTypes.h"

typedef struct tagLASTINPUTINFO {
    UINT cbSize;
    DWORD dwTime;
} LASTINPUTINFO, *PLASTINPUTINFO;

BOOL GetLastInputInfo(PLASTINPUTINFO info);

namespace platform {
// Records user input now (the pump calls it for keys, buttons, moves and the wheel).
void NoteUserInput();
} // namespace platform
