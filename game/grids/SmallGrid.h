#pragma once
// The small frame of a puzzle on the puzzle selection: the picture "SmallGrid<N>", whose
// 3-pixel border lies outside the widget, and the pixels per cell inside it.
#include "widgets/ActiveWidget.h"

class SmallGrid : public ActiveWidget {
public:
    float tileScale = 0;

    SmallGrid();
    ~SmallGrid() override;

    void Draw(Graphics* g) override;

    // Added after the ActiveWidget operations.
    virtual void SetGridSize(int n);
};
