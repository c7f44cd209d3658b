/*
 * Supplies the base behaviour of a drawing destination. Operations with an empty body accept their
 * arguments and draw nothing, while DrawRect and FillSpans break their shapes into rectangles and
 * pass them to the virtual FillRect. A subclass that overrides FillRect therefore gets outlines
 * and spans without further code, as Image does.
 */
#include "graphics/ImageInterface.h"

// No override stands behind this object, so its DrawRect and FillSpans also end in the empty
// FillRect.
ImageInterface gNullImage;

ImageInterface::~ImageInterface() = default;

// Grid counts of zero or less are taken as 1, which avoids a division by zero. The divisions drop
// any remainder: a 100 x 64 image with 3 columns and 2 rows has cels of 33 x 32, cel 4 is (33, 32,
// 33, 32), and pixel column 99 belongs to no cel.
Rect ImageInterface::GetCelRect(int32_t cel) const
{
    int32_t cols = numCols > 0 ? numCols : 1;
    int32_t rows = numRows > 0 ? numRows : 1;
    int32_t w = width / cols;
    int32_t h = height / rows;
    return Rect((cel % cols) * w, (cel / cols) * h, w, h);
}

// Copies the grid alone, not the size, so the cels of the two images differ in size when the
// images do.
void ImageInterface::CopyCelLayout(const ImageInterface* other)
{
    numRows = other->numRows;
    numCols = other->numCols;
}

void ImageInterface::FillPolygon(const POINT*, int32_t, const FRect*, const Color*, const DrawState*, int32_t,
                                 int32_t, int32_t)
{
}

void ImageInterface::FillRect(const Rect*, const Color*, const DrawState*) {}

void ImageInterface::DrawRect(const Rect* rect, const Color* colour, const DrawState* state)
{
    // The outline covers columns x to x + w and rows y to y + h inclusive.
    const Rect& r = *rect;
    // The sides start one row down and stop one row short, so no corner is filled twice; a
    // translucent colour would show there. For (10, 20, 5, 4) the top and bottom are 6 wide at
    // rows 20 and 24, and the sides are 3 high from row 21 at columns 10 and 15.
    Rect top(r.x, r.y, r.width + 1, 1);
    Rect bottom(r.x, r.y + r.height, r.width + 1, 1);
    Rect left(r.x, r.y + 1, 1, r.height - 1);
    Rect right(r.x + r.width, r.y + 1, 1, r.height - 1);
    FillRect(&top, colour, state);
    FillRect(&bottom, colour, state);
    FillRect(&left, colour, state);
    FillRect(&right, colour, state);
}

void ImageInterface::ClearRect(const Rect*) {}

void ImageInterface::DrawLine(float, float, float, float, const Color*, const DrawState*) {}

void ImageInterface::DrawPolyLine(const std::vector<std::pair<float, float>>&, const FRect*, const Color*,
                                  const DrawState*)
{
}

void ImageInterface::DrawLineAA(float, float, float, float, const Color*, const DrawState*) {}

// Makes one FillRect call per span, in array order, so overlapping spans blend over each other. A
// count of zero or less draws nothing.
void ImageInterface::FillSpans(const Span* spans, int32_t count, const Color* colour, const DrawState* state)
{
    for (int32_t i = 0; i < count; ++i) {
        Rect r(spans[i].x, spans[i].y, spans[i].width, 1);
        FillRect(&r, colour, state);
    }
}

void ImageInterface::ReservedOperation(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t,
                                       intptr_t, intptr_t)
{
}

void ImageInterface::DrawAt(ImageInterface*, float, float, const FRect*, const Color*, const DrawState*) {}

void ImageInterface::DrawClipped(ImageInterface*, float, float, const FRect*, const FRect*, const Color*,
                                 const DrawState*)
{
}

void ImageInterface::DrawRotated(ImageInterface*, float, float, const FRect*, const FRect*, const Color*,
                                 const DrawState*, double, float, float)
{
}

void ImageInterface::DrawStretched(ImageInterface*, const FRect*, const FRect*, const FRect*, const Color*,
                                   const DrawState*)
{
}

void ImageInterface::DrawWithMatrix(ImageInterface*, float, float, const Matrix4*, const FRect*, const Color*,
                                    const DrawState*, const FRect*)
{
}

void ImageInterface::DrawTrianglesTextured(ImageInterface*, const TexturedTriangle*, int32_t, int32_t,
                                           const Color*, const DrawState*, float, float)
{
}

void ImageInterface::DrawMirrored(ImageInterface*, float, float, const FRect*, const Color*, const DrawState*) {}

void ImageInterface::DrawStretchedMirrored(ImageInterface*, const FRect*, const FRect*, const FRect*,
                                           const Color*, const DrawState*)
{
}

void ImageInterface::DrawDualTexture(ImageInterface*, float, float, const FRect*, ImageInterface*, const FRect*,
                                     const Color*, const DrawState*)
{
}

void ImageInterface::DrawDualTextureClipped(ImageInterface*, float, float, const FRect*, ImageInterface*,
                                            const FRect*, const FRect*, const Color*, const DrawState*)
{
}

void ImageInterface::DrawBatch(ImageInterface*, const std::vector<BatchRecord>&, const DrawState*) {}

void ImageInterface::DrawBatchDualTexture(ImageInterface*, ImageInterface*,
                                          const std::vector<DualTextureBatchRecord>&, const DrawState*)
{
}

void ImageInterface::DrawPolygonTextured(ImageInterface*, const Matrix4*, const FRect*, int32_t, int32_t,
                                         const FRect*, const Color*, const DrawState*, float, float)
{
}
