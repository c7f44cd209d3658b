/*
 * Turns the puzzle's record and the play results into script variables and handles the two buttons
 * the script adds. HandleCommand keeps the buttons with the ids "ok" and "quit", and OnButtonClick
 * compares the clicked serial with theirs. The derived class supplies only the step to the next
 * screen.
 */
#include "game/menus/LevelStatusMenu.h"

#include "engine/GameApp.h"
#include "engine/content/ContentTables.h"
#include "framework/SafeFormat.h"
#include "game/data/PuzzleLookup.h"
#include "game/data/PuzzleLabel.h"
#include "widgets/ButtonWidget.h"

LevelStatusMenu::LevelStatusMenu(const std::wstring& scriptName, int puzzleMode, int puzzleSet, int puzzleIndex,
                                 int seconds, int mistakes, int hintsUsed)
    : InterpreterMenu(scriptName), mode(puzzleMode), set(puzzleSet), puzzle(puzzleIndex)
{
    // Static because the reference below may refer to it after an unknown puzzle; the texts are
    // then built from an empty record.
    static const PuzzleRecord kNoPuzzle;
    const PuzzleRecord* found = FindPuzzleRecord(mode, set, puzzle);
    const PuzzleRecord& record = found ? *found : kNoPuzzle;
    // The puzzle is taken as square: a solution of size 10 reads "10x10".
    const int columns = static_cast<int>(record.solution.size());
    SetVariable(L"puzzle_name", record.name);
    SetVariable(L"puzzle_id", SafeFormat(gLocalizedTexts[L"complete_puzzle_id"], {FormatPuzzleLabel(mode, set, puzzle)}));
    SetVariable(L"puzzle_difficulty", gLocalizedTexts[SafeFormat(L"difficulty%d", {record.difficulty})]);
    SetVariable(L"puzzle_dim", SafeFormat(L"%dx%d", {columns, columns}));
    // 125 seconds give 2 and 5. Minutes do not roll over into hours: 3700 seconds give 61 and 40.
    SetVariable(L"puzzle_time", SafeFormat(gLocalizedTexts[L"complete_time"], {seconds / 60, seconds - 60 * (seconds / 60)}));
    SetVariable(L"puzzle_mistakes", SafeFormat(gLocalizedTexts[L"complete_mistakes"], {mistakes}));
    SetVariable(L"puzzle_hints", SafeFormat(gLocalizedTexts[L"complete_hints"], {hintsUsed}));
}

int LevelStatusMenu::HandleCommand(AnimationStatement& statement)
{
    if (statement.command != L"add-button")
        return InterpreterMenu::HandleCommand(statement);
    ButtonWidget* button = gGameApp ? gGameApp->CreateButton(GetInt(L"x"), GetInt(L"y"), GetText(L"text")) : nullptr;
    if (button) {
        AddWidget(button);
        const std::wstring id = GetText(L"id");
        if (id == L"ok")
            okButton = button;
        else if (id == L"quit")
            quitButton = button;
    }
    return 2;
}

void LevelStatusMenu::OnButtonClick(int id)
{
    const bool ok = okButton && id == okButton->serial;
    const bool quit = quitButton && id == quitButton->serial;
    // Any other button would close every menu and open nothing in their place.
    if ((!ok && !quit) || !gGameApp)
        return;
    // Marking comes before the next screen is opened, so that screen is not among the menus closed
    // afterwards.
    gGameApp->MarkAllMenusForClosing();
    if (ok)
        OnContinue();
    else
        OnQuit();
    gGameApp->CloseMarkedMenus();
}
