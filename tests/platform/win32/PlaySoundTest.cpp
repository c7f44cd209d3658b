/*
 * Plays generated WAV files through PlaySoundA and judges the outcome by rendering the shared
 * mixer and looking for samples other than zero. Rendering also moves playback forward, so the
 * order and length of the Audible calls are part of what is tested.
 */
#include "platform/audio/Mixer.h"
#include "platform/win32/PlaySound.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// An 8-bit mono WAV of a square wave.
std::string SquareWav(int samples)
{
    // Both helpers emit the lowest byte first, as WAV requires, whatever the byte order of the
    // host.
    auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    std::string data;
    // Ten samples low, ten high: 0 to 9 give 0x20 and 10 to 19 give 0xE0, on either side of 0x80,
    // the silent level of unsigned 8-bit sound.
    for (int i = 0; i < samples; ++i)
        data += static_cast<char>((i / 10) % 2 ? 0xE0 : 0x20);
    // PCM, one channel, 22050 frames and as many bytes a second, one byte a frame, 8 bits: 16
    // bytes in all.
    std::string fmt = u16(1) + u16(1) + u32(22050) + u32(22050) + u16(1) + u16(8);
    std::string body = "WAVE" + std::string("fmt ") + u32(16) + fmt + "data" + u32(static_cast<uint32_t>(data.size())) + data;
    // The RIFF size leaves out its own 8-byte header: 2205 samples give 36 + 2205 = 2241.
    return "RIFF" + u32(static_cast<uint32_t>(body.size())) + body;
}

bool Audible(size_t frames)
{
    std::vector<int16_t> out(frames * 2);
    platform::audio::Mixer::Instance().Render(out.data(), frames);
    for (int16_t s : out)
        if (s != 0)
            return true;
    return false;
}

TEST(PlaySoundTest, PlaysAWavFileThroughTheMixer)
{
    ovltest::ScopedMixerMode offline(true);
    ASSERT_TRUE(ovltest::WriteFile("sounds/Click.wav", SquareWav(2205)));
    // The file was written as Click.wav in a folder reached by a slash; case and separator differ
    // here on purpose.
    EXPECT_TRUE(PlaySoundA("sounds\\click.WAV", nullptr, SND_ASYNC));
    EXPECT_TRUE(Audible(256));
    EXPECT_TRUE(PlaySoundA(nullptr, nullptr, 0)); // stops it
    EXPECT_FALSE(Audible(256));

    // Played to its end, it leaves the mixer.
    EXPECT_TRUE(PlaySoundA("sounds/Click.wav", nullptr, SND_ASYNC | SND_FILENAME));
    // 2205 samples at 22050 Hz last 0.1 s, which must reach past output frame 2000 and be over by
    // frame 4000.
    EXPECT_TRUE(Audible(2000));
    EXPECT_TRUE(Audible(2000));
    EXPECT_FALSE(Audible(2000));
}

TEST(PlaySoundTest, MissingFilesAndWindowsPathsPlayNothing)
{
    ovltest::ScopedMixerMode offline(true);
    // A relative file that a mapped drive path would hit must not be played.
    ASSERT_TRUE(ovltest::WriteFile("c:/windows/media/Windows XP Menu Command.wav", SquareWav(100)));
    ASSERT_TRUE(ovltest::WriteFile("notsound.wav", "RIFF nonsense"));
    const char* const names[] = {
        "c:\\windows\\media\\Windows XP Menu Command.wav",
        "C:/windows/media/Windows XP Menu Command.wav",
        "\\\\server\\share\\a.wav",
        "missing.wav",
        "notsound.wav",
        "sounds",
    };
    for (const char* name : names) {
        EXPECT_FALSE(PlaySoundA(name, nullptr, SND_ASYNC)) << name;
        // Rendering catches a sound that was started although the call reported failure.
        EXPECT_FALSE(Audible(64)) << name;
    }
}

} // namespace
