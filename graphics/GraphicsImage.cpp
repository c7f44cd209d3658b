// Image draws, batching and offscreen layers of Graphics.
#include "graphics/Graphics.h"

#include "graphics/Image.h"
#include "graphics/ImageInterface.h"
#include "graphics/Transform2D.h"

#include <utility>

std::deque<Image*> gLayerImagePool;
// Held while SetOffscreenLayer takes an image from the pool or gives one back, since the pool is
// shared by all contexts.
CriticalSection gLayerImageLock;

// The comparisons are exact, so even a tiny rounding residue in a z element makes this false;
// DrawImageWithMatrix then draws at once instead of recording when the clip is partial.
bool Matrix4Is2D(const Matrix4& m)
{
    const float* e = m.m;
    return e[2] == 0 && e[6] == 0 && e[8] == 0 && e[9] == 0 && e[11] == 0 && e[14] == 0 && e[10] == 1;
}

// The context colour counts only while image tinting is on; otherwise white stands in. The
// accumulated tint applies in both cases.
Color Graphics::ImageColor() const
{
    return GetTintedColor(colorizeImages ? color : gColorWhite);
}

// While this holds, a record may be stored without regard to the clip, because the destination's
// own edges are the clip.
bool Graphics::ClipIsWholeDestination() const
{
    return clip == FRect(0, 0, static_cast<float>(destination->width), static_cast<float>(destination->height));
}

void Graphics::DrawImage(Image* image, int32_t x, int32_t y)
{
    if (!image)
        return;
    // The translation is not added here or in the next overloads; DrawImageFClipped adds it once
    // for all of them.
    DrawImage(image, x, y, Rect(0, 0, image->width, image->height));
}

void Graphics::DrawImage(Image* image, int32_t x, int32_t y, const Rect& source)
{
    DrawImageAtFloat(image, static_cast<float>(x), static_cast<float>(y), source);
}

void Graphics::DrawImageAtFloat(Image* image, float x, float y, const Rect& source)
{
    DrawImageFClipped(image, x, y,
                      FRect(static_cast<float>(source.x), static_cast<float>(source.y),
                            static_cast<float>(source.width), static_cast<float>(source.height)));
}

void Graphics::DrawImageFClipped(Image* image, float x, float y, const FRect& source)
{
    if (!image)
        return;
    x += transX;
    y += transY;
    Color c = ImageColor();
    // A transformed record would replay with the scissor off and escape the clip.
    if (batching && drawState.hasTransform && !ClipIsWholeDestination())
        FlushBatch();
    else if (batching) {
        FRect dest(x, y, source.width, source.height);
        FRect visible = dest.Intersection(clip);
        BatchRecord record;
        record.kind = 1;
        record.colour = c;
        // A transformed draw is stored whole. The clip covers the destination at this point, and
        // cutting the rectangle before its transform would remove the wrong part.
        if ((visible.width == dest.width && visible.height == dest.height) || drawState.hasTransform) {
            record.x = x;
            record.y = y;
            record.source = source;
        } else if (visible.width <= 0 || visible.height <= 0) {
            return;
        } else {
            record.x = visible.x;
            record.y = visible.y;
            // The draw is not scaled, so what is cut from the destination is cut equally from the
            // source. An image 20 wide at x -5 with a clip starting at 0 is stored at x 0, with
            // its source starting 5 further in and 15 wide.
            record.source =
                FRect(source.x + visible.x - x, source.y + visible.y - y, visible.width, visible.height);
        }
        // Within one layer and mode, records replay grouped by image pointer, not in call order.
        // Different images that overlap need different batch layers to keep a fixed order.
        batch[batchLayer][drawState.drawMode][image].records.push_back(record);
        return;
    }
    // Reached without batching or just after the flush above, so this draw still follows the
    // earlier ones.
    destination->DrawClipped(image, x, y, &source, &clip, &c, &drawState);
}

void Graphics::DrawImage(Image* image, int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (!image)
        return;
    DrawImage(image,
              FRect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h)),
              FRect(0, 0, static_cast<float>(image->width), static_cast<float>(image->height)));
}

void Graphics::DrawImageStretchedTo(Image* image, const Rect& dest, const Rect& source)
{
    DrawImage(image,
              FRect(static_cast<float>(dest.x), static_cast<float>(dest.y), static_cast<float>(dest.width),
                    static_cast<float>(dest.height)),
              FRect(static_cast<float>(source.x), static_cast<float>(source.y), static_cast<float>(source.width),
                    static_cast<float>(source.height)));
}

// Stretched draws are never recorded, so each one made while batching ends the current batch.
void Graphics::DrawImage(Image* image, const FRect& dest, const FRect& source)
{
    if (!image)
        return;
    FlushBeforeDirectDraw();
    FRect placed(dest.x + transX, dest.y + transY, dest.width, dest.height);
    Color c = ImageColor();
    destination->DrawStretched(image, &placed, &source, &clip, &c, &drawState);
}

void Graphics::DrawImageDualTexture(Image* image, float x, float y, const FRect& source, Image* second,
                                    const FRect& secondRect)
{
    if (!image || !second)
        return;
    x += transX;
    y += transY;
    Color c = ImageColor();
    if (!batching) {
        // Clipped as the batched path clips, so a masked image never escapes the clip.
        destination->DrawDualTextureClipped(image, x, y, &source, second, &secondRect, &clip, &c, &drawState);
        return;
    }
    FRect dest(x, y, source.width, source.height);
    FRect visible = dest.Intersection(clip);
    DualTextureBatchRecord record;
    record.colour = c;
    if (visible.width == dest.width && visible.height == dest.height) {
        record.x = x;
        record.y = y;
        record.source = source;
        record.secondRect = secondRect;
    } else if (visible.width <= 0 || visible.height <= 0) {
        return;
    } else {
        // The second image is cut by the same share as the first, in its own scale. If the source
        // is 100 wide and secondRect 50, sx is 0.5, and cutting 20 from the left moves the second
        // rectangle by 10.
        float sx = secondRect.width / source.width;
        float sy = secondRect.height / source.height;
        record.x = visible.x;
        record.y = visible.y;
        record.source = FRect(source.x + visible.x - x, source.y + visible.y - y, visible.width, visible.height);
        record.secondRect = FRect(secondRect.x + (visible.x - x) * sx, secondRect.y + (visible.y - y) * sy,
                                  visible.width * sx, visible.height * sy);
    }
    // These replay after the plain records of the same first image, whatever the order of the
    // calls.
    batch[batchLayer][drawState.drawMode][image].dualRecords[second].push_back(record);
}

// Here x and y place the centre of the source rectangle, not its top left corner, and the matrix
// acts around that centre.
void Graphics::DrawImageWithMatrix(Image* image, const Matrix4& m, const FRect& source, float x, float y)
{
    if (!image)
        return;
    x += transX;
    y += transY;
    Color c = ImageColor();
    if (batching) {
        bool record = false;
        if (ClipIsWholeDestination()) {
            record = true;
        } else if (!drawState.hasTransform && Matrix4Is2D(m)) {
            // Recorded only when the placed corners are known to lie inside the clip; the batch
            // carries no clip of its own.
            float hw = source.width / 2;
            float hh = source.height / 2;
            const float corners[4][2] = {{-hw, -hh}, {hw, -hh}, {-hw, hh}, {hw, hh}};
            record = true;
            for (const auto& corner : corners) {
                float in[4] = {corner[0], corner[1], 0, 1};
                float out[4];
                Matrix4::TransformVector4(out, m, in);
                // All four corners inside a rectangular clip put the whole quad inside it. A 20 by
                // 10 source with an identity matrix at (50, 50) has its first corner at (39.5,
                // 44.5), so a clip starting at x 40 rejects it and the image is drawn directly
                // with the clip.
                if (!clip.Contains(out[0] - 0.5f + x, out[1] - 0.5f + y)) {
                    record = false;
                    break;
                }
            }
        }
        if (record) {
            BatchRecord entry;
            entry.kind = 0;
            entry.x = x;
            entry.y = y;
            entry.source = source;
            entry.colour = c;
            entry.matrix = m;
            batch[batchLayer][drawState.drawMode][image].records.push_back(entry);
            return;
        }
        // The direct draw below must come after the draws already recorded.
        FlushBatch();
    }
    destination->DrawWithMatrix(image, x, y, &m, &clip, &c, &drawState, &source);
}

// Without rotation, scale or an explicit matrix the draw is a plain copy. Half the source size is
// subtracted to get from the centre to the top left corner: x 100 with width 40 and no offsets
// starts at 80. This path can be recorded even when the clip cuts it.
void Graphics::DrawImageTransformedF(Image* image, Transform2D& t, const FRect& source, float x, float y)
{
    if (!t.matrixMode && !t.hasRotation && !t.hasScale) {
        DrawImageFClipped(image, x + t.posX + t.originX - source.width * 0.5f,
                          y + t.posY + t.originY - source.height * 0.5f, source);
        return;
    }
    DrawImageWithMatrix(image, t.GetMatrix(), source, x, y);
}

void Graphics::DrawImageTransformed(Image* image, Transform2D& t, const Rect& source, float x, float y)
{
    DrawImageTransformedF(image, t,
                          FRect(static_cast<float>(source.x), static_cast<float>(source.y),
                                static_cast<float>(source.width), static_cast<float>(source.height)),
                          x, y);
}

void Graphics::DrawImageCel(Image* image, int32_t x, int32_t y, int32_t column, int32_t row)
{
    // The range test also stops a column or row count of 0 before the divisions below.
    if (!image || column < 0 || row < 0 || column >= image->numCols || row >= image->numRows)
        return;
    // Integer division: an image 130 wide with 4 columns has cels of 32, and the last 2 pixels
    // belong to none.
    int32_t w = image->width / image->numCols;
    int32_t h = image->height / image->numRows;
    DrawImage(image, x, y, Rect(column * w, row * h, w, h));
}

// Cels are numbered row by row, so cel 5 with 4 columns is column 1, row 1. It is drawn at the
// translated origin, and a number past the last row is dropped by the overload it calls.
void Graphics::DrawImageCel(Image* image, int32_t cel)
{
    if (!image || image->numCols <= 0 || cel < 0)
        return;
    DrawImageCel(image, 0, 0, cel % image->numCols, cel / image->numCols);
}

// The flush comes before the flag is cleared, since FlushBatch does nothing with batching off. The
// layer moves by a relative amount, so a caller that raises it has to pass the negative value
// later to restore it.
void Graphics::SetBatching(bool on, int32_t layerDelta)
{
    if (batching && !on)
        FlushBatch();
    batchLayer += layerDelta;
    batching = on ? 1 : 0;
}

// Each group is drawn with the mode it was recorded under, while effect, culling and transform are
// the current ones. That is why setters of those three flush before they change anything.
void Graphics::FlushBatch()
{
    if (!batching || batch.empty())
        return;
    // Taken out first, so a draw made while replaying cannot disturb the walk.
    BatchMap pending = std::move(batch);
    // A moved-from map is only guaranteed to be valid, not empty.
    batch.clear();
    int32_t savedMode = drawState.drawMode;
    for (auto& [layer, modes] : pending) {
        for (auto& [mode, images] : modes) {
            drawState.drawMode = mode;
            for (auto& [image, entry] : images) {
                if (!entry.records.empty())
                    destination->DrawBatch(image, entry.records, &drawState);
                for (auto& [second, records] : entry.dualRecords)
                    destination->DrawBatchDualTexture(image, second, records, &drawState);
            }
        }
    }
    drawState.drawMode = savedMode;
}

// Asking for the state already in force does nothing, so layers do not nest.
void Graphics::SetOffscreenLayer(bool on)
{
    if ((offscreenLayer != 0) == on)
        return;
    // Records made so far belong to the destination in force when they were made.
    FlushBatch();
    offscreenLayer = on ? 1 : 0;
    if (on) {
        // Set directly, because SetDrawMode ignores calls once the layer flag is on.
        drawState.drawMode = DRAWMODE_ADDITIVE;
        savedDestination = destination;
        ScopedLock lock(gLayerImageLock);
        Image* layer = nullptr;
        if (!gLayerImagePool.empty()) {
            layer = gLayerImagePool.back();
            gLayerImagePool.pop_back();
        } else {
            layer = new Image(true);
        }
        // A pooled image may be larger than needed: one of 800 by 600 serves a destination of 640
        // by 480 after clearing. If either side is too small it is created again at the
        // destination's size.
        if (layer->width >= savedDestination->width && layer->height >= savedDestination->height)
            layer->Clear();
        else
            layer->Create(savedDestination->width, savedDestination->height);
        destination = layer;
        ownsLayer = 1;
        return;
    }

    if (ownsLayer) {
        auto* layer = dynamic_cast<Image*>(destination);
        if (layer && savedDestination) {
            // Only the part matching the real destination is composited, as the layer may be
            // larger.
            FRect source(0, 0, static_cast<float>(savedDestination->width),
                         static_cast<float>(savedDestination->height));
            // Default state, because effect and transform were already applied when drawing into
            // the layer and must not act twice.
            DrawState plain;
            savedDestination->DrawAt(layer, 0, 0, &source, &gColorWhite, &plain);
        }
        if (layer) {
            ScopedLock lock(gLayerImageLock);
            // Given back only after compositing; from here on another context may take the image
            // and clear it.
            gLayerImagePool.push_back(layer);
        }
        ownsLayer = 0;
    }
    // A copy that did not open the layer only stops drawing into it; its opener composites it.
    if (savedDestination)
        destination = savedDestination;
    savedDestination = nullptr;
    // The mode used before the layer was opened is not restored, so a caller that needs another
    // one sets it again.
    drawState.drawMode = DRAWMODE_NORMAL;
}

// Deletes idle images only. A layer that a context still has open is not in the pool and joins it
// when that layer is closed.
void Graphics::ClearLayerPool()
{
    std::deque<Image*> pool;
    pool.swap(gLayerImagePool);
    for (Image* image : pool)
        delete image;
}
