/*
 * Fills the table through which the screens open one another, binding each entry to a concrete
 * class. Only this file needs the headers of those classes; callers go through gGameScreens and
 * see base pointers. Each call of a maker allocates a new screen, and the table keeps no pointer
 * to it.
 */
#include "game/GameScreens.h"

#include "game/grids/TutorialGrid.h"
#include "game/menus/CreditsMenu.h"
#include "game/menus/FinishedSetMenu.h"
#include "game/menus/LevelCompleteMenu.h"
#include "game/menus/LevelFailMenu.h"
#include "game/menus/LevelIntroMenu.h"
#include "game/menus/MainMenu.h"
#include "game/menus/MapMenu.h"
#include "game/menus/PlayPuzzleMenu.h"
#include "game/menus/PlayerSelectMenu.h"
#include "game/menus/PuzzleSelectMenu.h"
#include "game/menus/SelectSetMenu.h"

// The makers are empty until InstallGameScreens runs, and OpenGameScreen returns false for an
// empty one.
GameScreens gGameScreens;

void InstallGameScreens()
{
    GameScreens& s = gGameScreens;
    s.mainMenu = [] { return new MainMenu(); };
    s.credits = [] { return new CreditsMenu(); };
    s.selectSet = [](int mode) { return new SelectSetMenu(mode); };
    s.map = [](Widget* sourceButton, bool introduce) { return new MapMenu(sourceButton, introduce); };
    s.finishedSet = [](int mode, int set) { return new FinishedSetMenu(mode, set); };
    s.puzzleSelect = [](int mode, int set, int highlighted) { return new PuzzleSelectMenu(mode, set, highlighted); };
    s.levelIntro = [](int mode, int set, int puzzle) { return new LevelIntroMenu(mode, set, puzzle); };
    s.levelComplete = [](const LevelResult& r, PlayArtGrid* art, bool firstCompletion, bool setFinished) {
        // The first six arguments are all int, so a swapped pair would still compile; keep the
        // order of the constructor.
        return new LevelCompleteMenu(r.mode, r.set, r.puzzle, r.seconds, r.mistakes, r.hintsUsed, art, firstCompletion,
                                     setFinished);
    };
    s.levelFail = [](const LevelResult& r) {
        return new LevelFailMenu(r.mode, r.set, r.puzzle, r.seconds, r.mistakes, r.hintsUsed);
    };
    s.playPuzzle = [](int m, int st, int p) { return new PlayPuzzleMenu(m, st, p); };
    s.playerSelect = [] { return new PlayerSelectMenu(); };
    s.tutorialGrid = [](int m, int st, int p) { return new TutorialGrid(m, st, p); };
}
