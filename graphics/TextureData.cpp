/*
 * Cuts an image, or one cel of it, into a grid of Direct3D textures and keeps them up to date.
 * CreateTextures works out the region wanted, returns early when it is already loaded, has
 * LayoutPieces plan the grid through FitTextureSize when size or flags change, then creates and
 * fills each piece. GetPiece later maps an image point to a piece and its texture coordinates, so
 * it depends on the region and grid that the last CreateTextures left behind.
 */
#include "graphics/TextureData.h"

#include "graphics/D3DInterface.h"
#include "graphics/Image.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Entry i: the smallest power of two not below i, or half of it when that wastes more than
// 64 texels. Only its length depends on the device, so it grows when a later device reports
// larger sides.
std::vector<int32_t> gPieceSizeTable;

void EnsurePieceSizeTable()
{
    // At least one entry is made, so a lookup of 0 works even while the device limits are still 0.
    const size_t need = (size_t)std::max(std::max(gMaxTextureWidth, gMaxTextureHeight), 1);
    if (gPieceSizeTable.size() >= need)
        return;
    // Entries already present do not depend on the device, so only the new tail is filled.
    const size_t start = gPieceSizeTable.size();
    gPieceSizeTable.resize(need);
    for (size_t i = start; i < need; ++i) {
        const int32_t p = i <= 1 ? 1 : NextPowerOfTwo((int)i);
        // With i = 100, p is 128 and wastes 28 texels, so 128 stands. With i = 130, p is 256 and
        // would waste 126, so the entry is 128 and the image spills into a further piece. A waste
        // of exactly 64, as with 192, still keeps 256.
        gPieceSizeTable[i] = p - (int32_t)i > 64 ? p / 2 : p;
    }
}

// The caller must stay below the table's length; FitSide does, as it looks up only sides smaller
// than the device maximum.
int32_t PieceSizeFor(int32_t wanted)
{
    return gPieceSizeTable[(size_t)std::max(wanted, 0)];
}

// Fits one side to the device. Without the power-of-two rule it is rounded up to an even number
// and capped, so 101 becomes 102. With the rule, a full piece may come out smaller than asked,
// because more pieces can follow it.
void FitSide(int& side, bool remainder, bool powerOfTwoOnly, int imageFlags, int32_t maxSide, int32_t minSide)
{
    if (!powerOfTwoOnly) {
        side += side & 1;
        side = std::min(side, (int)maxSide);
    } else if (side >= maxSide) {
        side = maxSide;
    } else if (remainder || (imageFlags & IMAGEFLAG_MINSUBDIVIDE)) {
        // A remainder has no piece after it, so it must be rounded up: 130 becomes 256 here, where
        // the table would give 128 and lose two texels.
        side = NextPowerOfTwo(std::max(side, 1));
    } else {
        side = PieceSizeFor(side);
    }
    side = std::max(side, (int)minSide);
}

// Pixel rows of one cel decoded from its run-length words into the part of the cel that one
// piece holds. The cel rectangle is celWidth x celHeight; the piece covers cel pixels
// [offsetX, offsetX + texWidth) x [offsetY, offsetY + texHeight).
void DecodeCelRuns(const uint32_t* words, int32_t count, int32_t celWidth, int32_t celHeight, int32_t offsetX,
                   int32_t offsetY, uint8_t* rows, int32_t pitch, int32_t texWidth, int32_t texHeight)
{
    // 64-bit, so that neither the product nor a position advanced by a long run can overflow.
    const int64_t total = (int64_t)celWidth * celHeight;
    int64_t pos = 0;
    auto put = [&](int64_t at, uint32_t pixel) {
        // Turns a position in the cel into a texel of this piece and drops what falls outside it.
        // In a cel 10 wide with offsetX 4 and offsetY 0, position 27 is cel pixel (7, 2) and lands
        // in texel (3, 2).
        const int32_t cx = (int32_t)(at % celWidth) - offsetX;
        const int32_t cy = (int32_t)(at / celWidth) - offsetY;
        if (cx >= 0 && cx < texWidth && cy >= 0 && cy < texHeight)
            reinterpret_cast<uint32_t*>(rows + (size_t)cy * pitch)[cx] = pixel;
    };
    for (int32_t i = 0; i < count && pos < total; ++i) {
        const uint32_t word = words[i];
        // A word with a non-zero top byte is one pixel. Otherwise its value is the length of a run
        // of zero pixels: 0x00000005 writes five of them. A word of 0 writes nothing and does not
        // move the position.
        if (word >> 24) {
            put(pos++, word);
        } else if (word) {
            // A run never runs past the cel: damaged data would otherwise write past the piece.
            const int64_t end = std::min(total, pos + (int64_t)word);
            for (; pos < end; ++pos)
                put(pos, 0);
        }
    }
}

} // namespace

// Copies the highest set bit of v - 1 into all lower bits, then adds one: 100 gives 99, then 127,
// then 128. Subtracting first lets an exact power such as 64 stay as it is. A v of 0 wraps round
// and returns 0, which is why callers pass at least 1.
int NextPowerOfTwo(int v)
{
    uint32_t x = (uint32_t)v - 1;
    x |= x >> 1;
    x |= x >> 2;
    x |= x >> 4;
    x |= x >> 8;
    x |= x >> 16;
    return (int)(x + 1);
}

void FitTextureSize(int& width, int& height, bool remainder, bool powerOfTwoOnly, int imageFlags)
{
    EnsurePieceSizeTable();
    FitSide(width, remainder, powerOfTwoOnly, imageFlags, gMaxTextureWidth, gMinTextureWidth);
    FitSide(height, remainder, powerOfTwoOnly, imageFlags, gMaxTextureHeight, gMinTextureHeight);
    // Read as at least 1, since a ratio of 0 would keep the loops below doubling.
    const int64_t ratio = std::max(gMaxTextureAspectRatio, 1);
    // The shorter side is doubled, which keeps a power of two intact and never cuts the area asked
    // for. With a ratio of 8, 1024 x 64 becomes 1024 x 128.
    if (height < width) {
        while (width > ratio * height)
            height *= 2;
    } else if (width < height) {
        while (height > ratio * width)
            width *= 2;
    }
}

TextureData::TextureData() = default;

TextureData::~TextureData()
{
    ReleaseTextures();
}

// Drops the table's reference to each texture and empties the table; region and format stay as
// they are, so a caller that goes on using the object must lay out the pieces again.
void TextureData::ReleaseTextures()
{
    for (TexturePiece& piece : pieces) {
        if (piece.texture)
            piece.texture->Release();
    }
    pieces.clear();
    textureBytes = 0;
}

// Plans the grid without creating textures. With power-of-two sides, a maximum of 1024 and no
// other limit in the way, 300 x 200 gives pieces of 256 x 256, two columns and one row; the last
// column holds 44 pixels in a texture 64 wide.
void TextureData::LayoutPieces(int width, int height)
{
    int pw = width;
    int ph = height;
    // Where the device takes such sizes, a piece is given the size of one cel, so that a whole cel
    // can be drawn as one quad from one texture.
    if (image && (image->numCols > 1 || image->numRows > 1) && !(imageFlags & IMAGEFLAG_MINSUBDIVIDE)) {
        const int celWidth = image->width / std::max(image->numCols, 1);
        const int celHeight = image->height / std::max(image->numRows, 1);
        if (!gTexturePow2Only && celWidth > 0 && celHeight > 0 && (celWidth % 2) == 0 && (celHeight % 2) == 0) {
            pw = celWidth;
            ph = celHeight;
        }
    }
    FitTextureSize(pw, ph, false, gTexturePow2Only, imageFlags);

    // The last column, last row and corner get sizes of their own, fitted to what remains. If
    // nothing remains in a direction, they keep the full piece size.
    int lastColumnWidth = pw, lastColumnHeight = ph;
    if (width % pw > 0) {
        lastColumnWidth = width % pw;
        FitTextureSize(lastColumnWidth, lastColumnHeight, true, gTexturePow2Only, imageFlags);
    }
    int lastRowWidth = pw, lastRowHeight = ph;
    if (height % ph > 0) {
        lastRowHeight = height % ph;
        FitTextureSize(lastRowWidth, lastRowHeight, true, gTexturePow2Only, imageFlags);
    }
    int cornerWidth = lastColumnWidth, cornerHeight = lastRowHeight;
    FitTextureSize(cornerWidth, cornerHeight, true, gTexturePow2Only, imageFlags);

    pieceWidth = pw;
    pieceHeight = ph;
    columns = width > 0 ? (width + pw - 1) / pw : 0;
    rows = height > 0 ? (height + ph - 1) / ph : 0;
    // This overwrites the texture pointers without releasing them, so ReleaseTextures must have
    // run before.
    pieces.assign((size_t)columns * rows, TexturePiece{nullptr, pw, ph});
    if (!pieces.empty()) {
        // The order matters: the row loop also overwrites the bottom-right entry, which is put
        // right last.
        for (int r = 0; r < rows; ++r)
            pieces[(size_t)r * columns + columns - 1] = TexturePiece{nullptr, lastColumnWidth, lastColumnHeight};
        for (int c = 0; c < columns; ++c)
            pieces[(size_t)(rows - 1) * columns + c] = TexturePiece{nullptr, lastRowWidth, lastRowHeight};
        pieces.back() = TexturePiece{nullptr, cornerWidth, cornerHeight};
    }
    // The image's extent measured in full pieces: 300 / 256 is about 1.17, and a value above 1
    // means more than one column.
    maxU = (float)width / (float)pw;
    maxV = (float)height / (float)ph;
}

bool TextureData::CreateTextures(IDirect3DDevice9* device, const float* position, Image* img)
{
    const uint32_t flags = img->flags;
    int32_t newX = 0, newY = 0, newWidth = img->width, newHeight = img->height;
    // Only one cel is loaded, the one under position, or the first if there is none. In an image
    // 320 wide with 5 columns a cel is 64 wide, so x = 130 picks column 2 and newX = 128. Points
    // outside the image are clamped to the nearest cel.
    if (flags & IMAGEFLAG_SINGLEFRAME) {
        const int32_t cols = std::max(img->numCols, 1), rowsOfCels = std::max(img->numRows, 1);
        newWidth = img->width / cols;
        newHeight = img->height / rowsOfCels;
        if (position && newWidth > 0 && newHeight > 0) {
            const int32_t col = std::clamp((int32_t)(position[0] / (float)newWidth), 0, cols - 1);
            const int32_t row = std::clamp((int32_t)(position[1] / (float)newHeight), 0, rowsOfCels - 1);
            newX = col * newWidth;
            newY = row * newHeight;
        }
    }

    // Up to date only if content, region and flags all match. A format of 0 marks missing or
    // failed textures, and an image that is drawn into is refreshed at every call.
    if (img->changeCount == uploadedChangeCount && format != 0 && newX == regionX && newY == regionY &&
        newWidth == regionWidth && newHeight == regionHeight && !img->drawnInto && (int32_t)flags == imageFlags)
        return true;
    if ((flags & IMAGEFLAG_TEXTURESURFACE) && !img->bitsDirty)
        return true;

    image = img;
    const bool renderTargetFlag = (flags & IMAGEFLAG_RENDERTARGET) != 0;
    // Direct3D 9 allows render targets only in the default pool; managed textures can be locked
    // for filling.
    const D3DPOOL pool = renderTargetFlag ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED;
    const DWORD usage = renderTargetFlag ? D3DUSAGE_RENDERTARGET : 0;

    // A move to another cel of the same size does not come in here: its pixels go into the
    // existing textures.
    if (newWidth != regionWidth || newHeight != regionHeight || format != D3DFMT_A8R8G8B8 ||
        (int32_t)flags != imageFlags) {
        ReleaseTextures();
        format = D3DFMT_A8R8G8B8;
        imageFlags = (int32_t)flags;
        LayoutPieces(newWidth, newHeight);
    }

    // Three ways to fill a piece: a copy on the device from the image's surface, a copy of the
    // pixels through a lock, or, for a render target without dirty bits, only clearing textures
    // that are newly created.
    const bool deviceCopy = img->surface && img->format == D3DFMT_A8R8G8B8 && renderTargetFlag;
    const bool pixelCopy = !deviceCopy && !(renderTargetFlag && !img->bitsDirty);
    const bool clearNew = !deviceCopy && !pixelCopy && renderTargetFlag;

    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            TexturePiece& piece = pieces[(size_t)r * columns + c];
            const int32_t x = newX + c * pieceWidth;
            const int32_t y = newY + r * pieceHeight;
            if (!piece.texture) {
                if (FAILED(device->CreateTexture((UINT)piece.width, (UINT)piece.height, 1, usage, D3DFMT_A8R8G8B8,
                                                 pool, &piece.texture, nullptr))) {
                    piece.texture = nullptr;
                    // With format 0 the loaded test above fails, and the next rebuild releases the
                    // pieces already made.
                    format = 0;
                    return false;
                }
                if (clearNew) {
                    IDirect3DSurface9* level = nullptr;
                    D3DInterface::CheckDXError("GetSurfaceLevel", piece.texture->GetSurfaceLevel(0, &level));
                    if (level) {
                        device->ColorFill(level, nullptr, 0);
                        level->Release();
                    }
                }
                textureBytes += piece.width * piece.height * 4;
            }
            if (deviceCopy) {
                // The last piece may reach past the region, so the copy is cut there. In a region
                // 300 wide, the piece at x = 256 with width 64 copies w = 44, and the strip below
                // repeats pixel 299 in texel column 44.
                const LONG right = std::min(x + piece.width, newX + newWidth);
                const LONG bottom = std::min(y + piece.height, newY + newHeight);
                const LONG w = right - x, h = bottom - y;
                if (w <= 0 || h <= 0)
                    continue;
                IDirect3DSurface9* level = nullptr;
                D3DInterface::CheckDXError("GetSurfaceLevel", piece.texture->GetSurfaceLevel(0, &level));
                if (!level)
                    continue;
                // The image's surface may be this very level (a texture surface): nothing to copy.
                if (level != img->surface) {
                    const RECT src{x, y, right, bottom};
                    const RECT dst{0, 0, w, h};
                    D3DInterface::CheckDXError("StretchRect",
                                               device->StretchRect(img->surface, &src, level, &dst, D3DTEXF_NONE));
                    // Edge texels repeated outward keep bilinear filtering from reading undefined ones.
                    if (w < piece.width) {
                        const RECT s{right - 1, y, right, bottom};
                        const RECT d{w, 0, w + 1, h};
                        D3DInterface::CheckDXError("StretchRect",
                                                   device->StretchRect(img->surface, &s, level, &d, D3DTEXF_NONE));
                    }
                    if (h < piece.height) {
                        const RECT s{x, bottom - 1, right, bottom};
                        const RECT d{0, h, w, h + 1};
                        D3DInterface::CheckDXError("StretchRect",
                                                   device->StretchRect(img->surface, &s, level, &d, D3DTEXF_NONE));
                    }
                    if (w < piece.width && h < piece.height) {
                        const RECT s{right - 1, bottom - 1, right, bottom};
                        const RECT d{w, h, w + 1, h + 1};
                        D3DInterface::CheckDXError("StretchRect",
                                                   device->StretchRect(img->surface, &s, level, &d, D3DTEXF_NONE));
                    }
                }
                // GetSurfaceLevel added a reference, which is given back here on every path that
                // obtained a level.
                level->Release();
            } else if (pixelCopy) {
                CopyImageToTexture(piece.width, img, piece.texture, x, y, piece.height);
            }
        }
    }

    regionX = newX;
    regionY = newY;
    regionWidth = newWidth;
    regionHeight = newHeight;
    uploadedChangeCount = img->changeCount;
    format = D3DFMT_A8R8G8B8;
    img->bitsDirty = 0;
    return true;
}

void TextureData::CopyImageToTexture(int width, Image* img, IDirect3DTexture9* texture, int x, int y, int height)
{
    if (!texture)
        return;
    D3DSURFACE_DESC desc{};
    if (FAILED(texture->GetLevelDesc(0, &desc)))
        return;
    D3DLOCKED_RECT locked{};
    if (D3DInterface::CheckDXError("CopyImageToTexture::LockRect", texture->LockRect(0, &locked, nullptr, D3DLOCK_DISCARD)))
        return;
    uint8_t* rows = static_cast<uint8_t*>(locked.pBits);
    // Limits writes to what one locked row really holds, at four bytes a texel.
    const int32_t texWidth = std::min((int32_t)desc.Width, locked.Pitch / 4);
    const int32_t texHeight = (int32_t)desc.Height;

    if (img->celRuns.empty()) {
        // The piece can be larger than the image area left over, so the copy ends at the image's
        // edge.
        const int w = std::min({width, img->width - x, texWidth});
        const int h = std::min({height, img->height - y, texHeight});
        const uint32_t* bits = w >= 1 && h >= 1 ? img->GetBits() : nullptr;
        if (bits) {
            const uint32_t* src = bits + (size_t)y * img->width + x;
            for (int row = 0; row < h; ++row) {
                uint32_t* dst = reinterpret_cast<uint32_t*>(rows + (size_t)row * locked.Pitch);
                std::memcpy(dst, src + (size_t)row * img->width, (size_t)w * 4);
                // Repeats the last texel once to the right, so that filtering at the edge blends
                // with the same colour.
                if (w < texWidth)
                    dst[w] = dst[w - 1];
            }
            if (h < texHeight) {
                // Includes that extra texel, so the repeated row also fills the corner: with w =
                // 44 in a texture 64 wide, 45 texels are copied.
                const size_t rowBytes = (size_t)std::min(w + 1, texWidth) * 4;
                std::memcpy(rows + (size_t)h * locked.Pitch, rows + (size_t)(h - 1) * locked.Pitch, rowBytes);
            }
        }
    } else {
        const int32_t cols = std::max(img->numCols, 1);
        const int32_t celWidth = img->width / cols;
        const int32_t celHeight = img->height / std::max(img->numRows, 1);
        if (celWidth > 0 && celHeight > 0 && x >= 0 && y >= 0) {
            // Cels are numbered row by row. With 5 columns of 64 x 64 cels, the point (130, 70)
            // lies in cel 1 * 5 + 2 = 7, at offset (2, 6).
            const size_t cel = (size_t)(y / celHeight) * cols + (size_t)(x / celWidth);
            if (cel < img->celRuns.size()) {
                // Decoded piece by piece: a cel larger than one piece only writes the part
                // this piece holds.
                const int32_t offsetX = x - (x / celWidth) * celWidth;
                const int32_t offsetY = y - (y / celHeight) * celHeight;
                const auto& run = img->celRuns[cel];
                DecodeCelRuns(run.words.get(), run.count, celWidth, celHeight, offsetX, offsetY, rows, locked.Pitch,
                              texWidth, texHeight);
            }
        }
    }
    // Every path after a successful lock ends here, so the texture does not stay locked.
    D3DInterface::CheckDXError("CopyImageToTexture::UnlockRect", texture->UnlockRect(0));
}

// Finds the piece under the point and cuts the rectangle at its edge. With 256-wide pieces, x =
// 200 and width 100 return width 56 and u from 0.78125 to 1; the caller asks again at x = 256 for
// the rest. Until a piece is found, width and height stay as passed. The texture returned gets no
// extra reference; the table goes on owning it.
IDirect3DTexture9* TextureData::GetPiece(float x, float y, float& width, float& height, float& uMin, float& vMin,
                                         float& uMax, float& vMax, int* index)
{
    // Callers use image coordinates, while the grid starts at the loaded region.
    const float lx = x - (float)regionX;
    const float ly = y - (float)regionY;
    if (lx < 0 || ly < 0 || pieceWidth <= 0 || pieceHeight <= 0)
        return nullptr;
    const int column = (int)(lx / (float)pieceWidth);
    const int row = (int)(ly / (float)pieceHeight);
    // A point beyond the grid must find nothing, not the start of the next row.
    if (column < 0 || column >= columns || row < 0 || row >= rows)
        return nullptr;
    const int i = row * columns + column;
    const TexturePiece& piece = pieces[(size_t)i];
    const float px = lx - (float)column * (float)pieceWidth;
    const float py = ly - (float)row * (float)pieceHeight;
    const float ex = std::min(px + width, (float)piece.width);
    const float ey = std::min(py + height, (float)piece.height);
    if (ex <= px || ey <= py)
        return nullptr;
    if (index)
        *index = i;
    width = ex - px;
    height = ey - py;
    uMin = px / (float)piece.width;
    vMin = py / (float)piece.height;
    uMax = ex / (float)piece.width;
    vMax = ey / (float)piece.height;
    return piece.texture;
}
