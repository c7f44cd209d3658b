#pragma once
// A button drawn as its label only, word-wrapped in its rectangle; reports to a ButtonListener.
#include "widgets/ButtonWidget.h"

class HyperlinkWidget : public ButtonWidget {
public:
    int32_t justification = 0; // the integer constant "justification"
    int32_t lineSpacing = -1;  // -1: the font's own

    explicit HyperlinkWidget(ButtonListener* buttonListener);

    void Draw(Graphics* g) override;

    // Sized to the label wrapped at wrapWidth, centred on centreX.
    void SizeToLabel(int centreX, int y, int wrapWidth);
};
