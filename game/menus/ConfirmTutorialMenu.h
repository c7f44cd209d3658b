#pragma once
// Asks whether to follow the tutorial. Yes starts the tutorial's script; no, the cancel
// button or the close button leave the puzzle to free play. The tutorial hears exactly one
// answer, and none once it is gone.
#include "engine/menus/ConfirmMenu.h"

#include <memory>

class TutorialGrid;

class ConfirmTutorialMenu : public ConfirmMenu {
public:
    TutorialGrid* tutorial = nullptr;

    explicit ConfirmTutorialMenu(TutorialGrid* asking);

    void Close() override;
    void Confirm() override;

private:
    std::weak_ptr<const int> tutorialLifetime;
    bool answered = false;

    void Answer(bool follow);
};
