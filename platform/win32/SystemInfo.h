#pragma once
// Win32 stand-in, system information: GetSystemMetrics (the desktop display mode's size;
// never a tablet), SystemParametersInfoA (the work area from the display's usable bounds;
// the mouse speed, default 10, and the "screensaver running" flag are kept in the process
// and never change the system; the screensaver timeout is 0 and the screensaver inactive,
// so idle detection never pauses the program), GetLastInputInfo (the program's own last
// input, which the event pump records) and GetVersionExA (an NT platform with the kernel's
// version numbers).
// Not provided: other metrics and parameters (they fail), the Ex variants of the version.
#include "platform/win32/WinTypes.h"

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_TABLETPC 86

#define SPI_GETSCREENSAVETIMEOUT 0x000E
#define SPI_GETSCREENSAVEACTIVE 0x0010
#define SPI_GETWORKAREA 0x0030
#define SPI_SCREENSAVERRUNNING 0x0061
#define SPI_SETSCREENSAVERRUNNING SPI_SCREENSAVERRUNNING
#define SPI_GETMOUSESPEED 0x0070
#define SPI_SETMOUSESPEED 0x0071
#define SPI_GETSCREENSAVERRUNNING 0x0072
#define SPIF_UPDATEINIFILE 0x0001
#define SPIF_SENDCHANGE 0x0002

#define VER_PLATFORM_WIN32_WINDOWS 1
#define VER_PLATFORM_WIN32_NT 2

typedef struct tagLASTINPUTINFO {
    UINT cbSize;
    DWORD dwTime;
} LASTINPUTINFO, *PLASTINPUTINFO;

typedef struct _OSVERSIONINFOA {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
} OSVERSIONINFOA, *LPOSVERSIONINFOA;

int GetSystemMetrics(int index);
BOOL SystemParametersInfoA(UINT action, UINT uiParam, LPVOID pvParam, UINT winIni);
BOOL GetLastInputInfo(PLASTINPUTINFO info);
BOOL GetVersionExA(LPOSVERSIONINFOA info);

namespace platform {
// Records user input now (the pump calls it for keys, buttons, moves and the wheel).
void NoteUserInput();
// Test hook: what SystemParametersInfoA reports of the system screensaver (inactive with a
// timeout of 0 unless a test says otherwise).
void SetScreenSaverSettings(BOOL active, UINT timeoutSeconds);
} // namespace platform
