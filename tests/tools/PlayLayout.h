#pragma once
// Where the play screen puts a puzzle's grid and its clue numbers, found by the program's own
// grid over pictures of the bundled content's sizes: the grid places itself and draws its
// clues, and the drawing is recorded instead of painted. Shared by the content checks of the
// grids' placement and of the tutorial's notes.
#include "engine/content/ContentTables.h"
#include "framework/PakFile.h"
#include "game/grids/PlayTileGrid.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "tests/support/ContentEntries.h"

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace contentcheck {

// The size in a PNG file's header; 1 x 1 when it cannot be read (the content check says why).
inline std::pair<int, int> PngSize(const std::string& path)
{
    unsigned char head[24] = {};
    PakFile* file = PakFOpen((path + ".png").c_str(), "rb");
    const int got = file ? PakFRead(head, 1, sizeof(head), file) : 0;
    if (file)
        PakFClose(file);
    auto be32 = [&](int at) { return int(head[at]) << 24 | int(head[at + 1]) << 16 | int(head[at + 2]) << 8 | int(head[at + 3]); };
    if (got < 24 || be32(16) <= 0 || be32(20) <= 0)
        return {1, 1};
    return {be32(16), be32(20)};
}

// A picture of the catalogue's size, whatever its pixels.
inline Image* Placeholder(int width, int height, int cols, int rows)
{
    auto* image = new Image(false);
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), 0xFF808080);
    image->SetBits(pixels.data(), width, height, false);
    image->numCols = cols;
    image->numRows = rows;
    return image;
}

// gImages filled with a placeholder of every picture of assets.xml, at its size and with its
// cels. The table owns them (fonttest::DeleteTableImages empties it).
inline void LoadPicturePlaceholders()
{
    for (const Entry& e : ReadEntries("assets.xml")) {
        if (e.element != L"image")
            continue;
        const auto [w, h] = PngSize(e.AssetPath());
        const int cols = e.attributes.count(L"cols") ? std::stoi(e.Get(L"cols")) : 1;
        const int rows = e.attributes.count(L"rows") ? std::stoi(e.Get(L"rows")) : 1;
        Image* image = Placeholder(w, h, cols, rows);
        image->wideName = e.Get(L"name");
        gImages.Set(e.Get(L"name"), image);
    }
}

// A rectangle of screen pixels, x1 and y1 just past it.
struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    bool Empty() const { return x1 <= x0 || y1 <= y0; }
    // Closer than gap pixels to the other, or over it.
    bool Meets(const Box& other, int gap = 0) const
    {
        return !Empty() && !other.Empty() && x0 < other.x1 + gap && other.x0 < x1 + gap && y0 < other.y1 + gap &&
               other.y0 < y1 + gap;
    }
    // Inside the area, at least margin pixels from its edges.
    bool Within(const Box& area, int margin = 0) const
    {
        return x0 >= area.x0 + margin && y0 >= area.y0 + margin && x1 <= area.x1 - margin && y1 <= area.y1 - margin;
    }
    Box Joined(const Box& other) const
    {
        if (Empty())
            return other;
        if (other.Empty())
            return *this;
        return {std::min(x0, other.x0), std::min(y0, other.y0), std::max(x1, other.x1), std::max(y1, other.y1)};
    }
    std::string Text() const
    {
        std::ostringstream out;
        out << "(" << x0 << "," << y0 << ")-(" << x1 << "," << y1 << ")";
        return out.str();
    }
};

inline Box BoxOf(float x, float y, int width, int height)
{
    const int left = static_cast<int>(x), top = static_cast<int>(y);
    return {left, top, left + width, top + height};
}

// A puzzle's grid on the play screen.
struct GridLayout {
    int n = 0, cell = 0;
    Box cells;                   // the cells
    Box frame;                   // the grid's picture: the cells in their frame
    std::vector<Box> clues;      // every clue number's cel
    Box columnClues, rowClues;   // the clue area above the grid and left of it

    // Cell (x, y), from 0.
    Box Cell(int x, int y) const
    {
        return {cells.x0 + x * cell, cells.y0 + y * cell, cells.x0 + (x + 1) * cell, cells.y0 + (y + 1) * cell};
    }
};

namespace detail {

// The play grid with its clue numbers taken down where the grid draws them.
class ClueRecorder : public PlayTileGrid {
public:
    using PlayTileGrid::PlayTileGrid;
    void DrawClueNumber(Graphics*, int x, int y, int kind, int, int, bool) override
    {
        const int w = numberImage ? numberImage->width / std::max(1, numberImage->numCols) : 0;
        const int h = numberImage ? numberImage->height / std::max(1, numberImage->numRows) : 0;
        (kind == 0 ? column : row).push_back(BoxOf(this->x + x, this->y + y, w, h));
    }
    std::vector<Box> column, row;
};

} // namespace detail

// The layout of puzzle (mode, set, puzzle) of gPuzzles, with gImages holding the grids'
// pictures (LoadPicturePlaceholders).
inline GridLayout LayOutGrid(int mode, int set, int puzzle)
{
    detail::ClueRecorder grid(mode, set, puzzle);
    grid.clueOpacity = 1;
    Image target(false);
    target.Create(800, 600);
    {
        Graphics g(&target);
        grid.Draw(&g);
    }
    GridLayout layout;
    layout.n = grid.GetSize();
    layout.cell = grid.cellSize;
    layout.cells = BoxOf(grid.x, grid.y, grid.width, grid.height);
    // The picture is drawn 6 pixels up and left of the first cell.
    if (grid.image)
        layout.frame = BoxOf(grid.x - 6, grid.y - 6, grid.image->width, grid.image->height);
    for (const Box& b : grid.column) {
        layout.clues.push_back(b);
        layout.columnClues = layout.columnClues.Joined({layout.cells.x0, b.y0, layout.cells.x1, layout.cells.y0});
    }
    for (const Box& b : grid.row) {
        layout.clues.push_back(b);
        layout.rowClues = layout.rowClues.Joined({b.x0, layout.cells.y0, layout.cells.x0, layout.cells.y1});
    }
    return layout;
}

} // namespace contentcheck
