/*
 * Drives the BASS audio calls and judges them by the samples that come out as well as by return
 * values and error codes. Sounds are built in memory as WAV or tracker-module bytes, loaded,
 * started, and then pulled out of the shared Mixer; each pull moves playback on, so the order and
 * size of the Render calls matter within a test. The fixture keeps the mixer offline and pairs
 * BASS_Init with BASS_Free, because library and mixer are shared by the whole process. Separate
 * tests run a real mixing thread and look at the entries exported by the module.
 */
#include "platform/audio/Mixer.h"
#include "platform/bass/Bass.h"
#include "platform/win32/Modules.h"
#include "platform/winmm/MixerFunctions.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::audio::Mixer;

// Pulls the next frames from the mixer. A frame is a left and a right sample, so n frames give 2n
// values: frame 99 has its left at index 198 and its right at 199. Successive calls carry on where
// the last one ended.
std::vector<int16_t> Render(size_t frames)
{
    std::vector<int16_t> out(frames * 2);
    Mixer::Instance().Render(out.data(), frames);
    return out;
}

// Root mean square, a measure of loudness that does not depend on phase. The start index counts
// samples, not frames: 2000 skips the first 1000 stereo frames. With nothing left after it the
// result is 0, which avoids dividing by zero.
double Rms(const std::vector<int16_t>& samples, size_t from = 0)
{
    // Summed as double, because two squares of -32768 already exceed a 32-bit integer.
    double sum = 0;
    for (size_t i = from; i < samples.size(); ++i) {
        sum += static_cast<double>(samples[i]) * samples[i];
    }
    return samples.size() > from ? std::sqrt(sum / static_cast<double>(samples.size() - from)) : 0.0;
}

// Low byte first, as RIFF fields are stored: 44100 is 0xAC44 and becomes 44 AC 00 00.
void Put32(std::string& s, uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        s += static_cast<char>((v >> (8 * i)) & 0xFF);
    }
}

void Put16(std::string& s, uint16_t v)
{
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
}

// Builds a WAV with the plain 44-byte header. Samples are always passed as 16-bit values,
// interleaved by channel, and are reduced here when 8 bits are asked for. The format tag lands at
// byte 20 and the channel count at byte 22, offsets that the bad-data test patches, so the header
// layout must stay as it is.
std::string Wav(int channels, int bits, uint32_t rate, const std::vector<int16_t>& samples)
{
    std::string data;
    for (int16_t v : samples) {
        if (bits == 8) {
            // 8-bit WAV data is unsigned with silence at 128. The high byte is kept and shifted
            // up: 0 becomes 128, 127 * 256 becomes 255 and -128 * 256 becomes 0.
            data += static_cast<char>((v >> 8) + 128);
        } else {
            Put16(data, static_cast<uint16_t>(v));
        }
    }
    std::string s = "RIFF";
    // The RIFF size counts what follows it: 4 bytes of WAVE, 24 of the format chunk and 8 of the
    // data chunk's header make 36, plus the data.
    Put32(s, static_cast<uint32_t>(36 + data.size()));
    s += "WAVEfmt ";
    Put32(s, 16);
    // Format tag 1 means uncompressed PCM.
    Put16(s, 1);
    Put16(s, static_cast<uint16_t>(channels));
    Put32(s, rate);
    // Bytes per second; 44100 Hz in 16-bit stereo gives 176400. The next field is the size of one
    // frame, 4 bytes in that case.
    Put32(s, rate * static_cast<uint32_t>(channels * bits / 8));
    Put16(s, static_cast<uint16_t>(channels * bits / 8));
    Put16(s, static_cast<uint16_t>(bits));
    s += "data";
    Put32(s, static_cast<uint32_t>(data.size()));
    return s + data;
}

// Sample i has the value i, so a rendered value tells the playback position directly. That holds
// up to 32768 samples, after which the 16-bit value wraps.
std::vector<int16_t> Ramp(size_t n)
{
    std::vector<int16_t> r(n);
    for (size_t i = 0; i < n; ++i) {
        r[i] = static_cast<int16_t>(i);
    }
    return r;
}

// A four-channel tracker module written byte by byte: one looped square-wave sample, played
// on channel 1 at the first row of every pattern (the second pattern at a quarter of the
// volume), speed 1, 64 rows each: two orders take 2.56 s.
std::string TinyModule(int orders = 2)
{
    // The title takes 20 bytes, the 31 sample records 930, the two bytes for order count and
    // restart 2, and the order table 128. That puts the M.K. tag at byte 1080, where loaders look
    // for it.
    std::string m(20, '\0');
    for (int i = 0; i < 31; ++i) {
        std::string sample(30, '\0');
        if (i == 0) {
            sample[22] = 0;
            sample[23] = 32; // length in words, big-endian
            sample[25] = 64; // volume
            sample[29] = 32; // loop length in words: the whole sample
        } else {
            // An unused sample keeps length 0 and a loop length of one word, the usual mark in
            // this format for no loop.
            sample[29] = 1;
        }
        m += sample;
    }
    m += static_cast<char>(orders);
    m += static_cast<char>(127);
    std::string table(128, '\0');
    for (int i = 0; i < orders; ++i) {
        // Orders alternate between patterns 0 and 1.
        table[static_cast<size_t>(i)] = static_cast<char>(i % 2);
    }
    m += table;
    m += "M.K.";
    // The number of patterns must fit the highest entry in the order table, since loaders derive
    // it from there. With a single order only pattern 0 is written; an extra one would be read as
    // sample data.
    for (int pattern = 0; pattern < (orders > 1 ? 2 : 1); ++pattern) {
        // 64 rows of 4 channels with 4 bytes for each cell, 1024 bytes in all.
        std::string cells(64 * 4 * 4, '\0');
        const int period = 428;
        // The period 428 is 0x1AC, split into 0x01 and 0xAC.
        cells[0] = static_cast<char>(period >> 8); // sample 1: high nibble 0
        cells[1] = static_cast<char>(period & 0xFF);
        cells[2] = static_cast<char>(0x10 | (pattern == 0 ? 0xF : 0xC)); // sample low nibble 1
        cells[3] = static_cast<char>(pattern == 0 ? 0x01 : 0x10);        // speed 1, or volume 16
        if (pattern == 1) {
            // A cell holds one effect, and channel 1 uses its own for the volume here. Channel 2
            // therefore sets the speed, so that the pattern also runs at speed 1 when playback
            // jumps straight to it.
            cells[4 * 1 + 2] = 0x0F; // channel 2: speed 1
            cells[4 * 1 + 3] = 0x01;
        }
        m += cells;
    }
    // One cycle of a square wave in signed 8-bit samples: 32 high and 32 low, matching the 32
    // words declared above.
    for (int i = 0; i < 64; ++i) {
        m += static_cast<char>(i < 32 ? 100 : -100);
    }
    return m;
}

// The top bit of the low 32 marks a position as an order. Order 1 becomes 0x80000001, which is
// negative as a signed 32-bit value and so widens to 0xFFFFFFFF80000001. Only 16 bits of the order
// are kept.
QWORD OrderPosition(int order)
{
    // As the binding builds it: the 32-bit value widened with its sign.
    return static_cast<QWORD>(static_cast<int64_t>(static_cast<int32_t>(0x80000000u | (order & 0xFFFF))));
}

// The library's global volumes and the system master volume outlive BASS_Free: set back to full.
void RestoreFullVolumes()
{
    BASS_SetConfig(BASS_CONFIG_GVOL_STREAM, 10000);
    BASS_SetConfig(BASS_CONFIG_GVOL_MUSIC, 10000);
    HMIXER mixer = nullptr;
    if (mixerOpen(&mixer, 0, 0, 0, 0) == MMSYSERR_NOERROR) {
        MIXERCONTROLDETAILS_UNSIGNED value{65535};
        // Addresses control 1 with a single channel, so one value applies to all channels of the
        // line; 65535 is full volume.
        MIXERCONTROLDETAILS details{sizeof(details), 1, 1, {nullptr}, sizeof(value), &value};
        mixerSetControlDetails(reinterpret_cast<HMIXEROBJ>(mixer), &details, MIXER_OBJECTF_HMIXER);
        mixerClose(mixer);
    }
}

// Fixture that starts the library for each test and frees it afterwards. Stream and Music keep
// their own copy of the bytes, so a temporary string can be passed, and the copies are destroyed
// only after TearDown has freed the channels that read them.
struct BassTest : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(BASS_Init(1, 44100, 0, nullptr, nullptr));
    }
    void TearDown() override
    {
        BASS_Free();
        RestoreFullVolumes();
    }

    HSTREAM Stream(const std::string& bytes, DWORD flags = 0)
    {
        // The address is taken from the stored copy and not from the argument, which may be gone
        // as soon as this call returns. A deque leaves its elements in place when more are added
        // at the end.
        blocks.push_back(bytes);
        const std::string& block = blocks.back();
        return BASS_StreamCreateFile(TRUE, block.data(), 0, static_cast<DWORD>(block.size()), flags);
    }
    HMUSIC Music(const std::string& bytes, DWORD flags = BASS_MUSIC_RAMP)
    {
        blocks.push_back(bytes);
        const std::string& block = blocks.back();
        return BASS_MusicLoad(TRUE, block.data(), 0, static_cast<DWORD>(block.size()), flags, 0);
    }

    std::deque<std::string> blocks; // the blocks must not move while their streams live
    // As a member it is built before SetUp and destroyed after TearDown, so BASS_Init and
    // BASS_Free both run in offline mode.
    ovltest::ScopedMixerMode offline{true};
};

// The ramp makes the position audible: 0 to 99 are heard, pause holds at 100, and stop holds at
// 101 instead of rewinding. Only playing with restart goes back to 0.
TEST_F(BassTest, PlayStopPauseAndResumeKeepThePosition)
{
    HSTREAM s = Stream(Wav(1, 16, 44100, Ramp(1000)));
    ASSERT_NE(s, 0u);
    EXPECT_EQ(BASS_ChannelIsActive(s), static_cast<DWORD>(BASS_ACTIVE_STOPPED));
    ASSERT_TRUE(BASS_ChannelPlay(s, FALSE));
    EXPECT_EQ(BASS_ChannelIsActive(s), static_cast<DWORD>(BASS_ACTIVE_PLAYING));
    std::vector<int16_t> out = Render(100);
    EXPECT_EQ(out[0], 0);
    // A mono stream is heard on both sides, hence the same value at both indexes.
    EXPECT_EQ(out[2 * 99], 99);
    EXPECT_EQ(out[2 * 99 + 1], 99);

    ASSERT_TRUE(BASS_ChannelPause(s));
    EXPECT_EQ(BASS_ChannelIsActive(s), static_cast<DWORD>(BASS_ACTIVE_PAUSED));
    EXPECT_EQ(Render(10), std::vector<int16_t>(20, 0));
    ASSERT_TRUE(BASS_ChannelPlay(s, FALSE));
    EXPECT_EQ(Render(1)[0], 100);

    ASSERT_TRUE(BASS_ChannelStop(s));
    EXPECT_EQ(BASS_ChannelIsActive(s), static_cast<DWORD>(BASS_ACTIVE_STOPPED));
    // A stopped channel cannot be paused; the call fails and leaves it stopped.
    EXPECT_FALSE(BASS_ChannelPause(s));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NOPLAY);
    EXPECT_EQ(Render(10), std::vector<int16_t>(20, 0));
    ASSERT_TRUE(BASS_ChannelPlay(s, FALSE));
    EXPECT_EQ(Render(1)[0], 101);

    ASSERT_TRUE(BASS_ChannelPlay(s, TRUE));
    EXPECT_EQ(Render(2)[2], 1);

    // Stream positions are bytes of the decoded data; past the end fails and nothing moves.
    ASSERT_TRUE(BASS_ChannelSetPosition(s, 1000));
    // Byte 1000 of 16-bit mono data is sample 500.
    EXPECT_EQ(Render(1)[0], 500);
    // The data is 1000 samples of 2 bytes, so 2000 is the first position past the end. The next
    // render gives 501, which shows that the failed call did not move anything.
    EXPECT_FALSE(BASS_ChannelSetPosition(s, 2000));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_POSITION);
    EXPECT_EQ(Render(1)[0], 501);
}

// Six values make three stereo frames. Rendering exactly three must already leave the stream
// stopped, without a further call that finds it empty.
TEST_F(BassTest, NonLoopingStreamsEndAndLoopingOnesWrap)
{
    const std::string wav = Wav(2, 16, 44100, {10, -10, 20, -20, 30, -30});
    HSTREAM once = Stream(wav);
    ASSERT_TRUE(BASS_ChannelPlay(once, TRUE));
    std::vector<int16_t> out = Render(3);
    EXPECT_EQ(out[4], 30);
    EXPECT_EQ(out[5], -30);
    EXPECT_EQ(BASS_ChannelIsActive(once), static_cast<DWORD>(BASS_ACTIVE_STOPPED));
    EXPECT_EQ(Render(3), std::vector<int16_t>(6, 0));
    // Played again without restart, an ended stream starts from its beginning.
    ASSERT_TRUE(BASS_ChannelPlay(once, FALSE));
    EXPECT_EQ(Render(1)[0], 10);
    // Silenced so that the looping stream below is heard alone; the mixer would otherwise add the
    // two together.
    ASSERT_TRUE(BASS_ChannelStop(once));

    HSTREAM looped = Stream(wav, BASS_SAMPLE_LOOP);
    ASSERT_TRUE(BASS_ChannelPlay(looped, FALSE));
    // Over a loop of three frames, frames 3 and 6 are frame 0 again, so both read 10.
    out = Render(7);
    EXPECT_EQ(out[2 * 3], 10);
    EXPECT_EQ(out[2 * 6], 10);
    EXPECT_EQ(BASS_ChannelIsActive(looped), static_cast<DWORD>(BASS_ACTIVE_PLAYING));

    // The loop flag can be taken away and given while playing.
    ASSERT_TRUE(BASS_ChannelSetFlags(looped, 0));
    // Seven frames left the stream one frame into its loop. Two remain, so six are more than
    // enough to run out once the flag is gone.
    Render(6);
    EXPECT_EQ(BASS_ChannelIsActive(looped), static_cast<DWORD>(BASS_ACTIVE_STOPPED));
    ASSERT_TRUE(BASS_ChannelPlay(once, TRUE));
    ASSERT_TRUE(BASS_ChannelSetFlags(once, BASS_SAMPLE_LOOP));
    Render(30);
    EXPECT_EQ(BASS_ChannelIsActive(once), static_cast<DWORD>(BASS_ACTIVE_PLAYING));
}

// The stream is a looping constant of 20000, so each output value shows the gain directly. The
// rows run in order on one channel, and a refused row must still give the levels of the last
// accepted one.
TEST_F(BassTest, AttributesApplyAtOnceAndBadValuesChangeNothing)
{
    HSTREAM s = Stream(Wav(1, 16, 44100, std::vector<int16_t>(4000, 20000)), BASS_SAMPLE_LOOP);
    ASSERT_TRUE(BASS_ChannelPlay(s, FALSE));
    struct Case {
        const char* name;
        int frequency;
        int volume;
        int pan;
        bool accepted;
        double left;
        double right;
    };
    // Pan lowers the far side only: at volume 50 and pan 50 the right stays at 20000 * 0.5 = 10000
    // and the left is halved again to 5000. A pan of -101 leaves the current pan alone, so volume
    // 100 then gives 10000 and 20000. Hard left at volume 42 gives 8400 and 0.
    const Case cases[] = {
        {"half volume", -1, 50, -101, true, 10000, 10000},
        {"pan right", -1, 50, 50, true, 5000, 10000},
        {"pan kept", -1, 100, -101, true, 10000, 20000},
        {"volume 101", -1, 101, -101, false, 10000, 20000},
        {"volume -1", -1, -1, 0, false, 10000, 20000},
        {"pan -102", -1, 80, -102, false, 10000, 20000},
        {"frequency 99", 99, 80, 0, false, 10000, 20000},
        {"hard left", 0, 42, -100, true, 8400, 0},
        {"silent", -1, 0, 0, true, 0, 0},
        {"full", 22050, 100, 0, true, 20000, 20000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BASS_ChannelSetAttributes(s, c.frequency, c.volume, c.pan) != FALSE, c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ILLPARAM);
        }
        std::vector<int16_t> out = Render(2);
        EXPECT_NEAR(out[2], c.left, 1.0);
        EXPECT_NEAR(out[3], c.right, 1.0);
    }

    // The global stream volume (in 1/10000) scales every stream at once, modules not.
    EXPECT_EQ(BASS_SetConfig(BASS_CONFIG_GVOL_STREAM, 4000), 4000u);
    // 20000 * 4000 / 10000 = 8000.
    EXPECT_NEAR(Render(2)[2], 8000, 1.0);
    // One above the range is refused with all bits set, and the level measured below is still 8000
    // even with the music volume at 0.
    EXPECT_EQ(BASS_SetConfig(BASS_CONFIG_GVOL_STREAM, 10001), 0xFFFFFFFFu);
    EXPECT_EQ(BASS_SetConfig(BASS_CONFIG_GVOL_MUSIC, 0), 0u);
    EXPECT_NEAR(Render(2)[2], 8000, 1.0);
    EXPECT_EQ(BASS_SetConfig(BASS_CONFIG_BUFFER, 2000), 2000u);
    EXPECT_EQ(BASS_SetConfig(77, 1), 0xFFFFFFFFu);
}

// Mixing runs at 44100 Hz, so a 22050 Hz stream moves half a sample for each output frame and a
// rate of 88200 moves two. The tolerance of 0.51 accepts interpolated values as well as held ones.
TEST_F(BassTest, FrequencyResamplesTheStream)
{
    HSTREAM s = Stream(Wav(1, 16, 22050, Ramp(400)));
    ASSERT_TRUE(BASS_ChannelPlay(s, FALSE));
    std::vector<int16_t> out = Render(20);
    for (size_t i = 0; i < 20; ++i) {
        ASSERT_NEAR(out[2 * i], i * 0.5, 0.51) << i; // its own 22050 Hz, mixed at 44100
    }
    ASSERT_TRUE(BASS_ChannelSetAttributes(s, 88200, 100, -101));
    // Read first and used as the base, because the exact position after the rate change depends on
    // the fraction reached before it.
    const int16_t start = Render(1)[0];
    out = Render(10);
    for (size_t i = 0; i < 10; ++i) {
        ASSERT_NEAR(out[2 * i], start + 2.0 * (i + 1), 1.0) << i;
    }
}

// The bytes in the file are 128, 255 and 0, and must come back as silence, 32512 and the full
// negative value.
TEST_F(BassTest, EightBitWavIsUnsigned)
{
    HSTREAM s = Stream(Wav(1, 8, 44100, {0, 127 * 256, -128 * 256}));
    ASSERT_TRUE(BASS_ChannelPlay(s, FALSE));
    std::vector<int16_t> out = Render(3);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[2], 127 * 256);
    EXPECT_EQ(out[4], -32768);
}

TEST_F(BassTest, OggAndMp3StreamsDecodeAsTheyPlay)
{
    struct Case {
        const char* file;
        double expectedRms; // a 0.5 sine, on both sides
    };
    // A sine of amplitude 0.5 has an RMS of 0.5 / sqrt(2) of full scale, about 11585; the check
    // allows 10 percent for the loss in coding.
    const Case cases[] = {{"tone-mono-22050.ogg", 0.5 / std::sqrt(2.0) * 32767},
                          {"tone-stereo-44100.mp3", 0.5 / std::sqrt(2.0) * 32767}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string bytes = ovltest::ReadFile(ovltest::SourcePath(std::string("tests/fixtures/bass/") + c.file));
        ASSERT_FALSE(bytes.empty());
        HSTREAM s = Stream(bytes);
        ASSERT_NE(s, 0u) << BASS_ErrorGetCode();
        ASSERT_TRUE(BASS_ChannelPlay(s, FALSE));
        // 0.25 s at the mix rate, less the edges where the encoders fade.
        std::vector<int16_t> out = Render(11025);
        // Drops 2000 values, that is 1000 frames, at each end.
        std::vector<int16_t> middle(out.begin() + 2000, out.end() - 2000);
        EXPECT_NEAR(Rms(middle), c.expectedRms, c.expectedRms * 0.1);
        // Another 0.1 s uses up whatever remains, including padding a codec may add at the end.
        Render(4410);
        EXPECT_EQ(BASS_ChannelIsActive(s), static_cast<DWORD>(BASS_ACTIVE_STOPPED));

        // Positions in bytes of the decoded 16-bit data.
        ASSERT_TRUE(BASS_ChannelSetPosition(s, 400));
        EXPECT_FALSE(BASS_ChannelSetPosition(s, 10000000));
        ASSERT_TRUE(BASS_ChannelPlay(s, TRUE));
        EXPECT_GT(Rms(Render(4410), 2000), 1000.0);
        ASSERT_TRUE(BASS_StreamFree(s));
    }
}

TEST_F(BassTest, ModuleFromMemoryPlaysByOrdersAndEnds)
{
    HMUSIC m = Music(TinyModule());
    ASSERT_NE(m, 0u) << BASS_ErrorGetCode();
    ASSERT_TRUE(BASS_ChannelPlay(m, FALSE));
    EXPECT_EQ(BASS_ChannelIsActive(m), static_cast<DWORD>(BASS_ACTIVE_PLAYING));
    // The first 1000 frames are left out so that the start of the note does not lower the measured
    // level.
    const double loud = Rms(Render(4410), 2000);
    EXPECT_GT(loud, 500.0);

    // Order 1 plays its pattern at a quarter of the volume.
    ASSERT_TRUE(BASS_ChannelSetPosition(m, OrderPosition(1)));
    const double quiet = Rms(Render(4410), 2000);
    // The second pattern sets volume 16 out of 64, which is 0.25.
    EXPECT_NEAR(quiet / loud, 0.25, 0.05);
    // An order past the end fails and the position stays.
    EXPECT_FALSE(BASS_ChannelSetPosition(m, OrderPosition(2)));
    EXPECT_FALSE(BASS_ChannelSetPosition(m, OrderPosition(65535)));
    EXPECT_NEAR(Rms(Render(4410)) / loud, 0.25, 0.05);
    // The low half is a valid order 0, but the high half is neither all zeros nor all ones, so the
    // value is refused.
    EXPECT_FALSE(BASS_ChannelSetPosition(m, 0x1234567880000000ull)); // neither widening
    ASSERT_TRUE(BASS_ChannelSetPosition(m, OrderPosition(0)));
    EXPECT_NEAR(Rms(Render(4410), 2000), loud, loud * 0.05);

    // Without the loop flag it ends with its last order (2.56 s), with it it goes on.
    ASSERT_TRUE(BASS_ChannelPlay(m, TRUE));
    Render(44100 * 3);
    EXPECT_EQ(BASS_ChannelIsActive(m), static_cast<DWORD>(BASS_ACTIVE_STOPPED));
    // The call replaces the whole set of flags, so the ramp flag is given again beside the loop
    // flag.
    ASSERT_TRUE(BASS_ChannelSetFlags(m, BASS_MUSIC_RAMP | BASS_SAMPLE_LOOP));
    ASSERT_TRUE(BASS_ChannelPlay(m, TRUE));
    Render(44100 * 3);
    EXPECT_EQ(BASS_ChannelIsActive(m), static_cast<DWORD>(BASS_ACTIVE_PLAYING));
    EXPECT_GT(Rms(Render(4410)), 100.0);
}

TEST_F(BassTest, AmplifyAndTheGlobalMusicVolumeScaleModules)
{
    HMUSIC m = Music(TinyModule());
    ASSERT_NE(m, 0u);
    // Restarts from the top each time, so that the takes cover the same 2000 frames and can be
    // compared value by value.
    auto take = [&] {
        BASS_ChannelPlay(m, TRUE);
        return Render(2000);
    };
    const std::vector<int16_t> normal = take();
    // 25 gives half the normal level, so an untouched module plays at 50; it is set back to that
    // before the global volume is tried.
    ASSERT_TRUE(BASS_MusicSetAttribute(m, BASS_MUSIC_ATTRIB_AMPLIFY, 25));
    const std::vector<int16_t> half = take();
    ASSERT_TRUE(BASS_MusicSetAttribute(m, BASS_MUSIC_ATTRIB_AMPLIFY, 50));
    EXPECT_EQ(BASS_SetConfig(BASS_CONFIG_GVOL_MUSIC, 4000), 4000u);
    const std::vector<int16_t> global = take();
    for (size_t i = 0; i < normal.size(); ++i) {
        ASSERT_NEAR(half[i], normal[i] * 0.5, 1.0) << i;
        // 4000 of 10000 is a factor of 0.4.
        ASSERT_NEAR(global[i], normal[i] * 0.4, 1.0) << i;
    }
    EXPECT_FALSE(BASS_MusicSetAttribute(m, BASS_MUSIC_ATTRIB_AMPLIFY, 101));
    EXPECT_FALSE(BASS_MusicSetAttribute(m, 3, 10));
    HSTREAM s = Stream(Wav(1, 16, 44100, Ramp(10)));
    EXPECT_FALSE(BASS_MusicSetAttribute(s, BASS_MUSIC_ATTRIB_AMPLIFY, 10)); // not a module
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
}

TEST_F(BassTest, BadDataAndArgumentsAreRefused)
{
    const std::string wav = Wav(1, 16, 44100, Ramp(10));
    struct Case {
        const char* name;
        BOOL mem;
        std::string bytes;
        DWORD length; // 0: the size of the bytes
        int error;
    };
    std::string threeChannels = Wav(1, 16, 44100, Ramp(12));
    // Byte 22 is the low byte of the channel count.
    threeChannels[22] = 3;
    std::string floatWav = wav;
    // Byte 20 is the format tag, and 3 stands for floating-point samples.
    floatWav[20] = 3;
    // The format chunk's 16 bytes start at byte 20, so a cut at 30 ends inside it.
    std::string cutFmt = wav.substr(0, 30);
    const Case cases[] = {
        {"by name", FALSE, "music.ogg", 9, BASS_ERROR_NOTAVAIL},
        {"length 0", TRUE, wav, 0xFFFFFFFF, BASS_ERROR_ILLPARAM},
        {"noise", TRUE, std::string(64, 'x'), 0, BASS_ERROR_FILEFORM},
        {"three channels", TRUE, threeChannels, 0, BASS_ERROR_FILEFORM},
        {"float samples", TRUE, floatWav, 0, BASS_ERROR_FILEFORM},
        {"cut format chunk", TRUE, cutFmt, 0, BASS_ERROR_FILEFORM},
        {"Ogg page without Vorbis", TRUE, std::string("OggS") + std::string(60, '\0'), 0, BASS_ERROR_FILEFORM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Zero in the table already means "use the real size", so 0xFFFFFFFF stands in for a true
        // length of 0.
        const DWORD length = c.length == 0xFFFFFFFF ? 0 : c.length != 0 ? c.length : static_cast<DWORD>(c.bytes.size());
        EXPECT_EQ(BASS_StreamCreateFile(c.mem, c.bytes.data(), 0, length, 0), 0u);
        EXPECT_EQ(BASS_ErrorGetCode(), c.error);
    }

    // Modules: from memory, with their length; a stream's data is no module.
    const std::string module = TinyModule();
    EXPECT_EQ(BASS_MusicLoad(TRUE, module.data(), 0, 0, 0x204, 0), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ILLPARAM);
    EXPECT_EQ(BASS_MusicLoad(FALSE, "song.xm", 0, 0, 0x204, 0), 0u);
    EXPECT_EQ(BASS_MusicLoad(TRUE, wav.data(), 0, static_cast<DWORD>(wav.size()), 0x204, 0), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_FILEFORM);
    // 100 bytes end inside the sample records, long before the tag at byte 1080.
    EXPECT_EQ(BASS_MusicLoad(TRUE, module.data(), 0, 100, 0x204, 0), 0u); // cut short

    // An offset into a larger block.
    const std::string padded = "junk" + wav;
    HSTREAM s = BASS_StreamCreateFile(TRUE, padded.data(), 4, static_cast<DWORD>(wav.size()), 0);
    ASSERT_NE(s, 0u);
    ASSERT_TRUE(BASS_ChannelPlay(s, FALSE));
    // The offset of 4 skips the leading text. Index 6 is the left side of frame 3, where the ramp
    // reads 3.
    EXPECT_EQ(Render(4)[6], 3);
    ASSERT_TRUE(BASS_StreamFree(s));
}

TEST_F(BassTest, FreedAndUnknownHandlesFailAndAreNeverReused)
{
    HSTREAM a = Stream(Wav(1, 16, 44100, Ramp(100)));
    HMUSIC m = Music(TinyModule());
    ASSERT_NE(a, 0u);
    ASSERT_NE(m, 0u);
    // Streams and modules draw on the same handles, so a handle of one kind passed to the other
    // kind's free call is recognised and refused.
    EXPECT_NE(a, m);
    EXPECT_FALSE(BASS_MusicFree(a)); // the wrong kind
    EXPECT_FALSE(BASS_StreamFree(m));
    ASSERT_TRUE(BASS_ChannelPlay(a, FALSE));
    ASSERT_TRUE(BASS_StreamFree(a));
    // Freed while playing, the stream falls silent at once.
    EXPECT_EQ(Render(4), std::vector<int16_t>(8, 0));

    // A handle that was freed, the null handle, and one that was never given out must all fail
    // alike.
    for (DWORD dead : {a, DWORD{0}, DWORD{0xFFFFFF}}) {
        SCOPED_TRACE(dead);
        EXPECT_FALSE(BASS_ChannelPlay(dead, TRUE));
        EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
        EXPECT_FALSE(BASS_ChannelStop(dead));
        EXPECT_FALSE(BASS_ChannelPause(dead));
        // STOPPED is also the answer for a live channel that is idle, so only the error code tells
        // a dead handle apart.
        EXPECT_EQ(BASS_ChannelIsActive(dead), static_cast<DWORD>(BASS_ACTIVE_STOPPED));
        EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
        EXPECT_FALSE(BASS_ChannelSetAttributes(dead, -1, 50, -101));
        EXPECT_FALSE(BASS_ChannelSetPosition(dead, 0));
        EXPECT_FALSE(BASS_ChannelSetFlags(dead, 0));
        EXPECT_FALSE(BASS_StreamFree(dead));
        EXPECT_FALSE(BASS_MusicFree(dead));
        EXPECT_FALSE(BASS_MusicSetAttribute(dead, BASS_MUSIC_ATTRIB_AMPLIFY, 50));
    }
    HSTREAM b = Stream(Wav(1, 16, 44100, Ramp(100)));
    EXPECT_GT(b, m);

    // BASS_Free frees every channel; their handles stay dead after a new start.
    ASSERT_TRUE(BASS_Free());
    EXPECT_FALSE(BASS_ChannelPlay(b, FALSE));
    EXPECT_FALSE(BASS_MusicFree(m));
    // Loading needs an initialised library; the handle is 0 and the error names the missing start.
    EXPECT_EQ(Stream(Wav(1, 16, 44100, Ramp(10))), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_INIT);
    ASSERT_TRUE(BASS_Init(1, 44100, 0, nullptr, nullptr));
    EXPECT_FALSE(BASS_ChannelPlay(b, FALSE));
    // Numbering goes on across a restart, so a handle kept from before can never name a new
    // channel.
    EXPECT_GT(Stream(Wav(1, 16, 44100, Ramp(10))), b);
}

TEST_F(BassTest, InitTwiceIsHarmlessAndStopHoldsTheOutput)
{
    HSTREAM s = Stream(Wav(1, 16, 44100, Ramp(100)));
    ASSERT_TRUE(BASS_ChannelPlay(s, FALSE));
    // The second start reports an error but leaves the running stream alone, as the values 0 and 1
    // below show.
    EXPECT_FALSE(BASS_Init(1, 44100, 0, nullptr, nullptr));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ALREADY);
    EXPECT_EQ(Render(1)[0], 0);
    EXPECT_EQ(Render(1)[0], 1);

    ASSERT_TRUE(BASS_Stop());
    EXPECT_EQ(Render(5), std::vector<int16_t>(10, 0));
    // Stopping the output holds the channels without changing their state: the stream still counts
    // as playing and goes on at 2 after BASS_Start.
    EXPECT_EQ(BASS_ChannelIsActive(s), static_cast<DWORD>(BASS_ACTIVE_PLAYING));
    ASSERT_TRUE(BASS_Start());
    EXPECT_EQ(Render(1)[0], 2);

    EXPECT_FALSE(BASS_Init(0, 44100, 0, nullptr, nullptr)); // already, whatever the device
    ASSERT_TRUE(BASS_Free());
    EXPECT_FALSE(BASS_Free());
    EXPECT_FALSE(BASS_Start());
    EXPECT_FALSE(BASS_Init(2, 44100, 0, nullptr, nullptr));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_DEVICE);
    // -1 asks for the default device. It also leaves the library started, so that TearDown has
    // something to free.
    EXPECT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr));
}

TEST_F(BassTest, StreamsAndSoundEffectsShareTheMasterVolume)
{
    HSTREAM s = Stream(Wav(1, 16, 44100, std::vector<int16_t>(100, 20000)));
    ASSERT_TRUE(BASS_ChannelPlay(s, FALSE));
    HMIXER mixer = nullptr;
    ASSERT_EQ(mixerOpen(&mixer, 0, 0, 0, 0), MMSYSERR_NOERROR);
    // 16384 of 65535 is a quarter, so 20000 comes out as 5000. TearDown puts the volume back to
    // full.
    MIXERCONTROLDETAILS_UNSIGNED value{16384};
    MIXERCONTROLDETAILS details{sizeof(details), 1, 1, {nullptr}, sizeof(value), &value};
    ASSERT_EQ(mixerSetControlDetails(reinterpret_cast<HMIXEROBJ>(mixer), &details, MIXER_OBJECTF_HMIXER), MMSYSERR_NOERROR);
    EXPECT_NEAR(Render(1)[0], 5000, 1.0);
    mixerClose(mixer);
}

// Not offline: SDL's dummy driver mixes on its own thread while other threads load, play and
// free streams, as the loading thread and the main thread do.
TEST(BassDeviceTest, TheDeviceMixesWhileOtherThreadsLoadAndFree)
{
    // Set before BASS_Init, since SDL picks its driver when its audio starts.
    setenv("SDL_AUDIODRIVER", "dummy", 0); // never a real device from a test
    ovltest::ScopedMixerMode online(false);
    ASSERT_TRUE(BASS_Init(1, 44100, 0, nullptr, nullptr));
    EXPECT_TRUE(Mixer::Instance().IsDeviceOpen());
    const std::string wav = Wav(2, 16, 44100, Ramp(882)); // 10 ms
    const std::string module = TinyModule();
    std::vector<std::thread> threads;
    // One thread loads modules and two load streams, all from the same two read-only blocks.
    // Return values are not checked inside the threads; the load is there to run channel changes
    // against the mixing thread.
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 100; ++i) {
                const DWORD h = t == 0 ? BASS_MusicLoad(TRUE, module.data(), 0, static_cast<DWORD>(module.size()), 0x204, 0)
                                       : BASS_StreamCreateFile(TRUE, wav.data(), 0, static_cast<DWORD>(wav.size()), 0);
                BASS_ChannelPlay(h, FALSE);
                BASS_ChannelSetAttributes(h, -1, i % 100, -101);
                t == 0 ? BASS_MusicFree(h) : BASS_StreamFree(h);
            }
        });
    }
    // Joined before the function goes on, because the threads hold references to its local data.
    for (std::thread& t : threads) {
        t.join();
    }
    HSTREAM s = BASS_StreamCreateFile(TRUE, wav.data(), 0, static_cast<DWORD>(wav.size()), 0);
    ASSERT_TRUE(BASS_ChannelPlay(s, FALSE));
    DWORD active = BASS_ACTIVE_PLAYING;
    // Polls every 10 ms, at most 500 times. Playback runs in real time here, so the end of the
    // stream can only be waited for, and the limit keeps a stuck mixer from hanging the test.
    for (int i = 0; i < 500 && active == BASS_ACTIVE_PLAYING; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        active = BASS_ChannelIsActive(s);
    }
    EXPECT_EQ(active, static_cast<DWORD>(BASS_ACTIVE_STOPPED)) << "10 ms of sound still playing after 5 s";
    ASSERT_TRUE(BASS_Free());
    EXPECT_FALSE(Mixer::Instance().IsDeviceOpen());
}

TEST(BassModuleTest, EveryBoundEntryOfTheNewerGenerationIsThere)
{
    const char* names[] = {
        "BASS_Init", "BASS_Free", "BASS_Stop", "BASS_Start", "BASS_SetVolume", "BASS_SetConfig", "BASS_GetConfig",
        "BASS_GetVolume", "BASS_GetInfo", "BASS_GetVersion", "BASS_ChannelStop", "BASS_ChannelPlay",
        "BASS_ChannelPause", "BASS_ChannelSetAttributes", "BASS_ChannelGetAttributes", "BASS_ChannelSetPosition",
        "BASS_ChannelGetPosition", "BASS_ChannelIsActive", "BASS_ChannelSetFlags", "BASS_ChannelSlideAttributes",
        "BASS_ChannelIsSliding", "BASS_ChannelGetLevel", "BASS_ChannelSetSync", "BASS_ChannelRemoveSync",
        "BASS_ChannelGetData", "BASS_FXSetParameters", "BASS_FXGetParameters", "BASS_ChannelSetFX",
        "BASS_ChannelRemoveFX", "BASS_MusicLoad", "BASS_MusicFree", "BASS_MusicGetAttribute",
        "BASS_MusicSetAttribute", "BASS_StreamCreateFile", "BASS_StreamFree", "BASS_MusicGetOrders",
        "BASS_MusicGetOrderPosition", "BASS_SampleLoad", "BASS_SampleFree", "BASS_SampleSetInfo",
        "BASS_SampleGetInfo", "BASS_SampleGetChannel", "BASS_SampleStop", "BASS_ErrorGetCode", "BASS_PluginLoad",
        "BASS_ChannelGetLength", "BASS_ChannelPreBuf",
    };
    HMODULE module = LoadLibraryA(".\\bass.dll");
    ASSERT_NE(module, nullptr);
    for (const char* name : names) {
        EXPECT_NE(GetProcAddress(module, name), nullptr) << name;
    }
    // The sizes must agree as well, so an entry added to the module has to be added to the list
    // above.
    EXPECT_EQ(platform::BassModuleProcs().size(), std::size(names));
    // The older generation's volume call is absent, so the binding takes the newer path.
    EXPECT_EQ(GetProcAddress(module, "BASS_SetGlobalVolumes"), nullptr);
    // The address looked up by name is the very function that this test links to, so both ways of
    // calling share one state.
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(module, "BASS_Init")), reinterpret_cast<void*>(&BASS_Init));
}

// These entries exist so that lookups by name succeed, but they report failure when called. The
// library is started first, so that NOTAVAIL is seen and not the error for a missing start.
TEST(BassModuleTest, EntriesNeverCalledFailAsTheLibraryDoes)
{
    ovltest::ScopedMixerMode offline(true);
    ASSERT_TRUE(BASS_Init(1, 44100, 0, nullptr, nullptr));
    BASS_INFO info{};
    EXPECT_FALSE(BASS_GetInfo(&info));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NOTAVAIL);
    EXPECT_FALSE(BASS_SetVolume(50));
    // Failure is all bits set, because 0 is a valid position.
    EXPECT_EQ(BASS_ChannelGetPosition(1), ~QWORD{0});
    EXPECT_EQ(BASS_SampleLoad(TRUE, "x", 0, 1, 1, 0), 0u);
    EXPECT_EQ(BASS_ChannelSetSync(1, 0, 0, nullptr, nullptr), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NOTAVAIL);
    EXPECT_NE(BASS_GetVersion(), 0u);
    // A call that succeeds also resets the error code, which still held NOTAVAIL just before.
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_OK);
    EXPECT_TRUE(BASS_Free());
}

} // namespace
