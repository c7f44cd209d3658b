#pragma once
#include "platform/bass/Bass.h"
#include "platform/win32/Modules.h"

// The music library "bass.dll", loaded from the working folder and bound by name. It comes in
// two interface generations: the newer one exports BASS_SetConfig, and its BASS_Init and
// BASS_MusicLoad take one more argument; the older one has BASS_SetGlobalVolumes instead.
class BASS_INSTANCE {
public:
    // The older generation's forms; the newer ones are those of platform/bass/Bass.h.
    typedef BOOL (*InitOlder)(int device, DWORD freq, DWORD flags, HWND window);
    typedef HMUSIC (*MusicLoadOlder)(BOOL mem, const void* file, DWORD offset, DWORD length, DWORD flags);
    typedef BOOL (*SetGlobalVolumesFn)(int music, int sample, int stream);

    HMODULE module = nullptr;
    uint8_t newerInterface = 0;

    decltype(&::BASS_GetVersion) BASS_GetVersion = nullptr;
    InitOlder BASS_Init = nullptr;                  // older form
    decltype(&::BASS_Init) BASS_Init2 = nullptr;    // newer form
    decltype(&::BASS_Free) BASS_Free = nullptr;
    decltype(&::BASS_Stop) BASS_Stop = nullptr;
    decltype(&::BASS_Start) BASS_Start = nullptr;
    SetGlobalVolumesFn BASS_SetGlobalVolumes = nullptr;
    decltype(&::BASS_SetVolume) BASS_SetVolume = nullptr;
    decltype(&::BASS_GetVolume) BASS_GetVolume = nullptr;
    decltype(&::BASS_GetInfo) BASS_GetInfo = nullptr;
    decltype(&::BASS_SetConfig) BASS_SetConfig = nullptr;
    decltype(&::BASS_GetConfig) BASS_GetConfig = nullptr;
    decltype(&::BASS_ChannelStop) BASS_ChannelStop = nullptr;
    decltype(&::BASS_ChannelPlay) BASS_ChannelPlay = nullptr;
    decltype(&::BASS_ChannelPause) BASS_ChannelPause = nullptr;
    decltype(&::BASS_ChannelSetAttributes) BASS_ChannelSetAttributes = nullptr;
    decltype(&::BASS_ChannelGetAttributes) BASS_ChannelGetAttributes = nullptr;
    decltype(&::BASS_ChannelSetPosition) BASS_ChannelSetPosition = nullptr;
    decltype(&::BASS_ChannelGetPosition) BASS_ChannelGetPosition = nullptr;
    decltype(&::BASS_ChannelSetFlags) BASS_ChannelSetFlags = nullptr;
    decltype(&::BASS_ChannelIsActive) BASS_ChannelIsActive = nullptr;
    decltype(&::BASS_ChannelSlideAttributes) BASS_ChannelSlideAttributes = nullptr;
    decltype(&::BASS_ChannelIsSliding) BASS_ChannelIsSliding = nullptr;
    decltype(&::BASS_ChannelGetLevel) BASS_ChannelGetLevel = nullptr;
    decltype(&::BASS_ChannelSetFX) BASS_ChannelSetFX = nullptr;
    decltype(&::BASS_ChannelRemoveFX) BASS_ChannelRemoveFX = nullptr;
    decltype(&::BASS_ChannelGetLength) BASS_ChannelGetLength = nullptr;
    decltype(&::BASS_ChannelGetData) BASS_ChannelGetData = nullptr;
    decltype(&::BASS_ChannelPreBuf) BASS_ChannelPreBuf = nullptr;
    decltype(&::BASS_ChannelSetSync) BASS_ChannelSetSync = nullptr;
    decltype(&::BASS_ChannelRemoveSync) BASS_ChannelRemoveSync = nullptr;
    MusicLoadOlder BASS_MusicLoad = nullptr;              // older form
    decltype(&::BASS_MusicLoad) BASS_MusicLoad2 = nullptr; // newer form
    decltype(&::BASS_MusicFree) BASS_MusicFree = nullptr;
    decltype(&::BASS_StreamCreateFile) BASS_StreamCreateFile = nullptr;
    decltype(&::BASS_StreamFree) BASS_StreamFree = nullptr;
    decltype(&::BASS_FXSetParameters) BASS_FXSetParameters = nullptr;
    decltype(&::BASS_FXGetParameters) BASS_FXGetParameters = nullptr;
    decltype(&::BASS_MusicGetAttribute) BASS_MusicGetAttribute = nullptr;
    decltype(&::BASS_MusicSetAttribute) BASS_MusicSetAttribute = nullptr;
    decltype(&::BASS_MusicGetOrders) BASS_MusicGetOrders = nullptr;
    decltype(&::BASS_MusicGetOrderPosition) BASS_MusicGetOrderPosition = nullptr;
    decltype(&::BASS_PluginLoad) BASS_PluginLoad = nullptr;
    decltype(&::BASS_SampleLoad) BASS_SampleLoad = nullptr;
    decltype(&::BASS_SampleFree) BASS_SampleFree = nullptr;
    decltype(&::BASS_SampleSetInfo) BASS_SampleSetInfo = nullptr;
    decltype(&::BASS_SampleGetInfo) BASS_SampleGetInfo = nullptr;
    decltype(&::BASS_SampleGetChannel) BASS_SampleGetChannel = nullptr;
    decltype(&::BASS_SampleStop) BASS_SampleStop = nullptr;
    decltype(&::BASS_ErrorGetCode) BASS_ErrorGetCode = nullptr;

    // Loads ".\\bass.dll" and binds every entry point; a missing required one ends the
    // program after its box. Without the library nothing is bound and `module` stays null.
    BASS_INSTANCE();
    virtual ~BASS_INSTANCE();

    BASS_INSTANCE(const BASS_INSTANCE&) = delete;
    BASS_INSTANCE& operator=(const BASS_INSTANCE&) = delete;
};

// Shared by every music interface: the first creates it, the last deletes it.
extern BASS_INSTANCE* gBassInstance;
extern LONG gBassRefCount;

// Takes a reference, creating the instance when there is none; without the library the
// program ends after the "Can't find bass.dll." box.
void AcquireBassInstance();
// Drops a reference; the last one deletes the instance.
void ReleaseBassInstance();
// Ends the program after a box naming the entry point when it was not found.
void CheckBassFunction(FARPROC function, const char* name);
