/*
 * Draws a PNG sheet with one row per puzzle and three square panels in it: the picture, the
 * solution grid and the art. Each panel pixel is mapped back to its source by integer scaling, so
 * pictures and grids of different sizes fill the same square. The art panel splits each art value
 * into cel and shade and darkens the tile with `ShadeLevel`, the function the palette was built
 * with, so it shows the colours the art was matched against.
 */
#include "tools/puzzlegen/Preview.h"

#include "graphics/PngFile.h"

namespace puzzlegen {

namespace {

constexpr int kPanel = 240;
constexpr int kGap = 10;
constexpr uint32_t kParchment = 0xFFF3E6C8;
constexpr uint32_t kInk = 0xFF4A3222;

// Lays `top` over a `bottom` taken as opaque, so the result is always opaque. A channel of 200
// with alpha 128 over 100 gives (200 * 128 + 100 * 127) / 255 = 150.
uint32_t Over(uint32_t top, uint32_t bottom)
{
    uint32_t a = top >> 24;
    auto mix = [&](int shift) {
        uint32_t t = (top >> shift) & 0xFF, b = (bottom >> shift) & 0xFF;
        return ((t * a + b * (255 - a)) / 255) << shift;
    };
    return 0xFF000000 | mix(16) | mix(8) | mix(0);
}

} // namespace

bool WriteSetPreview(const std::string& path, const std::vector<PreviewItem>& items, const ImageData& tiles,
                     const Palette& palette)
{
    if (items.empty())
        return false;
    ImageData sheet;
    sheet.width = 3 * kPanel + 4 * kGap;
    sheet.height = static_cast<int>(items.size()) * (kPanel + kGap) + kGap;
    sheet.bits = AllocateImageBits(sheet.width, sheet.height);
    for (int i = 0; i < sheet.width * sheet.height; ++i)
        sheet.bits[i] = 0xFFB0A080;
    // The palette holds `shades` entries per cel, so 12 entries in 4 shades mean 3 cels. It must
    // not be empty, because `cels` is a divisor below.
    int cels = static_cast<int>(palette.entries.size()) / palette.shades;
    int celWidth = tiles.width / cels;
    auto put = [&](int x, int y, uint32_t p) { sheet.bits[y * sheet.width + x] = p; };

    for (size_t k = 0; k < items.size(); ++k) {
        const ImageData& picture = *items[k].picture;
        const Puzzle& puzzle = *items[k].puzzle;
        int n = static_cast<int>(puzzle.grid.size());
        int top = kGap + static_cast<int>(k) * (kPanel + kGap);
        for (int y = 0; y < kPanel; ++y) {
            for (int x = 0; x < kPanel; ++x) {
                int row = y * n / kPanel, col = x * n / kPanel;
                // True on the first pixel row or column of each cell, even when n does not divide
                // the panel. With n = 10 it holds at 0, 24, 48 and so on.
                bool line = (y * n) % kPanel < n || (x * n) % kPanel < n;
                // The picture.
                uint32_t p = picture.bits[(y * picture.height / kPanel) * picture.width + x * picture.width / kPanel];
                put(kGap + x, top + y, Over(p, kParchment));
                // The solution.
                bool solid = puzzle.grid[static_cast<size_t>(row)][static_cast<size_t>(col)] == '1';
                put(2 * kGap + kPanel + x, top + y, line ? 0xFF9A8A70 : solid ? kInk : kParchment);
                // The art through the tiles.
                int v = puzzle.art[static_cast<size_t>(row)][static_cast<size_t>(col)];
                uint32_t art = kParchment;
                // Holes (-1) and values beyond the last cel stay parchment.
                if (v >= 0 && v / palette.shades < cels) {
                    int cel = v / palette.shades, level = ShadeLevel(v % palette.shades, palette.shades);
                    // `x * n % kPanel` is the position within the cell, stretched to the panel
                    // width. With n = 10 and x = 30 it is 60 of 240, a quarter, which is column 8
                    // of a tile 32 wide.
                    int cx = cel * celWidth + (x * n % kPanel) * celWidth / kPanel;
                    int cy = (y * n % kPanel) * tiles.height / kPanel;
                    uint32_t t = tiles.bits[cy * tiles.width + cx];
                    auto dark = [&](int shift) { return ((((t >> shift) & 0xFF) * level) / 255) << shift; };
                    // Only the colour is darkened; the tile keeps its alpha, so parchment shows
                    // through its clear parts.
                    art = Over((t & 0xFF000000) | dark(16) | dark(8) | dark(0), kParchment);
                }
                put(3 * kGap + 2 * kPanel + x, top + y, art);
            }
        }
    }
    bool ok = WritePNGImage(path, &sheet);
    return ok;
}

} // namespace puzzlegen
