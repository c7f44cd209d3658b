#pragma once
// A puzzle's button on the puzzle selection: an image button without a label of its own
// whose label of an unsolved puzzle flashes, switching fonts every flash period.
#include "widgets/ButtonWidget.h"

#include <cstdint>
#include <string>

class PuzzleSelectButton : public ButtonWidget {
public:
    int32_t flashCounter = -1; // -1: not flashing
    int32_t flashPeriod = 1;   // updates; never 0

    // Left edge at x, top at y, the images of the image set imageName.
    PuzzleSelectButton(int x, int y, const std::wstring& imageName);

    void UpdateUnpaused() override;
};
