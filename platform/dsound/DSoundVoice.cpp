/*
 * Resamples PCM frames to the mixer's rate and adds them to an interleaved stereo float mix. The
 * setters turn frequency, levels and byte offsets into a 32.32 step, two gains and a 32.32
 * position, which Mix reads and advances. Play and Stop leave the position alone, so a stopped
 * voice resumes where it was.
 */
#include "platform/dsound/DSoundVoice.h"

#include "platform/audio/Mixer.h"
#include "platform/dsound/DSound.h"

#include <cmath>
#include <cstring>

namespace platform::dsound {

namespace {

// 10^(v/2000) for a level in hundredths of a decibel; the lowest level is silence.
double LevelGain(LONG hundredthsDb)
{
    return hundredthsDb <= DSBVOLUME_MIN ? 0.0 : std::pow(10.0, hundredthsDb / 2000.0);
}

} // namespace

DSoundVoice::DSoundVoice(std::shared_ptr<SampleMemory> samples, int channels, int bits)
    : samples_(std::move(samples)), channels_(channels), bits_(bits)
{
    const DWORD blockAlign = static_cast<DWORD>(channels_ * bits_ / 8);
    frameCount_ = samples_->size / blockAlign;
}

void DSoundVoice::SetFrequency(DWORD frequency)
{
    // Widened first, as the shift needs 64 bits; half of kMixRate gives 0x80000000, half a source
    // frame per mixed one.
    step_ = (static_cast<uint64_t>(frequency) << 32) / audio::kMixRate;
}

void DSoundVoice::SetGains(LONG volume, LONG pan)
{
    const double gain = LevelGain(volume);
    // The quieter side is attenuated by the same law as the volume.
    gainLeft_ = static_cast<float>(pan > 0 ? gain * LevelGain(-pan) : gain);
    gainRight_ = static_cast<float>(pan < 0 ? gain * LevelGain(pan) : gain);
}

void DSoundVoice::Play(bool looping)
{
    looping_ = looping;
    // Without a whole frame it stays stopped, so Mix never reads a sample or takes a remainder by
    // zero.
    playing_ = frameCount_ > 0;
}

void DSoundVoice::Stop()
{
    playing_ = false;
}

void DSoundVoice::SetPosition(DWORD byteOffset)
{
    const DWORD blockAlign = static_cast<DWORD>(channels_ * bits_ / 8);
    position_ = static_cast<uint64_t>(byteOffset / blockAlign) << 32;
}

float DSoundVoice::Sample(uint64_t frame, int channel) const
{
    const BYTE* p = samples_->bytes.get() + frame * static_cast<uint64_t>(channels_ * bits_ / 8);
    if (bits_ == 8) {
        // Unsigned 8-bit is centred on 128 and scaled to the 16-bit range: 0 becomes -32768, 255
        // becomes 32512.
        return static_cast<float>((static_cast<int>(p[channel]) - 128) * 256);
    }
    int16_t value;
    std::memcpy(&value, p + channel * 2, sizeof(value));
    return static_cast<float>(value);
}

bool DSoundVoice::Mix(float* mix, size_t frames)
{
    if (!playing_) {
        return false;
    }
    const uint64_t end = frameCount_ << 32;
    for (size_t i = 0; i < frames; ++i) {
        const uint64_t frame = position_ >> 32;
        const float frac = static_cast<float>(position_ & 0xFFFFFFFFu) * (1.0f / 4294967296.0f);
        // After the last frame a loop blends into frame 0, while a one-shot holds the last frame
        // instead of reading beyond the samples.
        const uint64_t next = frame + 1 < frameCount_ ? frame + 1 : (looping_ ? 0 : frame);
        const int right = channels_ == 2 ? 1 : 0;
        const float l0 = Sample(frame, 0);
        const float r0 = Sample(frame, right);
        const float l = frac == 0.0f ? l0 : l0 + (Sample(next, 0) - l0) * frac;
        const float r = frac == 0.0f ? r0 : r0 + (Sample(next, right) - r0) * frac;
        mix[2 * i] += l * gainLeft_;
        mix[2 * i + 1] += r * gainRight_;

        position_ += step_;
        if (position_ >= end) {
            if (!looping_) {
                // Mixed to its end: the buffer reports stopped at once, rewound.
                playing_ = false;
                position_ = 0;
                return false;
            }
            // The remainder keeps the overshoot, so the pitch holds across the seam: with 10
            // frames, 10.5 becomes 0.5.
            position_ %= end;
        }
    }
    return true;
}

} // namespace platform::dsound
