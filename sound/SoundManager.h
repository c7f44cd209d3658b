#pragma once
#include "platform/win32/WinTypes.h"
#include "sound/SoundInstance.h"

#include <string>

// The application's manager of effect sounds: up to 1024 decoded sounds by id, played through
// instances in a fixed number of channels. Ids outside 0..1023 (a failed load is stored as
// -1) mean "no sound" everywhere.
class SoundManager {
public:
    static constexpr int kMaxSounds = 1024;

    virtual ~SoundManager() = default;
    virtual bool Initialized() = 0;
    virtual int FindOrLoadSound(const std::string& fileName) = 0;
    virtual bool LoadSound(int id, const std::string& fileName) = 0;
    virtual void ReleaseSound(int id) = 0;
    virtual void SetVolume(double volume) = 0;
    virtual bool SetBaseVolume(int id, double volume) = 0;
    virtual bool SetBasePan(int id, int pan) = 0;
    virtual SoundInstance* GetSoundInstance(int id) = 0;
    virtual SoundInstance* GetPlayingInstance(int id) = 0;
    virtual void ReleaseSounds() = 0;
    virtual void DeleteAllChannels() = 0;
    virtual double GetMasterVolume() = 0;
    virtual void SetMasterVolume(double volume) = 0;
    virtual void ReservedOperation() = 0;
    virtual void SetCooperativeWindow(HWND window, bool windowed) = 0;
    virtual void StopAllSounds() = 0;
    virtual void StopSound(int id) = 0;
    virtual int FindFreeSoundId() = 0;
    virtual int GetNumSounds() = 0;

    static bool IsValidId(int id) { return id >= 0 && id < kMaxSounds; }
};
