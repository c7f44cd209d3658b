/*
 * Turns the player's yes, no or close into one answer for the tutorial grid: yes starts its
 * script, anything else ends it at once.
 */
#include "game/menus/ConfirmTutorialMenu.h"

#include "engine/content/ContentTables.h"
#include "game/grids/TutorialGrid.h"

ConfirmTutorialMenu::ConfirmTutorialMenu(TutorialGrid* asking)
    : ConfirmMenu(gLocalizedTexts[L"confirm_tutorial_title"], gLocalizedTexts[L"confirm_tutorial_text"],
                  L"confirm_tutorial_confirm", L"confirm_tutorial_cancel", nullptr),
      tutorial(asking)
{
    if (tutorial)
        tutorialLifetime = tutorial->lifetime;
}

void ConfirmTutorialMenu::Answer(bool follow)
{
    // The base's confirmation closes through Close: that must not answer again.
    if (answered)
        return;
    // Set before the grid is called, so a Close reached from Confirm finds the question answered
    // and cannot turn a yes into a no.
    answered = true;
    if (!tutorial || tutorialLifetime.expired())
        return;
    if (follow)
        tutorial->StartByName(tutorial->scriptName);
    else
        tutorial->OnScriptDone();
}

void ConfirmTutorialMenu::Confirm()
{
    Answer(true);
    ConfirmMenu::Confirm();
}

void ConfirmTutorialMenu::Close()
{
    Answer(false);
    DialogMenu::Close();
}
