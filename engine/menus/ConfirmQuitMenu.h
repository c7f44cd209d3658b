#pragma once
// The question whether to quit the program; yes shuts the application down, and the dialog
// stays until the program ends.
#include "engine/menus/ConfirmMenu.h"

class ConfirmQuitMenu : public ConfirmMenu {
public:
    ConfirmQuitMenu();

    void Confirm() override;
};
