#pragma once
// Fakes for what the game's screens ask of one another: a board and every maker of the
// screens' table, each noting the request in one log ("board main menu", "puzzle select 0 1 -1",
// ...), so a test sees what was asked and in which order.
#include "engine/Board.h"
#include "engine/Menu.h"
#include "game/GameScreens.h"

#include <string>
#include <utility>
#include <vector>

namespace gametest {

using Log = std::vector<std::string>;

// A fixture's member by default: the widget manager does not delete it.
class FakeBoard : public Board {
public:
    explicit FakeBoard(Log* events) : log(events) { deleteWhenRemoved = 0; }
    void ShowMainMenu() override { log->push_back("board main menu"); }
    void ShowSelectionMenu() override { log->push_back("board selection"); }
    PlayTime* GetPlayTime() override { return nullptr; }
    Log* log;
};

// The empty screen a fake maker opens, named by the request.
class FakeScreen : public Menu {
public:
    explicit FakeScreen(std::string request) : Menu(nullptr, false, false), what(std::move(request)) {}
    std::string what;
};

// Makers for gGameScreens that note each request; they make a FakeScreen, or nothing when
// opensScreens is false (then the caller opens nothing).
class RecordingScreens {
public:
    explicit RecordingScreens(Log* events, bool opens = true) : log(events), opensScreens(opens) {}

    GameScreens Makers()
    {
        auto n = [](int v) { return std::to_string(v); };
        GameScreens s;
        s.mainMenu = [this] { return Note("main menu"); };
        s.playerSelect = [this] { return Note("player select"); };
        s.credits = [this] { return Note("credits"); };
        s.selectSet = [this, n](int m) { return Note("select set " + n(m)); };
        s.map = [this](Widget* source, bool introduce) {
            mapSource = source;
            return Note(std::string("map ") + (introduce ? "introducing" : "plain"));
        };
        s.finishedSet = [this, n](int m, int set) { return Note("finished set " + n(m) + " " + n(set)); };
        s.puzzleSelect = [this, n](int m, int set, int h) {
            return Note("puzzle select " + n(m) + " " + n(set) + " " + n(h));
        };
        s.levelIntro = [this, n](int m, int set, int p) {
            return Note("level intro " + n(m) + " " + n(set) + " " + n(p));
        };
        s.playPuzzle = [this, n](int m, int set, int p) {
            return Note("play puzzle " + n(m) + " " + n(set) + " " + n(p));
        };
        return s;
    }

    Log* log;
    bool opensScreens;
    Widget* mapSource = nullptr; // the source button the map was last asked with

private:
    Menu* Note(const std::string& what)
    {
        log->push_back(what);
        return opensScreens ? new FakeScreen(what) : nullptr;
    }
};

} // namespace gametest
