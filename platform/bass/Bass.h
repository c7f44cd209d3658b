#pragma once
// BASS stand-in, the newer interface generation, over the program's mixer (platform/audio).
// Provides: BASS_Init (a second call fails harmlessly), BASS_Free, BASS_Start, BASS_Stop,
// BASS_SetConfig (buffer length, global stream and module volumes), streams from memory
// (WAV, Ogg Vorbis, MP3, decoded as they play) and tracker modules from memory, their free
// calls, BASS_ChannelPlay/Stop/Pause/IsActive, BASS_ChannelSetAttributes (frequency,
// volume 0..100, pan), BASS_ChannelSetPosition (stream bytes, module orders),
// BASS_ChannelSetFlags (loop), BASS_MusicSetAttribute (amplify), BASS_ErrorGetCode,
// BASS_GetVersion. Handles come from one table: never 0, never reused; a freed or unknown
// handle fails with BASS_ERROR_HANDLE.
// Module flags other than the loop are accepted and have no effect.
// Not provided (each fails with BASS_ERROR_NOTAVAIL): the older generation's
// BASS_SetGlobalVolumes, reading files by name, samples, effects, syncs, slides, levels,
// plugins, data taps and the getters the program never calls.
#include "platform/win32/WinTypes.h"

typedef uint64_t QWORD;
typedef DWORD HSTREAM;
typedef DWORD HMUSIC;
typedef DWORD HSAMPLE;
typedef DWORD HCHANNEL;
typedef DWORD HSYNC;
typedef DWORD HFX;
typedef DWORD HPLUGIN;
struct _GUID;
typedef struct _GUID GUID;

#define BASS_VERSION_NUMBER 0x00020001u

#define BASS_OK 0
#define BASS_ERROR_MEM 1
#define BASS_ERROR_FILEOPEN 2
#define BASS_ERROR_DRIVER 3
#define BASS_ERROR_HANDLE 4
#define BASS_ERROR_FORMAT 5
#define BASS_ERROR_POSITION 6
#define BASS_ERROR_INIT 7
#define BASS_ERROR_START 8
#define BASS_ERROR_ALREADY 9
#define BASS_ERROR_NOPLAY 10
#define BASS_ERROR_ILLPARAM 11
#define BASS_ERROR_DEVICE 12
#define BASS_ERROR_NOTAVAIL 13
#define BASS_ERROR_FILEFORM 14

#define BASS_ACTIVE_STOPPED 0
#define BASS_ACTIVE_PLAYING 1
#define BASS_ACTIVE_PAUSED 3

#define BASS_SAMPLE_LOOP 4
#define BASS_MUSIC_RAMP 0x200
#define BASS_MUSIC_POSRESET 0x8000

#define BASS_CONFIG_BUFFER 0
#define BASS_CONFIG_GVOL_STREAM 5
#define BASS_CONFIG_GVOL_MUSIC 6

#define BASS_MUSIC_ATTRIB_AMPLIFY 0

typedef struct {
    DWORD flags;
    DWORD minrate;
    DWORD maxrate;
    DWORD latency;
    DWORD freq;
} BASS_INFO;

typedef struct {
    DWORD freq;
    DWORD volume;
    int pan;
    DWORD flags;
    DWORD length;
    DWORD max;
} BASS_SAMPLE;

typedef void SYNCPROC(HSYNC sync, DWORD channel, DWORD data, void* user);

DWORD BASS_GetVersion();
int BASS_ErrorGetCode();

// device -1 (default) or 1 (the first device); no device GUID. The mix always runs at 44100 Hz.
BOOL BASS_Init(int device, DWORD freq, DWORD flags, HWND window, const GUID* clsid);
BOOL BASS_Free();
BOOL BASS_Start();
BOOL BASS_Stop();
BOOL BASS_SetVolume(DWORD volume);
DWORD BASS_GetVolume();
BOOL BASS_GetInfo(BASS_INFO* info);
// Returns the value set, or (DWORD)-1 for an unknown option or a value out of range.
DWORD BASS_SetConfig(DWORD option, DWORD value);
DWORD BASS_GetConfig(DWORD option);
HPLUGIN BASS_PluginLoad(const char* file, DWORD flags);

// From memory only (mem TRUE, a length other than 0); the block must stay valid until the
// stream is freed.
HSTREAM BASS_StreamCreateFile(BOOL mem, const void* file, DWORD offset, DWORD length, DWORD flags);
BOOL BASS_StreamFree(HSTREAM handle);
// From memory only (mem TRUE, a length other than 0); freq 0 renders at the mix rate.
HMUSIC BASS_MusicLoad(BOOL mem, const void* file, DWORD offset, DWORD length, DWORD flags, DWORD freq);
BOOL BASS_MusicFree(HMUSIC handle);
BOOL BASS_MusicSetAttribute(HMUSIC handle, DWORD attrib, DWORD value);
DWORD BASS_MusicGetAttribute(HMUSIC handle, DWORD attrib);
DWORD BASS_MusicGetOrders(HMUSIC handle);
DWORD BASS_MusicGetOrderPosition(HMUSIC handle);

BOOL BASS_ChannelPlay(DWORD handle, BOOL restart);
BOOL BASS_ChannelStop(DWORD handle);
BOOL BASS_ChannelPause(DWORD handle);
DWORD BASS_ChannelIsActive(DWORD handle);
BOOL BASS_ChannelSetAttributes(DWORD handle, int freq, int volume, int pan);
BOOL BASS_ChannelGetAttributes(DWORD handle, DWORD* freq, DWORD* volume, int* pan);
BOOL BASS_ChannelSetPosition(DWORD handle, QWORD position);
QWORD BASS_ChannelGetPosition(DWORD handle);
QWORD BASS_ChannelGetLength(DWORD handle);
BOOL BASS_ChannelSetFlags(DWORD handle, DWORD flags);
BOOL BASS_ChannelSlideAttributes(DWORD handle, int freq, int volume, int pan, DWORD time);
DWORD BASS_ChannelIsSliding(DWORD handle);
DWORD BASS_ChannelGetLevel(DWORD handle);
DWORD BASS_ChannelGetData(DWORD handle, void* buffer, DWORD length);
BOOL BASS_ChannelPreBuf(DWORD handle);
HSYNC BASS_ChannelSetSync(DWORD handle, DWORD type, QWORD param, SYNCPROC* proc, void* user);
BOOL BASS_ChannelRemoveSync(DWORD handle, HSYNC sync);
HFX BASS_ChannelSetFX(DWORD handle, DWORD type, int priority);
BOOL BASS_ChannelRemoveFX(DWORD handle, HFX fx);
BOOL BASS_FXSetParameters(HFX fx, const void* parameters);
BOOL BASS_FXGetParameters(HFX fx, void* parameters);

HSAMPLE BASS_SampleLoad(BOOL mem, const void* file, DWORD offset, DWORD length, DWORD max, DWORD flags);
BOOL BASS_SampleFree(HSAMPLE handle);
BOOL BASS_SampleSetInfo(HSAMPLE handle, const BASS_SAMPLE* info);
BOOL BASS_SampleGetInfo(HSAMPLE handle, BASS_SAMPLE* info);
HCHANNEL BASS_SampleGetChannel(HSAMPLE handle, BOOL onlyNew);
BOOL BASS_SampleStop(HSAMPLE handle);
