/*
 * Runs SoundPlayer against a fake sound manager that keeps the instances it hands out, so a test
 * can ask how often an id played and whether its instance loops or was released. The fixture gives
 * the fake to the app before it builds the player from that app. Tests move the player's clock by
 * hand through Updates, which makes replay gaps exact to one update.
 */
#include "sound/SoundPlayer.h"

#include "framework/ZarnAppBase.h"
#include "sound/SoundManager.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

struct FakeInstance : SoundInstance {
    int id;
    bool playing = false;
    bool looping = false;
    bool released = false;
    bool autoRelease = false;
    int plays = 0;
    explicit FakeInstance(int i) : id(i) {}
    // Only marks the instance: the object stays in the manager's list, so a test can still read
    // its flags after the player lets go of it.
    void Release() override
    {
        playing = false;
        released = true;
    }
    void SetBaseVolume(double) override {}
    void SetBasePan(int) override {}
    void AdjustPitch(double) override {}
    void SetVolume(double) override {}
    void SetPan(int) override {}
    bool Play(bool loop, bool releaseWhenDone) override
    {
        playing = true;
        looping = loop;
        autoRelease = releaseWhenDone;
        ++plays;
        return true;
    }
    void Stop() override { playing = false; }
    bool IsPlaying() override { return playing; }
    bool IsReleased() override { return released; }
    double GetVolume() override { return 1.0; }
};

// Hands out recording instances; `freeChannels` of them at most.
struct FakeManager : SoundManager {
    // Holds pointers rather than the instances themselves, so those already handed out stay valid
    // when the vector grows.
    std::vector<std::unique_ptr<FakeInstance>> made;
    // Goes down with each instance handed out and is not raised by a release; a test sets it to 0
    // to make requests fail.
    int freeChannels = 32;
    bool Initialized() override { return true; }
    int FindOrLoadSound(const std::string&) override { return -1; }
    bool LoadSound(int, const std::string&) override { return false; }
    void ReleaseSound(int) override {}
    void SetVolume(double) override {}
    bool SetBaseVolume(int, double) override { return true; }
    bool SetBasePan(int, int) override { return true; }
    SoundInstance* GetSoundInstance(int id) override
    {
        if (freeChannels <= 0)
            return nullptr;
        --freeChannels;
        made.push_back(std::make_unique<FakeInstance>(id));
        return made.back().get();
    }
    SoundInstance* GetPlayingInstance(int) override { return nullptr; }
    void ReleaseSounds() override {}
    void DeleteAllChannels() override {}
    double GetMasterVolume() override { return 1.0; }
    void SetMasterVolume(double) override {}
    void ReservedOperation() override {}
    void SetCooperativeWindow(HWND, bool) override {}
    // Stops without releasing, which leaves a loop's instance silent but still usable.
    void StopAllSounds() override
    {
        for (auto& i : made)
            i->Stop();
    }
    void StopSound(int) override {}
    int FindFreeSoundId() override { return 0; }
    int GetNumSounds() override { return 0; }
};

class SoundPlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = std::make_unique<ZarnAppBase>();
        app->soundManager = &manager;
        player = std::make_unique<SoundPlayer>(app.get());
    }
    void TearDown() override
    {
        // The player was built on the app, so it goes first; the app then drops its pointer to the
        // manager, which belongs to this fixture.
        player.reset();
        app->soundManager = nullptr;
        app.reset();
    }
    int PlaysOf(int id)
    {
        int n = 0;
        for (auto& i : manager.made)
            if (i->id == id)
                n += i->plays;
        return n;
    }
    void Updates(int n)
    {
        for (int i = 0; i < n; ++i)
            player->Update();
    }

    FakeManager manager;
    std::unique_ptr<ZarnAppBase> app;
    std::unique_ptr<SoundPlayer> player;
};

} // namespace

TEST_F(SoundPlayerTest, ReplayGapCountsUpdatesSinceTheLastRequest)
{
    player->Play(5, 0);
    player->Play(5, 0); // same update
    EXPECT_EQ(PlaysOf(5), 1);
    Updates(1);
    player->Play(5, 0);
    EXPECT_EQ(PlaysOf(5), 2);

    // Brings the count to exactly 100. With a gap of 10, update 110 is 10 after the last play and
    // too soon, while 111 is 11 after it. That it plays also shows that the dropped request did
    // not restart the gap.
    Updates(100 - player->updateCount);
    player->Play(6, 10);
    Updates(10);
    player->Play(6, 10); // update 110: dropped
    Updates(1);
    player->Play(6, 10); // update 111: plays
    EXPECT_EQ(PlaysOf(6), 2);
    EXPECT_FALSE(manager.made.back()->looping);
    // A one-shot effect releases its channel itself when done: nothing else would.
    EXPECT_TRUE(manager.made.back()->autoRelease);
}

TEST_F(SoundPlayerTest, RequestsWithoutAChannelStillCount)
{
    manager.freeChannels = 0;
    player->Play(3, 5);
    manager.freeChannels = 32;
    Updates(3);
    // Only 3 updates after the failed request, within the gap of 5, so this one is dropped
    // although a channel is free; the stamp stays at 0 instead of moving to 3.
    player->Play(3, 5);
    EXPECT_EQ(PlaysOf(3), 0);
    EXPECT_EQ(player->lastPlayed[3], 0);
}

TEST_F(SoundPlayerTest, SharedLoopsStopWithTheLastStop)
{
    player->StartSoundLoop(7);
    player->StartSoundLoop(7);
    ASSERT_EQ(manager.made.size(), 1u);
    FakeInstance* loop = manager.made[0].get();
    EXPECT_TRUE(loop->looping);
    player->StopSoundLoop(7);
    EXPECT_TRUE(loop->playing);
    player->StopSoundLoop(7);
    EXPECT_TRUE(loop->released);
    EXPECT_TRUE(player->loops.empty());
    player->StopSoundLoop(7); // never started now: ignored
    player->StopSoundLoop(99);
    EXPECT_TRUE(player->loops.empty());
}

TEST_F(SoundPlayerTest, StopAllLoopsWhateverTheirCounts)
{
    player->StartSoundLoop(1);
    player->StartSoundLoop(1);
    player->StartSoundLoop(2);
    player->StopAllSoundLoops();
    for (auto& i : manager.made)
        EXPECT_TRUE(i->released);
    player->StopSoundLoop(1);
    EXPECT_TRUE(player->loops.empty());
}

TEST_F(SoundPlayerTest, LoopWithoutAChannelRecordsNothing)
{
    manager.freeChannels = 0;
    player->StartSoundLoop(4);
    EXPECT_TRUE(player->loops.empty());
}

TEST_F(SoundPlayerTest, LoopStoppedBySoundStopRestartsOnTheNextStart)
{
    player->StartSoundLoop(8);
    manager.StopAllSounds(); // the script's "stop all sounds"
    FakeInstance* loop = manager.made[0].get();
    EXPECT_FALSE(loop->playing);
    // The player still holds the silent instance, so this start plays it again as well as
    // counting.
    player->StartSoundLoop(8);
    EXPECT_TRUE(loop->playing);
    EXPECT_EQ(loop->plays, 2);
    EXPECT_EQ(player->loops[8].startCount, 2);
}
