#include "widgets/HyperlinkWidget.h"

#include "engine/content/ContentTables.h"
#include "graphics/Graphics.h"

#include <algorithm>

HyperlinkWidget::HyperlinkWidget(ButtonListener* buttonListener) : ButtonWidget(buttonListener)
{
    // Read without inserting: the loading thread may be filling the table.
    int32_t value = 0;
    gIntConstants.TryGet(L"justification", &value);
    justification = value;
    lineSpacing = -1;
    handCursor = 1;
    clip = 0;
}

void HyperlinkWidget::Draw(Graphics* g)
{
    if (!font)
        return;
    g->SetColor(gColorWhite);
    g->SetFont(font);
    g->DrawWrappedText(Rect(0, 0, width, height), label, lineSpacing, justification, nullptr, -1, nullptr, 100000,
                       nullptr);
}

void HyperlinkWidget::SizeToLabel(int centreX, int y, int wrapWidth)
{
    UseFallbackFont();
    Graphics measure(nullptr);
    measure.SetFont(font);
    int32_t widest = 0;
    // An empty label measures less than nothing; a widget is never smaller than empty.
    const int32_t textHeight = std::max(0, Graphics::GetWordWrappedHeight(&measure, wrapWidth, label, lineSpacing,
                                                                          &widest));
    Resize(static_cast<float>(centreX - widest / 2), static_cast<float>(y), widest, textHeight);
}
