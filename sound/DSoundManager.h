#pragma once
#include "sound/SoundManager.h"

#include "framework/CriticalSection.h"
#include "platform/dsound/DSound.h"

#include <cstdint>
#include <string>

class DSoundInstance;

// The DirectSound library module, loaded by the application object (its presence is the
// program's DirectX check); the manager takes DirectSoundCreate from it.
extern HMODULE gDSoundModule;

// Sound effects over DirectSound: one static buffer per loaded id, instances in 32 channels.
class DSoundManager : public SoundManager {
public:
    static constexpr int kNumChannels = 32;

    LPDIRECTSOUNDBUFFER buffers[kMaxSounds] = {};
    std::string fileNames[kMaxSounds];
    LPDIRECTSOUNDBUFFER primaryBuffer = nullptr;
    uint32_t dataLengths[kMaxSounds] = {};
    double baseVolumes[kMaxSounds];
    int32_t basePans[kMaxSounds] = {};
    DSoundInstance* channels[kNumChannels] = {};
    double masterVolume = 1.0;
    uint32_t lastSweepTime = 0;
    LPDIRECTSOUND directSound = nullptr;

    explicit DSoundManager(HWND window);
    ~DSoundManager() override;

    bool Initialized() override;
    int FindOrLoadSound(const std::string& fileName) override;
    bool LoadSound(int id, const std::string& fileName) override;
    void ReleaseSound(int id) override;
    void SetVolume(double volume) override;
    bool SetBaseVolume(int id, double volume) override;
    bool SetBasePan(int id, int pan) override;
    SoundInstance* GetSoundInstance(int id) override;
    SoundInstance* GetPlayingInstance(int id) override;
    void ReleaseSounds() override;
    void DeleteAllChannels() override;
    double GetMasterVolume() override;
    void SetMasterVolume(double volume) override;
    void ReservedOperation() override;
    void SetCooperativeWindow(HWND window, bool windowed) override;
    void StopAllSounds() override;
    void StopSound(int id) override;
    int FindFreeSoundId() override;
    int GetNumSounds() override;

    int FindFreeChannel();
    void ReleaseFinishedChannels();

    // The sound file readers and the decoded-sound cache.
    bool LoadWAVFile(int id, const std::string& path);
    bool LoadOGGFile(int id, const std::string& path);
    bool LoadAUFile(int id, const std::string& path);
    bool WriteWAVCache(int id, const std::string& cachePath);

private:
    // Creates the id's static buffer for PCM data of the given format and size.
    bool CreateSoundBuffer(int id, int channels, int rate, int bits, uint32_t size);
    // Releases the id's buffer after a reader failed, so it neither counts as loaded nor leaks.
    void DiscardBuffer(int id);
    // Records the size, creates the id's buffer and locks it whole: its memory, or null
    // (with nothing left behind). Finish unlocks it and keeps it only when it was filled.
    uint8_t* CreateLockedBuffer(int id, int channels, int rate, int bits, uint32_t size);
    bool FinishLockedBuffer(int id, uint8_t* memory, uint32_t size, bool filled);
    // The sound table is read by the diagnostics while the loading thread fills it.
    mutable CriticalSection mTableLock;
};

// The last-write time of a file; false (and a zero time) when it cannot be opened.
bool GetFileWriteTime(const std::string& path, FILETIME* time);
