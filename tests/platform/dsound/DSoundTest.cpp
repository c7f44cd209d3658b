/*
 * Checks DirectSound buffers by the samples that the shared Mixer produces from them. In the
 * DSoundTest fixture the mixer is offline: sound advances only when a test calls Render, so
 * positions and ends can be checked to the exact frame. Make and Make16 create a buffer, fill it
 * through Lock and Unlock and list it for release in TearDown; a buffer obtained another way must
 * be listed or released by the test itself. The two DSoundDeviceTest cases open an SDL device
 * instead, where a separate audio thread does the mixing and tests can only wait for results.
 */
#include "platform/audio/Mixer.h"
#include "platform/dsound/DSound.h"
#include "platform/win32/Modules.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using platform::audio::Mixer;

// No window exists behind this value. It only has to be non-null, because SetCooperativeLevel
// refuses a null window.
const HWND kWindow = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1234));
// Buffers made with these flags accept volume, pan and frequency changes, which a buffer made with
// DSBCAPS_STATIC alone refuses.
constexpr DWORD kEffectFlags = 0x80EA;

// Block align and byte rate are derived from the other fields because creation refuses a format
// where they disagree. Stereo, 16 bits at 44100 Hz gives 4 bytes per frame and 176400 bytes per
// second.
WAVEFORMATEX Pcm(int channels, int bits, DWORD rate)
{
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = static_cast<WORD>(channels);
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = static_cast<WORD>(bits);
    f.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    f.nAvgBytesPerSec = rate * f.nBlockAlign;
    return f;
}

// The result is interleaved stereo: frame i has its left sample at 2 * i and its right one at 2 *
// i + 1. Each call moves the playing sounds on by that many frames, so consecutive calls continue
// one another.
std::vector<int16_t> Render(size_t frames)
{
    std::vector<int16_t> out(frames * 2);
    Mixer::Instance().Render(out.data(), frames);
    return out;
}

// Converts hundredths of a decibel to an amplitude factor: -2000 is -20 dB and gives 0.1, -600
// gives about 0.501.
double Gain(LONG hundredthsDb)
{
    return std::pow(10.0, hundredthsDb / 2000.0);
}

struct DSoundTest : ::testing::Test {
    void SetUp() override
    {
        ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
        ASSERT_EQ(ds->SetCooperativeLevel(kWindow, DSSCL_PRIORITY), DS_OK);
    }
    void TearDown() override
    {
        // The list must hold only buffers that still own a reference. A test that releases a
        // listed buffer itself has to take it out first.
        for (LPDIRECTSOUNDBUFFER b : buffers) {
            b->Release();
        }
        ds->Release();
    }

    // The size argument is only what the descriptor claims in dwSize; desc itself is always the
    // full structure.
    HRESULT Create(DWORD flags, DWORD bytes, WAVEFORMATEX* format, LPDIRECTSOUNDBUFFER* out, DWORD size = 20)
    {
        DSBUFFERDESC desc{};
        desc.dwSize = size;
        desc.dwFlags = flags;
        desc.dwBufferBytes = bytes;
        desc.lpwfxFormat = format;
        return ds->CreateSoundBuffer(&desc, out, nullptr);
    }

    // A secondary buffer holding `bytes`, filled through Lock/Unlock as the sound loaders do.
    LPDIRECTSOUNDBUFFER Make(WAVEFORMATEX format, const void* bytes, DWORD size, DWORD flags = kEffectFlags)
    {
        LPDIRECTSOUNDBUFFER b = nullptr;
        EXPECT_EQ(Create(flags, size, &format, &b), DS_OK);
        // The EXPECT above does not end the function, so a failed creation has to leave here
        // before Lock is called on null.
        if (!b) {
            return nullptr;
        }
        void* p1 = nullptr;
        DWORD n1 = 0;
        // A lock of the whole buffer from offset 0 cannot wrap, so no second part is asked for.
        EXPECT_EQ(b->Lock(0, size, &p1, &n1, nullptr, nullptr, 0), DS_OK);
        EXPECT_EQ(n1, size);
        std::memcpy(p1, bytes, n1);
        EXPECT_EQ(b->Unlock(p1, n1, nullptr, 0), DS_OK);
        buffers.push_back(b);
        return b;
    }

    // The vector counts single samples, not frames, hence 2 bytes each whatever the channel count.
    // Stereo data must already be interleaved.
    LPDIRECTSOUNDBUFFER Make16(int channels, DWORD rate, const std::vector<int16_t>& samples)
    {
        return Make(Pcm(channels, 16, rate), samples.data(), static_cast<DWORD>(samples.size() * 2));
    }

    static DWORD Status(LPDIRECTSOUNDBUFFER b)
    {
        // Starts at a value no test expects, so a GetStatus that wrote nothing could not pass for
        // 0, the stopped state.
        DWORD status = 0xFFFF;
        EXPECT_EQ(b->GetStatus(&status), DS_OK);
        return status;
    }

    LPDIRECTSOUND ds = nullptr;
    std::vector<LPDIRECTSOUNDBUFFER> buffers;
    // As a member it switches the mode before SetUp creates ds, and it is destroyed only after
    // TearDown has released everything.
    ovltest::ScopedMixerMode offline{true};
};

TEST_F(DSoundTest, OneShotPlaysAtOnceAndStopsWhenMixedToItsEnd)
{
    LPDIRECTSOUNDBUFFER b = Make16(1, 44100, std::vector<int16_t>(100, 1000));
    EXPECT_EQ(Status(b), 0u);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    EXPECT_EQ(Status(b), static_cast<DWORD>(DSBSTATUS_PLAYING));

    std::vector<int16_t> out = Render(60);
    EXPECT_EQ(Status(b), static_cast<DWORD>(DSBSTATUS_PLAYING));
    // 60 + 40 frames use up the 100 exactly. The status must drop with the last mixed frame,
    // without a further Render to notice the end. Index 79 is the right channel of frame 39, so it
    // also shows mono going to both sides.
    out = Render(40); // exactly the rest
    EXPECT_EQ(out[0], 1000);
    EXPECT_EQ(out[79], 1000);
    EXPECT_EQ(Status(b), 0u);
    for (int16_t s : Render(50)) {
        ASSERT_EQ(s, 0);
    }

    // Played again it starts over from the beginning.
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    out = Render(120);
    EXPECT_EQ(out[2 * 99], 1000);
    EXPECT_EQ(out[2 * 100], 0);
    EXPECT_EQ(Status(b), 0u);
}

TEST_F(DSoundTest, LoopingWrapsUntilStopped)
{
    LPDIRECTSOUNDBUFFER b = Make16(2, 44100, {100, -100, 200, -200, 300, -300});
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    // Seven frames are two rounds of the three-frame buffer plus one, which leaves the position at
    // frame 1. The silent Render after Stop must not move it, so playback resumes with 200.
    std::vector<int16_t> out = Render(7);
    const int16_t expected[] = {100, -100, 200, -200, 300, -300, 100, -100, 200, -200, 300, -300, 100, -100};
    for (size_t i = 0; i < 14; ++i) {
        EXPECT_EQ(out[i], expected[i]) << i;
    }
    EXPECT_EQ(Status(b), static_cast<DWORD>(DSBSTATUS_PLAYING | DSBSTATUS_LOOPING));

    ASSERT_EQ(b->Stop(), DS_OK);
    EXPECT_EQ(Status(b), 0u);
    EXPECT_EQ(Render(4), std::vector<int16_t>(8, 0));

    // Stop keeps the position; SetCurrentPosition moves it (whole frames).
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    EXPECT_EQ(Render(1)[0], 200);
    // A stereo 16-bit frame has 4 bytes, so byte 9 is rounded down to frame 2, which holds 300.
    // Byte 12 is the buffer's size and already out of range.
    ASSERT_EQ(b->SetCurrentPosition(9), DS_OK); // inside frame 2
    EXPECT_EQ(Render(1)[0], 300);
    EXPECT_EQ(b->SetCurrentPosition(12), DSERR_INVALIDPARAM);
}

TEST_F(DSoundTest, VolumeAndPanScaleTheSamplesByTheDecibelLaw)
{
    // The expected factors for each side. Pan lowers only the side it moves away from: a positive
    // pan lowers the left, a negative one the right. It adds to the volume in decibels, so volume
    // -1000 with pan 1000 gives the left -2000, a factor of 0.1.
    struct Case {
        const char* name;
        LONG volume;
        LONG pan;
        double left;
        double right;
    };
    const Case cases[] = {
        {"full", 0, 0, 1, 1},
        {"-6 dB", -600, 0, Gain(-600), Gain(-600)},
        {"-20 dB", -2000, 0, 0.1, 0.1},
        {"silent", -10000, 0, 0, 0},
        {"pan left 20 dB", 0, -2000, 1, 0.1},
        {"pan right 15 dB", 0, 1500, Gain(-1500), 1},
        {"volume and pan add", -1000, 1000, 0.1, Gain(-1000)},
        {"hard left", 0, -10000, 1, 0},
        {"hard right", -300, 10000, 0, Gain(-300)},
    };
    LPDIRECTSOUNDBUFFER b = Make16(2, 44100, std::vector<int16_t>(64, 20000));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(b->SetVolume(c.volume), DS_OK);
        ASSERT_EQ(b->SetPan(c.pan), DS_OK);
        ASSERT_EQ(b->SetCurrentPosition(0), DS_OK);
        // From the second case on the buffer is still looping and this call just lets it go on.
        // All samples are equal, so the position doesn't affect the result.
        ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
        std::vector<int16_t> out = Render(4);
        // Index 6 and 7 are the left and right of the fourth frame. The tolerance of one step
        // covers rounding; it also means that the silent cases would accept the 0.2 that -100 dB
        // leaves of 20000.
        EXPECT_NEAR(out[6], 20000 * c.left, 1.0);
        EXPECT_NEAR(out[7], 20000 * c.right, 1.0);
    }
}

TEST_F(DSoundTest, OutOfRangeValuesAreRefusedAndThePreviousValueStays)
{
    LPDIRECTSOUNDBUFFER b = Make16(1, 22050, std::vector<int16_t>(64, 10000));
    ASSERT_EQ(b->SetVolume(-600), DS_OK);
    ASSERT_EQ(b->SetPan(-2000), DS_OK);
    ASSERT_EQ(b->SetFrequency(30000), DS_OK);
    // Each refused value lies one step outside its range: volume -10000 to 0, pan -10000 to 10000,
    // frequency 100 to 100000.
    EXPECT_EQ(b->SetVolume(1), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->SetVolume(-10001), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->SetPan(10001), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->SetPan(-10001), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->SetFrequency(99), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->SetFrequency(100001), DSERR_INVALIDPARAM);

    DWORD frequency = 0;
    ASSERT_EQ(b->GetFrequency(&frequency), DS_OK);
    EXPECT_EQ(frequency, 30000u);
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    std::vector<int16_t> out = Render(2);
    // Shows the old settings in the sound itself: the left has volume -600 only, about 5012, and
    // the right has another -2000 from the pan, about 501.
    EXPECT_NEAR(out[2], 10000 * Gain(-600), 1.0);
    EXPECT_NEAR(out[3], 10000 * Gain(-600) * 0.1, 1.0);

    // 0 is the buffer's own rate.
    ASSERT_EQ(b->SetFrequency(DSBFREQUENCY_ORIGINAL), DS_OK);
    ASSERT_EQ(b->GetFrequency(&frequency), DS_OK);
    EXPECT_EQ(frequency, 22050u);
}

TEST_F(DSoundTest, FrequencyResamplesLinearly)
{
    // Neighbouring samples differ by 100, so an output sample shows directly which source position
    // it was taken from. The largest value, 19900, still fits 16 bits.
    std::vector<int16_t> ramp(200);
    for (size_t i = 0; i < ramp.size(); ++i) {
        ramp[i] = static_cast<int16_t>(i * 100);
    }
    struct Case {
        DWORD formatRate;
        DWORD frequency; // 0: leave the format's rate
        // The playing rate divided by the mixer's 44100 Hz. At 33075 Hz the step is 0.75, so
        // output frame 1 lies three quarters of the way from 0 to 100 and must be 75.
        double step;     // source frames per output frame
    };
    const Case cases[] = {
        {44100, 0, 1.0}, {44100, 22050, 0.5}, {44100, 88200, 2.0}, {22050, 0, 0.5}, {44100, 33075, 0.75},
        {11025, 0, 0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.formatRate << " Hz at " << c.frequency);
        LPDIRECTSOUNDBUFFER b = Make16(1, c.formatRate, ramp);
        if (c.frequency) {
            ASSERT_EQ(b->SetFrequency(c.frequency), DS_OK);
        }
        ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
        std::vector<int16_t> out = Render(40);
        for (size_t i = 0; i < 40; ++i) {
            ASSERT_NEAR(out[2 * i], 100.0 * c.step * static_cast<double>(i), 1.0) << i;
            ASSERT_EQ(out[2 * i], out[2 * i + 1]);
        }
        // After 40 output frames at most 80 of the 200 source frames are used. A sound left
        // playing would be added to the next case's output.
        ASSERT_EQ(b->Stop(), DS_OK);
    }

    // Twice the rate: the 200 frames end after 100 mixed frames.
    LPDIRECTSOUNDBUFFER fast = Make16(1, 88200, ramp);
    ASSERT_EQ(fast->Play(0, 0, 0), DS_OK);
    Render(99);
    EXPECT_EQ(Status(fast), static_cast<DWORD>(DSBSTATUS_PLAYING));
    Render(1);
    EXPECT_EQ(Status(fast), 0u);
}

TEST_F(DSoundTest, EightBitSamplesAreUnsigned)
{
    // 0x80 is the zero level, and the distance from it is scaled by 256: 0xFF gives 127 * 256 =
    // 32512, 0x00 gives -32768 and 0xC0 gives 64 * 256 = 16384.
    const uint8_t bytes[] = {0x80, 0xFF, 0x00, 0xC0};
    LPDIRECTSOUNDBUFFER b = Make(Pcm(1, 8, 44100), bytes, sizeof(bytes));
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    std::vector<int16_t> out = Render(4);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[2], 127 * 256);
    EXPECT_EQ(out[4], -32768);
    EXPECT_EQ(out[6], 64 * 256);
}

TEST_F(DSoundTest, BadFormatsAndDescriptorsAreRefused)
{
    struct Case {
        const char* name;
        WAVEFORMATEX format;
        DWORD flags;
        DWORD bytes;
        DWORD size;
        HRESULT expected;
    };
    // Takes the format by value, so a row can alter one field without touching the shared good
    // format.
    auto with = [](WAVEFORMATEX f, auto change) {
        change(f);
        return f;
    };
    const WAVEFORMATEX good = Pcm(2, 16, 44100);
    // The 60-byte rows have 6-byte frames, so the size is ten whole frames and only the format can
    // be the reason for the refusal. Format faults give DSERR_BADFORMAT, while sizes and flags
    // give DSERR_INVALIDPARAM.
    const Case cases[] = {
        {"no channels", with(good, [](auto& f) { f.nChannels = 0; }), kEffectFlags, 64, 20, DSERR_BADFORMAT},
        {"three channels", Pcm(3, 16, 44100), kEffectFlags, 60, 20, DSERR_BADFORMAT},
        {"no bits", with(good, [](auto& f) { f.wBitsPerSample = 0; }), kEffectFlags, 64, 20, DSERR_BADFORMAT},
        {"12 bits", Pcm(1, 12, 44100), kEffectFlags, 64, 20, DSERR_BADFORMAT},
        {"24 bits", Pcm(2, 24, 44100), kEffectFlags, 60, 20, DSERR_BADFORMAT},
        {"rate 99", Pcm(1, 16, 99), kEffectFlags, 64, 20, DSERR_BADFORMAT},
        {"rate 100001", Pcm(1, 16, 100001), kEffectFlags, 64, 20, DSERR_BADFORMAT},
        {"float tag", with(good, [](auto& f) { f.wFormatTag = 3; }), kEffectFlags, 64, 20, DSERR_BADFORMAT},
        {"block align", with(good, [](auto& f) { f.nBlockAlign = 2; }), kEffectFlags, 64, 20, DSERR_BADFORMAT},
        {"bytes per second", with(good, [](auto& f) { f.nAvgBytesPerSec = 1; }), kEffectFlags, 64, 20,
         DSERR_BADFORMAT},
        {"empty buffer", good, kEffectFlags, 0, 20, DSERR_INVALIDPARAM},
        {"below one frame", Pcm(2, 16, 44100), kEffectFlags, 3, 20, DSERR_INVALIDPARAM},
        {"too large", good, kEffectFlags, 0x10000000, 20, DSERR_INVALIDPARAM},
        {"descriptor size", good, kEffectFlags, 64, 36, DSERR_INVALIDPARAM},
        {"unknown flag", good, kEffectFlags | 0x10, 64, 20, DSERR_INVALIDPARAM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The descriptor holds a non-const pointer to the format, so the const case is copied
        // first.
        WAVEFORMATEX format = c.format;
        // Starts non-null to show that a refused creation clears the out pointer.
        LPDIRECTSOUNDBUFFER b = reinterpret_cast<LPDIRECTSOUNDBUFFER>(1);
        EXPECT_EQ(Create(c.flags, c.bytes, &format, &b, c.size), c.expected);
        EXPECT_EQ(b, nullptr);
    }

    LPDIRECTSOUNDBUFFER b = nullptr;
    EXPECT_EQ(Create(kEffectFlags, 64, nullptr, &b), DSERR_INVALIDPARAM);
    EXPECT_EQ(ds->CreateSoundBuffer(nullptr, &b, nullptr), DSERR_INVALIDPARAM);

    // The edges of what is accepted; the full descriptor size works as well as 20.
    for (WAVEFORMATEX format : {Pcm(1, 8, 100), Pcm(2, 8, 100000), Pcm(1, 16, 100000)}) {
        ASSERT_EQ(Create(kEffectFlags, 4, &format, &b, sizeof(DSBUFFERDESC)), DS_OK);
        b->Release();
    }
}

TEST_F(DSoundTest, ControlsNeedTheirFlags)
{
    WAVEFORMATEX format = Pcm(1, 16, 44100);
    LPDIRECTSOUNDBUFFER b = nullptr;
    ASSERT_EQ(Create(DSBCAPS_STATIC, 64, &format, &b), DS_OK);
    // Created without Make, so it has to be listed by hand for TearDown to release it.
    buffers.push_back(b);
    DWORD frequency = 0;
    // The values are valid ones, so the missing control flag is the only reason for the error.
    // Playing needs no such flag.
    EXPECT_EQ(b->SetVolume(0), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(b->SetPan(0), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(b->SetFrequency(44100), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(b->GetFrequency(&frequency), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(b->Play(0, 0, 0), DS_OK);
}

TEST_F(DSoundTest, DuplicateSharesSamplesKeepsItsOwnStateAndOutlivesTheSource)
{
    std::vector<int16_t> samples(1000);
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<int16_t>(i);
    }
    LPDIRECTSOUNDBUFFER source = Make16(1, 44100, samples);
    // The -20 dB is what later tells the two buffers apart: the duplicate keeps the factor 0.1
    // after the source has gone back to full volume.
    ASSERT_EQ(source->SetVolume(-2000), DS_OK);
    ASSERT_EQ(source->SetFrequency(22050), DS_OK);
    LPDIRECTSOUNDBUFFER dup = nullptr;
    ASSERT_EQ(ds->DuplicateSoundBuffer(source, &dup), DS_OK);
    ASSERT_NE(dup, nullptr);

    // The duplicate starts with the source's settings and its own (stopped) play state.
    DWORD frequency = 0;
    ASSERT_EQ(dup->GetFrequency(&frequency), DS_OK);
    EXPECT_EQ(frequency, 22050u);
    WAVEFORMATEX format{};
    DWORD written = 0;
    ASSERT_EQ(dup->GetFormat(&format, sizeof(format), &written), DS_OK);
    EXPECT_EQ(written, sizeof(WAVEFORMATEX));
    EXPECT_EQ(format.nChannels, 1);
    EXPECT_EQ(format.nSamplesPerSec, 44100u);
    EXPECT_EQ(Status(dup), 0u);

    // Changing the source afterwards leaves the duplicate alone.
    ASSERT_EQ(source->SetVolume(0), DS_OK);
    ASSERT_EQ(dup->SetFrequency(44100), DS_OK);
    ASSERT_EQ(source->Play(0, 0, 0), DS_OK);
    // Moves only the source's position. The duplicate must still begin at sample 0.
    Render(10);
    ASSERT_EQ(source->Stop(), DS_OK);

    // Samples are shared: a write through the source shows in the duplicate.
    void* p = nullptr;
    DWORD n = 0;
    // With DSBLOCK_ENTIREBUFFER the byte count of 0 is ignored and all 2000 bytes are locked;
    // without the flag a length of 0 is refused.
    ASSERT_EQ(source->Lock(0, 0, &p, &n, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
    ASSERT_EQ(n, 2000u);
    static_cast<int16_t*>(p)[0] = 30000;
    ASSERT_EQ(source->Unlock(p, n, nullptr, 0), DS_OK);

    ASSERT_EQ(dup->Play(0, 0, 0), DS_OK);
    std::vector<int16_t> out = Render(2);
    // The new first sample at a tenth is 3000. Sample 1 is still 1 and gives 0.1, which the
    // tolerance lets round to 0.
    EXPECT_NEAR(out[0], 3000, 1);
    EXPECT_NEAR(out[2], 0.1, 1);

    // Releasing the source while the duplicate plays: the samples stay alive.
    buffers.erase(buffers.begin());
    // The source was taken off the list because this drops its last reference, and TearDown would
    // release it again. The count of 0 also shows that the duplicate holds no reference to the
    // source buffer itself.
    EXPECT_EQ(source->Release(), 0u);
    out = Render(500);
    // 502 frames have been mixed by now, so the last one is sample 501 at a tenth.
    EXPECT_NEAR(out[2 * 500 - 2], 50.1, 1);
    // 2 + 500 + 497 makes 999 of the 1000 frames, so the duplicate still plays until one more is
    // mixed.
    Render(497);
    EXPECT_EQ(Status(dup), static_cast<DWORD>(DSBSTATUS_PLAYING));
    Render(1);
    EXPECT_EQ(Status(dup), 0u);
    EXPECT_EQ(dup->Release(), 0u);
}

TEST_F(DSoundTest, PrimaryBufferTakesTheFormatAtPriorityLevelOnly)
{
    DSBUFFERDESC desc{};
    desc.dwSize = 20;
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
    LPDIRECTSOUNDBUFFER primary = nullptr;
    ASSERT_EQ(ds->CreateSoundBuffer(&desc, &primary, nullptr), DS_OK);
    const WAVEFORMATEX format = Pcm(2, 16, 44100);
    EXPECT_EQ(primary->SetFormat(&format), DS_OK);
    // Pcm keeps the other fields consistent, so six channels is the only thing wrong here.
    const WAVEFORMATEX bad = Pcm(6, 16, 44100);
    EXPECT_EQ(primary->SetFormat(&bad), DSERR_BADFORMAT);

    void* p = nullptr;
    DWORD n = 0;
    EXPECT_EQ(primary->Lock(0, 4, &p, &n, nullptr, nullptr, 0), DSERR_INVALIDCALL);
    LPDIRECTSOUNDBUFFER dup = nullptr;
    EXPECT_EQ(ds->DuplicateSoundBuffer(primary, &dup), DSERR_INVALIDCALL);
    EXPECT_EQ(dup, nullptr);

    ASSERT_EQ(ds->SetCooperativeLevel(kWindow, DSSCL_NORMAL), DS_OK);
    // The same format was accepted above. The level is checked at the time of the call, so
    // lowering it also affects a primary buffer that already exists.
    EXPECT_EQ(primary->SetFormat(&format), DSERR_PRIOLEVELNEEDED);
    EXPECT_EQ(primary->Release(), 0u);

    // A primary buffer must be described without a format and without a size. The format is set
    // back to null before the size is tried, so each refusal has a single cause.
    WAVEFORMATEX given = format;
    desc.lpwfxFormat = &given;
    EXPECT_EQ(ds->CreateSoundBuffer(&desc, &primary, nullptr), DSERR_INVALIDPARAM);
    desc.lpwfxFormat = nullptr;
    desc.dwBufferBytes = 64;
    EXPECT_EQ(ds->CreateSoundBuffer(&desc, &primary, nullptr), DSERR_INVALIDPARAM);
}

TEST_F(DSoundTest, LockChecksItsRangeAndWraps)
{
    LPDIRECTSOUNDBUFFER b = Make16(1, 44100, std::vector<int16_t>(8, 0));
    void* p1 = nullptr;
    void* p2 = nullptr;
    DWORD n1 = 0;
    DWORD n2 = 0;
    // The buffer has 16 bytes. Eight bytes from offset 12 are 12 to 15 and then 0 to 3, so the
    // second part begins at the buffer's start, 12 bytes before the first.
    ASSERT_EQ(b->Lock(12, 8, &p1, &n1, &p2, &n2, 0), DS_OK);
    EXPECT_EQ(n1, 4u);
    EXPECT_EQ(n2, 4u);
    EXPECT_EQ(static_cast<BYTE*>(p2) + 12, static_cast<BYTE*>(p1));
    EXPECT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
    EXPECT_EQ(b->Lock(12, 8, &p1, &n1, nullptr, nullptr, 0), DSERR_INVALIDPARAM); // wraps, no second part
    // These ask for an offset equal to the size, one byte more than the buffer has, and no bytes
    // at all.
    EXPECT_EQ(b->Lock(16, 1, &p1, &n1, nullptr, nullptr, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->Lock(0, 17, &p1, &n1, nullptr, nullptr, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->Lock(0, 0, &p1, &n1, nullptr, nullptr, 0), DSERR_INVALIDPARAM);
    int16_t elsewhere = 0;
    // Unlock has to recognise the pointer as part of its own buffer; a foreign address is refused.
    EXPECT_EQ(b->Unlock(&elsewhere, 2, nullptr, 0), DSERR_INVALIDPARAM);
}

TEST_F(DSoundTest, SoundsAreSummedAndClipped)
{
    LPDIRECTSOUNDBUFFER a = Make16(1, 44100, std::vector<int16_t>(32, 20000));
    LPDIRECTSOUNDBUFFER b = Make16(1, 44100, std::vector<int16_t>(8, 15000));
    LPDIRECTSOUNDBUFFER c = Make16(1, 44100, std::vector<int16_t>(4, -5000));
    ASSERT_EQ(a->Play(0, 0, 0), DS_OK);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    ASSERT_EQ(c->Play(0, 0, 0), DS_OK);
    // Frames 0 to 3 hold all three sounds: 20000 + 15000 - 5000 = 30000. Clipping after each
    // addition in that order would give 27767, so the limit belongs after the whole sum. Frames 4
    // to 7 reach 35000 and are cut to 32767, and from frame 8 only the first sound is left.
    std::vector<int16_t> out = Render(16);
    EXPECT_EQ(out[2 * 3], 30000);
    EXPECT_EQ(out[2 * 4], 32767);
    EXPECT_EQ(out[2 * 8], 20000);
    ASSERT_EQ(a->Play(0, 0, 0), DS_OK); // already playing: it goes on from where it is
    out = Render(16);
    EXPECT_EQ(out[2 * 15], 20000);
    // 16 + 16 frames use up the 32. Had the second Play started over, 16 frames would remain and
    // the status would still be playing.
    EXPECT_EQ(Status(a), 0u);
}

TEST_F(DSoundTest, CreationArgumentsAndTheModuleEntry)
{
    // Non-null at first, so the null found after the refused aggregation shows that the call
    // cleared it.
    LPDIRECTSOUND other = reinterpret_cast<LPDIRECTSOUND>(1);
    EXPECT_EQ(DirectSoundCreate(nullptr, nullptr, nullptr), DSERR_INVALIDPARAM);
    EXPECT_EQ(DirectSoundCreate(nullptr, &other, reinterpret_cast<LPUNKNOWN>(8)), DSERR_NOAGGREGATION);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(DirectSoundCreate(reinterpret_cast<LPCGUID>(8), &other, nullptr), DSERR_NODRIVER);
    EXPECT_EQ(ds->SetCooperativeLevel(nullptr, DSSCL_NORMAL), DSERR_INVALIDPARAM);
    EXPECT_EQ(ds->SetCooperativeLevel(kWindow, 3), DSERR_INVALIDPARAM);

    HMODULE module = LoadLibraryA("dsound.dll");
    ASSERT_NE(module, nullptr);
    using Create = HRESULT (*)(LPCGUID, LPDIRECTSOUND*, LPUNKNOWN);
    Create create = reinterpret_cast<Create>(GetProcAddress(module, "DirectSoundCreate"));
    // The module lookup must give the very function that is linked here, so programs that load it
    // by name get the same implementation.
    ASSERT_EQ(create, &DirectSoundCreate);
    ASSERT_EQ(create(nullptr, &other, nullptr), DS_OK);
    EXPECT_EQ(other->Release(), 0u);
}

// Not offline: with SDL's dummy driver the device opens and its callback mixes by itself,
// while other threads start and stop sounds.
TEST(DSoundDeviceTest, TheDeviceMixesOnItsOwnThread)
{
    // Must be set before DirectSoundCreate, because SDL looks at it when audio is started.
    setenv("SDL_AUDIODRIVER", "dummy", 0); // never a real device from a test
    ovltest::ScopedMixerMode online(false);
    LPDIRECTSOUND ds = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
    EXPECT_TRUE(Mixer::Instance().IsDeviceOpen());
    WAVEFORMATEX format = Pcm(1, 16, 44100);
    // 441 mono frames of 2 bytes are 10 ms at 44100 Hz. Only the play state is checked here, not
    // the samples.
    DSBUFFERDESC desc{20, kEffectFlags, 441 * 2, 0, &format};
    LPDIRECTSOUNDBUFFER b = nullptr;
    ASSERT_EQ(ds->CreateSoundBuffer(&desc, &b, nullptr), DS_OK);

    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        // Each duplicate is released straight after Play, so the audio thread may be mixing it at
        // that moment. Odd rounds loop and have no end of their own, which makes Release meet
        // sounds that are still active.
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                LPDIRECTSOUNDBUFFER d = nullptr;
                if (ds->DuplicateSoundBuffer(b, &d) == DS_OK) {
                    d->SetVolume(-(i % 10) * 100);
                    d->Play(0, 0, i % 2 ? DSBPLAY_LOOPING : 0);
                    d->Release();
                }
            }
        });
    }
    // The threads use ds and b by reference, so they must all have ended before either is
    // released.
    for (std::thread& t : threads) {
        t.join();
    }

    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    // Begins as playing so that the loop is entered. It polls every 10 ms and gives up after 500
    // rounds, so a slow machine passes and a stuck mixer still ends the test.
    DWORD status = DSBSTATUS_PLAYING;
    for (int i = 0; i < 500 && (status & DSBSTATUS_PLAYING); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(b->GetStatus(&status), DS_OK);
    }
    EXPECT_EQ(status, 0u) << "10 ms of sound still playing after 5 s";
    b->Release();
    EXPECT_EQ(ds->Release(), 0u);
    // Releasing the last DirectSound object closes the device.
    EXPECT_FALSE(Mixer::Instance().IsDeviceOpen());
}

} // namespace

// A process forked while the audio thread is inside its callback (held here on the mix lock)
// inherits the device's locks taken but not the thread: its exit must not wait to close it.
TEST(DSoundDeviceTest, AForkedChildExitsWithoutClosingTheParentsDevice)
{
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ovltest::ScopedMixerMode online(false);
    LPDIRECTSOUND ds = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
    ASSERT_TRUE(Mixer::Instance().IsDeviceOpen());
    {
        // The inner block gives the lock back before ds is released, so the waiting callback can
        // finish before the device is closed.
        Mixer::Guard held = Mixer::Instance().Lock();
        std::this_thread::sleep_for(std::chrono::milliseconds(200)); // the callback now waits
        // The statement runs in a forked child. std::exit runs the exit handlers and static
        // destructors there, which is where a wait for the missing audio thread would hang. The
        // alarm would then end the child by a signal, which does not count as exit code 0.
        EXPECT_EXIT(
            {
                alarm(5); // a hang shows as the alarm's signal
                std::exit(0);
            },
            ::testing::ExitedWithCode(0), "");
    }
    EXPECT_EQ(ds->Release(), 0u);
}
