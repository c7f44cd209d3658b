#pragma once
// The shade images of the art tiles: the "ArtTiles" sheet and darker copies of it, one per
// shade given by the integer constant "shades". An art value v is cel v / shades of the sheet
// drawn in shade v % shades.
#include <cstdint>

class Graphics;
class Image;

namespace ArtTiles {

// The "shades" constant; below 1 counts as 1, so one shade is the sheet alone.
int32_t GetShadeCount();
// The grey level of shade i of n: (2n - i) * 255 / (2n).
int32_t GetShadeLevel(int32_t shade, int32_t shades);
// The "ArtTiles" image, or null when the content has none (without entering the name).
Image* GetSheet();
// False when the art value names a cel past the end of the sheet (negative values are no
// tile; without a sheet nothing is drawn and every value fits).
bool FitsSheet(int32_t value);

// Builds gArtShadeImages; the copies of an earlier call are deleted first.
void Load();
// Deletes the copies and empties gArtShadeImages.
void Unload();

// Draws the tile of the value stretched onto the square (column, row) of side cellSize, in the
// context's current state; nothing for a negative value or without shade images.
void DrawTile(Graphics* g, double cellSize, int32_t value, int32_t column, int32_t row);

} // namespace ArtTiles
