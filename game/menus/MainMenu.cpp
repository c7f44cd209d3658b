/*
 * Starts the "main_menu" script and turns its requests into screens. Requests that lead to another
 * screen also remove this menu, while tips, options and quit appear over it and leave it in place.
 * An unknown action does nothing.
 */
#include "game/menus/MainMenu.h"

#include "engine/Board.h"
#include "engine/GameApp.h"
#include "engine/menus/ConfirmQuitMenu.h"
#include "game/GameScreens.h"
#include "game/data/ProfileRecord.h"
#include "game/menus/OptionsMenu.h"
#include "game/widgets/IntroAnimation.h"

namespace {

// For the script only: the "extra-puzzles" request does not look at it.
bool ExtraPuzzlesLocked()
{
    // No profile or no progress for the extra sets counts as locked; otherwise the first extra set
    // decides.
    const ProfileState* state = gCurrentProfileState;
    if (!state || state->progress[1].empty())
        return true;
    return state->progress[1][0].unlock == 0;
}

} // namespace

MainMenu::MainMenu() : InterpreterMenu(L"main_menu")
{
    openWithTransition = true;
    SetPauseWhenInactive(false);
    // Worked out once, while the menu is made; a later unlock does not change this variable.
    SetVariable(L"lock-extra-puzzles", ExtraPuzzlesLocked() ? L"1" : L"0");
}

void MainMenu::CustomRequest(const std::wstring& action, const std::wstring&, int)
{
    if (action == L"player-select-link") {
        OpenGameScreen(gGameScreens.playerSelect);
        RemoveFromParent();
    } else if (action == L"play") {
        if (gGameApp && gGameApp->board)
            gGameApp->board->ShowSelectionMenu();
        RemoveFromParent();
    } else if (action == L"extra-puzzles") {
        OpenGameScreen(gGameScreens.selectSet, 1);
        RemoveFromParent();
    } else if (action == L"tips") {
        // Added as a child of this menu, unlike the dialogs opened below.
        AddWidget(new IntroAnimation(L"tips"));
    } else if (action == L"credits") {
        OpenGameScreen(gGameScreens.credits);
        RemoveFromParent();
    } else if (action == L"options") {
        Menu::Open(new OptionsMenu(OptionsMenu::kMainMenu, 0, 0));
    } else if (action == L"quit") {
        Menu::Open(new ConfirmQuitMenu());
    }
}
