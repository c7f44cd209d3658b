#pragma once
// The game's screens open one another through this table, so that each screen stands on its
// own: the application installs the real makers (InstallGameScreens), and a screen's tests put
// in fakes that note what was asked for. A maker returns the new screen, not yet opened; the
// caller opens it as its screen requires. An empty maker means the screen is not available:
// callers then open nothing.
#include "engine/Menu.h"

#include <functional>
#include <string>
#include <utility>

class PlayArtGrid;
class PlayTileGrid;
class Widget;

// How a puzzle ended, for the result panels.
struct LevelResult {
    int mode = 0;
    int set = 0;
    int puzzle = 0;
    int seconds = 0;
    int mistakes = 0;
    int hintsUsed = 0;
};

struct GameScreens {
    std::function<Menu*()> mainMenu;
    std::function<Menu*()> playerSelect;
    std::function<Menu*()> credits;
    std::function<Menu*(int mode)> selectSet;
    // sourceButton: the map button of the screen that opened the map, or null.
    std::function<Menu*(Widget* sourceButton, bool introduce)> map;
    std::function<Menu*(int mode, int set)> finishedSet;
    // highlighted: the puzzle whose icon shows as new, or -1.
    std::function<Menu*(int mode, int set, int highlighted)> puzzleSelect;
    std::function<Menu*(int mode, int set, int puzzle)> levelIntro;
    std::function<Menu*(int mode, int set, int puzzle)> playPuzzle;
    // The panel draws the solved picture of art; it does not own it.
    std::function<Menu*(const LevelResult& result, PlayArtGrid* art, bool firstCompletion, bool setFinished)>
        levelComplete;
    std::function<Menu*(const LevelResult& result)> levelFail;
    // The grid of a tutorial puzzle (mode 0, set 0, below "tutorials").
    std::function<PlayTileGrid*(int mode, int set, int puzzle)> tutorialGrid;
};

extern GameScreens gGameScreens;

// Puts the real screens into gGameScreens; the game's application calls it when it starts.
void InstallGameScreens();

// Opens what maker makes with Menu::Open; false when the maker is empty or made nothing.
template <typename Maker, typename... Args>
bool OpenGameScreen(const Maker& maker, Args&&... args)
{
    if (!maker)
        return false;
    Menu* menu = maker(std::forward<Args>(args)...);
    if (!menu)
        return false;
    Menu::Open(menu);
    return true;
}
