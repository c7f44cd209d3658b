/*
 * Asks before leaving a puzzle for the puzzle selection, and on yes swaps the open menus for that
 * selection.
 */
#include "game/menus/ConfirmPuzzleSelectMenu.h"

#include "engine/GameApp.h"
#include "engine/content/ContentTables.h"
#include "game/menus/PuzzleSelectOpener.h"

ConfirmPuzzleSelectMenu::ConfirmPuzzleSelectMenu(int puzzleMode, int puzzleSet, Widget* parentDialog,
                                                 PuzzleSelectOpener* selectOpener)
    : ConfirmMenu(gLocalizedTexts[L"quit_to_puzzleselect_title"], gLocalizedTexts[L"quit_to_puzzleselect_text"],
                  L"quit_to_puzzleselect_confirm", L"quit_to_puzzleselect_cancel", parentDialog),
      mode(puzzleMode), set(puzzleSet), opener(selectOpener)
{
}

void ConfirmPuzzleSelectMenu::Confirm()
{
    if (gGameApp) {
        gGameApp->StopAllSoundLoops();
        // Marking comes before the opener runs, so the selection it opens is not among the marked
        // menus and survives the closing below. Without an opener the menus still close.
        gGameApp->MarkAllMenusForClosing();
        if (opener)
            opener->OpenPuzzleSelect(mode, set);
        gGameApp->CloseMarkedMenus();
    }
    // Closed with the marked menus; the base's close then does nothing.
    ConfirmMenu::Confirm();
}
