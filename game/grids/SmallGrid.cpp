#include "game/grids/SmallGrid.h"

#include "engine/content/ContentTables.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"

SmallGrid::SmallGrid() : ActiveWidget(0, 0, nullptr, -1) {}

SmallGrid::~SmallGrid() = default;

void SmallGrid::SetGridSize(int n)
{
    Image* frame = gImages[L"SmallGrid" + std::to_wstring(n)];
    normalImage = overImage = downImage = frame;
    // Without the picture or with no cells the preview has no size and draws no tiles.
    tileScale = frame && n > 0 ? static_cast<float>(frame->width - 6) / static_cast<float>(n) : 0.0f;
    Resize(20, 20, frame ? frame->width : 0, frame ? frame->height : 0);
}

void SmallGrid::Draw(Graphics* g)
{
    g->Translate(-3, -3);
    ActiveWidget::Draw(g);
    g->Translate(3, 3);
}
