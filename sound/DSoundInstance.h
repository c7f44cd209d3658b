#pragma once
#include "sound/SoundInstance.h"

#include "platform/dsound/DSound.h"

#include <cstdint>

class DSoundManager;

// One instance of a loaded sound, playing its own duplicate of the sound's buffer (the
// duplicate shares the samples). Without a buffer it plays nothing.
class DSoundInstance : public SoundInstance {
public:
    DSoundManager* manager;
    LPDIRECTSOUNDBUFFER sourceBuffer;
    LPDIRECTSOUNDBUFFER buffer = nullptr;
    uint8_t autoRelease = 0;
    uint8_t hasPlayed = 0;
    uint8_t released = 0;
    int soundId;
    int basePan = 0;
    double baseVolume = 1.0;
    int pan = 0;
    double volume = 1.0;
    uint32_t baseFrequency = 44100;

    DSoundInstance(DSoundManager* manager, int soundId, LPDIRECTSOUNDBUFFER sourceBuffer);
    ~DSoundInstance() override;

    void Release() override;
    void SetBaseVolume(double volume) override;
    void SetBasePan(int pan) override;
    void AdjustPitch(double semitones) override;
    void SetVolume(double volume) override;
    void SetPan(int pan) override;
    bool Play(bool looping, bool autoRelease) override;
    void Stop() override;
    bool IsPlaying() override;
    bool IsReleased() override;
    double GetVolume() override;

    void ApplyVolume();
    void ApplyPan();
};

// Linear volume 0..1 to DirectSound hundredths of a decibel; -10000 (silence) below -2000.
int32_t LinearToDSVolume(double volume);
