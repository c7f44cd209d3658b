#pragma once
// The question whether to abandon the open screens for the main menu, its texts and button
// keys under a key prefix. Yes closes every open menu, this one and its parent included, and
// opens the main menu.
#include "engine/menus/ConfirmMenu.h"

#include <string>

class ConfirmMainMenu : public ConfirmMenu {
public:
    ConfirmMainMenu(Widget* parentDialog, const std::wstring& keyPrefix);

    void Confirm() override;
};
