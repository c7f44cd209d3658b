#pragma once
// Shared by the engine tests: a working folder made from a fixture content folder, sound and
// music doubles that note what the loaders ask of them (a file loads when it exists), a small
// engine application with its title screen, and a fixture that restores the content tables.
#include "engine/GameApp.h"
#include "engine/menus/TitleScreen.h"
#include "graphics/Image.h"
#include "sound/MusicInterface.h"
#include "sound/SoundManager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace enginetest {

using EventLog = std::vector<std::string>;

// A picture of one colour; the caller owns it (or hands it to the content tables).
inline Image* SolidImage(int width, int height, uint32_t colour)
{
    auto* image = new Image(false);
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), colour);
    image->SetBits(pixels.data(), width, height, false);
    return image;
}

// A fresh copy of tests/fixtures/engine/<name> as the working folder, until destroyed.
class ContentFolder {
public:
    explicit ContentFolder(const std::string& fixture);
    ~ContentFolder();
    std::string path;

private:
    std::string previous;
};

// Loads a sound when "<name>.wav" exists; notes loads and releases.
class RecordingSounds : public SoundManager {
public:
    explicit RecordingSounds(EventLog* log) : events(log) {}
    bool Initialized() override { return true; }
    int FindOrLoadSound(const std::string&) override { return -1; }
    bool LoadSound(int id, const std::string& fileName) override;
    void ReleaseSound(int id) override { events->push_back("release sound " + std::to_string(id)); }
    void SetVolume(double) override {}
    bool SetBaseVolume(int, double) override { return true; }
    bool SetBasePan(int, int) override { return true; }
    SoundInstance* GetSoundInstance(int id) override;
    SoundInstance* GetPlayingInstance(int) override { return nullptr; }
    void ReleaseSounds() override {}
    void DeleteAllChannels() override {}
    double GetMasterVolume() override { return 1.0; }
    void SetMasterVolume(double) override {}
    void ReservedOperation() override {}
    void SetCooperativeWindow(HWND, bool) override {}
    void StopAllSounds() override {}
    void StopSound(int) override {}
    int FindFreeSoundId() override { return -1; }
    int GetNumSounds() override { return 0; }
    EventLog* events;
};

// Loads a track when its file exists; notes loads, unloads, plays, fades and volumes.
class RecordingTracks : public MusicInterface {
public:
    RecordingTracks(EventLog* log, std::string trackKind) : events(log), kind(std::move(trackKind)) {}
    bool LoadMusic(int id, const std::string& fileName) override;
    void UnloadMusic(int id) override { Note("unload " + std::to_string(id)); }
    void PlayMusic(int id, int offset, bool noLoop) override;
    void FadeIn(int id, int offset, double speed, bool noLoop) override;
    void FadeOutAll(bool stopWhenFaded, double speed) override;
    void PauseAllMusic() override { Note("pause all"); }
    void ResumeAllMusic() override { Note("resume all"); }
    void SetVolume(double v) override { volume = v; }
    EventLog* events;
    std::string kind;
    double volume = -1.0;

private:
    void Note(const std::string& what) { events->push_back(kind + " " + what); }
};

class TestTitleScreen : public TitleScreen {
public:
    TestTitleScreen() : TitleScreen(nullptr) {}
    void LoadingComplete() override
    {
        ++loadingCompleteCalls;
        TitleScreen::LoadingComplete();
    }
    int loadingCompleteCalls = 0;
};

// An engine application that stays in the test's folder, runs windowed, uses the doubles
// above for sound, music and voices, and counts the title screens it makes.
class TestGameApp : public GameApp {
public:
    explicit TestGameApp(EventLog* log);
    bool KeepCurrentDirectory(const char*) override { return true; }
    MusicInterface* CreateMusicInterface(HWND) override;
    TitleScreen* CreateTitleScreen() override;
    int GetExtraLoadingSteps() override { return extraSteps; }
    // The engine's loading, then the extra steps a game would make.
    void LoadingThreadBody() override
    {
        GameApp::LoadingThreadBody();
        for (int i = 0; i < extraSteps; ++i)
            AdvanceLoadingStep();
    }
    void CheckTypedCode(const std::wstring& lastEight) override { typedCodes.push_back(lastEight); }
    // What a menu opened with a transition is shown through, when a test sets it.
    Widget* WrapInTransition(Menu* menu) override { return wrap ? wrap(menu) : GameApp::WrapInTransition(menu); }
    std::function<Widget*(Menu*)> wrap;

    EventLog* events;
    int extraSteps = 0;
    int titleScreensMade = 0;
    TestTitleScreen* lastTitleScreen = nullptr;
    std::vector<std::wstring> typedCodes;
    int musicInterfacesMade = 0;
};

// Empties every content table after the test (the application's destructor frees the assets
// and fonts; constants, texts and scripts stay in the tables otherwise).
class ContentTest : public ::testing::Test {
protected:
    void TearDown() override;
    EventLog events;
};

// The same with a test application made before the test and deleted after it.
class AppContentTest : public ContentTest {
protected:
    void SetUp() override { app = std::make_unique<TestGameApp>(&events); }
    void TearDown() override
    {
        app.reset();
        ContentTest::TearDown();
    }
    std::unique_ptr<TestGameApp> app;
};

// An application initialised on the fixture "content" (the software device draws), with the
// test's command line and a message-box hook that answers at once.
class InitialisedAppTest : public ContentTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // One fixed update and one frame of one update step, on the widget manager.
    void Step();

    std::unique_ptr<ContentFolder> folder;
    std::unique_ptr<TestGameApp> app;
};

} // namespace enginetest
