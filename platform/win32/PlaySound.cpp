/*
 * Plays one WAV file at a time by decoding it whole into memory and handing it to the shared mixer
 * as a source. PlaySoundA stops the current sound, checks and decodes the new file, makes sure the
 * audio device is held, then adds the source and remembers it in gPlaying for the next call to
 * remove. gMutex is held for the entire call, including the synchronous wait, so a second caller
 * waits until the first returns. The mixer lock is taken inside gMutex, an order to keep.
 */
#include "platform/win32/PlaySound.h"
#include "platform/audio/Mixer.h"
#include "platform/win32/PathMap.h"

#include <SDL.h>

#include <cctype>
#include <chrono>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

class WaveSource : public platform::audio::MixerSource {
public:
    explicit WaveSource(std::vector<int16_t> samples) : samples_(std::move(samples)) {}

    bool Mix(float* mix, size_t frames) override
    {
        size_t wanted = frames * platform::audio::kMixChannels;
        // position_ never passes the end, so the subtraction cannot wrap; the last block may be
        // shorter than the one asked for.
        size_t n = std::min(wanted, samples_.size() - position_);
        for (size_t i = 0; i < n; ++i)
            mix[i] += samples_[position_ + i];
        position_ += n;
        return position_ < samples_.size();
    }

    double Seconds() const
    {
        // Samples count both channels: 88200 samples at 44100 frames of two channels last one
        // second.
        return static_cast<double>(samples_.size()) / (platform::audio::kMixRate * platform::audio::kMixChannels);
    }

private:
    std::vector<int16_t> samples_;
    size_t position_ = 0;
};

std::mutex gMutex;
std::shared_ptr<WaveSource> gPlaying;
bool gDeviceHeld = false;

bool IsWindowsOnlyPath(const char* path)
{
    // The tests stop at the first character of an empty string, so path[1] is not read past its
    // end.
    return (std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':') ||
           (path[0] == '\\' && path[1] == '\\');
}

// The file as 44.1 kHz 16-bit stereo, the mixer's format; empty when it cannot be read.
std::vector<int16_t> Decode(const std::string& path)
{
    std::vector<int16_t> out;
    SDL_AudioSpec spec;
    Uint8* data = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(path.c_str(), &spec, &data, &length))
        return out;
    SDL_AudioStream* stream = SDL_NewAudioStream(spec.format, spec.channels, spec.freq, AUDIO_S16SYS,
                                                 platform::audio::kMixChannels, platform::audio::kMixRate);
    // The flush pushes out samples the converter still holds back; without it the end of a
    // resampled sound could be missing.
    if (stream && SDL_AudioStreamPut(stream, data, static_cast<int>(length)) == 0 && SDL_AudioStreamFlush(stream) == 0) {
        int available = SDL_AudioStreamAvailable(stream);
        out.resize(static_cast<size_t>(available) / sizeof(int16_t));
        int got = SDL_AudioStreamGet(stream, out.data(), available);
        // Trims to what was really delivered; an error leaves the vector empty, which the caller
        // treats as a failed read.
        out.resize(got > 0 ? static_cast<size_t>(got) / sizeof(int16_t) : 0);
    }
    if (stream)
        SDL_FreeAudioStream(stream);
    SDL_FreeWAV(data);
    return out;
}

void Stop()
{
    auto& mixer = platform::audio::Mixer::Instance();
    auto guard = mixer.Lock();
    if (gPlaying)
        mixer.Remove(guard, gPlaying.get());
    gPlaying.reset();
}

} // namespace

BOOL PlaySoundA(LPCSTR sound, HMODULE, DWORD flags)
{
    std::lock_guard<std::mutex> lock(gMutex);
    // Runs before any check, so a call that then fails has still silenced the previous sound.
    Stop();
    if (!sound)
        return TRUE;
    if (IsWindowsOnlyPath(sound))
        return FALSE;
    std::string path = platform::MapPath(sound);
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return FALSE;
    std::vector<int16_t> samples = Decode(path);
    if (samples.empty())
        return FALSE;
    auto& mixer = platform::audio::Mixer::Instance();
    // The device stays ours once a sound played: the mixer closes it with its last user.
    if (!gDeviceHeld)
        gDeviceHeld = mixer.AcquireDevice();
    if (!gDeviceHeld)
        return FALSE;
    auto source = std::make_shared<WaveSource>(std::move(samples));
    double seconds = source->Seconds();
    {
        auto guard = mixer.Lock();
        mixer.Add(guard, source);
    }
    gPlaying = source;
    if (!(flags & SND_ASYNC)) {
        // Waits for the sound, but never longer than it lasts (an offline mixer never plays).
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds + 0.1);
        // The mixer lock is taken afresh in each round and released before the sleep, so that
        // mixing can go on. A one-second sound is waited for about 1.1 seconds at most.
        for (;;) {
            {
                auto guard = mixer.Lock();
                if (!mixer.Contains(guard, source.get()))
                    break;
            }
            if (std::chrono::steady_clock::now() >= end)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    return TRUE;
}
