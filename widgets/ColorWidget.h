#pragma once
// A widget with an indexed palette that derived controls draw with.
#include "framework/Color.h"
#include "widgets/Widget.h"

#include <vector>

class ColorWidget : public Widget {
public:
    std::vector<Color> colors; // empty until set

    ColorWidget() = default;
    ~ColorWidget() override;

    // Grows the palette to index + 1 when needed; a negative index is ignored.
    void SetColor(int index, const Color& color);
    // Entries 0 to 4: background white, outline, text and selection black, selected text white.
    void SetDefaultColors();
};
