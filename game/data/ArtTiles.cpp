/*
 * Load makes darker copies of one sheet, and DrawTile splits a value into a shade image and a cel
 * of it. The images lie in gArtShadeImages, whose entry 0 is borrowed from gImages while the
 * others are owned here, so Unload deletes from entry 1 on. Load must run before DrawTile, which
 * draws nothing while the list is empty.
 */
#include "game/data/ArtTiles.h"

#include "engine/content/ContentTables.h"
#include "framework/Rect.h"
#include "framework/ZarnAppBase.h"
#include "game/data/GameTables.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"

#include <algorithm>

namespace ArtTiles {

int32_t GetShadeCount() { return std::max<int32_t>(1, GetIntConstant(L"shades")); }

// With 3 shades the levels are 255, 212 and 170: even the darkest keeps about half the brightness,
// so no shade comes near black.
int32_t GetShadeLevel(int32_t shade, int32_t shades) { return (2 * shades - shade) * 255 / (2 * shades); }

Image* GetSheet()
{
    Image* sheet = nullptr;
    gImages.TryGet(L"ArtTiles", &sheet);
    return sheet;
}

bool FitsSheet(int32_t value)
{
    if (value < 0)
        return true;
    Image* sheet = GetSheet();
    if (!sheet)
        return true; // nothing is drawn without a sheet, so nothing can be drawn wrong
    const int64_t cels = static_cast<int64_t>(sheet->numCols) * sheet->numRows;
    return value / GetShadeCount() < cels;
}

void Unload()
{
    // Entry 0 is the content's own image.
    for (size_t i = 1; i < gArtShadeImages.size(); ++i)
        delete gArtShadeImages[i];
    gArtShadeImages.clear();
}

void Load()
{
    Unload();
    Image* sheet = GetSheet();
    if (!sheet)
        return;
    const int32_t shades = GetShadeCount();
    gArtShadeImages.push_back(sheet);
    for (int32_t i = 1; i < shades; ++i) {
        Image* copy = ZarnAppBase::CopyImage(sheet);
        const int32_t g = GetShadeLevel(i, shades);
        ZarnAppBase::ColorizeImage(copy, Color(g, g, g, 255));
        gArtShadeImages.push_back(copy);
    }
}

void DrawTile(Graphics* g, double cellSize, int32_t value, int32_t column, int32_t row)
{
    if (value < 0 || gArtShadeImages.empty())
        return;
    // The count comes from the list that was built, not from the constant, so the remainder is a
    // valid index; with 3 images, value 7 is cel 2 in shade 1.
    const int32_t shades = static_cast<int32_t>(gArtShadeImages.size());
    Image* image = gArtShadeImages[static_cast<size_t>(value % shades)];
    const int32_t cel = value / shades;
    if (cel >= static_cast<int64_t>(image->numCols) * image->numRows)
        return;
    const float size = static_cast<float>(cellSize);
    FRect dest(static_cast<float>(column * cellSize), static_cast<float>(row * cellSize), size, size);
    const Rect source = image->GetCelRect(cel);
    g->DrawImage(image, dest,
                 FRect(static_cast<float>(source.x), static_cast<float>(source.y), static_cast<float>(source.width),
                       static_cast<float>(source.height)));
}

} // namespace ArtTiles
