#pragma once
// A clickable picture on ButtonWidget: one image for every state, one chosen cel drawn, an
// optional move to the front when pressed, and a home position to return to.
#include "widgets/ButtonWidget.h"

#include <cstdint>

class ActiveWidget : public ButtonWidget {
public:
    uint8_t bringToFrontOnClick = 0;
    int32_t cel = 0;
    int32_t homeX = 0;
    int32_t homeY = 0;

    // anchor -1: x is the left edge, 0 the centre, 1 the right edge.
    ActiveWidget(int x, int y, Image* image, int anchor);

    void Draw(Graphics* g) override;
    void OnMouseDown(int mx, int my, int clickCode) override;

    // Added after the ButtonWidget operations.
    virtual void ReturnHome();
};
