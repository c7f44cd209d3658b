#pragma once
// The full-screen widget behind the menus once the start-up screens are over: it counts the
// play time of the selected profile, covers every menu with its pause picture while the
// application is paused, and logs the play time when it leaves the widget manager. The game
// derives its board from it.
#include "widgets/Widget.h"

class PlayTime;

class Board : public Widget {
public:
    bool paused = false;

    Board();

    virtual void ShowMainMenu() = 0;
    virtual void ShowSelectionMenu() = 0;
    virtual void ShowStartMenu();
    // The selected profile's play time, or null when none is counted.
    virtual PlayTime* GetPlayTime() = 0;

    void SetPaused(bool value);

    void UpdateUnpaused() override;
    void Draw(Graphics* g) override;
    void OnAddedToManager(WidgetManager* manager) override;
    void OnRemovedFromManager(WidgetManager* manager) override;
};
