/*
 * Gives the engine tests a working folder of their own and an application whose sound and music
 * calls end up as text in one shared event log. The sound and track doubles only check whether a
 * file exists, relative to the working folder, so a ContentFolder must be in place before anything
 * loads. Tests then compare the log's entries word for word, which makes the wording here part of
 * what they check.
 */
#include "tests/engine/EngineTestSupport.h"
#include "tests/engine/ContentTablesReset.h"

#include "engine/content/AnimationDefinition.h"
#include "engine/content/ContentTables.h"
#include "graphics/Image.h"
#include "platform/win32/CommandLine.h"
#include "platform/win32/MessageBox.h"
#include "tests/support/TestSupport.h"
#include "widgets/WidgetManager.h"

#include <filesystem>
#include <unistd.h>

namespace enginetest {

namespace {

// Never reset, so two folders made in one run can't share a name.
int gFolderCount = 0;

// Gives an empty string instead of throwing when the folder can't be read.
std::string CurrentFolder()
{
    std::error_code ec;
    return std::filesystem::current_path(ec).string();
}

} // namespace

// `previous` is read before chdir, or there would be nothing to return to. The working folder
// belongs to the whole process, so these objects must be nested, not overlapped.
ContentFolder::ContentFolder(const std::string& fixture) : previous(CurrentFolder())
{
    path = ovltest::TempRoot() + "/content-" + std::to_string(++gFolderCount);
    std::filesystem::create_directories(path);
    std::filesystem::copy(ovltest::SourcePath("tests/fixtures/engine/" + fixture), path,
                          std::filesystem::copy_options::recursive);
    EXPECT_EQ(chdir(path.c_str()), 0);
}

ContentFolder::~ContentFolder() { EXPECT_EQ(chdir(previous.c_str()), 0); }

bool RecordingSounds::LoadSound(int id, const std::string& fileName)
{
    // The name comes without its extension here, while LoadMusic takes the full file name.
    const bool found = ovltest::FileExists(fileName + ".wav");
    events->push_back("load sound " + std::to_string(id) + " " + fileName + (found ? "" : " failed"));
    return found;
}

SoundInstance* RecordingSounds::GetSoundInstance(int id)
{
    // The request is noted, but no instance is returned, so nothing is played.
    events->push_back("play sound " + std::to_string(id));
    return nullptr;
}

bool RecordingTracks::LoadMusic(int id, const std::string& fileName)
{
    const bool found = ovltest::FileExists(fileName);
    Note("load " + std::to_string(id) + " " + fileName + (found ? "" : " failed"));
    return found;
}

void RecordingTracks::PlayMusic(int id, int offset, bool noLoop)
{
    Note("play " + std::to_string(id) + " " + std::to_string(offset) + (noLoop ? " once" : " looped"));
}

void RecordingTracks::FadeIn(int id, int offset, double speed, bool noLoop)
{
    // std::to_string writes six decimals: a speed of 0.5 is logged as "0.500000".
    Note("fade in " + std::to_string(id) + " " + std::to_string(offset) + " " + std::to_string(speed) +
         (noLoop ? " once" : " looped"));
}

void RecordingTracks::FadeOutAll(bool stopWhenFaded, double speed)
{
    Note(std::string("fade out all ") + (stopWhenFaded ? "stop " : "") + std::to_string(speed));
}

TestGameApp::TestGameApp(EventLog* log) : GameApp("EngineTest", "v0.1", 800, 600), events(log)
{
    windowed = 1;
    soundManager = new RecordingSounds(log);
}

MusicInterface* TestGameApp::CreateMusicInterface(HWND)
{
    // The first is the application's music, the second the engine's voices.
    return new RecordingTracks(events, musicInterfacesMade++ == 0 ? "music" : "voice");
}

TitleScreen* TestGameApp::CreateTitleScreen()
{
    ++titleScreensMade;
    lastTitleScreen = new TestTitleScreen();
    events->push_back("title screen made");
    return lastTitleScreen;
}

void ContentTest::TearDown() { ClearContentTables(); }

void InitialisedAppTest::SetUp()
{
    platform::SetCommandLineArgs({"ovelindra"});
    platform::SetMessageBoxHook([](const std::string&, const std::string&, UINT) { return 0; });
    // The folder comes before the application, which loads its content from the working folder
    // during Init().
    folder = std::make_unique<ContentFolder>("content");
    app = std::make_unique<TestGameApp>(&events);
    app->showLogo = false;
    app->Init();
    ASSERT_NE(app->d3dInterface, nullptr);
}

void InitialisedAppTest::TearDown()
{
    // The reverse of SetUp: the application ends while its content folder is still current, and
    // the tables are cleared last.
    app.reset();
    folder.reset();
    platform::SetCommandLineArgs({});
    platform::SetMessageBoxHook(nullptr);
    ContentTest::TearDown();
}

void InitialisedAppTest::Step()
{
    // Update first, then the frame, so that the frame sees the state this step produced.
    app->widgetManager->UpdateTick();
    app->widgetManager->UpdateFrameFraction(1.0f);
}

} // namespace enginetest
