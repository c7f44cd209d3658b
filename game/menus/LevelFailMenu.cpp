/*
 * Runs "level_fail" and opens the next screen for the same mode and set, passing the kept puzzle
 * for a retry or -1 on quitting.
 */
#include "game/menus/LevelFailMenu.h"

#include "game/GameScreens.h"

LevelFailMenu::LevelFailMenu(int puzzleMode, int puzzleSet, int puzzleIndex, int seconds, int mistakes, int hintsUsed)
    : LevelStatusMenu(L"level_fail", puzzleMode, puzzleSet, puzzleIndex, seconds, mistakes, hintsUsed),
      retryPuzzle(puzzleIndex)
{
}

void LevelFailMenu::OnContinue() { OpenGameScreen(gGameScreens.playPuzzle, mode, set, retryPuzzle); }

void LevelFailMenu::OnQuit() { OpenGameScreen(gGameScreens.puzzleSelect, mode, set, -1); }
