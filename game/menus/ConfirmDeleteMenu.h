#pragma once
// Asks whether to delete a player; yes frees the player selection's working slot.
#include "engine/menus/ConfirmMenu.h"

#include <string>

class PlayerSelectMenu;

class ConfirmDeleteMenu : public ConfirmMenu {
public:
    PlayerSelectMenu* playerSelect = nullptr; // not owned

    ConfirmDeleteMenu(const std::wstring& profileName, PlayerSelectMenu* playerSelect);

    void Confirm() override;
};
