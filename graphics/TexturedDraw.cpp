// The textured draws of TextureData: single quads, dual-texture quads, batches, matrix
// quads, textured triangles and subdivided grids.
#include "graphics/TexturedDraw.h"

#include "framework/ZarnAppBase.h"
#include "graphics/D3DInterface.h"
#include "graphics/Image.h"
#include "graphics/TextureData.h"

#include <algorithm>
#include <cmath>

namespace {

// Grow-only scratch storage shared by every image; the old contents are dropped on growth.
template <typename T> struct ScratchArray {
    // Owned by the array. A pointer into it is good only until the next Grow that enlarges it, or
    // Free.
    T* data = nullptr;
    size_t capacity = 0;
    ~ScratchArray() { Free(); }
    void Grow(size_t need)
    {
        if (need <= capacity)
            return;
        delete[] data;
        // Cleared before the allocation, so that if new throws, the array is left empty and
        // consistent instead of pointing at freed memory.
        data = nullptr;
        capacity = 0;
        data = new T[need];
        capacity = need;
    }
    // May be called repeatedly; a later Grow allocates afresh.
    void Free()
    {
        delete[] data;
        data = nullptr;
        capacity = 0;
    }
};

// Since all images share these arrays, a draw must finish using its contents before another one
// starts.
ScratchArray<TexturedVertex> gBatchVertexScratch;
ScratchArray<DualTexturedVertex> gDualBatchVertexScratch;
ScratchArray<LitTexturedVertex> gGridVertexScratch;
ScratchArray<uint16_t> gBatchIndexScratch;

// 16-bit indices address at most 65536 vertices, 16384 quads, in one call.
constexpr size_t kMaxQuadsPerCall = 16384;

// The share of a source rectangle that one texture piece supplies, as WalkPieces hands it to the
// draw functions.
struct QuadPart {
    IDirect3DTexture9* texture;
    // Position in the pieces table, by which the batches sort their quads.
    int index;
    float tx, ty; // destination (or local) top-left
    float cx, cy; // source top-left of this part
    float w, h;
    float uMin, vMin, uMax, vMax;
};

// Walks the source rectangle piece by piece from the destination start (dx, dy).
template <typename Fn> void WalkPieces(TextureData& data, const FRect& source, float dx, float dy, Fn&& fn)
{
    const float right = source.x + source.width;
    const float bottom = source.y + source.height;
    // Written with negations so that a NaN size is turned away as well as an empty one.
    if (!(right > source.x) || !(bottom > source.y))
        return;
    // Source and destination advance by the same amounts, so nothing is scaled here. A source 300
    // wide drawn at dx = 10 over 256-wide pieces gives one part at tx = 10 with w = 256 and one at
    // tx = 266 with w = 44.
    float cy = source.y, ty = dy;
    while (cy < bottom) {
        float cx = source.x, tx = dx;
        float h = bottom - cy;
        while (cx < right) {
            float w = right - cx;
            // Set again for each column, because GetPiece cuts both sizes in place.
            h = bottom - cy;
            QuadPart part{};
            part.index = -1;
            part.texture = data.GetPiece(cx, cy, w, h, part.uMin, part.vMin, part.uMax, part.vMax, &part.index);
            if (part.texture) {
                part.tx = tx;
                part.ty = ty;
                part.cx = cx;
                part.cy = cy;
                part.w = w;
                part.h = h;
                fn(part);
            }
            cx += w;
            tx += w;
        }
        cy += h;
        ty += h;
    }
}

// Writes the corners in triangle-strip order: top left, bottom left, top right, bottom right.
void PlainCorners(TexturedVertex* v, const QuadPart& p, uint32_t colour)
{
    // Direct3D 9 puts pixel centres at whole coordinates, so half a pixel is taken off to line
    // texels up with pixels. A part at 10 that is 256 wide spans 9.5 to 265.5 and covers pixels 10
    // to 265.
    const float x0 = p.tx - 0.5f, y0 = p.ty - 0.5f, x1 = x0 + p.w, y1 = y0 + p.h;
    v[0] = {x0, y0, 0, colour, p.uMin, p.vMin};
    v[1] = {x0, y1, 0, colour, p.uMin, p.vMax};
    v[2] = {x1, y0, 0, colour, p.uMax, p.vMin};
    v[3] = {x1, y1, 0, colour, p.uMax, p.vMax};
}

// Transforms a local point in the z = 0 plane, then moves it by (x, y), so the matrix does not act
// on that offset. The fourth component is not used: there is no perspective division.
void MatrixPoint(const Matrix4& m, float lx, float ly, float x, float y, float out[3])
{
    const float in[4] = {lx, ly, 0, 1};
    float t[4];
    Matrix4::TransformVector4(t, m, in);
    out[0] = x + (t[0] - 0.5f);
    out[1] = y + (t[1] - 0.5f);
    out[2] = t[2];
}

// Keeps the corner order of PlainCorners, so strips and QuadIndices work with either.
void MatrixCorners(TexturedVertex* v, const QuadPart& p, const Matrix4& m, float x, float y, uint32_t colour)
{
    const float lx0 = p.tx, ly0 = p.ty, lx1 = p.tx + p.w, ly1 = p.ty + p.h;
    const float corners[4][2] = {{lx0, ly0}, {lx0, ly1}, {lx1, ly0}, {lx1, ly1}};
    const float uv[4][2] = {{p.uMin, p.vMin}, {p.uMin, p.vMax}, {p.uMax, p.vMin}, {p.uMax, p.vMax}};
    for (int i = 0; i < 4; ++i) {
        float o[3];
        MatrixPoint(m, corners[i][0], corners[i][1], x, y, o);
        v[i] = {o[0], o[1], o[2], colour, uv[i][0], uv[i][1]};
    }
}

// Splits a quad into the two triangles a strip would draw: base 8 gives 8, 9, 10 and 10, 9, 11.
// The base may be at most 65532, the first vertex of quad 16384, for base + 3 to fit in 16 bits.
void QuadIndices(uint16_t* out, uint32_t base)
{
    out[0] = (uint16_t)base;
    out[1] = (uint16_t)(base + 1);
    out[2] = (uint16_t)(base + 2);
    out[3] = (uint16_t)(base + 2);
    out[4] = (uint16_t)(base + 1);
    out[5] = (uint16_t)(base + 3);
}

bool IsSingleFrame(const TextureData& data)
{
    return data.image && (data.image->flags & IMAGEFLAG_SINGLEFRAME);
}

// A single-frame image has just one cel in its textures, so the cel under the source's top-left
// corner is loaded before drawing. This must come before any GetPiece call, as it changes the
// region that GetPiece measures from. When that cel is already loaded, CreateTextures can return
// early.
void RefreshCel(TextureData& data, IDirect3DDevice9* device, const FRect& source)
{
    if (IsSingleFrame(data)) {
        const float position[2] = {source.x, source.y};
        data.CreateTextures(device, position, data.image);
    }
}

void Normalize3(float v[3])
{
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A zero vector has no direction and is left as it is, which avoids dividing by zero.
    if (length != 0) {
        v[0] /= length;
        v[1] /= length;
        v[2] /= length;
    }
}

} // namespace

void ReleaseVertexScratchBuffers()
{
    // Without an application object or its interface there is no lock to take, and the arrays are
    // freed all the same.
    D3DInterface* d3d = gZarnApp ? gZarnApp->d3dInterface : nullptr;
    if (d3d)
        d3d->deviceLock.Enter();
    gBatchIndexScratch.Free();
    gBatchVertexScratch.Free();
    gDualBatchVertexScratch.Free();
    gGridVertexScratch.Free();
    if (d3d)
        d3d->deviceLock.Leave();
}

// Draws unscaled, with one strip of two triangles for each piece the source touches. It sets no
// vertex format itself and relies on kTexturedVertexFVF being current, which is why the functions
// below that change the format put it back.
void TextureData::DrawAt(IDirect3DDevice9* device, const FRect& source, float x, float y, const Color& colour)
{
    RefreshCel(*this, device, source);
    const uint32_t packed = colour.ToInt();
    WalkPieces(*this, source, x, y, [&](const QuadPart& p) {
        TexturedVertex v[4];
        PlainCorners(v, p, packed);
        D3DInterface::CheckDXError("SetTexture", device->SetTexture(0, p.texture));
        // 24 is the vertex stride in bytes: three position floats, the colour and two texture
        // coordinates.
        D3DInterface::CheckDXError("DrawPrimitive (Tri)", device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, 24));
    });
}

// Draws this image with a second texture stretched over the whole source rectangle, however many
// pieces the source is cut into.
void TextureData::DrawDualTexture(IDirect3DDevice9* device, const FRect& source, float x, float y,
                                  TextureData* second, const FRect& secondRect, const Color& colour)
{
    RefreshCel(*this, device, source);
    IDirect3DTexture9* secondTexture = nullptr;
    float suBase, svBase, suSize, svSize;
    // With a single piece the rectangle is simply scaled by the texture size, and it may reach
    // beyond the piece.
    if (second->pieces.size() == 1) {
        const TexturePiece& piece = second->pieces[0];
        secondTexture = piece.texture;
        suBase = secondRect.x / (float)piece.width;
        svBase = secondRect.y / (float)piece.height;
        suSize = secondRect.width / (float)piece.width;
        svSize = secondRect.height / (float)piece.height;
    } else {
        float w = secondRect.width, h = secondRect.height, u0, v0, u1, v1;
        secondTexture = second->GetPiece(secondRect.x, secondRect.y, w, h, u0, v0, u1, v1, nullptr);
        // A second image of several pieces can be used only if one piece holds the whole
        // rectangle, since one quad can sample only one texture in stage 1. Otherwise nothing is
        // drawn, and no device state has been changed yet.
        if (!secondTexture || w != secondRect.width || h != secondRect.height)
            return;
        suBase = u0;
        svBase = v0;
        suSize = u1 - u0;
        svSize = v1 - v0;
    }
    device->SetFVF(kDualTexturedVertexFVF);
    device->SetTexture(1, secondTexture);
    const uint32_t packed = colour.ToInt();
    WalkPieces(*this, source, x, y, [&](const QuadPart& p) {
        // Each part takes the slice of the second texture that matches its place in the source. In
        // a source 300 wide starting at 0, the part from 256 to 300 gets the fractions 0.853 to 1
        // of suSize.
        const float su0 = suBase + suSize * (p.cx - source.x) / source.width;
        const float su1 = suBase + suSize * (p.cx + p.w - source.x) / source.width;
        const float sv0 = svBase + svSize * (p.cy - source.y) / source.height;
        const float sv1 = svBase + svSize * (p.cy + p.h - source.y) / source.height;
        const float x0 = p.tx - 0.5f, y0 = p.ty - 0.5f, x1 = x0 + p.w, y1 = y0 + p.h;
        const DualTexturedVertex v[4] = {
            {x0, y0, 0, packed, p.uMin, p.vMin, su0, sv0},
            {x0, y1, 0, packed, p.uMin, p.vMax, su0, sv1},
            {x1, y0, 0, packed, p.uMax, p.vMin, su1, sv0},
            {x1, y1, 0, packed, p.uMax, p.vMax, su1, sv1},
        };
        D3DInterface::CheckDXError("SetTexture gTexture", device->SetTexture(0, p.texture));
        D3DInterface::CheckDXError("DrawPrimitive (Tri) 1", device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, 32));
    });
    // Puts back the format the single-texture draws expect and frees stage 1 for them.
    device->SetFVF(kTexturedVertexFVF);
    device->SetTexture(1, nullptr);
}

// Sorts the quads by texture piece, so each chunk needs one texture change and one draw call per
// piece used. Within a piece the records keep their order, but across pieces all quads of a lower
// index in the chunk are drawn first. The loaded region is used as it stands, without a change of
// cel.
void TextureData::DrawBatch(IDirect3DDevice9* device, const std::vector<BatchRecord>& records)
{
    const size_t pieceCount = pieces.size();
    if (pieceCount == 0 || records.empty())
        return;
    // A record puts at most one quad on each piece, so chunks of 16384 records keep every
    // piece's indices within 16 bits.
    for (size_t first = 0; first < records.size(); first += kMaxQuadsPerCall) {
        const size_t count = std::min(kMaxQuadsPerCall, records.size() - first);
        // Every piece gets its own block, large enough for one quad from each record. With 3
        // pieces and 100 records that is 1200 vertices, and the block of piece 2 starts at vertex
        // 800; its indices start at 1200 of 1800.
        gBatchVertexScratch.Grow(pieceCount * count * 4);
        gBatchIndexScratch.Grow(pieceCount * count * 6);
        std::vector<uint32_t> vertexCounts(pieceCount, 0), indexCounts(pieceCount, 0), primitives(pieceCount, 0);
        for (size_t r = first; r < first + count; ++r) {
            const BatchRecord& record = records[r];
            if (!(record.source.width > 0) || !(record.source.height > 0))
                continue;
            const uint32_t packed = record.colour.ToInt();
            // Kind 1 puts the top-left corner at (x, y). Any other kind centres the rectangle on
            // the origin, applies the record's matrix and then moves the result to (x, y).
            const bool placed = record.kind == 1;
            const float startX = placed ? record.x : -record.source.width / 2;
            const float startY = placed ? record.y : -record.source.height / 2;
            WalkPieces(*this, record.source, startX, startY, [&](const QuadPart& p) {
                const size_t i = (size_t)p.index;
                TexturedVertex* v = gBatchVertexScratch.data + i * count * 4 + vertexCounts[i];
                if (placed)
                    PlainCorners(v, p, packed);
                else
                    MatrixCorners(v, p, record.matrix, record.x, record.y, packed);
                // Indices count from the start of the piece's own block, because the draw call
                // below passes that address as its vertex data.
                QuadIndices(gBatchIndexScratch.data + i * count * 6 + indexCounts[i], vertexCounts[i]);
                vertexCounts[i] += 4;
                indexCounts[i] += 6;
                primitives[i] += 2;
            });
        }
        for (size_t i = 0; i < pieceCount; ++i) {
            // A piece that no record touched has no primitives, so both its texture change and its
            // draw are left out.
            if (!primitives[i])
                continue;
            D3DInterface::CheckDXError("SetTexture", device->SetTexture(0, pieces[i].texture));
            D3DInterface::CheckDXError(
                "DrawIndexedPrimitiveUP",
                device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, vertexCounts[i], primitives[i],
                                               gBatchIndexScratch.data + i * count * 6, D3DFMT_INDEX16,
                                               gBatchVertexScratch.data + i * count * 4, 24));
        }
    }
}

// Like DrawBatch, but with a second texture in stage 1 for the whole batch and all vertices in one
// shared list. Only the index lists are kept apart by piece.
void TextureData::DrawBatchDualTexture(IDirect3DDevice9* device, TextureData* second,
                                       const std::vector<DualTextureBatchRecord>& records)
{
    const size_t pieceCount = pieces.size();
    if (pieceCount == 0 || records.empty() || second->pieces.empty())
        return;
    // The first piece alone serves as second texture, so the records' second rectangles are
    // measured in its texels.
    const TexturePiece& secondPiece = second->pieces[0];
    device->SetFVF(kDualTexturedVertexFVF);
    device->SetTexture(1, secondPiece.texture);
    // One vertex counter numbers the quads of every piece, so a chunk holds at most 16384
    // quads over all pieces.
    const size_t chunk = std::max<size_t>(1, kMaxQuadsPerCall / pieceCount);
    for (size_t first = 0; first < records.size(); first += chunk) {
        const size_t count = std::min(chunk, records.size() - first);
        gDualBatchVertexScratch.Grow(count * pieceCount * 4);
        gBatchIndexScratch.Grow(pieceCount * count * 6);
        uint32_t vertexCount = 0;
        std::vector<uint32_t> indexCounts(pieceCount, 0), primitives(pieceCount, 0);
        for (size_t r = first; r < first + count; ++r) {
            const DualTextureBatchRecord& record = records[r];
            const FRect& source = record.source;
            // Both sizes are divisors further down, so an empty source has to be skipped here.
            if (!(source.width > 0) || !(source.height > 0))
                continue;
            const float suBase = record.secondRect.x / (float)secondPiece.width;
            const float svBase = record.secondRect.y / (float)secondPiece.height;
            const float suSize = record.secondRect.width / (float)secondPiece.width;
            const float svSize = record.secondRect.height / (float)secondPiece.height;
            const uint32_t packed = record.colour.ToInt();
            WalkPieces(*this, source, record.x, record.y, [&](const QuadPart& p) {
                const size_t i = (size_t)p.index;
                const float su0 = suBase + suSize * (p.cx - source.x) / source.width;
                const float su1 = suBase + suSize * (p.cx + p.w - source.x) / source.width;
                const float sv0 = svBase + svSize * (p.cy - source.y) / source.height;
                const float sv1 = svBase + svSize * (p.cy + p.h - source.y) / source.height;
                const float x0 = p.tx - 0.5f, y0 = p.ty - 0.5f, x1 = x0 + p.w, y1 = y0 + p.h;
                DualTexturedVertex* v = gDualBatchVertexScratch.data + vertexCount;
                v[0] = {x0, y0, 0, packed, p.uMin, p.vMin, su0, sv0};
                v[1] = {x0, y1, 0, packed, p.uMin, p.vMax, su0, sv1};
                v[2] = {x1, y0, 0, packed, p.uMax, p.vMin, su1, sv0};
                v[3] = {x1, y1, 0, packed, p.uMax, p.vMax, su1, sv1};
                // The slot lies in the block of piece i, while the numbers stored there refer to
                // the shared vertex list.
                QuadIndices(gBatchIndexScratch.data + i * count * 6 + indexCounts[i], vertexCount);
                vertexCount += 4;
                indexCounts[i] += 6;
                primitives[i] += 2;
            });
        }
        for (size_t i = 0; i < pieceCount; ++i) {
            if (!primitives[i])
                continue;
            D3DInterface::CheckDXError("SetTexture", device->SetTexture(0, pieces[i].texture));
            // Every call is given the complete vertex list and its full count, since the quads of
            // one piece can lie anywhere in it.
            D3DInterface::CheckDXError(
                "DrawIndexedPrimitiveUP",
                device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, vertexCount, primitives[i],
                                               gBatchIndexScratch.data + i * count * 6, D3DFMT_INDEX16,
                                               gDualBatchVertexScratch.data, 32));
        }
    }
    device->SetFVF(kTexturedVertexFVF);
    device->SetTexture(1, nullptr);
}

// Draws the source through a matrix, piece by piece. If centred, a 300 x 200 source spans -150 to
// 150 and -100 to 100, so the matrix turns it about its middle and (x, y) is where the middle
// goes; otherwise the top-left corner is the origin.
void TextureData::DrawWithMatrix(IDirect3DDevice9* device, const Matrix4& matrix, const FRect& source,
                                 const Color& colour, float x, float y, bool centred)
{
    RefreshCel(*this, device, source);
    const uint32_t packed = colour.ToInt();
    const float startX = centred ? -source.width / 2 : 0;
    const float startY = centred ? -source.height / 2 : 0;
    WalkPieces(*this, source, startX, startY, [&](const QuadPart& p) {
        TexturedVertex v[4];
        MatrixCorners(v, p, matrix, x, y, packed);
        D3DInterface::CheckDXError("SetTexture gTexture", device->SetTexture(0, p.texture));
        D3DInterface::CheckDXError("DrawPrimitive (Tri) 3", device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, 24));
    });
}

// Texture coordinates come in as fractions of the image, and maxU and maxV turn them into units of
// a full piece. A vertex colour of 0 means that the colour passed to the call is used.
void TextureData::DrawTrianglesTextured(IDirect3DDevice9* device, const TexturedTriangle* triangles, int count,
                                        uint32_t colour, float x, float y)
{
    if (pieces.empty() || count <= 0)
        return;
    // Neither extent exceeds one piece, so a single texture holds the image and the triangles can
    // be sent in groups.
    if (maxU <= 1 && maxV <= 1) {
        D3DInterface::CheckDXError("SetTexture", device->SetTexture(0, pieces[0].texture));
        // Room for 100 triangles. The array is sent when full and again after the last triangle,
        // so 250 triangles go out as 100, 100 and 50.
        TexturedVertex vertices[300];
        int gathered = 0;
        for (int t = 0; t < count; ++t) {
            for (int k = 0; k < 3; ++k) {
                const TexturedTriangleVertex& in = triangles[t].vertices[k];
                vertices[gathered * 3 + k] = {in.x + x, in.y + y, 0, in.colour ? in.colour : colour, in.u * maxU,
                                              in.v * maxV};
            }
            ++gathered;
            if (gathered == 100 || t == count - 1) {
                D3DInterface::CheckDXError("DrawPrimitive (TriList)",
                                           device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, (UINT)gathered, vertices, 24));
                gathered = 0;
            }
        }
        return;
    }
    // With several pieces, the triangle is drawn whole once for each grid cell its texture bounds
    // touch, with coordinates shifted so that the cell's piece spans 0 to 1. What appears outside
    // that span depends on the texture addressing in effect.
    const float firstWidth = (float)pieces[0].width;
    const float firstHeight = (float)pieces[0].height;
    for (int t = 0; t < count; ++t) {
        float u[3], v[3];
        for (int k = 0; k < 3; ++k) {
            u[k] = triangles[t].vertices[k].u * maxU;
            v[k] = triangles[t].vertices[k].v * maxV;
        }
        // Bounds of the cells touched, kept inside the grid. With maxU = 1.171875, u values of
        // 0.2, 0.5 and 0.9 become about 0.23, 0.59 and 1.05, so columns 0 and 1 are drawn.
        const int c0 = std::max(0, (int)std::floor(std::min({maxU, u[0], u[1], u[2]})));
        const int c1 = std::min(columns, (int)std::ceil(std::max({0.0f, u[0], u[1], u[2]})));
        const int r0 = std::max(0, (int)std::floor(std::min({maxV, v[0], v[1], v[2]})));
        const int r1 = std::min(rows, (int)std::ceil(std::max({0.0f, v[0], v[1], v[2]})));
        for (int row = r0; row < r1; ++row) {
            for (int column = c0; column < c1; ++column) {
                const TexturePiece& piece = pieces[(size_t)row * columns + column];
                TexturedVertex out[3];
                for (int k = 0; k < 3; ++k) {
                    const TexturedTriangleVertex& in = triangles[t].vertices[k];
                    float pu = u[k] - (float)column, pv = v[k] - (float)row;
                    // Pieces in the last row and column can differ in size from the first, so the
                    // coordinate is rescaled. For a 300-wide image with pieces of 256 and 64, u =
                    // 0.9 is 0.0547 into column 1; times 256 / 64 that is 0.21875, or texel 14,
                    // which is image pixel 270.
                    if (row == rows - 1)
                        pv *= firstHeight / (float)piece.height;
                    if (column == columns - 1)
                        pu *= firstWidth / (float)piece.width;
                    out[k] = {in.x + x, in.y + y, 0, in.colour ? in.colour : colour, pu, pv};
                }
                D3DInterface::CheckDXError("SetTexture gTexture", device->SetTexture(0, piece.texture));
                D3DInterface::CheckDXError("DrawPrimitive (Tri) 4", device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 1, out, 24));
            }
        }
    }
}

// Draws the source as a grid of small lit quads that share one normal, one strip per grid row. All
// of it comes from the one piece under the source's top-left corner, so w and h are cut at that
// piece's edge.
void TextureData::DrawGridWithMatrix(IDirect3DDevice9* device, const Matrix4& matrix, const FRect& source,
                                     int gridColumns, int gridRows, float x, float y, const Color& colour)
{
    if (gridColumns < 1 || gridRows < 1)
        return;
    RefreshCel(*this, device, source);
    // Two neighbouring grid rows share this buffer by interleaving. The highest slot used is
    // gridRows + 2 * gridColumns, so 4 columns and 3 rows need 12 vertices.
    gGridVertexScratch.Grow((size_t)2 * gridColumns + 1 + gridRows);
    const float ox = -source.width / 2, oy = -source.height / 2;
    float w = source.width, h = source.height, uMin, vMin, uMax, vMax;
    IDirect3DTexture9* texture = GetPiece(source.x, source.y, w, h, uMin, vMin, uMax, vMax, nullptr);
    if (!texture)
        return;
    float c0[3], c1[3], c2[3], c3[3];
    // The corners in order: top left, bottom left, top right, bottom right. Only these go through
    // the matrix; the grid points are interpolated between them.
    MatrixPoint(matrix, ox, oy, x, y, c0);
    MatrixPoint(matrix, ox, oy + h, x, y, c1);
    MatrixPoint(matrix, ox + w, oy, x, y, c2);
    MatrixPoint(matrix, ox + w, oy + h, x, y, c3);

    const float ex[3] = {1, 0, 0}, ey[3] = {0, 1, 0};
    float a[3], b[3];
    Matrix4::TransformPoint3(a, matrix, ex);
    Matrix4::TransformPoint3(b, matrix, ey);
    // Cross product b x a of the transformed axes. For a = (1, 0, 0) and b = (0, 1, 0) it gives
    // (0, 0, -1).
    float normal[3] = {b[1] * a[2] - b[2] * a[1], b[2] * a[0] - b[0] * a[2], b[0] * a[1] - b[1] * a[0]};
    Normalize3(normal);

    const uint32_t packed = colour.ToInt();
    D3DInterface::CheckDXError("SetTexture", device->SetTexture(0, texture));
    device->SetFVF(kLitTexturedVertexFVF);
    LitTexturedVertex* slots = gGridVertexScratch.data;
    for (int r = 0; r <= gridRows; ++r) {
        const float t = (float)r / (float)gridRows;
        // t runs down the left and right edges, and s below runs across between the two points
        // found there.
        const float leftX = c0[0] * (1 - t) + c1[0] * t, leftY = c0[1] * (1 - t) + c1[1] * t;
        const float rightX = c2[0] * (1 - t) + c3[0] * t, rightY = c2[1] * (1 - t) + c3[1] * t;
        const float v = vMin * (1 - t) + vMax * t;
        for (int c = 0; c <= gridColumns; ++c) {
            const float s = (float)c / (float)gridColumns;
            // Row r fills every second slot from r on, and the slots in between still hold row r -
            // 1. Row r + 1 then overwrites only slots of row r - 1, which has been drawn by that
            // time, so the rows must be built and drawn in this order.
            slots[r + 2 * c] = {leftX * (1 - s) + rightX * s,
                                leftY * (1 - s) + rightY * s,
                                c0[2],
                                normal[0],
                                normal[1],
                                normal[2],
                                packed,
                                uMin * (1 - s) + uMax * s,
                                v};
        }
        // The first row has none above it to join. Each later strip starts at slot r - 1 and
        // alternates between upper and lower row; 4 columns use 10 vertices for 8 triangles. The
        // stride of 36 bytes covers position, normal, colour and texture coordinates.
        if (r > 0)
            D3DInterface::CheckDXError(
                "DrawPrimitiveUP", device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, (UINT)(2 * gridColumns), slots + r - 1, 36));
    }
    device->SetFVF(kTexturedVertexFVF);
}
