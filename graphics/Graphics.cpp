/*
 * Keeps the drawing state of a 2D context and draws its rectangles, lines and text. Coordinates
 * arrive relative to the translation and are moved into destination coordinates, where the clip
 * already lives. Image draws may be waiting in the batch, so a setter that changes what they would
 * replay with flushes first, and so does a primitive that goes straight to the destination. A new
 * direct draw or replay-wide state needs the same step, or pictures come out in the wrong order or
 * with the wrong state.
 */
#include "graphics/Graphics.h"

#include "graphics/Image.h"
#include "graphics/ImageInterface.h"
#include "graphics/fonts/Font.h"

#include <cmath>
#include <utility>

Graphics::Graphics(ImageInterface* dest)
{
    destination = dest ? dest : &gNullImage;
    clip = FRect(0, 0, static_cast<float>(destination->width), static_cast<float>(destination->height));
}

Graphics::Graphics(const Graphics& other) : GraphicsState()
{
    // The original's pending records go out now, so they are drawn once and in order.
    const_cast<Graphics&>(other).FlushBatch();
    GraphicsState::operator=(other);
    destination = other.destination;
    savedDestination = other.savedDestination;
    ownsLayer = 0;
}

// Records still waiting would be lost with the batch, so they are replayed first. Closing the
// layer composites it only if this context opened it.
Graphics::~Graphics()
{
    FlushBatch();
    if (offscreenLayer)
        SetOffscreenLayer(false);
}

// The order matters. Flushing and switching layers rely on this context's old state, and
// SetOffscreenLayer also sets the draw mode, so the assignment comes last. When batching is about
// to end the flush is unconditional, because FlushBatch does nothing once batching is off.
void Graphics::CopyState(const GraphicsState& other)
{
    if (batching && !other.batching)
        FlushBatch();
    else
        FlushBeforeStateChange(other.drawState);
    if (offscreenLayer != other.offscreenLayer)
        SetOffscreenLayer(other.offscreenLayer != 0);
    GraphicsState::operator=(other);
    drawState.transform = other.drawState.transform;
}

// The draw mode is not compared because the batch is keyed by it, and colour and position are
// stored in each record. A leftover matrix is ignored while neither state uses a transform.
void Graphics::FlushBeforeStateChange(const DrawState& next)
{
    if (!batching || batch.empty())
        return;
    // Records replay with the effect, culling and transform in force at the flush.
    bool differs = next.effect != drawState.effect || next.cullBackFaces != drawState.cullBackFaces ||
                   next.hasTransform != drawState.hasTransform ||
                   (next.hasTransform && next.transform != drawState.transform);
    if (differs)
        FlushBatch();
}

void Graphics::FlushBeforeDirectDraw()
{
    if (batching)
        FlushBatch();
}

// Ignored while a layer is open, which keeps the additive mode set by SetOffscreenLayer. No flush
// is needed, since records are filed under the mode they were made with.
void Graphics::SetDrawMode(int32_t mode)
{
    if (!offscreenLayer)
        drawState.drawMode = mode;
}

void Graphics::SetCullBackFaces(bool cull)
{
    // The change is tried on a copy, so that a flush still sees the old culling.
    DrawState next = drawState;
    next.cullBackFaces = cull ? 1 : 0;
    FlushBeforeStateChange(next);
    drawState.cullBackFaces = next.cullBackFaces;
}

void Graphics::SetEffect(ShaderEffect* effect)
{
    if (effect == drawState.effect)
        return;
    FlushBatch();
    drawState.effect = effect;
}

void Graphics::MultiplyTint(const Color& c)
{
    if (!hasTint) {
        hasTint = 1;
        tint = c.ToPremultiplied();
    } else {
        tint = Color::Multiply(tint, c);
    }
}

Color Graphics::GetTintedColor(const Color& c) const
{
    return hasTint ? Color::Multiply(c, tint) : c;
}

// Affects later calls only: records and the clip already hold translated coordinates.
void Graphics::Translate(float dx, float dy)
{
    transX += dx;
    transY += dy;
}

void Graphics::ConcatTransform(const Matrix4& m)
{
    if (batching && !batch.empty())
        FlushBatch();
    if (drawState.hasTransform) {
        Matrix4 product;
        Matrix4::Multiply(product, m, drawState.transform);
        drawState.transform = product;
    } else {
        drawState.transform = m;
        drawState.hasTransform = 1;
    }
}

// Replaces the clip, while ClipRect can only narrow it. With a translation of 10 and a destination
// 40 wide, a request for x 0 and width 50 gives a clip from 10 to 40.
void Graphics::SetClipRect(float x, float y, int32_t w, int32_t h)
{
    FRect wanted(x + transX, y + transY, static_cast<float>(w), static_cast<float>(h));
    clip = wanted.Intersection(
        FRect(0, 0, static_cast<float>(destination->width), static_cast<float>(destination->height)));
}

void Graphics::ClipRect(float x, float y, int32_t w, int32_t h)
{
    clip = clip.Intersection(FRect(x + transX, y + transY, static_cast<float>(w), static_cast<float>(h)));
}

void Graphics::ClipRect(const FRect& r)
{
    ClipRect(r.x, r.y, static_cast<int32_t>(r.width), static_cast<int32_t>(r.height));
}

// The destination receives no clip here, so the rectangle is cut beforehand. Fractions are
// dropped: x 5 with a translation of 0.75 fills from 5.
void Graphics::FillRect(int32_t x, int32_t y, int32_t w, int32_t h)
{
    FlushBeforeDirectDraw();
    Rect clipRect(static_cast<int32_t>(clip.x), static_cast<int32_t>(clip.y), static_cast<int32_t>(clip.width),
                  static_cast<int32_t>(clip.height));
    Rect r(static_cast<int32_t>(static_cast<float>(x) + transX), static_cast<int32_t>(static_cast<float>(y) + transY),
           w, h);
    Rect visible = r.Intersection(clipRect);
    Color c = GetTintedColor(color);
    destination->FillRect(&visible, &c, &drawState);
}

void Graphics::FillRect(const Rect& r)
{
    FillRect(r.x, r.y, r.width, r.height);
}

// The far edges lie inside the rectangle: x 0 with width 10 draws its right side at 9.
void Graphics::DrawRect(int32_t x, int32_t y, int32_t w, int32_t h)
{
    DrawLine(x, y, x + w - 1, y);
    DrawLine(x, y + h - 1, x + w - 1, y + h - 1);
    DrawLine(x, y, x, y + h - 1);
    DrawLine(x + w - 1, y, x + w - 1, y + h - 1);
}

void Graphics::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    FlushBeforeDirectDraw();
    float ax = static_cast<float>(x1) + transX;
    float ay = static_cast<float>(y1) + transY;
    float bx = static_cast<float>(x2) + transX;
    float by = static_cast<float>(y2) + transY;
    if (!ClipLine(ax, ay, bx, by))
        return;
    Color c = GetTintedColor(color);
    destination->DrawLine(ax, ay, bx, by, &c, &drawState);
}

// Cuts against left and right with the ends sorted by x, then against top and bottom with them
// sorted by y, so the ends may come back swapped. When it returns false the arguments are
// unchanged.
bool Graphics::ClipLine(float& x1, float& y1, float& x2, float& y2) const
{
    float left = clip.x;
    float top = clip.y;
    float right = clip.x + clip.width;
    float bottom = clip.y + clip.height;

    float xa = x1, ya = y1, xb = x2, yb = y2;
    if (xa > xb) {
        std::swap(xa, xb);
        std::swap(ya, yb);
    }
    if (xa < left) {
        if (xb < left)
            return false;
        if (xb != xa)
            ya += (left - xa) * (yb - ya) / (xb - xa);
        xa = left;
    }
    if (xb >= right) {
        if (xa >= right)
            return false;
        // Right and bottom are exclusive, so the cut lands on the last pixel inside. With the
        // right edge at 100, a line from (90, 0) to (109, 19) ends at (99, 9).
        if (xb != xa)
            yb += (right - 1 - xb) * (yb - ya) / (xb - xa);
        xb = right - 1;
    }
    if (ya > yb) {
        std::swap(xa, xb);
        std::swap(ya, yb);
    }
    if (ya < top) {
        if (yb < top)
            return false;
        if (yb != ya)
            xa += (top - ya) * (xb - xa) / (yb - ya);
        ya = top;
    }
    if (yb >= bottom) {
        if (ya >= bottom)
            return false;
        if (yb != ya)
            xb += (bottom - 1 - yb) * (xb - xa) / (yb - ya);
        yb = bottom - 1;
    }
    x1 = xa;
    y1 = ya;
    x2 = xb;
    y2 = yb;
    return true;
}

void Graphics::DrawString(const std::wstring& text, int32_t x, int32_t y)
{
    if (!font)
        return;
    // A font that does not batch draws straight onto the device (a system font), ahead of any
    // recorded image draw; a batching font draws its glyphs through this context's image draws.
    if (!font->batchText)
        FlushBeforeDirectDraw();
    // The position is passed on untranslated together with the context, whereas the clip is
    // already in destination coordinates.
    font->DrawString(this, x, y, text, GetTintedColor(color), clip);
}
