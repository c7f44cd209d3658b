#include "game/MyGameApp.h"

#include "engine/content/ContentTables.h"
#include "game/GameScreens.h"
#include "game/MyBoard.h"
#include "game/data/ArtTiles.h"
#include "game/data/GameDataLoader.h"
#include "game/data/GameTables.h"
#include "game/data/MyLocalization.h"
#include "game/data/ProfileManager.h"
#include "game/data/ProfileRecord.h"
#include "game/menus/MyTitleScreen.h"
#include "game/menus/ScreenTransition.h"
#include "graphics/fonts/Font.h"
#include "platform/win32/PlaySound.h"
#include "widgets/ButtonWidget.h"

#include <algorithm>

namespace {

constexpr const char* kMenuCommandSound = "c:\\windows\\media\\Windows XP Menu Command.wav";

} // namespace

std::string MyGameApp::AppProfileHost::GetProfilesFolder() { return app->GetProfilesFolder(); }

void MyGameApp::AppProfileHost::SetPlayerName(const std::wstring& name) { app->playerName = name; }

bool MyGameApp::AppProfileHost::IsScreenSaver() { return app->isScreenSaver != 0; }

MyGameApp::MyGameApp() : GameApp("Ovelindra 3", "v1.1", 800, 600)
{
    saveOnExit = true;
    SetProfileHost(&profileHost);
    InstallGameScreens();
}

MyGameApp::~MyGameApp()
{
    // The loading thread may still be reading the profiles that are saved and cleared here.
    WaitForLoadingThread();
    RemoveAllWidgetsNow();
    if (saveOnExit)
        ProfileManager::SaveProfiles();
    ProfileManager::ClearProfiles();
    // The shade copies belong to this application's display, and entry 0 is a content picture
    // the engine frees next: neither may outlive it in the table.
    ArtTiles::Unload();
    if (GetProfileHost() == &profileHost)
        SetProfileHost(nullptr);
}

void MyGameApp::LoadingThreadBody()
{
    GameApp::LoadingThreadBody();
    GameDataLoadingHooks hooks;
    hooks.advanceStep = [this]() { AdvanceLoadingStep(); };
    hooks.loadLocalization = []() { MyLocalization texts; };
    LoadGameData(hooks);
}

int MyGameApp::GetExtraLoadingSteps() { return kGameDataLoadingSteps; }

void MyGameApp::TitleScreenDone()
{
    GameApp::TitleScreenDone();
    board = new MyBoard();
    widgetManager->AddWidget(board);
}

ButtonWidget* MyGameApp::CreateButton(int centreX, int y, const std::wstring& label)
{
    ButtonWidget* button = ButtonWidget::ButtonWidgetFromImages(centreX, y, L"Button", label, true);
    button->SetFont(gFonts[L"button"]);
    button->SetFontForState(gFonts[L"button_over"], 1);
    button->SetFontForState(gFonts[L"button_down"], 2);
    button->labelOffsetY = GetIntConstant(L"button-text-offset");
    button->pixelHitTest = 1;
    return button;
}

ButtonWidget* MyGameApp::CreateTextButton(int centreX, int y, const std::wstring& label)
{
    ButtonWidget* button = CreateButton(centreX, y, label);
    button->normalImage = button->overImage = button->downImage = button->disabledImage = nullptr;
    button->pixelHitTest = 0;
    button->labelOffsetY = 0;
    button->labelWrapWidth = -1;
    int32_t w = 0;
    int32_t h = 0;
    if (Font* font = button->stateFonts[0]) {
        w = font->StringWidth(button->label);
        h = font->GetHeight();
    }
    button->Resize(static_cast<float>(centreX - w / 2), static_cast<float>(y), w, h);
    return button;
}

void MyGameApp::CheckTypedCode(const std::wstring& lastEight)
{
    // Before loading is done the loading thread still fills the tables and the profiles, and
    // without a selected profile (the title screen before the first name) there is nothing the
    // codes are meant for.
    if (!loadingDone || !gCurrentProfileState)
        return;
    if (lastEight == L"qelmirta") {
        OpenEveryPuzzle(false);
        ProfileManager::SaveProfiles();
    } else if (lastEight == L"wobrenti") {
        OpenEveryPuzzle(true);
        ProfileManager::SaveProfiles();
    } else if (lastEight == L"pandelyx") {
        // The system sound names a Windows path: here it is not found and nothing plays.
        PlaySoundA(kMenuCommandSound, nullptr, SND_ASYNC | SND_FILENAME);
        ProfileManager::SaveProfiles();
    } else if (lastEight == L"hostrima") {
        saveOnExit = false;
        // Every later save checks this, so nothing at all is written from here on.
        ProfileManager::SetSavingEnabled(false);
        Shutdown();
    } else if (lastEight == L"jevquand") {
        ReloadLocalizedTexts();
    }
}

Widget* MyGameApp::WrapInTransition(Menu* menu) { return new ScreenTransition(menu); }

TitleScreen* MyGameApp::CreateTitleScreen() { return new MyTitleScreen(); }

void MyGameApp::OpenEveryPuzzle(bool alsoComplete)
{
    for (size_t mode = 0; mode < kModeCount; ++mode) {
        auto& progress = gCurrentProfileState->progress[mode];
        // A profile may hold fewer sets than the content lists, and sets.xml more than puzzles.xml.
        const size_t sets = std::min({gSets[mode].size(), progress.size(), gPuzzles[mode].size()});
        for (size_t set = 0; set < sets; ++set) {
            progress[set].unlock = std::max(progress[set].unlock, static_cast<int32_t>(gPuzzles[mode][set].size()));
            if (alsoComplete)
                for (PuzzleProgress& puzzle : progress[set].puzzles)
                    puzzle.completed = true;
        }
    }
}

void MyGameApp::ReloadLocalizedTexts()
{
    gLocalizedTexts.Clear();
    // Names read again would otherwise go behind the old ones, which would stay in use.
    gPuzzleNames.clear();
    MyLocalization texts;
}
