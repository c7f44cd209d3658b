/*
 * Flashes a label by swapping its font pair in UpdateUnpaused while flashCounter is 0 or more;
 * setting the counter to 0 from outside starts it.
 */
#include "game/menus/PuzzleSelectButton.h"

#include "engine/content/ContentTables.h"

#include <algorithm>

PuzzleSelectButton::PuzzleSelectButton(int x, int y, const std::wstring& imageName)
    : ButtonWidget(x, y, imageName, L"", false)
{
    Move(static_cast<float>(x), static_cast<float>(y));
    // A period of 0 would divide by zero below.
    flashPeriod = std::max(1, GetIntConstant(L"puzzle_select_button_flash_speed"));
    labelOffsetX = labelOffsetY = 0;
    SetFont(gFonts[L"button"]);
    SetFontForState(gFonts[L"button_over"], 1);
}

void PuzzleSelectButton::UpdateUnpaused()
{
    ButtonWidget::UpdateUnpaused();
    if (flashCounter < 0)
        return;
    // The counter runs through two periods: with flashPeriod 3 it goes 0 to 5, switching to
    // button2 at 3 and back to button at 0.
    flashCounter = (flashCounter + 1) % (2 * flashPeriod);
    if (flashCounter % flashPeriod != 0)
        return;
    const bool second = flashCounter != 0;
    SetFont(gFonts[second ? L"button2" : L"button"]);
    SetFontForState(gFonts[second ? L"button2_over" : L"button_over"], 1);
    SetNeedsRedraw();
}
