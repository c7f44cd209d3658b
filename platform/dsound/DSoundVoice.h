#pragma once
// DirectSound stand-in, the playing side of one buffer: reads the (shared) PCM samples at the
// buffer's frequency, interpolating linearly, and adds them with the volume and pan gains
// into the mix. Every call needs the mixer's lock.
#include "platform/audio/MixerSource.h"
#include "platform/win32/WinTypes.h"

#include <cstdint>
#include <memory>

namespace platform::dsound {

// A buffer's sample memory, shared by the buffer and its duplicates.
struct SampleMemory {
    std::unique_ptr<BYTE[]> bytes;
    DWORD size = 0;
};

class DSoundVoice : public audio::MixerSource {
public:
    DSoundVoice(std::shared_ptr<SampleMemory> samples, int channels, int bits);

    void SetFrequency(DWORD frequency);
    // Volume and pan in hundredths of a decibel; -10000 is silence.
    void SetGains(LONG volume, LONG pan);
    void Play(bool looping);
    void Stop();
    bool IsPlaying() const { return playing_; }
    bool IsLooping() const { return looping_; }
    // A byte offset, taken down to a whole frame.
    void SetPosition(DWORD byteOffset);

    bool Mix(float* mix, size_t frames) override;

private:
    float Sample(uint64_t frame, int channel) const;

    std::shared_ptr<SampleMemory> samples_;
    int channels_;
    int bits_;
    uint64_t frameCount_;
    uint64_t position_ = 0; // in frames, 32.32 fixed point
    uint64_t step_ = 0;     // source frames per mixed frame, 32.32
    float gainLeft_ = 1.0f;
    float gainRight_ = 1.0f;
    bool playing_ = false;
    bool looping_ = false;
};

} // namespace platform::dsound
