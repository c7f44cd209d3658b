#include "tests/sound/MusicTestSupport.h"

#include <atomic>
#include <thread>

using musictest::MusicTest;
using musictest::Render;

namespace {

// What a track of channel volume `percent` gives for a sample value: the stream's global
// volume is 40 %.
double StreamLevel(double value, int percent)
{
    return value * percent / 100.0 * 0.4;
}

// A mono ramp: sample i is 10 × i, so a stream sample shows its frame position (4 × i out).
std::string RampWav(int frames)
{
    std::vector<int16_t> samples;
    for (int i = 0; i < frames; ++i)
        samples.push_back(static_cast<int16_t>(10 * i));
    return musictest::Wav(1, samples);
}

// The frame index a rendered ramp sample stands for.
int RampFrame(int16_t sample)
{
    return static_cast<int>(std::lround(sample / 4.0));
}

} // namespace

TEST(MusicInterfaceBase, DoesNothing)
{
    ovltest::WriteFile("a.wav", musictest::ConstantWav(1000, 1000, 100));
    MusicInterface none;
    EXPECT_FALSE(none.LoadMusic(1, "a.wav"));
    none.PlayMusic(1, 0, false);
    none.FadeIn(1, -1, 0.002, false);
    none.Update();
    EXPECT_FALSE(none.IsPlaying(1));
}

TEST_F(MusicTest, StreamPlaysStopsPausesAndResumesKeepingItsPosition)
{
    ASSERT_TRUE(Load(1, "ramp.wav", RampWav(3000)));
    EXPECT_NE(Track(1).hStream, 0u);
    EXPECT_EQ(Track(1).hMusic, 0u);

    music->PlayMusic(1, 0, true);
    EXPECT_TRUE(music->IsPlaying(1));
    std::vector<int16_t> out = Render(100);
    EXPECT_EQ(RampFrame(out[0]), 0);
    EXPECT_EQ(RampFrame(out[2 * 99]), 99);
    EXPECT_NEAR(out[2 * 99], StreamLevel(990, 100), 1.0);

    music->PauseMusic(1);
    EXPECT_FALSE(music->IsPlaying(1));
    EXPECT_EQ(State(1), static_cast<DWORD>(BASS_ACTIVE_PAUSED));
    EXPECT_EQ(Render(50), std::vector<int16_t>(100, 0));
    music->ResumeMusic(1);
    EXPECT_EQ(RampFrame(Render(1)[0]), 100);

    // Stopped, then played without a position: it goes on from where it stopped.
    music->StopMusic(1);
    EXPECT_EQ(Track(1).volume, 0.0);
    EXPECT_EQ(State(1), static_cast<DWORD>(BASS_ACTIVE_STOPPED));
    EXPECT_EQ(Render(10), std::vector<int16_t>(20, 0));
    music->PlayMusic(1, -1, true);
    EXPECT_EQ(Track(1).volume, 1.0);
    EXPECT_EQ(RampFrame(Render(1)[0]), 101);

    // Offset 0 restarts; a positive offset is a byte position of the stream (2 per frame).
    music->PlayMusic(1, 0, true);
    EXPECT_EQ(RampFrame(Render(1)[0]), 0);
    music->PlayMusic(1, 1000, true);
    EXPECT_EQ(RampFrame(Render(1)[0]), 500);
}

TEST_F(MusicTest, LoopingTracksPlayOnAndOthersEnd)
{
    ASSERT_TRUE(Load(1, "short.wav", musictest::ConstantWav(5000, 5000, 441)));
    music->PlayMusic(1, 0, true);
    EXPECT_TRUE(music->IsPlaying(1)); // at once, before anything is mixed
    Render(440);
    EXPECT_TRUE(music->IsPlaying(1));
    Render(10);
    EXPECT_FALSE(music->IsPlaying(1));
    EXPECT_EQ(Render(10), std::vector<int16_t>(20, 0));

    music->PlayMusic(1, 0, false);
    Render(441 * 10 + 7);
    EXPECT_TRUE(music->IsPlaying(1));
    EXPECT_NEAR(Render(1)[0], StreamLevel(5000, 100), 1.0);
}

TEST_F(MusicTest, ChannelVolumeIsMasterPercentTimesTrackVolume)
{
    ASSERT_TRUE(Load(1, "c.wav", musictest::ConstantWav(10000, 10000, 4410)));
    music->PlayMusic(1, 0, false);
    struct Case {
        const char* what;
        double master;
        double track;
        int percent;
    } cases[] = {
        {"full", 1.0, 1.0, 100},
        {"85 x 0.5 truncates to 42", 0.85, 0.5, 42},
        {"master truncated to a whole percent", 0.299, 1.0, 29},
        {"track alone", 1.0, 0.25, 25},
        {"master 0 silences", 0.0, 1.0, 0},
        {"a track volume above 1 is held at 100", 1.0, 1.5, 100},
        {"a master above 1 is held at 100", 2.0, 0.5, 50},
    };
    for (const Case& c : cases) {
        music->SetVolume(c.master);
        music->SetTrackVolume(1, c.track);
        std::vector<int16_t> out = Render(4);
        EXPECT_NEAR(out[6], StreamLevel(10000, c.percent), 1.0) << c.what;
        EXPECT_TRUE(music->IsPlaying(1)) << c.what;
    }
    EXPECT_EQ(music->masterVolume, 100);

    // SetVolume(0) silences every track at once without stopping it; SetVolume(1) restores.
    ASSERT_TRUE(Load(2, "d.wav", musictest::ConstantWav(0, 8000, 4410)));
    music->SetTrackVolume(1, 1.0);
    music->PlayMusic(2, 0, false);
    music->SetVolume(0.0);
    EXPECT_EQ(Render(4), std::vector<int16_t>(8, 0));
    EXPECT_TRUE(music->IsPlaying(1));
    EXPECT_TRUE(music->IsPlaying(2));
    music->SetVolume(1.0);
    std::vector<int16_t> out = Render(1);
    EXPECT_NEAR(out[0], StreamLevel(10000, 100), 1.0);
    EXPECT_NEAR(out[1], StreamLevel(10000 + 8000, 100), 1.0);
}

TEST_F(MusicTest, VolumeLimitCapsPlayAndFadeIn)
{
    ASSERT_TRUE(Load(1, "c.wav", musictest::ConstantWav(10000, 10000, 4410)));
    music->SetTrackVolumeLimit(1, 0.5);
    music->PlayMusic(1, 0, false);
    EXPECT_EQ(Track(1).volume, 0.5);
    EXPECT_NEAR(Render(1)[0], StreamLevel(10000, 50), 1.0);

    music->StopMusic(1);
    music->FadeIn(1, -1, 0.1, false);
    for (int i = 0; i < 20; ++i)
        music->Update();
    EXPECT_EQ(Track(1).volume, 0.5);
    EXPECT_EQ(Track(1).volumeAdd, 0.0);

    // Lowering the limit below the volume pulls the volume down at once.
    music->SetTrackVolumeLimit(1, 0.2);
    EXPECT_EQ(Track(1).volume, 0.2);
    EXPECT_NEAR(Render(1)[0], StreamLevel(10000, 20), 1.0);
}

TEST_F(MusicTest, FadesStepOncePerUpdate)
{
    ASSERT_TRUE(Load(1, "c.wav", musictest::ConstantWav(10000, 10000, 4410)));

    // A fade-out of 0.004 from 1.0 falls just below 0 at the 250th step and stops there.
    music->PlayMusic(1, 0, false);
    music->FadeOut(1, true, 0.004);
    for (int step = 1; step <= 125; ++step)
        music->Update();
    EXPECT_NEAR(Track(1).volume, 0.5, 1e-9);
    EXPECT_NEAR(Render(1)[0], StreamLevel(10000, static_cast<int>(100 * Track(1).volume)), 1.0);
    for (int step = 126; step <= 249; ++step)
        music->Update();
    EXPECT_TRUE(music->IsPlaying(1));
    EXPECT_GT(Track(1).volume, 0.0);
    music->Update();
    EXPECT_FALSE(music->IsPlaying(1));
    EXPECT_EQ(Track(1).volume, 0.0);
    EXPECT_EQ(Track(1).volumeAdd, 0.0);

    // A fade-in of 0.002 from 0 reaches the cap at the 500th step.
    music->FadeIn(1, 0, 0.002, false);
    EXPECT_TRUE(music->IsPlaying(1));
    EXPECT_EQ(Render(1)[0], 0);
    for (int step = 1; step <= 499; ++step)
        music->Update();
    EXPECT_LT(Track(1).volume, 1.0);
    EXPECT_NE(Track(1).volumeAdd, 0.0);
    music->Update();
    EXPECT_EQ(Track(1).volume, 1.0);
    EXPECT_EQ(Track(1).volumeAdd, 0.0);
    EXPECT_NEAR(Render(1)[0], StreamLevel(10000, 100), 1.0);

    // Speed 1.0: at the cap after one step; the fade ends at the second.
    music->StopMusic(1);
    music->FadeIn(1, -1, 1.0, false);
    music->Update();
    EXPECT_EQ(Track(1).volume, 1.0);
    EXPECT_EQ(Track(1).volumeAdd, 1.0);
    music->Update();
    EXPECT_EQ(Track(1).volumeAdd, 0.0);

    // A fade-out without stop leaves the channel playing at 0.
    music->FadeOut(1, false, 0.5);
    for (int step = 0; step < 4; ++step)
        music->Update();
    EXPECT_EQ(Track(1).volume, 0.0);
    EXPECT_TRUE(music->IsPlaying(1));
    EXPECT_EQ(Render(2)[2], 0);

    // On a track at 0 FadeOut starts no fade but still sets stopOnFade.
    music->FadeOut(1, true, 0.004);
    EXPECT_EQ(Track(1).volumeAdd, 0.0);
    EXPECT_TRUE(Track(1).stopOnFade);
}

TEST_F(MusicTest, CrossfadeStopsTheOldTrackAndRaisesTheNewOne)
{
    // The old track on the left, the new one on the right.
    ASSERT_TRUE(Load(1, "old.wav", musictest::ConstantWav(8000, 0, 4410)));
    ASSERT_TRUE(Load(2, "new.wav", musictest::ConstantWav(0, 8000, 4410)));
    music->PlayMusic(1, 0, false);
    music->FadeOutAll(true, 0.004);
    music->FadeIn(2, -1, 0.002, false);

    auto percent = [&](int id) { return static_cast<int>(100 * Track(id).volume); };
    for (int step = 1; step <= 125; ++step)
        music->Update();
    std::vector<int16_t> out = Render(1);
    EXPECT_EQ(percent(1), 49); // 1 - 125 × 0.004 lands a hair below 0.5
    EXPECT_NEAR(out[0], StreamLevel(8000, percent(1)), 1.0);
    EXPECT_NEAR(out[1], StreamLevel(8000, percent(2)), 1.0);
    EXPECT_NEAR(Track(2).volume, 0.25, 1e-9);

    for (int step = 126; step <= 250; ++step)
        music->Update();
    EXPECT_FALSE(music->IsPlaying(1));
    EXPECT_TRUE(music->IsPlaying(2));
    out = Render(1);
    EXPECT_EQ(out[0], 0);
    EXPECT_NEAR(out[1], StreamLevel(8000, percent(2)), 1.0);

    for (int step = 251; step <= 500; ++step)
        music->Update();
    EXPECT_EQ(Track(2).volume, 1.0);
    EXPECT_EQ(Track(2).volumeAdd, 0.0);
    out = Render(1);
    EXPECT_EQ(out[0], 0);
    EXPECT_NEAR(out[1], StreamLevel(8000, 100), 1.0);
}

TEST_F(MusicTest, ModulesPlayFromMemory)
{
    const std::string module = musictest::TinyModule();
    ASSERT_TRUE(Load(1, "song.mod", module));
    ASSERT_TRUE(Load(2, "song.XM", module)); // any other extension, in any case, is a module
    for (int id : {1, 2}) {
        EXPECT_NE(Track(id).hMusic, 0u) << id;
        EXPECT_EQ(Track(id).hStream, 0u) << id;
    }

    music->PlayMusic(1, 0, false);
    EXPECT_TRUE(music->IsPlaying(1));
    const double full = musictest::Rms(Render(4410));
    EXPECT_GT(full, 100.0);

    // Amplify: gain 0.25 is half of the library's default 50.
    music->SetMusicGain(1, 0.25);
    EXPECT_NEAR(musictest::Rms(Render(4410)), full / 2, full * 0.05);
    music->SetMusicGain(1, 0.5);

    music->SetTrackVolume(1, 0.5);
    EXPECT_NEAR(musictest::Rms(Render(4410)), full / 2, full * 0.05);

    // A fade-in without an order restarts the module; so does the order 0.
    music->StopMusic(1);
    EXPECT_FALSE(music->IsPlaying(1));
    music->FadeIn(1, -1, 1.0, false);
    music->Update();
    EXPECT_TRUE(music->IsPlaying(1));
    EXPECT_NEAR(musictest::Rms(Render(4410)), full, full * 0.05);
    music->PauseMusic(1);
    EXPECT_EQ(musictest::Rms(Render(100)), 0.0);
    music->FadeIn(1, 0, 1.0, true);
    EXPECT_TRUE(music->IsPlaying(1));
}

TEST_F(MusicTest, StreamExtensionsAreComparedInLowerCase)
{
    const std::string ogg = ovltest::ReadFile(ovltest::SourcePath("tests/fixtures/bass/tone-mono-22050.ogg"));
    ASSERT_FALSE(ogg.empty());
    ASSERT_TRUE(Load(1, "music/Tone.OGG", ogg));
    EXPECT_NE(Track(1).hStream, 0u);
    EXPECT_EQ(Track(1).hMusic, 0u);
    music->PlayMusic(1, 0, true);
    EXPECT_GT(musictest::Rms(Render(4410)), 100.0);

    // A name without extension is tried as a module; WAV data is no module.
    ovltest::WriteFile("noext", musictest::ConstantWav(1, 1, 10));
    EXPECT_FALSE(music->LoadMusic(2, "noext"));
    EXPECT_EQ(music->tracks.count(2), 0u);
}

TEST_F(MusicTest, FailedLoadsAddNothingAndUnknownIdsDoNothing)
{
    struct Case {
        const char* what;
        const char* name;
        std::string bytes;
    } cases[] = {
        {"not a sound", "noise.wav", std::string(1000, '\x5a')},
        {"empty file", "empty.ogg", std::string()},
        {"stream data as a module", "tone.it", musictest::ConstantWav(100, 100, 100)},
    };
    for (const Case& c : cases) {
        ovltest::WriteFile(c.name, c.bytes);
        EXPECT_FALSE(music->LoadMusic(7, c.name)) << c.what;
    }
    EXPECT_FALSE(music->LoadMusic(7, "missing.wav"));
    EXPECT_TRUE(music->tracks.empty());

    music->PlayMusic(7, 0, false);
    music->FadeIn(7, -1, 0.1, false);
    music->SetTrackVolume(7, 1.0);
    music->UnloadMusic(7);
    music->Update();
    EXPECT_FALSE(music->IsPlaying(7));
    EXPECT_TRUE(music->tracks.empty());
}

TEST_F(MusicTest, ReloadKeepsTheTrackAndUnloadFreesIt)
{
    ASSERT_TRUE(Load(1, "a.wav", musictest::ConstantWav(1000, 1000, 441)));
    const DWORD first = Track(1).Handle();
    ASSERT_TRUE(Load(1, "b.wav", musictest::ConstantWav(2000, 2000, 441)));
    EXPECT_EQ(Track(1).Handle(), first);
    ASSERT_TRUE(Load(2, "a.wav", musictest::ConstantWav(1000, 1000, 441)));
    const DWORD second = Track(2).Handle();

    // The library hands out handles in increasing order: those made between the two kept
    // ones belonged to the refused reload and must be freed.
    ASSERT_GT(second, first + 1);
    for (DWORD h = first + 1; h < second; ++h) {
        EXPECT_FALSE(gBassInstance->BASS_ChannelPlay(h, TRUE)) << h;
        EXPECT_EQ(gBassInstance->BASS_ErrorGetCode(), BASS_ERROR_HANDLE) << h;
    }
    // The kept track still plays its first file.
    music->PlayMusic(1, 0, true);
    EXPECT_NEAR(Render(1)[0], StreamLevel(1000, 100), 1.0);

    music->UnloadMusic(1);
    EXPECT_EQ(music->tracks.count(1), 0u);
    EXPECT_FALSE(gBassInstance->BASS_ChannelPlay(first, TRUE));
    EXPECT_EQ(gBassInstance->BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
    EXPECT_EQ(Render(1)[0], 0);

    music->PlayMusic(2, 0, false);
    music->UnloadAllMusic();
    EXPECT_TRUE(music->tracks.empty());
    EXPECT_FALSE(gBassInstance->BASS_ChannelPlay(second, TRUE));
    EXPECT_EQ(Render(1)[0], 0);
}

TEST_F(MusicTest, PauseAllAndResumeAllTouchOnlyPlayingAndPausedTracks)
{
    ASSERT_TRUE(Load(1, "a.wav", musictest::ConstantWav(1000, 0, 4410)));
    ASSERT_TRUE(Load(2, "b.wav", musictest::ConstantWav(0, 1000, 4410)));
    ASSERT_TRUE(Load(3, "c.wav", musictest::ConstantWav(1000, 1000, 4410)));
    music->PlayMusic(1, 0, false);
    music->PlayMusic(2, 0, false);
    music->PauseMusic(2);

    music->PauseAllMusic();
    EXPECT_EQ(State(1), static_cast<DWORD>(BASS_ACTIVE_PAUSED));
    EXPECT_EQ(State(2), static_cast<DWORD>(BASS_ACTIVE_PAUSED));
    EXPECT_EQ(State(3), static_cast<DWORD>(BASS_ACTIVE_STOPPED));
    EXPECT_EQ(Render(4), std::vector<int16_t>(8, 0));

    music->ResumeAllMusic();
    EXPECT_TRUE(music->IsPlaying(1));
    EXPECT_TRUE(music->IsPlaying(2));
    EXPECT_FALSE(music->IsPlaying(3));

    // Pausing does not stop the fade arithmetic.
    music->PauseAllMusic();
    music->FadeOut(1, true, 0.5);
    music->Update();
    EXPECT_EQ(Track(1).volume, 0.5);
    EXPECT_EQ(State(1), static_cast<DWORD>(BASS_ACTIVE_PAUSED));

    music->StopAllMusic();
    for (int id : {1, 2, 3}) {
        EXPECT_EQ(State(id), static_cast<DWORD>(BASS_ACTIVE_STOPPED)) << id;
        EXPECT_EQ(Track(id).volume, 0.0) << id;
    }
}

TEST(BassMusicInterfaceTwo, MusicAndVoicesShareTheLibraryUntilTheLastGoes)
{
    platform::audio::Mixer::Instance().SetOffline(true);
    ovltest::WriteFile("m.wav", musictest::ConstantWav(1000, 0, 4410));
    ovltest::WriteFile("v.wav", musictest::ConstantWav(0, 2000, 4410));
    auto* music = new BassMusicInterface(musictest::TestWindow());
    auto* voices = new BassMusicInterface(musictest::TestWindow());
    EXPECT_EQ(gBassRefCount, 2);
    BASS_INSTANCE* shared = gBassInstance;
    ASSERT_TRUE(music->LoadMusic(1, "m.wav"));
    ASSERT_TRUE(voices->LoadMusic(1, "v.wav"));
    music->PlayMusic(1, 0, false);
    voices->PlayMusic(1, 0, false);
    std::vector<int16_t> out = Render(1);
    EXPECT_NEAR(out[0], StreamLevel(1000, 100), 1.0);
    EXPECT_NEAR(out[1], StreamLevel(2000, 100), 1.0);

    // The first one's library free takes the voices' channels too: their handles are dead and
    // every later call on them does nothing.
    delete music;
    EXPECT_EQ(gBassInstance, shared);
    EXPECT_EQ(gBassRefCount, 1);
    EXPECT_FALSE(voices->IsPlaying(1));
    voices->PlayMusic(1, 0, false);
    voices->FadeIn(1, -1, 0.5, false);
    voices->Update();
    voices->PauseAllMusic();
    voices->ResumeAllMusic();
    voices->SetVolume(0.5);
    EXPECT_FALSE(voices->IsPlaying(1));
    EXPECT_EQ(Render(4), std::vector<int16_t>(8, 0));
    voices->UnloadMusic(1);
    EXPECT_TRUE(voices->tracks.empty());

    delete voices;
    EXPECT_EQ(gBassInstance, nullptr);
    EXPECT_EQ(gBassRefCount, 0);
}

TEST_F(MusicTest, LoadingOnAnotherThreadWhileTheMainThreadUsesTheTracks)
{
    ASSERT_TRUE(ovltest::WriteFile("t.wav", musictest::ConstantWav(100, 100, 64)));
    constexpr int kTracks = 300;
    std::atomic<bool> done{false};
    std::thread loader([&] {
        for (int id = 0; id < kTracks; ++id)
            EXPECT_TRUE(music->LoadMusic(id, "t.wav")) << id;
        done = true;
    });
    // The main thread loads its own first group, unloads, plays and fades meanwhile.
    int own = 0;
    while (!done) {
        const int id = -1 - (own++ % 8);
        music->LoadMusic(id, "t.wav");
        music->FadeOutAll(false, 0.01);
        music->Update();
        music->SetVolume(0.5);
        music->IsPlaying(kTracks / 2);
        music->UnloadMusic(id);
    }
    loader.join();
    EXPECT_EQ(music->tracks.size(), static_cast<size_t>(kTracks));
    EXPECT_EQ(music->tracks.begin()->first, 0);
}
