// The engine application's life cycle: construction, Init with the first content pass, the
// loading thread's second pass, the hand-over when loading ends, the splash sequence, the
// release of the start-up content and the destruction.
#include "engine/GameApp.h"

#include "engine/AnimationStats.h"
#include "engine/Assets.h"
#include "engine/Board.h"
#include "engine/Constants.h"
#include "engine/Fonts.h"
#include "engine/content/ContentTables.h"
#include "engine/menus/DistributorScreen.h"
#include "engine/menus/LogoScreen.h"
#include "engine/menus/NoticeMenu.h"
#include "engine/menus/TitleScreen.h"
#include "framework/Debug.h"
#include "framework/StringUtils.h"
#include "sound/MusicInterface.h"
#include "sound/SoundPlayer.h"
#include "widgets/WidgetManager.h"

#include <vector>

namespace {

// The position is the cursor number Init passes to SetCursorImage, so the order matters and the
// loop there must match the length.
const wchar_t* const kCursorImageNames[] = {L"custom_pointer", L"custom_hand", L"custom_dragging", L"custom_text",
                                            L"custom_no"};

int32_t ReadPauseCount(const GameApp* app) { return app->pauseCount; }

} // namespace

GameApp::GameApp(const std::string& product, const std::string& version, int appWidth, int appHeight)
{
    gGameApp = this;
    SetAppPauseCountReader(&ReadPauseCount);
    productName = product;
    productVersion = version;
    title = StringToWString(productName);
    companyName = "Travok";
    // Needs both names set first. An empty key would turn off reading and writing the voice
    // volume.
    registryKey = companyName + "\\" + productName;
    voiceVolume = 0.85;
    width = appWidth;
    height = appHeight;
    customCursors = 1;
    windowed = 0;
    loggingEnabled = false;
    pauseOnFocusLoss = true;
    // A screen saver skips the logo, and Init then goes straight to the title screen.
    showLogo = !isScreenSaver;
    noticeMenuFactory = NoticeMenu::GetFactory();
}

void GameApp::Init()
{
    ZarnAppBase::Init();
    // Nothing below has been made when start-up is abandoned here; the destructor copes with the
    // null pointers.
    if (shuttingDown)
        return;

    soundPlayer = new SoundPlayer(this);
    if (!voiceInterface)
        voiceInterface = CreateMusicInterface(invisibleWindow);
    // Hands the stored volume to the voice interface, which has not received it yet.
    SetVoiceVolume(voiceVolume);
    if (musicInterface)
        musicInterface->SetVolume(1.0);

    int32_t gameEntries = 0;
    {
        Assets assets(true);
        gameEntries = assets.gameEntryCount;
    }
    for (int i = 0; i < 5; ++i)
        SetCursorImage(i, gImages[kCursorImageNames[i]]);

    int32_t fontCount = 0;
    int32_t animationCount = 0;
    {
        Fonts fonts(true);
        fontCount = fonts.count;
    }
    {
        AnimationStats animations(true);
        animationCount = animations.count;
    }
    loadingDone = false;
    // The final 1 is the step LoadingThreadBody takes after the constants. With no extra steps, 10
    // animations, 6 fonts and 40 game entries, the total is 57.
    loadingStepsTotal = GetExtraLoadingSteps() + animationCount + fontCount + gameEntries + 1;

    if (showLogo) {
        AddDialog(new LogoScreen());
    } else {
        // ShowNextSplash raises this to 101, which is past both splash pictures, so it creates the
        // title screen at once.
        splashCount = 100;
        ShowNextSplash();
    }
}

void GameApp::LoadingThreadBody()
{
    {
        Assets assets(false);
    }
    // Sets both volumes again to their current values, now that the game group's sounds and music
    // are loaded.
    SetMusicVolume(GetMusicVolume());
    SetSfxVolume(GetSfxVolume());
    {
        Fonts fonts(false);
    }
    {
        Constants constants;
    }
    AdvanceLoadingStep();
    {
        AnimationStats animations(false);
    }
    // Read only after Constants has filled the integer table; opening the log and the start line
    // depend on it.
    loggingEnabled = GetIntConstant(L"logging") > 0;
    EnableLogFile(loggingEnabled, productName);
    LogLine(WStrFormat(L"Started %s, version %s", StringToWString(productName).c_str(),
                       StringToWString(productVersion).c_str()),
            true);
}

void GameApp::AdvanceLoadingStep()
{
    ++loadingStepsDone;
    titleRedrawPending = true;
}

void GameApp::OnLoadingDone()
{
    ZarnAppBase::OnLoadingDone();
    // On shutdown the title screen is not told and loadingDone stays false.
    if (shutdownRequested)
        return;
    if (titleScreen) {
        titleScreen->LoadingComplete();
        titleScreen->SetNeedsRedraw();
    }
    // Loading may end before or after the title screen appears. An existing screen was told above;
    // a later one is told by ShowNextSplash, which looks at this flag.
    loadingDone = true;
}

// Each call moves the sequence on by one: from 0, the first call tries "splash", the second
// "splash2", and the third creates the title screen. A missing picture uses up its number within
// the same call.
void GameApp::ShowNextSplash()
{
    for (;;) {
        ++splashCount;
        if (splashCount > 2) {
            titleScreen = CreateTitleScreen();
            AddDialog(titleScreen);
            if (loadingDone && titleScreen)
                titleScreen->LoadingComplete();
            return;
        }
        auto* screen = new DistributorScreen(splashCount == 1 ? "splash" : "splash2");
        if (screen->background) {
            AddDialog(screen);
            return;
        }
        // Without its picture the screen is never shown: the sequence moves straight on.
        delete screen;
    }
}

void GameApp::TitleScreenDone()
{
    // Cleared so that UpdateTick and OnLoadingDone no longer reach a screen that has finished.
    titleScreen = nullptr;
    Assets::ReleaseIntroGroup();
}

void GameApp::UpdateTick()
{
    if (soundPlayer)
        soundPlayer->Update();
    // The exchange reads and clears the flag in one atomic step, so a loading step arriving just
    // afterwards is kept for the next tick. Several steps between two ticks cost one redraw. It
    // stands first in the condition so that the flag is cleared even without a title screen.
    if (titleRedrawPending.exchange(false) && titleScreen)
        titleScreen->SetNeedsRedraw();
    ZarnAppBase::UpdateTick();
}

int GameApp::GetExtraLoadingSteps() { return 0; }

void GameApp::RemoveAllWidgetsNow()
{
    // The ids are copied first because removing a dialog can change dialogMap while it is being
    // walked.
    std::vector<int> ids;
    for (const auto& entry : dialogMap)
        ids.push_back(entry.first);
    for (int id : ids)
        RemoveDialogById(id);
    if (widgetManager)
        widgetManager->RemoveAllWidgets();
    // Comes last, to include whatever the removals above have queued.
    RunQueuedDeletes();
}

GameApp::~GameApp()
{
    // The loader fills the tables that are freed below.
    WaitForLoadingThread();
    // Menus leaving the tree reach gGameApp, and script hosts stop their sounds on the way out:
    // the tree goes while both are there.
    RemoveAllWidgetsNow();
    // Both pointed at widgets of the tree just taken down; they are not owned here.
    board = nullptr;
    titleScreen = nullptr;

    Assets::FreeAll();
    Fonts::DeleteAll();
    LogLine(L"Stopped Game", true);
    LogLine(L"", false);
    DisableLogFile();

    delete soundPlayer;
    soundPlayer = nullptr;
    delete voiceInterface;
    voiceInterface = nullptr;
    // Cleared only now, since the removal of menus above still uses it.
    gGameApp = nullptr;
    SetAppPauseCountReader(nullptr);

    // These lists only borrow their menus, so clearing them deletes none.
    menuStack.clear();
    closeList.clear();
    activeMenu = nullptr;
}
