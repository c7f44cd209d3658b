#pragma once
// Audio stand-in, the mixer: every sound of the program (DirectSound buffers, music channels)
// is summed here and played on one SDL audio device, 44100 Hz, 16-bit, stereo. The sources'
// state changes only under Lock(), which the audio callback takes too. The master gain (the
// winmm master volume) scales the whole mix. Offline mode (tests): no device is opened and
// audio advances only through Render, so results are deterministic.
// Not provided: other output formats, device choice, latency figures.
#include "platform/audio/MixerSource.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace platform::audio {

constexpr int kMixRate = 44100;
constexpr int kMixChannels = 2;

class Mixer {
public:
    using Guard = std::unique_lock<std::mutex>;

    static Mixer& Instance();

    // Device users (a DirectSound object, the music library) count here; the device opens with
    // the first and closes with the last. False when no device can be opened (offline mode
    // always succeeds). Never call these while holding Lock(): closing waits for the callback.
    bool AcquireDevice();
    void ReleaseDevice();
    bool IsDeviceOpen() const;

    Guard Lock();
    // Both need the guard of Lock(). Adding a source that is present does nothing.
    void Add(const Guard& guard, std::shared_ptr<MixerSource> source);
    void Remove(const Guard& guard, const MixerSource* source);
    bool Contains(const Guard& guard, const MixerSource* source) const;

    // Linear gain applied to the whole mix, 0..1.
    void SetMasterGain(double gain);
    double MasterGain() const;

    // Test hooks. Offline mode closes the device (reopened when it is left while users
    // remain). Render mixes `frames` frames into `out` (interleaved stereo) now.
    void SetOffline(bool offline);
    bool IsOffline() const;
    void Render(int16_t* out, size_t frames);

private:
    Mixer() = default;
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    static void Callback(void* user, uint8_t* stream, int length);
    static void CloseAtExit();
    bool OpenDevice();
    void CloseDevice();
    void MixLocked(int16_t* out, size_t frames);

    mutable std::mutex lock_;                // sources and their state
    std::vector<std::shared_ptr<MixerSource>> sources_;
    std::vector<float> scratch_;
    std::atomic<float> masterGain_{1.0f};

    mutable std::mutex deviceLock_;          // device users; never held by the callback
    uint32_t device_ = 0;
    int users_ = 0;
    bool offline_ = false;
    bool exitHookSet_ = false;
    // The process that opened the device: a forked child inherits the device's state but not
    // its audio thread, so it must leave the device alone when it exits.
    long openerProcess_ = 0;
};

} // namespace platform::audio
