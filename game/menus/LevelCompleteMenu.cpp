/*
 * Chooses the panel's script from the puzzle's position, lets the base fill in the result texts,
 * then adds the shown name and a picture of the solved grid. OnContinue and OnQuit are reached
 * from the base's click handler after it has marked the open menus, so what they open replaces
 * those menus.
 */
#include "game/menus/LevelCompleteMenu.h"

#include "engine/Board.h"
#include "engine/GameApp.h"
#include "engine/content/ContentTables.h"
#include "engine/widgets/DynamicWidget.h"
#include "game/GameScreens.h"
#include "game/data/PuzzleLookup.h"
#include "game/grids/PlayArtGrid.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"

std::wstring LevelCompleteMenu::ScriptFor(int mode, int set, int puzzle)
{
    // The mode is tested first, so an extra puzzle with set 0 and a low index still gets the extra
    // script.
    if (mode == 1)
        return L"level_complete_extra";
    if (set == 0 && puzzle < GetIntConstant(L"puzzles_with_journal"))
        return L"level_complete_first";
    return L"level_complete";
}

LevelCompleteMenu::LevelCompleteMenu(int puzzleMode, int puzzleSet, int puzzleIndex, int seconds, int mistakes,
                                     int hintsUsed, PlayArtGrid* art, bool first, bool finished)
    : LevelStatusMenu(ScriptFor(puzzleMode, puzzleSet, puzzleIndex), puzzleMode, puzzleSet, puzzleIndex, seconds,
                      mistakes, hintsUsed),
      firstCompletion(first), setFinished(finished)
{
    const SetRecord* setRecord = FindSetRecord(mode, set);
    SetVariable(L"puzzle_info", setRecord ? GetPuzzleName(setRecord->name, puzzle) : std::wstring());
    if (!art)
        return;
    auto* picture = new Image(false);
    picture->Create(art->width, art->height);
    {
        // The inner scope ends the drawing, batch flushed, before the widget gets the picture.
        Graphics g(picture);
        art->Draw(&g);
        g.FlushBatch();
    }
    auto* widget = new DynamicWidget(static_cast<int>(art->x), static_cast<int>(art->y), picture, 1.0f);
    widget->ownsImage = 1;
    RegisterObject(L"art", widget);
}

void LevelCompleteMenu::OnContinue()
{
    // A finished extra set 2 leads to set 3 if that has a record, else back to set 2.
    if (mode == 0 && setFinished)
        OpenGameScreen(gGameScreens.finishedSet, mode, set);
    else if (mode == 1 && setFinished && FindSetRecord(mode, set + 1))
        OpenGameScreen(gGameScreens.puzzleSelect, mode, set + 1, -1);
    else
        OpenGameScreen(gGameScreens.puzzleSelect, mode, set, firstCompletion ? puzzle : -1);
}

void LevelCompleteMenu::OnQuit()
{
    if (gGameApp && gGameApp->board)
        gGameApp->board->ShowMainMenu();
}
