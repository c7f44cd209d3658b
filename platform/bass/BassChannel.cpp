/*
 * Adds one decoder's sound to the mixer's stereo sum, converting the rate and applying volume, pan
 * and the shared gains. Mix takes source frames through Pull, which refills a block from the
 * decoder and rewinds it when looping, and interpolates between two neighbouring frames. Mix acts
 * only in the playing state, which Play sets and Stop, Pause or the end of the data leaves. A
 * rewind or seek from outside also empties the resampler, so no frames from the old place are
 * heard.
 */
#include "platform/bass/BassChannel.h"

#include "platform/audio/Mixer.h"
#include "platform/bass/Bass.h"

namespace platform::bass {

namespace {
constexpr size_t kDecodeFrames = 1024;
constexpr uint64_t kOne = uint64_t{1} << 32;
} // namespace

// The rate comes from decoder_ because the parameter has been moved from by then, which relies on
// decoder_ being declared before frequency_. The output settings are held by reference and must
// outlive the channel.
BassChannel::BassChannel(Kind kind, std::unique_ptr<StreamDecoder> decoder, DWORD flags, const BassOutput& output)
    : kind_(kind), decoder_(std::move(decoder)), output_(output), looping_((flags & BASS_SAMPLE_LOOP) != 0),
      frequency_(decoder_->Rate())
{
    decoded_.resize(kDecodeFrames * static_cast<size_t>(decoder_->Channels()));
}

bool BassChannel::Play(bool restart)
{
    // A channel stopped midway resumes, but one that ended has no frames left and must rewind. If
    // the rewind fails, the state and the buffered frames stay as they were.
    if (restart || ended_) {
        if (!decoder_->Rewind()) {
            return false;
        }
        ResetResampler();
        ended_ = false;
    }
    state_ = State::Playing;
    return true;
}

void BassChannel::Stop()
{
    state_ = State::Stopped; // the position stays where it is
}

bool BassChannel::Pause()
{
    if (state_ != State::Playing) {
        return false;
    }
    state_ = State::Paused;
    return true;
}

DWORD BassChannel::ActiveState() const
{
    switch (state_) {
    case State::Playing:
        return BASS_ACTIVE_PLAYING;
    case State::Paused:
        return BASS_ACTIVE_PAUSED;
    default:
        return BASS_ACTIVE_STOPPED;
    }
}

bool BassChannel::SetAttributes(int frequency, int volume, int pan)
{
    const bool frequencyOk = frequency == -1 || frequency == 0 || (frequency >= 100 && frequency <= 100000);
    const bool volumeOk = volume >= 0 && volume <= 100;
    const bool panOk = pan == -101 || (pan >= -100 && pan <= 100);
    // Volume has no keep value, so passing -1 for it refuses the whole call.
    if (!frequencyOk || !volumeOk || !panOk) {
        return false;
    }
    if (frequency == 0) {
        frequency_ = decoder_->Rate();
    } else if (frequency != -1) {
        frequency_ = frequency;
    }
    volume_ = volume;
    if (pan != -101) {
        pan_ = pan;
    }
    return true;
}

bool BassChannel::SetPosition(uint64_t position)
{
    if (!decoder_->SetPosition(position)) {
        return false;
    }
    ResetResampler();
    ended_ = false;
    return true;
}

void BassChannel::SetFlags(DWORD flags)
{
    looping_ = (flags & BASS_SAMPLE_LOOP) != 0;
}

bool BassChannel::SetAmplify(DWORD amplify)
{
    if (amplify > 100) {
        return false;
    }
    amplify_ = static_cast<int>(amplify);
    return true;
}

void BassChannel::ResetResampler()
{
    decodedFrames_ = 0;
    decodedAt_ = 0;
    primed_ = false;
    havePrevious_ = false;
    haveNext_ = false;
    phase_ = 0;
}

bool BassChannel::Pull(float frame[2])
{
    if (decodedAt_ == decodedFrames_) {
        decodedAt_ = 0;
        decodedFrames_ = decoder_->Read(decoded_.data(), kDecodeFrames);
        // Reading again at once joins the loop without a gap, even between the two interpolated
        // frames. It is tried once, so a decoder that yields nothing ends the channel instead of
        // spinning here.
        if (decodedFrames_ == 0 && looping_ && decoder_->Rewind()) {
            decodedFrames_ = decoder_->Read(decoded_.data(), kDecodeFrames);
        }
        if (decodedFrames_ == 0) {
            return false;
        }
    }
    const int channels = decoder_->Channels();
    const float* p = decoded_.data() + decodedAt_ * static_cast<size_t>(channels);
    frame[0] = p[0];
    frame[1] = channels == 2 ? p[1] : p[0];
    ++decodedAt_;
    return true;
}

bool BassChannel::Mix(float* mix, size_t frames)
{
    if (state_ != State::Playing) {
        return false;
    }
    if (!output_.started) {
        return true; // the output is stopped: the channel holds its place
    }
    if (!primed_) {
        havePrevious_ = Pull(previous_);
        haveNext_ = havePrevious_ && Pull(next_);
        primed_ = true;
    }
    const float global = kind_ == Kind::Music ? output_.musicGain * (amplify_ / 50.0f) : output_.streamGain;
    const float gain = volume_ / 100.0f * global;
    // Pan only lowers the far side: at pan 50 the left gets half the gain and the right keeps all
    // of it.
    const float left = pan_ > 0 ? gain * (100 - pan_) / 100.0f : gain;
    const float right = pan_ < 0 ? gain * (100 + pan_) / 100.0f : gain;
    // For 22050 Hz into a 44100 Hz mix the step is half of kOne, so each source frame covers two
    // output frames, the second halfway to its neighbour.
    const uint64_t step = (static_cast<uint64_t>(frequency_) << 32) / audio::kMixRate;

    for (size_t i = 0; i < frames && havePrevious_; ++i) {
        float l = previous_[0];
        float r = previous_[1];
        if (haveNext_ && phase_ != 0) {
            const float frac = static_cast<float>(phase_) * (1.0f / 4294967296.0f);
            l += (next_[0] - l) * frac;
            r += (next_[1] - r) * frac;
        }
        mix[2 * i] += l * left;
        mix[2 * i + 1] += r * right;
        phase_ += step;
        // A step above kOne can pass several source frames per output frame. When the data runs
        // out haveNext_ drops first, so the last frame still sounds, uninterpolated, before
        // havePrevious_ ends the channel.
        while (phase_ >= kOne && havePrevious_) {
            phase_ -= kOne;
            previous_[0] = next_[0];
            previous_[1] = next_[1];
            havePrevious_ = haveNext_;
            haveNext_ = haveNext_ && Pull(next_);
        }
    }
    if (!havePrevious_) {
        // Played to its end (a looping channel only ends when its decoder fails).
        state_ = State::Stopped;
        ended_ = true;
        return false;
    }
    return true;
}

} // namespace platform::bass
