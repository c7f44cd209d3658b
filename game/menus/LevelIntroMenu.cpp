#include "game/menus/LevelIntroMenu.h"

#include "engine/content/ContentTables.h"
#include "framework/SafeFormat.h"
#include "game/GameScreens.h"
#include "game/data/ProfileRecord.h"
#include "graphics/Image.h"
#include "widgets/Checkbox.h"

LevelIntroMenu::LevelIntroMenu(int puzzleMode, int puzzleSet, int puzzleIndex)
    : InterpreterMenu(L""), mode(puzzleMode), set(puzzleSet), puzzle(puzzleIndex)
{
    // Started here, not by the base, so that an empty script reaches this class's OnScriptEmpty.
    StartByName(SafeFormat(L"intro-%d-%d", {set + 1, puzzle + 1}));
}

int LevelIntroMenu::HandleCommand(AnimationStatement& statement)
{
    if (statement.command != L"checkbox")
        return InterpreterMenu::HandleCommand(statement);
    if (!tipsCheckbox) {
        Image* off = gImages[L"Checkbox"];
        tipsCheckbox = new Checkbox(off, gImages[L"Checkbox_hover"], gImages[L"Checkbox_checked"],
                                    gImages[L"Checkbox_Checked_hover"], this);
        tipsCheckbox->Resize(static_cast<float>(GetInt(L"x")), static_cast<float>(GetInt(L"y")), off ? off->width : 0,
                             off ? off->height : 0);
        tipsCheckbox->SetChecked(gCurrentProfileState && gCurrentProfileState->disableTips, false);
        AddWidget(tipsCheckbox);
    }
    return 2;
}

void LevelIntroMenu::OnScriptEmpty()
{
    goToPlay = true;
    // Not shown yet (the script is started while the menu is made): it closes as it is shown.
    if (manager)
        RemoveFromParent();
}

void LevelIntroMenu::CustomRequest(const std::wstring& action, const std::wstring& parameter, int object)
{
    if (action != L"ok") {
        InterpreterMenu::CustomRequest(action, parameter, object);
        return;
    }
    RemoveFromParent();
    OpenGameScreen(gGameScreens.playPuzzle, mode, set, puzzle);
}

void LevelIntroMenu::OnCheckboxChanged(int id, bool isChecked)
{
    if (tipsCheckbox && id == tipsCheckbox->serial && gCurrentProfileState)
        gCurrentProfileState->disableTips = isChecked;
}

void LevelIntroMenu::OnAddedToManager(WidgetManager* widgetManager)
{
    InterpreterMenu::OnAddedToManager(widgetManager);
    if (goToPlay && manager)
        RemoveFromParent();
}

void LevelIntroMenu::OnRemovedFromManager(WidgetManager* widgetManager)
{
    if (goToPlay) {
        // Once: a later removal, such as the one at the application's end, opens nothing.
        goToPlay = false;
        OpenGameScreen(gGameScreens.playPuzzle, mode, set, puzzle);
    }
    InterpreterMenu::OnRemovedFromManager(widgetManager);
}
