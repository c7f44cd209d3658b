/*
 * Reduces a picture to an n x n puzzle by averaging the pixels under each cell. The alpha average
 * decides whether a cell is solid, and the colour average picks its art value. `PaletteFromTiles`
 * must run first, since `MakePuzzle` passes its entries to `NearestArt`, and an entry's index
 * there is itself the art value. Distances are taken in Lab, where they follow perceived
 * difference better than in RGB.
 */
#include "tools/puzzlegen/PuzzleArt.h"

#include <cmath>
#include <limits>

namespace puzzlegen {

namespace {

struct Lab {
    double l, a, b;
};

// Undoes the sRGB curve: a channel of 0 to 255 becomes linear light of 0 to 1, as the matrix in
// `ToLab` needs.
double Linear(double c)
{
    c /= 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

Lab ToLab(const Colour& c)
{
    double r = Linear(c.r), g = Linear(c.g), b = Linear(c.b);
    double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

// The mean colour of a rectangle of pixels weighted by their alpha; `weight` gets the sum of
// the alphas (0 to 1 each).
Colour MeanColour(const ImageData& image, int x0, int y0, int x1, int y1, double* weight)
{
    // Weighting by alpha keeps the hidden colour of transparent pixels out of the mean.
    double sum[3] = {};
    *weight = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            uint32_t p = image.bits[y * image.width + x];
            double a = (p >> 24) / 255.0;
            sum[0] += a * ((p >> 16) & 0xFF);
            sum[1] += a * ((p >> 8) & 0xFF);
            sum[2] += a * (p & 0xFF);
            *weight += a;
        }
    }
    // A fully transparent rectangle gives black with weight 0 instead of a division by zero.
    if (*weight <= 0)
        return {};
    return {sum[0] / *weight, sum[1] / *weight, sum[2] / *weight};
}

} // namespace

// Falls in even steps from full brightness and stays above half for shades below `shades`. Four
// shades give 255, 223, 191 and 159.
int ShadeLevel(int shade, int shades)
{
    return shade == 0 ? 255 : ((2 * shades - shade) * 255) / (2 * shades);
}

Palette PaletteFromTiles(const ImageData& tiles, int cels, int shades)
{
    Palette palette;
    palette.shades = shades;
    // The early return leaves `entries` empty, which callers test as the sign of a sheet that does
    // not fit.
    if (cels <= 0 || shades <= 0 || tiles.width % cels != 0)
        return palette;
    int celWidth = tiles.width / cels;
    for (int cel = 0; cel < cels; ++cel) {
        double weight;
        Colour mean = MeanColour(tiles, cel * celWidth, 0, (cel + 1) * celWidth, tiles.height, &weight);
        // The push order fixes the index as cel x shades + shade: with 4 shades, cel 2 in shade 1
        // is entry 9.
        for (int shade = 0; shade < shades; ++shade) {
            double level = ShadeLevel(shade, shades) / 255.0;
            palette.entries.push_back({mean.r * level, mean.g * level, mean.b * level});
        }
    }
    return palette;
}

int NearestArt(const Colour& colour, const Palette& palette)
{
    Lab target = ToLab(colour);
    int best = 0;
    double bestDistance = std::numeric_limits<double>::max();
    for (size_t i = 0; i < palette.entries.size(); ++i) {
        Lab lab = ToLab(palette.entries[i]);
        double d = (lab.l - target.l) * (lab.l - target.l) + (lab.a - target.a) * (lab.a - target.a) +
                   (lab.b - target.b) * (lab.b - target.b);
        // The strict comparison keeps the lowest art value when two entries are equally near.
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

Puzzle MakePuzzle(const ImageData& picture, int n, double threshold, const Palette& palette)
{
    Puzzle puzzle;
    puzzle.grid.assign(static_cast<size_t>(n), std::string(static_cast<size_t>(n), '0'));
    puzzle.art.assign(static_cast<size_t>(n), std::vector<int>(static_cast<size_t>(n), -1));
    for (int row = 0; row < n; ++row) {
        for (int col = 0; col < n; ++col) {
            // The cell's pixels: a partly covered pixel at a cell edge goes to the cell that
            // holds its top-left corner.
            int x0 = col * picture.width / n, x1 = (col + 1) * picture.width / n;
            // The end of one cell is computed just as the start of the next, so cells neither
            // overlap nor leave gaps when n does not divide the picture.
            int y0 = row * picture.height / n, y1 = (row + 1) * picture.height / n;
            double weight;
            Colour mean = MeanColour(picture, x0, y0, x1, y1, &weight);
            double area = static_cast<double>((x1 - x0) * (y1 - y0));
            // The alpha sum over the pixel count is the coverage: a cell of 16 x 16 pixels at
            // threshold 0.5 needs a sum of 128. A cell without pixels stays a hole.
            if (area <= 0 || weight / area < threshold)
                continue;
            puzzle.grid[static_cast<size_t>(row)][static_cast<size_t>(col)] = '1';
            // Without a palette the grid is still made, and the art stays -1 throughout.
            if (!palette.entries.empty()) {
                puzzle.art[static_cast<size_t>(row)][static_cast<size_t>(col)] =
                    NearestArt(mean, palette);
            }
        }
    }
    return puzzle;
}

} // namespace puzzlegen
