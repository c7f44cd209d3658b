#pragma once
// The game's board: its main menu and its puzzle selection open through the screens' table,
// and it counts the selected profile's play time.
#include "engine/Board.h"

class MyBoard : public Board {
public:
    void ShowMainMenu() override;
    // The puzzle selection of the current profile's country; nothing without a profile.
    void ShowSelectionMenu() override;
    PlayTime* GetPlayTime() override;
};
