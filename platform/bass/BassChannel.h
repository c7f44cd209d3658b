#pragma once
// BASS stand-in, one channel (a stream or a module) as the mixer plays it: its play state,
// volume, pan and frequency, and a linear resampler from the decoder's rate to the mix rate.
// Every call needs the mixer's lock.
#include "platform/audio/MixerSource.h"
#include "platform/bass/StreamDecoder.h"
#include "platform/win32/WinTypes.h"

#include <memory>
#include <vector>

namespace platform::bass {

// What every channel shares: whether the output runs, and the global volumes (0..1).
struct BassOutput {
    bool started = false;
    float streamGain = 1.0f;
    float musicGain = 1.0f;
};

class BassChannel : public audio::MixerSource {
public:
    enum class Kind { Stream, Music };

    BassChannel(Kind kind, std::unique_ptr<StreamDecoder> decoder, DWORD flags, const BassOutput& output);

    Kind GetKind() const { return kind_; }
    // From the start when asked or when it had played to its end; else from where it is.
    bool Play(bool restart);
    void Stop();
    bool Pause(); // false when it is not playing
    DWORD ActiveState() const;
    bool IsPlaying() const { return state_ == State::Playing; }
    // -1 keeps the frequency (0: the decoder's own rate), -101 keeps the pan; everything is
    // checked before anything changes.
    bool SetAttributes(int frequency, int volume, int pan);
    bool SetPosition(uint64_t position);
    void SetFlags(DWORD flags);
    bool SetAmplify(DWORD amplify);

    bool Mix(float* mix, size_t frames) override;

private:
    enum class State { Stopped, Playing, Paused };

    void ResetResampler();
    bool Pull(float frame[2]);

    Kind kind_;
    std::unique_ptr<StreamDecoder> decoder_;
    const BassOutput& output_;
    State state_ = State::Stopped;
    bool ended_ = false;
    bool looping_;
    int volume_ = 100;
    int pan_ = 0;
    int frequency_;
    int amplify_ = 50;

    // Resampler: the two source frames around the read point, and its phase (32.32).
    std::vector<float> decoded_;
    size_t decodedFrames_ = 0;
    size_t decodedAt_ = 0;
    bool primed_ = false;
    bool havePrevious_ = false;
    bool haveNext_ = false;
    float previous_[2] = {0, 0};
    float next_[2] = {0, 0};
    uint64_t phase_ = 0;
};

} // namespace platform::bass
