/*
 * Sums the registered sources into 16-bit stereo, for an SDL device or for a caller of Render;
 * both paths end in MixLocked, which also drops finished sources. Two locks split the state: lock_
 * guards the source list and is taken by the audio callback, while deviceLock_ guards the user
 * count, offline flag and device. Closing the device waits for a running callback, so a thread
 * holding lock_ must not enter the device half.
 */
#include "platform/audio/Mixer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unistd.h>

namespace platform::audio {

namespace {
// Bounds the scratch buffer to 512 x 2 floats; a full device buffer of 1024 frames takes two
// passes.
constexpr size_t kChunkFrames = 512;
constexpr int kDeviceFrames = 1024;
} // namespace

Mixer& Mixer::Instance()
{
    // Never destroyed: the audio callback may still run while the process's statics go away.
    static Mixer* mixer = new Mixer;
    return *mixer;
}

bool Mixer::AcquireDevice()
{
    std::lock_guard<std::mutex> device(deviceLock_);
    // Offline users are still counted, so that SetOffline(false) knows whether to open a device
    // for them.
    if (users_ == 0 && !offline_ && !OpenDevice()) {
        return false;
    }
    ++users_;
    return true;
}

void Mixer::ReleaseDevice()
{
    std::lock_guard<std::mutex> device(deviceLock_);
    if (users_ == 0) {
        return;
    }
    if (--users_ == 0) {
        CloseDevice();
    }
}

bool Mixer::IsDeviceOpen() const
{
    std::lock_guard<std::mutex> device(deviceLock_);
    return device_ != 0;
}

Mixer::Guard Mixer::Lock()
{
    return Guard(lock_);
}

void Mixer::Add(const Guard& guard, std::shared_ptr<MixerSource> source)
{
    if (source && !Contains(guard, source.get())) {
        sources_.push_back(std::move(source));
    }
}

// Drops only the mixer's own reference; a source that is not present is ignored.
void Mixer::Remove(const Guard&, const MixerSource* source)
{
    auto it = std::find_if(sources_.begin(), sources_.end(),
                           [source](const std::shared_ptr<MixerSource>& s) { return s.get() == source; });
    if (it != sources_.end()) {
        sources_.erase(it);
    }
}

bool Mixer::Contains(const Guard&, const MixerSource* source) const
{
    return std::any_of(sources_.begin(), sources_.end(),
                       [source](const std::shared_ptr<MixerSource>& s) { return s.get() == source; });
}

void Mixer::SetMasterGain(double gain)
{
    // Atomic, so the gain can change without either lock; a mix under way picks it up at its next
    // MixLocked call.
    masterGain_.store(static_cast<float>(std::clamp(gain, 0.0, 1.0)));
}

double Mixer::MasterGain() const
{
    return masterGain_.load();
}

void Mixer::SetOffline(bool offline)
{
    std::lock_guard<std::mutex> device(deviceLock_);
    if (offline == offline_) {
        return;
    }
    offline_ = offline;
    if (offline) {
        CloseDevice();
    } else if (users_ > 0) {
        OpenDevice();
    }
}

bool Mixer::IsOffline() const
{
    std::lock_guard<std::mutex> device(deviceLock_);
    return offline_;
}

void Mixer::Render(int16_t* out, size_t frames)
{
    Guard guard = Lock();
    MixLocked(out, frames);
}

void Mixer::Callback(void* user, uint8_t* stream, int length)
{
    Mixer* mixer = static_cast<Mixer*>(user);
    Guard guard = mixer->Lock();
    // SDL gives the length in bytes, at four bytes a frame: 4096 bytes are 1024 frames.
    mixer->MixLocked(reinterpret_cast<int16_t*>(stream),
                     static_cast<size_t>(length) / (sizeof(int16_t) * kMixChannels));
}

void Mixer::CloseAtExit()
{
    Mixer& mixer = Instance();
    // A forked child would wait for ever on a lock of the parent's audio thread.
    if (mixer.openerProcess_ != static_cast<long>(getpid()))
        return;
    std::lock_guard<std::mutex> device(mixer.deviceLock_);
    mixer.CloseDevice();
}

bool Mixer::OpenDevice()
{
    if (device_ != 0) {
        return true;
    }
    // SDL counts initialisations of a subsystem, so this one is paired with a quit, either on the
    // failure path below or in CloseDevice.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return false;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = kMixRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = kMixChannels;
    wanted.samples = kDeviceFrames;
    wanted.callback = &Mixer::Callback;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to whatever the hardware wants.
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (id == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    device_ = id;
    openerProcess_ = static_cast<long>(getpid());
    if (!exitHookSet_) {
        // The callback must stop before the decoders' libraries tear down their statics.
        exitHookSet_ = true;
        // Exit handlers run in reverse order of registration. The flag keeps this to one handler
        // however often the device is reopened.
        std::atexit(&Mixer::CloseAtExit);
    }
    // SDL opens a device paused; the callback starts only now, when the fields above are set.
    SDL_PauseAudioDevice(id, 0);
    return true;
}

void Mixer::CloseDevice()
{
    if (device_ == 0) {
        return;
    }
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void Mixer::MixLocked(int16_t* out, size_t frames)
{
    if (scratch_.size() < kChunkFrames * kMixChannels) {
        scratch_.resize(kChunkFrames * kMixChannels);
    }
    // Read once, so that all chunks of one call use the same gain.
    const float master = masterGain_.load();
    while (frames > 0) {
        const size_t n = std::min(frames, kChunkFrames);
        float* mix = scratch_.data();
        std::fill(mix, mix + n * kMixChannels, 0.0f);
        for (size_t i = 0; i < sources_.size();) {
            if (sources_[i]->Mix(mix, n)) {
                ++i;
            } else {
                // The index stays put because the next source has moved into this slot. What the
                // finished source added in its last call is still played.
                sources_.erase(sources_.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        for (size_t i = 0; i < n * kMixChannels; ++i) {
            // Loud sums are cut off, not wrapped: 40000 at full gain becomes 32767.
            const float v = std::clamp(mix[i] * master, -32768.0f, 32767.0f);
            out[i] = static_cast<int16_t>(std::lrint(v));
        }
        out += n * kMixChannels;
        frames -= n;
    }
}

} // namespace platform::audio
