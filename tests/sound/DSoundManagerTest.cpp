/*
 * Loads small generated WAV files into a sound manager and checks which slot, channel, volume and
 * frequency result, mostly by reading the manager's own arrays. A sound id names a loaded buffer,
 * while a channel holds one instance handed out for it, so many channels can serve a single id.
 * Instances occupy their channel until they are released or collected. Rendering moves playback on
 * and the manual clock moves time, so tests of ending sounds have to drive both.
 */
#include "tests/sound/SoundTestSupport.h"
#include "tests/support/TestSupport.h"

#include "platform/win32/Time.h"

#include <cmath>

using soundtest::SoundTest;

TEST(LinearToDSVolume, ConvertsAndSilencesBelowThreshold)
{
    // The curve is not plain 2000 × log10: that would give about -602 for 0.5 and -2000 for 0.1,
    // where -605 and -1682 are expected. Silence sets in between 0.05 and 0.043, negative input is
    // silent too, and input above 1 is held at 0.
    struct Case {
        double linear;
        int32_t ds;
    } cases[] = {{1.0, 0},   {0.5, -605},  {0.85, -146}, {0.1, -1682},  {0.05, -1956},
                 {0.0, -10000}, {0.043, -10000}, {-0.5, -10000}, {2.0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(LinearToDSVolume(c.linear), c.ds) << c.linear;
}

TEST_F(SoundTest, InstancesByIdAndChannels)
{
    ovltest::WriteFile("snd/a.wav", soundtest::MonoWav(22050, 1000, 2205));
    ASSERT_TRUE(manager->LoadSound(1023, "snd/a"));
    ASSERT_TRUE(manager->LoadSound(0, "snd/a"));
    EXPECT_NE(manager->GetSoundInstance(1023), nullptr);
    for (int id : {1024, 5000, -1, -1024})
        EXPECT_EQ(manager->GetSoundInstance(id), nullptr) << id;
    EXPECT_EQ(manager->GetSoundInstance(7), nullptr); // not loaded

    // The instance requested for 1023 was neither played nor released, so it still holds channel
    // 0. That leaves 31 requests to fill the other channels, hence the loop from 1.
    std::vector<SoundInstance*> live;
    live.push_back(manager->channels[0]);
    for (int i = 1; i < DSoundManager::kNumChannels; ++i) {
        SoundInstance* s = manager->GetSoundInstance(0);
        ASSERT_NE(s, nullptr) << i;
        live.push_back(s);
    }
    EXPECT_EQ(manager->GetSoundInstance(0), nullptr); // all 32 busy
    // Channel 5 is now the only free one, so the next request must land there.
    live[5]->Release();
    SoundInstance* reused = manager->GetSoundInstance(0);
    ASSERT_NE(reused, nullptr);
    EXPECT_EQ(manager->channels[5], reused);
}

TEST_F(SoundTest, AutoReleaseInstanceIsCollectedAfterItEnds)
{
    platform::UseManualClock(100000);
    // 441 frames last 10 ms, so the 1000 frames rendered below run well past the end.
    ovltest::WriteFile("s.wav", soundtest::MonoWav(44100, 1000, 441));
    ASSERT_TRUE(manager->LoadSound(3, "s"));
    SoundInstance* s = manager->GetSoundInstance(3);
    ASSERT_TRUE(s->Play(false, true));
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_EQ(manager->GetPlayingInstance(3), s);
    Render(1000);
    EXPECT_EQ(manager->GetPlayingInstance(3), nullptr);
    // Not collected until a request sweeps or reaches its channel.
    EXPECT_NE(manager->channels[0], nullptr);
    // The manual clock stands still during rendering, so it is moved on by hand before the request
    // that sweeps channel 0.
    platform::AdvanceManualClock(1001);
    manager->FindFreeChannel();
    EXPECT_EQ(manager->channels[0], nullptr);
    platform::UseRealClock();
}

TEST_F(SoundTest, StopAllSoundsKeepsAutoRelease)
{
    ovltest::WriteFile("s.wav", soundtest::MonoWav(44100, 1000, 44100));
    ASSERT_TRUE(manager->LoadSound(1, "s"));
    auto* once = static_cast<DSoundInstance*>(manager->GetSoundInstance(1));
    auto* loop = static_cast<DSoundInstance*>(manager->GetSoundInstance(1));
    once->Play(false, true);
    loop->Play(true, false);
    manager->StopAllSounds();
    EXPECT_FALSE(once->IsPlaying());
    EXPECT_FALSE(loop->IsPlaying());
    // Stopping leaves the flag set, so the one-shot counts as released and its channel can be
    // reused, while the loop still belongs to its holder.
    EXPECT_EQ(once->autoRelease, 1);
    EXPECT_TRUE(once->IsReleased());
    EXPECT_FALSE(loop->IsReleased());
}

TEST_F(SoundTest, VolumeChangesReachPlayingInstances)
{
    ovltest::WriteFile("s.wav", soundtest::MonoWav(44100, 16000, 44100));
    ASSERT_TRUE(manager->LoadSound(1, "s"));
    SoundInstance* s = manager->GetSoundInstance(1);
    s->Play(true, false);
    std::vector<int16_t> full = Render(64);
    manager->SetVolume(0.5);
    std::vector<int16_t> half = Render(64);
    // Guards the division below and keeps rounding to whole samples small against the 0.01
    // tolerance.
    ASSERT_GT(std::abs(full[40]), 1000);
    // -605 hundredths of a decibel: gain 10^(-605/2000).
    double expected = std::pow(10.0, -605.0 / 2000.0);
    EXPECT_NEAR(static_cast<double>(half[40]) / full[40], expected, 0.01);
}

TEST_F(SoundTest, PitchStepsFromTheBaseFrequency)
{
    struct Case {
        int rate;
        double steps;
        // Twelve steps double the rate. -120 steps would give 44100 / 1024, about 43, and is held
        // at 100; 48 steps would give 705600 and is held at 100000.
        DWORD expected;
    } cases[] = {{22050, 12, 44100}, {44100, -120, 100}, {44100, 48, 100000}, {44100, 0, 44100}};
    int id = 0;
    for (const auto& c : cases) {
        ovltest::WriteFile("p" + std::to_string(id) + ".wav", soundtest::MonoWav(c.rate, 1, 10));
        ASSERT_TRUE(manager->LoadSound(id, "p" + std::to_string(id)));
        auto* s = static_cast<DSoundInstance*>(manager->GetSoundInstance(id));
        s->AdjustPitch(7); // steps do not accumulate
        s->AdjustPitch(c.steps);
        DWORD frequency = 0;
        s->buffer->GetFrequency(&frequency);
        EXPECT_EQ(frequency, c.expected) << c.rate << " " << c.steps;
        ++id;
    }
}

TEST_F(SoundTest, FindOrLoadSoundReusesLoadedNamesOnly)
{
    ovltest::WriteFile("x.wav", soundtest::MonoWav(44100, 1, 10));
    // Ids for sounds loaded by name are taken from the top, whereas FindFreeSoundId searches from
    // the bottom and still returns 0.
    int id = manager->FindOrLoadSound("x");
    EXPECT_EQ(id, 1023);
    EXPECT_EQ(manager->FindOrLoadSound("x"), 1023);
    EXPECT_EQ(manager->GetNumSounds(), 1);
    EXPECT_EQ(manager->FindFreeSoundId(), 0);

    // A failed load keeps its name but names no sound.
    EXPECT_FALSE(manager->LoadSound(5, "missing"));
    EXPECT_EQ(manager->fileNames[5], "missing");
    EXPECT_EQ(manager->FindOrLoadSound("missing"), -1);
    // After ReleaseSounds the names stay, but no slot holds a sound.
    manager->ReleaseSounds();
    EXPECT_EQ(manager->GetNumSounds(), 0);
    EXPECT_EQ(manager->FindOrLoadSound("x"), 1023);
    EXPECT_NE(manager->buffers[1023], nullptr);
}

TEST_F(SoundTest, IdChecks)
{
    EXPECT_FALSE(manager->LoadSound(1024, "x"));
    EXPECT_FALSE(manager->LoadSound(-1, "x"));
    manager->ReleaseSound(-1);
    manager->ReleaseSound(1024);
    EXPECT_FALSE(manager->SetBaseVolume(1024, 0.5));
    EXPECT_FALSE(manager->SetBasePan(-1, 10));
    // A base pan can be set for a slot that has no sound loaded.
    EXPECT_TRUE(manager->SetBasePan(4, 10));
    EXPECT_EQ(manager->basePans[4], 10);
}

TEST(DSoundManagerWithoutDevice, LoadsNothingAndHandsOutSilentInstances)
{
    DSoundManager manager(nullptr);
    EXPECT_FALSE(manager.Initialized());
    // Without a device the load reports success though no such file exists, and the name is not
    // recorded. Callers still get a non-null instance, which refuses to play and already counts as
    // released.
    EXPECT_TRUE(manager.LoadSound(3, "whatever"));
    EXPECT_EQ(manager.fileNames[3], "");
    SoundInstance* s = manager.GetSoundInstance(3);
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->Play(false, true));
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_TRUE(s->IsReleased());
}
