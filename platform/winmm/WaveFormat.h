#pragma once
// winmm stand-in, the wave format record that DirectSound buffers are described with.
// Provides: WAVEFORMATEX and the PCM format tag. Not provided: other format tags and the
// extensible format.
#include "platform/win32/WinTypes.h"

#define WAVE_FORMAT_PCM 1

// Packed as on the platform (18 bytes); every field stays naturally aligned.
#pragma pack(push, 1)
typedef struct tWAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
} WAVEFORMATEX, *LPWAVEFORMATEX;
#pragma pack(pop)
typedef const WAVEFORMATEX* LPCWAVEFORMATEX;
