#pragma once
// A line of text showing a host's integer through a format, counting toward a changed value
// by a fixed amount per update step. The format is content text: it goes through the safe
// formatter, and a format that does not take one integer shows nothing.
#include "engine/script/PublishedInteger.h"
#include "engine/widgets/DynamicWidget.h"

#include <string>

class NumericalTextWidget : public DynamicWidget {
public:
    std::wstring format;
    std::wstring fontName;
    int32_t justification = -1; // -1 left, 0 centred, 1 right, about the widget's x
    PublishedInteger value;
    int32_t shownValue = 0;
    int32_t countSpeed = 1; // per update step; 0 or less jumps at once
    std::wstring text;
    bool counting = false;

    NumericalTextWidget(int x, int y, int justification, const std::wstring& fontName, const std::wstring& format,
                        PublishedInteger value, int countSpeed);
    ~NumericalTextWidget() override;

    void UpdateUnpaused() override;
    void Draw(Graphics* g) override;

private:
    void RefreshText();
};
