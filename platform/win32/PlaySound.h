#pragma once
// Win32 stand-in, winmm's PlaySoundA for WAV files: the file is decoded (any format SDL reads)
// and played through the program's one audio mixer; a new sound replaces the one playing, and
// a null name stops it. Asynchronous with SND_ASYNC, else the call waits until the sound has
// played. FALSE when the file cannot be read. A Windows path with a drive letter or a network
// share names nothing here and is never mapped onto a relative file.
// Not provided: sound aliases, resources, looping, the default system sound.
#include "platform/win32/WinTypes.h"

#define SND_SYNC 0x00000000u
#define SND_ASYNC 0x00000001u
#define SND_NODEFAULT 0x00000002u
#define SND_FILENAME 0x00020000u

BOOL PlaySoundA(LPCSTR sound, HMODULE module, DWORD flags);
