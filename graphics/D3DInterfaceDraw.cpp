// The scene, the render-state and scissor caches, and the draw wrappers.
#include "graphics/D3DInterface.h"

#include "framework/ZarnAppBase.h"
#include "graphics/Image.h"
#include "graphics/ShaderEffect.h"
#include "graphics/TextureData.h"
#include "platform/d3dx9/D3DX9.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Grows from 100 inline vertices without touching the heap until it must.
class InlineVertexArray {
public:
    TexturedVertex inlineStorage[100];
    TexturedVertex* data = inlineStorage;
    int32_t count = 0;
    int32_t capacity = 100;

    InlineVertexArray() = default;
    ~InlineVertexArray()
    {
        if (data != inlineStorage)
            delete[] data;
    }
    // Copying is deleted because data may point at the object's own inlineStorage: a copy would go
    // on using storage that belongs to the original.
    InlineVertexArray(const InlineVertexArray&) = delete;
    InlineVertexArray& operator=(const InlineVertexArray&) = delete;

    // Never shrinks. Growth moves the first count vertices to a new block, so pointers taken from
    // data earlier go stale; the old block is deleted only if it came from the heap.
    void Reserve(int32_t newCapacity)
    {
        if (newCapacity <= capacity)
            return;
        TexturedVertex* grown = new TexturedVertex[(size_t)newCapacity];
        std::memcpy(grown, data, sizeof(TexturedVertex) * (size_t)count);
        if (data != inlineStorage)
            delete[] data;
        data = grown;
        capacity = newCapacity;
    }
    void Add(const TexturedVertex& v)
    {
        if (count == capacity)
            Reserve(capacity * 2);
        data[count++] = v;
    }
};

// Only grows.
std::vector<TexturedVertex> gLineVertices;

bool SameTransform(const DrawState& a, const DrawState& b)
{
    if (a.hasTransform != b.hasTransform)
        return false;
    return !a.hasTransform || std::memcmp(a.transform.m, b.transform.m, sizeof(a.transform.m)) == 0;
}

// A straight-alpha draw blends by the source alpha, which already carries the colour's alpha:
// the colour goes to the vertices unscaled by it, or that alpha would darken the draw twice.
bool DrawsStraight(const Image* source, const DrawState* state)
{
    // SetDrawState makes the same test to swap in DRAWMODE_STRAIGHT_ALPHA. The two must agree, or
    // the vertex colours would not suit the blend factors. Unlike there, source must not be null
    // here.
    return !source->premultiplied && state->drawMode == DRAWMODE_NORMAL;
}

Color VertexColour(const Image* source, const DrawState* state, const Color& colour)
{
    // Alpha 0 would divide by zero below, and at alpha 255 straight and premultiplied channels are
    // equal, so both go out unchanged.
    if (!DrawsStraight(source, state) || colour.alpha <= 0 || colour.alpha >= 255)
        return colour;
    // Undoes premultiplication, capped at 255 in case a channel exceeds its alpha. A premultiplied
    // red of 64 at alpha 128 becomes 64 * 255 / 128 = 127; a straight 64 stays 64.
    auto straight = [&colour](int32_t c) { return colour.premultiplied ? std::min(255, c * 255 / colour.alpha) : c; };
    // Flagged premultiplied so that packing takes the channels as they stand.
    return Color(straight(colour.red), straight(colour.green), straight(colour.blue), colour.alpha, true);
}

// Returns records itself when the colours need no change, which copies nothing; otherwise fills
// *copy and returns that. The result refers to one of the two arguments, so both must outlive its
// use.
template <typename Record>
const std::vector<Record>& VertexColours(const Image* source, const DrawState* state,
                                         const std::vector<Record>& records, std::vector<Record>* copy)
{
    if (!DrawsStraight(source, state))
        return records;
    *copy = records;
    for (Record& record : *copy)
        record.colour = VertexColour(source, state, record.colour);
    return *copy;
}

} // namespace

// Opens the scene on demand: the draw wrappers call this before touching the device and draw
// nothing on false. With a scene already open the target is not set again, so a changed
// renderTarget takes effect only after EndScene.
bool D3DInterface::BeginScene()
{
    // Nothing is drawn into the screen image while the window is minimised.
    if (app && app->minimized && renderTarget == screenImage)
        return false;
    if (inScene)
        return true;
    if (!device || !renderTarget || !renderTarget->surface)
        return false;
    if (FAILED(device->SetRenderTarget(0, renderTarget->surface)))
        return false;
    // SetRenderTarget resets the device's scissor rectangle: the cache must not trust it.
    device->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
    // Matches the test just disabled, so the next SetClipRect sends its rectangle again even if it
    // equals the scissorRect of the last scene.
    scissorOn = 0;
    device->BeginScene();
    inScene = 1;
    return true;
}

void D3DInterface::EndScene()
{
    if (!inScene)
        return;
    if (device)
        device->EndScene();
    // Dropped even when the device is gone, so that the next BeginScene does not rely on a scene
    // that no longer exists.
    inScene = 0;
    errorText.clear();
}

void D3DInterface::SetDrawState(Image* source, const DrawState* state)
{
    int32_t mode = state->drawMode;
    if (source && !source->premultiplied && mode == DRAWMODE_NORMAL)
        mode = DRAWMODE_STRAIGHT_ALPHA;
    // The cache holds the mode actually set. After a straight-alpha draw, a premultiplied
    // DRAWMODE_NORMAL draw therefore does not match and gets its own blend factors back. A
    // replaced mode fails the second test, so its states are sent on each call.
    if (drawStateCache.drawMode == state->drawMode && mode == state->drawMode &&
        drawStateCache.cullBackFaces == state->cullBackFaces && drawStateCache.effect == state->effect &&
        SameTransform(drawStateCache, *state))
        return;

    // Has to come before the cache is overwritten, since it compares the old transform with the
    // new one.
    if (!SameTransform(drawStateCache, *state)) {
        D3DXMATRIX view;
        if (state->hasTransform) {
            D3DXMATRIX columnForm;
            std::memcpy(columnForm.m, state->transform.m, sizeof(columnForm.m));
            // Direct3D multiplies row vectors and expects translation in the fourth row; the
            // stored matrix has it in the fourth column.
            D3DXMatrixTranspose(&view, &columnForm);
        } else {
            std::memset(&view, 0, sizeof(view));
            view._11 = view._22 = view._33 = view._44 = 1.0f;
        }
        device->SetTransform(D3DTS_VIEW, &view);
    }
    drawStateCache = *state;
    drawStateCache.drawMode = mode;

    // Render states persist on the device, so these are put back before the switch; otherwise the
    // reversed subtraction or separate alpha blend of an earlier draw would leak into this one.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    device->SetRenderState(D3DRS_CULLMODE, state->cullBackFaces ? D3DCULL_CW : D3DCULL_NONE);
    switch (mode) {
    case DRAWMODE_NORMAL:
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        break;
    case DRAWMODE_ADDITIVE:
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
        break;
    case DRAWMODE_SUBTRACT:
        // Reversed subtraction gives destination minus source; the plain operation would give
        // source minus destination.
        device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_REVSUBTRACT);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
        break;
    case DRAWMODE_STRAIGHT_ALPHA:
        // Colour and alpha need different source factors. Red 200 at alpha 128 over black adds 200
        // * 128 / 255 = 100, but alpha 128 over an empty target must stay 128; scaled by itself it
        // would end as 64.
        device->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_BLENDOPALPHA, D3DBLENDOP_ADD);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_SRCBLENDALPHA, D3DBLEND_ONE);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        device->SetRenderState(D3DRS_DESTBLENDALPHA, D3DBLEND_INVSRCALPHA);
        break;
    case DRAWMODE_OPAQUE:
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        break;
    default:
        break;
    }
    if (gShadersEnabled) {
        if (state->effect)
            state->effect->Apply();
        else
            ShaderEffect::DisableAll();
    }
}

// Null means no clipping, and a clip covering the whole target is treated the same. Call it after
// BeginScene, which turns the scissor test off when it opens a scene.
void D3DInterface::SetClipRect(const FRect* clip)
{
    if (clip && renderTarget && clip->x == 0.0f && clip->y == 0.0f && clip->width == (float)renderTarget->width &&
        clip->height == (float)renderTarget->height)
        clip = nullptr;
    if (!clip && !scissorOn)
        return;
    if (clip && scissorOn && *clip == scissorRect)
        return;
    scissorOn = clip != nullptr;
    CheckDXError("Set Scissor Test", device->SetRenderState(D3DRS_SCISSORTESTENABLE, scissorOn ? TRUE : FALSE));
    if (scissorOn) {
        scissorRect = *clip;
        // The edges are truncated after the size is added: x = 10.5 with width 20.5 gives 10 to
        // 31, where truncating each first would end at 30.
        const RECT r{(LONG)clip->x, (LONG)clip->y, (LONG)(clip->x + clip->width), (LONG)(clip->y + clip->height)};
        CheckDXError("SetScissorRect", device->SetScissorRect(&r));
    }
}

void D3DInterface::DrawLines(const std::vector<std::pair<float, float>>& points, const FRect* clip,
                             const Color* colour, const DrawState* state)
{
    // Fewer than two points make no line strip.
    if (points.size() < 2 || !BeginScene())
        return;
    SetDrawState(nullptr, state);
    SetClipRect(clip);
    CheckDXError("SetTexture NULL", device->SetTexture(0, nullptr));
    std::vector<TexturedVertex>& vertices = gLineVertices;
    // Entries past points.size() may be left over from a longer strip; the primitive count below,
    // one less than the points, keeps them out of the draw.
    if (vertices.size() < points.size())
        vertices.resize(points.size());
    const uint32_t packed = colour->ToInt();
    for (size_t i = 0; i < points.size(); ++i)
        vertices[i] = {points[i].first, points[i].second, 0, packed, 0, 0};
    // The stride of 24 must equal the size of TexturedVertex. DrawPrimitiveUP is done with the
    // data when it returns, so the shared buffer can be refilled at once.
    CheckDXError("DrawPrimitive (Line)",
                 device->DrawPrimitiveUP(D3DPT_LINESTRIP, (UINT)(points.size() - 1), vertices.data(), 24));
}

void D3DInterface::FillRect(const Rect* rect, const Color* colour, const DrawState* state)
{
    if (!BeginScene())
        return;
    SetDrawState(nullptr, state);
    SetClipRect(nullptr);
    CheckDXError("SetTexture NULL", device->SetTexture(0, nullptr));
    // Direct3D 9 has pixel centres at whole coordinates, so the edges are moved between pixels: x
    // = 10 and width = 3 give 9.5 to 12.5, covering the centres 10, 11 and 12.
    const float x0 = (float)rect->x - 0.5f, y0 = (float)rect->y - 0.5f;
    const float x1 = x0 + (float)rect->width, y1 = y0 + (float)rect->height;
    const uint32_t packed = colour->ToInt();
    const TexturedVertex v[4] = {
        {x0, y0, 0, packed, 0, 0}, {x0, y1, 0, packed, 0, 0}, {x1, y0, 0, packed, 0, 0}, {x1, y1, 0, packed, 0, 0}};
    CheckDXError("DrawPrimitive (Rect)", device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, 24));
}

void D3DInterface::ClearRect(const Rect* rect)
{
    if (!BeginScene())
        return;
    // D3DRECT takes right and bottom edges, not a size. Clear writes zero without blending,
    // whereas a fully transparent FillRect in DRAWMODE_NORMAL would leave the target as it was.
    const D3DRECT r{rect->x, rect->y, rect->x + rect->width, rect->y + rect->height};
    CheckDXError("Clear Rect", device->Clear(1, &r, D3DCLEAR_TARGET, 0, 0, 0));
}

void D3DInterface::FillPolygon(const POINT* points, int32_t count, const FRect* clip, const Color* colour,
                               const DrawState* state, int32_t dx, int32_t dy)
{
    if (count < 3 || !BeginScene())
        return;
    SetDrawState(nullptr, state);
    SetClipRect(clip);
    CheckDXError("SetTexture NULL", device->SetTexture(0, nullptr));
    const uint32_t packed = colour->ToInt();
    InlineVertexArray vertices;
    for (int32_t i = 0; i < count; ++i)
        vertices.Add({(float)(points[i].x + dx), (float)(points[i].y + dy), 0, packed, 0, 0});
    // The fan turns round the first point, so the outline should be convex or wholly visible from
    // there. n points make n - 2 triangles, hence the minimum of three.
    CheckDXError("DrawPrimitive (FillPoly)",
                 device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, (UINT)(count - 2), vertices.data, 24));
}

void D3DInterface::Blt(Image* source, float x, float y, const FRect* sourceRect, const Color* colour,
                       const DrawState* state)
{
    // Tested before BeginScene, so an image without textures opens no scene. The textures are not
    // created here; they have to exist before the draw.
    if (!source->textureData || !BeginScene())
        return;
    SetDrawState(source, state);
    SetClipRect(nullptr);
    source->textureData->DrawAt(device, *sourceRect, x, y, VertexColour(source, state, *colour));
}

void D3DInterface::BltMatrix(Image* source, const FRect* clip, const Color* colour, const DrawState* state,
                             const FRect* sourceRect, const Matrix4* matrix, float x, float y, bool centred)
{
    if (!source->textureData || !BeginScene())
        return;
    SetDrawState(source, state);
    SetClipRect(clip);
    source->textureData->DrawWithMatrix(device, *matrix, *sourceRect, VertexColour(source, state, *colour), x, y,
                                         centred);
}

void D3DInterface::BltMirrored(Image* source, const FRect* sourceRect, float x, float y, const Color* colour,
                               const DrawState* state)
{
    // Taken in the order written, for a source 32 wide at x = 100: the left edge goes 0, -32, 32,
    // 132 and the right edge 32, 0, 0, 100. Without the first step the flipped picture would lie
    // left of x.
    Matrix4 m;
    m.Translate(-sourceRect->width, 0, 0);
    m.Scale(-1, 1, 1);
    m.Translate(x, y, 0);
    BltMatrix(source, nullptr, colour, state, sourceRect, &m, 0, 0, false);
}

void D3DInterface::BltStretched(Image* source, const FRect* dest, const FRect* sourceRect, const FRect* clip,
                                const Color* colour, const DrawState* state, bool mirror)
{
    // The source rectangle needs a non-zero width and height, as both divide here.
    const float sx = dest->width / sourceRect->width;
    const float sy = dest->height / sourceRect->height;
    Matrix4 m;
    if (mirror) {
        // Shifts before scaling, so in source units: with 50 stretched to 100, the left edge goes
        // from 0 to -50 and then, times -2, to 100.
        m.Translate(-sourceRect->width, 0, 0);
        m.Scale(-sx, sy, 1);
    } else {
        m.Scale(sx, sy, 1);
    }
    m.Translate(dest->x, dest->y, 0);
    BltMatrix(source, clip, colour, state, sourceRect, &m, 0, 0, false);
}

void D3DInterface::BltRotated(Image* source, float x, float y, const FRect* clip, const Color* colour,
                              const DrawState* state, float centreX, float centreY, const FRect* sourceRect,
                              double angle)
{
    // Brings the pivot to the origin, turns, then puts it at x + centreX, y + centreY, so that the
    // pivot keeps its screen position at any angle.
    Matrix4 m;
    m.Translate(-centreX, -centreY, 0);
    m.RotateZ((float)angle);
    m.Translate(x + centreX, y + centreY, 0);
    BltMatrix(source, clip, colour, state, sourceRect, &m, 0, 0, false);
}

void D3DInterface::BltDualTexture(Image* source, Image* second, float x, float y, const FRect* sourceRect,
                                  const FRect* secondRect, const Color* colour, const DrawState* state)
{
    if (!source->textureData || !second->textureData || !BeginScene())
        return;
    // Blend mode and vertex colour follow source alone; whether second is premultiplied plays no
    // part.
    SetDrawState(source, state);
    SetClipRect(nullptr);
    source->textureData->DrawDualTexture(device, *sourceRect, x, y, second->textureData, *secondRect,
                                         VertexColour(source, state, *colour));
}

void D3DInterface::BltBatch(Image* source, const std::vector<BatchRecord>& records, const DrawState* state)
{
    if (!source->textureData || !BeginScene())
        return;
    SetDrawState(source, state);
    SetClipRect(nullptr);
    // Declared here because VertexColours may return a reference to it, which must last until
    // DrawBatch has finished.
    std::vector<BatchRecord> copy;
    source->textureData->DrawBatch(device, VertexColours(source, state, records, &copy));
}

void D3DInterface::BltBatchDualTexture(Image* source, Image* second,
                                       const std::vector<DualTextureBatchRecord>& records, const DrawState* state)
{
    // The second image must consist of exactly one texture piece, otherwise nothing is drawn;
    // source has no such limit here.
    if (!source->textureData || !second->textureData || second->textureData->pieces.size() != 1 ||
        !BeginScene())
        return;
    SetDrawState(source, state);
    SetClipRect(nullptr);
    std::vector<DualTextureBatchRecord> copy;
    const std::vector<DualTextureBatchRecord>& drawn = VertexColours(source, state, records, &copy);
    source->textureData->DrawBatchDualTexture(device, second->textureData, drawn);
}

void D3DInterface::BltTriangles(Image* source, const TexturedTriangle* triangles, int32_t count,
                                const Color* colour, const DrawState* state, float x, float y)
{
    if (!source->textureData || !BeginScene())
        return;
    SetDrawState(source, state);
    SetClipRect(nullptr);
    const uint32_t packed = VertexColour(source, state, *colour).ToInt();
    source->textureData->DrawTrianglesTextured(device, triangles, count, packed, x, y);
}

void D3DInterface::BltGrid(Image* source, const FRect* clip, const Matrix4* matrix, const FRect* sourceRect,
                           int32_t columns, int32_t rows, const Color* colour, const DrawState* state, float x,
                           float y)
{
    if (!source->textureData || !BeginScene())
        return;
    SetDrawState(source, state);
    SetClipRect(clip);
    source->textureData->DrawGridWithMatrix(device, *matrix, *sourceRect, columns, rows, x, y,
                                            VertexColour(source, state, *colour));
}
