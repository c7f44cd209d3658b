// The sound, voice and music commands on a fake sound manager and fake music and voice
// interfaces: replay gaps, looping sounds counted per script and stopped when the host
// leaves, the waits for a sound or voice with a click and with the fallback time, music fades
// and "sole", and misspelt names playing id 0.
#include "tests/engine/script/ScriptTestSupport.h"

#include "engine/content/ContentTables.h"
#include "sound/SoundInstance.h"
#include "sound/SoundPlayer.h"
#include "widgets/WidgetManager.h"

#include <memory>
#include <set>

using namespace scripttest;

namespace {

// A sound that makes no noise: starts and releases go to the log shared with the script hosts, so
// their order against script events can be checked. Volume, pan and pitch calls are accepted and
// ignored.
class FakeInstance : public SoundInstance {
public:
    FakeInstance(int soundId, EventLog* log) : id(soundId), events(log) {}
    void Release() override
    {
        // The object outlives its release, since FakeSounds still owns it, so a test may go on
        // reading these flags afterwards.
        playing = false;
        released = true;
        events->push_back("release " + std::to_string(id));
    }
    void SetBaseVolume(double) override {}
    void SetBasePan(int) override {}
    void AdjustPitch(double) override {}
    void SetVolume(double) override {}
    void SetPan(int) override {}
    bool Play(bool looping, bool) override
    {
        playing = true;
        events->push_back((looping ? "loop " : "play ") + std::to_string(id));
        return true;
    }
    // Leaves no log entry, unlike Release, so "release 4" in an expected log cannot come from a
    // plain stop.
    void Stop() override { playing = false; }
    bool IsPlaying() override { return playing; }
    bool IsReleased() override { return released; }
    double GetVolume() override { return 1.0; }

    int id;
    EventLog* events;
    bool playing = false;
    bool released = false;
};

// Hands out an instance for every id; one counts as playing while a test says so.
class FakeSounds : public enginetest::RecordingSounds {
public:
    explicit FakeSounds(EventLog* log) : RecordingSounds(log), playingInstance(-1, log) {}
    SoundInstance* GetSoundInstance(int id) override
    {
        // Each call makes a new instance, even for an id asked for before. Holding them by
        // unique_ptr keeps the returned pointers valid when the vector grows.
        instances.push_back(std::make_unique<FakeInstance>(id, events));
        return instances.back().get();
    }
    // Depends on playingIds alone: starting an instance does not make its id count as playing, so
    // a test decides when a sound ends. The same instance, with id -1, stands for whichever id is
    // playing.
    SoundInstance* GetPlayingInstance(int id) override { return playingIds.count(id) ? &playingInstance : nullptr; }
    void StopSound(int id) override { events->push_back("stop sound " + std::to_string(id)); }
    void StopAllSounds() override { events->push_back("stop all sounds"); }

    std::vector<std::unique_ptr<FakeInstance>> instances;
    std::set<int> playingIds;
    FakeInstance playingInstance;
};

// Serves for both music and voices; the kind given at construction begins each log entry and tells
// the two apart. As with the sounds, a track counts as playing when a test puts its id in
// playingIds, not when it is started.
class FakeTracks : public MusicInterface {
public:
    FakeTracks(EventLog* log, std::string trackKind) : events(log), kind(std::move(trackKind)) {}
    void PlayMusic(int id, int offset, bool noLoop) override
    {
        Note("play " + std::to_string(id) + " " + std::to_string(offset) + (noLoop ? " once" : " looped"));
    }
    void StopMusic(int id) override { Note("stop " + std::to_string(id)); }
    void StopAllMusic() override { Note("stop all"); }
    void PauseAllMusic() override { Note("pause all"); }
    void ResumeAllMusic() override { Note("resume all"); }
    void FadeIn(int id, int offset, double speed, bool noLoop) override
    {
        Note("fade in " + std::to_string(id) + " " + std::to_string(offset) + " " + Speed(speed) +
             (noLoop ? " once" : " looped"));
    }
    void FadeOut(int id, bool stop, double speed) override
    {
        Note("fade out " + std::to_string(id) + (stop ? " stop " : " ") + Speed(speed));
    }
    void FadeOutAll(bool stop, double speed) override { Note(std::string("fade out all") + (stop ? " stop " : " ") + Speed(speed)); }
    bool IsPlaying(int id) override { return playingIds.count(id) != 0; }

    EventLog* events;
    std::string kind;
    std::set<int> playingIds;

private:
    void Note(const std::string& what) { events->push_back(kind + " " + what); }
    static std::string Speed(double v)
    {
        char text[32];
        // %g keeps the text short: 0.004 is logged as "0.004" and 1 as "1", where std::to_string
        // would pad both to six decimals.
        std::snprintf(text, sizeof text, "%g", v);
        return text;
    }
};

// Puts the fakes in place of the application's sound objects before a test shows its first script.
class SoundCommandsTest : public ScriptTest {
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        // The application deletes what it holds.
        delete app->soundManager;
        // The application owns the fake from here on; the member is a second, non-owning pointer
        // through which tests reach the fake's own fields. The same holds for music and voices.
        sounds = new FakeSounds(&events);
        app->soundManager = sounds;
        delete app->musicInterface;
        music = new FakeTracks(&events, "music");
        app->musicInterface = music;
        delete app->voiceInterface;
        voices = new FakeTracks(&events, "voice");
        app->voiceInterface = voices;
        delete app->soundPlayer;
        // Made last, when the application already holds the fakes, so that nothing the earlier
        // player had taken from the replaced objects is carried over.
        app->soundPlayer = new SoundPlayer(app.get());
        gSounds.Set(L"", 0);
        gSounds.Set(L"beep", 3);
        gSounds.Set(L"hum", 4);
        // A name that is in the table but has a negative id, as opposed to a misspelt name, which
        // is absent and plays id 0.
        gSounds.Set(L"broken", -1);
        gVoices.Set(L"hello", 2);
        gMusic.Set(L"theme", 5);
        gMusic.Set(L"other", 6);
    }

    // Frames of the application's sound player and of the host's script.
    void Frames(TestHost* host, int n)
    {
        // The script steps before the player updates, so what a step asks for is seen by the
        // update of the same frame.
        for (int i = 0; i < n; ++i) {
            host->Frames(1);
            app->soundPlayer->Update();
        }
    }

    FakeSounds* sounds = nullptr;
    FakeTracks* music = nullptr;
    FakeTracks* voices = nullptr;
};

TEST_F(SoundCommandsTest, ASoundWithADelayPlaysOncePerGap)
{
    TestHost* host = Show(L"replay-gap");
    // This is update 0, for what the script did during Show. With the 62 frames below that makes
    // updates 0 to 62; a gap of 21 would put the fourth play at 63, just past the end.
    app->soundPlayer->Update();
    Frames(host, 62);
    int played = 0;
    for (const std::string& e : Take())
        played += e == "play 3";
    EXPECT_EQ(played, 3); // updates 0, 21 and 42 of 63
}

TEST_F(SoundCommandsTest, EffectsInOneStepPlayOnceAndAMisspeltNamePlaysSoundZero)
{
    // No frames are run: the whole script, up to "done", finishes inside Show. That makes its
    // repeated effect fall into one step and leave a single "play 3".
    Show(L"effects");
    EXPECT_EQ(Take(), (EventLog{"play 3", "play 0", "stop sound 3", "stop all sounds", "done"}));
}

TEST_F(SoundCommandsTest, LoopsAreCountedPerScriptAndStoppedWhenTheHostLeaves)
{
    TestHost* host = Show(L"loops");
    // The second start adds to the count without starting another instance, hence one "loop 4".
    // There is no "done" because the script is still unfinished.
    EXPECT_EQ(Take(), (EventLog{"loop 4"}));
    EXPECT_EQ(host->soundLoops.at(4), 1);
    EXPECT_TRUE(sounds->instances.front()->playing); // started twice, stopped once

    // Another script cannot take back a start it never made.
    TestHost* other = Show(L"loop-stop-unowned");
    EXPECT_EQ(Take(), (EventLog{"done"}));
    EXPECT_TRUE(sounds->instances.front()->playing);
    EXPECT_TRUE(other->soundLoops.empty());

    // Leaving the tree takes back the one start still counted. The entry stays in the map with
    // count 0, so the at() below finds it instead of throwing.
    app->widgetManager->RemoveWidget(host);
    EXPECT_EQ(Take(), (EventLog{"release 4"}));
    EXPECT_EQ(host->soundLoops.at(4), 0);
}

TEST_F(SoundCommandsTest, LoopsOfTwoScriptsPlayUntilBothStop)
{
    // Both scripts are done at once, yet the loop plays on: it is tied to the host being in the
    // tree, not to the script running. The starts add up to 2, the first removal leaves 1, and the
    // second reaches 0 and releases the instance.
    TestHost* first = Show(L"loop-once");
    TestHost* second = Show(L"loop-once");
    EXPECT_EQ(Take(), (EventLog{"loop 4", "done", "done"}));
    app->widgetManager->RemoveWidget(first);
    EXPECT_TRUE(Take().empty());
    app->widgetManager->RemoveWidget(second);
    EXPECT_EQ(Take(), (EventLog{"release 4"}));
}

TEST_F(SoundCommandsTest, SoundWaitsEndWithTheSoundOrAClick)
{
    // Marked as playing before Show, because the script reaches its wait during that call.
    sounds->playingIds.insert(3);
    TestHost* host = Show(L"wait-sound");
    EXPECT_EQ(host->waitState, WaitSound);
    EXPECT_TRUE(host->mouseCaptured);
    Frames(host, 3);
    EXPECT_TRUE(Take().empty());
    // Resumes the script at once, without a frame. The logged "1" means the wait ended by a click;
    // a wait that times out gives "0".
    host->OnClick();
    EXPECT_EQ(Take(), (EventLog{"1"}));
    EXPECT_FALSE(host->mouseCaptured);

    // Without "click" only the sound's end resumes it, at the next frame.
    EXPECT_EQ(host->waitState, WaitSound);
    host->OnClick();
    EXPECT_TRUE(Take().empty());
    // Ending the sound notifies nobody; the waiting script notices it when its next frame looks.
    sounds->playingIds.clear();
    Frames(host, 1);
    EXPECT_EQ(Take(), (EventLog{"ended", "done"}));
}

TEST_F(SoundCommandsTest, ASoundThatFailedToLoadWaitsForTheFallback)
{
    TestHost* host = Show(L"wait-broken");
    // The first statement goes on without waiting, so its note is already logged when Show
    // returns; the script then stands at the next wait.
    EXPECT_EQ(Take(), (EventLog{"no-wait"}));
    EXPECT_EQ(host->waitState, WaitClick);
    EXPECT_EQ(host->waitTimer, 300);
    // Each frame takes 1 off the timer, so 299 frames leave the script waiting and the 300th
    // resumes it.
    Frames(host, 299);
    EXPECT_TRUE(Take().empty());
    Frames(host, 1);
    EXPECT_EQ(Take(), (EventLog{"0"})); // timed out, not clicked
    EXPECT_EQ(host->waitState, WaitTimer);
    EXPECT_EQ(host->waitTimer, 500);
    // This wait does not accept clicks: the click neither ends it nor shortens it, and the full
    // 499 + 1 frames are still needed.
    host->OnClick();
    Frames(host, 499);
    EXPECT_TRUE(Take().empty());
    Frames(host, 1);
    EXPECT_EQ(Take(), (EventLog{"fallback-ended", "done"}));
}

TEST_F(SoundCommandsTest, VoiceWaitsAndASoundAttributeComesFirst)
{
    // Both are playing from the start, so the order of the two waits comes from the script's
    // statements and not from what happens to be playing.
    voices->playingIds.insert(2);
    sounds->playingIds.insert(3);
    TestHost* host = Show(L"wait-voice");
    EXPECT_EQ(host->waitState, WaitSound);
    EXPECT_EQ(host->waitSoundId, 3);
    sounds->playingIds.clear();
    Frames(host, 1);
    EXPECT_EQ(Take(), (EventLog{"sound-first"}));
    EXPECT_EQ(host->waitState, WaitVoice);
    // The field holds voice ids as well as sound ids; waitState tells which of the two is meant.
    EXPECT_EQ(host->waitSoundId, 2);
    Frames(host, 2);
    EXPECT_TRUE(Take().empty());
    voices->playingIds.clear();
    Frames(host, 1);
    EXPECT_EQ(Take(), (EventLog{"voice-ended", "done"}));
}

TEST_F(SoundCommandsTest, MusicFadesSoleAndPausing)
{
    Show(L"music");
    // The order matters as much as the entries: everything is told to fade out before 5 fades in,
    // so the new track is not caught by the fade that clears the others.
    EXPECT_EQ(Take(), (EventLog{
                          "music fade out all stop 0.004", "music fade in 5 -1 1 looped", // "fade" 0 is at once
                          "music fade in 6 -1 0.002 once",                                // not sole
                          "music fade out 5 stop 0.004", "music fade out all stop 1", "music pause all",
                          "music resume all", "done"}));
}

TEST_F(SoundCommandsTest, VoicesPlayOnceAndStop)
{
    Show(L"voices");
    // The last play has id 0 because its name is not among the voices; voices follow the same rule
    // as sounds here. Each play is logged as "once", so no voice loops.
    EXPECT_EQ(Take(), (EventLog{"voice play 2 0 once", "voice stop 2", "voice stop all", "voice play 0 0 once",
                                "done"}));
}

} // namespace
