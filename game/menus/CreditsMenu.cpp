/*
 * Saves the profiles, hands the play time and version to the credits script as variables, then
 * waits for the script's request to return to the main menu.
 */
#include "game/menus/CreditsMenu.h"

#include "engine/Board.h"
#include "engine/GameApp.h"
#include "engine/content/ContentTables.h"
#include "framework/SafeFormat.h"
#include "framework/StringUtils.h"
#include "game/data/ProfileManager.h"
#include "game/data/ProfileRecord.h"

CreditsMenu::CreditsMenu() : InterpreterMenu(L"credits")
{
    ProfileManager::SaveProfiles();
    openWithTransition = true;
    int hours = 0;
    int minutes = 0;
    // Without a current profile the time stays at 0 hours and 0 minutes.
    if (const ProfileState* state = gCurrentProfileState) {
        hours = state->playTime.hours;
        minutes = state->playTime.minutes;
    }
    SetVariable(L"time", SafeFormat(GetLocalizedText(L"elapsed_time"), {hours, minutes}));
    SetVariable(L"version", gGameApp ? StringToWString(gGameApp->productVersion) : std::wstring());
}

void CreditsMenu::CustomRequest(const std::wstring& action, const std::wstring&, int)
{
    // Other requests are ignored and leave the credits open.
    if (action != L"mainmenu")
        return;
    if (gGameApp && gGameApp->board)
        gGameApp->board->ShowMainMenu();
    RemoveFromParent();
}
