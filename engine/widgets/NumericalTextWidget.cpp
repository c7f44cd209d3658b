// The counting number: its stepping in 64-bit arithmetic (a step near the int range's ends
// cannot wrap) and its drawing in a font looked up at every draw.
#include "engine/widgets/NumericalTextWidget.h"

#include "engine/content/ContentTables.h"
#include "framework/Color.h"
#include "framework/SafeFormat.h"
#include "graphics/Graphics.h"
#include "graphics/fonts/Font.h"

#include <algorithm>

NumericalTextWidget::NumericalTextWidget(int x, int y, int justificationCode, const std::wstring& font,
                                         const std::wstring& formatText, PublishedInteger shown, int speed)
    : DynamicWidget(x, y, nullptr, 1.0f), format(formatText), fontName(font), justification(justificationCode),
      value(std::move(shown)), countSpeed(speed)
{
    shownValue = value.Read();
    RefreshText();
    Font* f = gFonts[fontName];
    // Without the font the widget has no height and draws nothing.
    Resize(this->x, this->y, 0, f ? f->GetHeight() : 0);
}

NumericalTextWidget::~NumericalTextWidget() = default;

void NumericalTextWidget::RefreshText() { text = SafeFormat(format, {shownValue}); }

void NumericalTextWidget::UpdateUnpaused()
{
    DynamicWidget::UpdateUnpaused();
    const int64_t target = value.Read();
    counting = target != shownValue;
    if (!counting)
        return;
    int64_t shown = shownValue;
    if (countSpeed <= 0)
        shown = target;
    else if (target > shown)
        shown = std::min<int64_t>(shown + countSpeed, target);
    else
        shown = std::max<int64_t>(shown - countSpeed, target);
    shownValue = static_cast<int32_t>(shown);
    RefreshText();
    SetNeedsRedraw();
}

void NumericalTextWidget::Draw(Graphics* g)
{
    Font* font = gFonts[fontName];
    if (!font || opacity <= 0)
        return;
    Color colour = gColorWhite;
    if (opacity < 1)
        colour.alpha = static_cast<int32_t>(255 * opacity);
    g->SetColor(colour);
    g->SetFont(font);
    g->DrawTextAligned(text, 0, font->GetAscent(), 0, justification, true, 0, -1);
}
