#pragma once
// Shared pieces of the music tests: the BASS stand-in on the offline mixer, and builders of
// small WAV files and tracker modules.
#include "tests/sound/SoundTestSupport.h"

#include "sound/BassInstance.h"
#include "sound/BassMusicInterface.h"

#include "platform/audio/Mixer.h"
#include "platform/win32/Modules.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace musictest {

// A 16-bit PCM WAV at 44100 Hz (the mix rate, so frames come out unresampled); samples
// interleaved.
inline std::string Wav(int channels, const std::vector<int16_t>& samples)
{
    std::string data;
    for (int16_t v : samples)
        soundtest::Put16(data, static_cast<uint16_t>(v));
    return soundtest::Riff(soundtest::FmtChunk(1, channels, 44100, 16) + soundtest::Chunk("data", data));
}

// Stereo frames of one constant value per side.
inline std::string ConstantWav(int16_t left, int16_t right, size_t frames)
{
    std::vector<int16_t> samples;
    for (size_t i = 0; i < frames; ++i) {
        samples.push_back(left);
        samples.push_back(right);
    }
    return Wav(2, samples);
}

// A four-channel "M.K." module of one order: channel 1 starts a looped square-wave sample on
// the first row and holds it for the whole pattern (about 7.7 s at the default tempo).
inline std::string TinyModule()
{
    std::string m(20, '\0');
    for (int i = 0; i < 31; ++i) {
        std::string sample(30, '\0');
        if (i == 0) {
            sample[23] = 32; // 32 words, big-endian
            sample[25] = 64; // full volume
            sample[29] = 32; // looped over its whole length
        } else {
            sample[29] = 1;
        }
        m += sample;
    }
    m += static_cast<char>(1); // one order
    m += static_cast<char>(127);
    m += std::string(128, '\0'); // order 0 plays pattern 0
    m += "M.K.";
    std::string cells(64 * 4 * 4, '\0');
    const int period = 428;
    cells[0] = static_cast<char>(period >> 8);
    cells[1] = static_cast<char>(period & 0xFF);
    cells[2] = 0x10; // sample 1, no effect
    m += cells;
    for (int i = 0; i < 64; ++i)
        m += static_cast<char>(i < 32 ? 100 : -100);
    return m;
}

inline double Rms(const std::vector<int16_t>& samples)
{
    if (samples.empty())
        return 0.0;
    double sum = 0;
    for (int16_t v : samples)
        sum += static_cast<double>(v) * v;
    return std::sqrt(sum / static_cast<double>(samples.size()));
}

// Mixes frames through the offline mixer; interleaved stereo.
inline std::vector<int16_t> Render(size_t frames)
{
    std::vector<int16_t> out(frames * 2);
    platform::audio::Mixer::Instance().Render(out.data(), frames);
    return out;
}

inline HWND TestWindow()
{
    return reinterpret_cast<HWND>(static_cast<intptr_t>(1));
}

// One music interface over the stand-in on the offline mixer.
class MusicTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::audio::Mixer::Instance().SetOffline(true);
        music = new BassMusicInterface(TestWindow());
    }
    void TearDown() override { delete music; }

    // Writes the file and loads it under the id.
    bool Load(int id, const std::string& name, const std::string& bytes)
    {
        return ovltest::WriteFile(name, bytes) && music->LoadMusic(id, name);
    }

    MusicInfo& Track(int id) { return music->tracks.at(id); }
    DWORD State(int id) { return gBassInstance->BASS_ChannelIsActive(Track(id).Handle()); }

    BassMusicInterface* music = nullptr;
};

} // namespace musictest
