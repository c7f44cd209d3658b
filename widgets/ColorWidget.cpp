#include "widgets/ColorWidget.h"

#include <cstddef>

ColorWidget::~ColorWidget() = default;

void ColorWidget::SetColor(int index, const Color& color)
{
    // A negative index would write in front of the palette.
    if (index < 0)
        return;
    if (static_cast<size_t>(index) >= colors.size())
        colors.resize(static_cast<size_t>(index) + 1);
    colors[static_cast<size_t>(index)] = color;
    SetNeedsRedraw();
}

void ColorWidget::SetDefaultColors()
{
    colors = {
        Color(255, 255, 255), // background
        Color(0, 0, 0),       // outline
        Color(0, 0, 0),       // text
        Color(0, 0, 0),       // selection and caret
        Color(255, 255, 255), // selected text
    };
    SetNeedsRedraw();
}
