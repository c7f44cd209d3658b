#pragma once
// The abstract drawable image: size, cel layout and every drawing operation a destination
// offers. The defaults draw nothing (FillRect-based outline and spans excepted), so
// gNullImage, a plain ImageInterface, swallows every draw.
#include "framework/Color.h"
#include "framework/Rect.h"
#include "graphics/DrawState.h"
#include "graphics/Matrix4.h"
#include "graphics/TexturedDraw.h"
#include "platform/win32/WinTypes.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// One horizontal run of FillSpans: fills (x, y, width, 1).
struct Span {
    int32_t y = 0;
    int32_t x = 0;
    int32_t width = 0;
};

class ImageInterface {
public:
    std::string filePath;  // set by the application's image loader; empty otherwise
    std::wstring wideName; // content name, set by the content loader
    int32_t width = 0;
    int32_t height = 0;
    int32_t numRows = 1;
    int32_t numCols = 1;

    ImageInterface() = default;
    ImageInterface(const ImageInterface&) = delete;
    ImageInterface& operator=(const ImageInterface&) = delete;

    // Cel n lies in column n mod numCols, row n / numCols; cels past the grid give
    // rectangles outside the image.
    Rect GetCelRect(int32_t cel) const;
    void CopyCelLayout(const ImageInterface* other);

    // Drawing operations; src is always an Image in practice.
    virtual ~ImageInterface();
    virtual void FillPolygon(const POINT* points, int32_t count, const FRect* clip, const Color* colour,
                             const DrawState* state, int32_t dx, int32_t dy, int32_t unused);
    virtual void FillRect(const Rect* rect, const Color* colour, const DrawState* state);
    virtual void DrawRect(const Rect* rect, const Color* colour, const DrawState* state);
    virtual void ClearRect(const Rect* rect);
    virtual void DrawLine(float x1, float y1, float x2, float y2, const Color* colour, const DrawState* state);
    virtual void DrawPolyLine(const std::vector<std::pair<float, float>>& points, const FRect* clip,
                              const Color* colour, const DrawState* state);
    virtual void DrawLineAA(float x1, float y1, float x2, float y2, const Color* colour, const DrawState* state);
    virtual void FillSpans(const Span* spans, int32_t count, const Color* colour, const DrawState* state);
    // Holds its place in the table; nothing calls it.
    virtual void ReservedOperation(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t,
                                   intptr_t);
    virtual void DrawAt(ImageInterface* src, float x, float y, const FRect* source, const Color* colour,
                        const DrawState* state);
    virtual void DrawClipped(ImageInterface* src, float x, float y, const FRect* source, const FRect* clip,
                             const Color* colour, const DrawState* state);
    // Rotated by angle (radians) about (centreX, centreY), measured from the placed top-left.
    virtual void DrawRotated(ImageInterface* src, float x, float y, const FRect* source, const FRect* clip,
                             const Color* colour, const DrawState* state, double angle, float centreX,
                             float centreY);
    virtual void DrawStretched(ImageInterface* src, const FRect* dest, const FRect* source, const FRect* clip,
                               const Color* colour, const DrawState* state);
    // The source centred on the matrix origin, through the matrix, moved by (x, y).
    virtual void DrawWithMatrix(ImageInterface* src, float x, float y, const Matrix4* matrix, const FRect* clip,
                                const Color* colour, const DrawState* state, const FRect* source);
    virtual void DrawTrianglesTextured(ImageInterface* src, const TexturedTriangle* triangles, int32_t count,
                                       int32_t unused, const Color* colour, const DrawState* state, float x,
                                       float y);
    virtual void DrawMirrored(ImageInterface* src, float x, float y, const FRect* source, const Color* colour,
                              const DrawState* state);
    virtual void DrawStretchedMirrored(ImageInterface* src, const FRect* dest, const FRect* source,
                                       const FRect* clip, const Color* colour, const DrawState* state);
    virtual void DrawDualTexture(ImageInterface* src, float x, float y, const FRect* source, ImageInterface* second,
                                 const FRect* secondRect, const Color* colour, const DrawState* state);
    virtual void DrawDualTextureClipped(ImageInterface* src, float x, float y, const FRect* source,
                                        ImageInterface* second, const FRect* secondRect, const FRect* clip,
                                        const Color* colour, const DrawState* state);
    virtual void DrawBatch(ImageInterface* src, const std::vector<BatchRecord>& records, const DrawState* state);
    virtual void DrawBatchDualTexture(ImageInterface* src, ImageInterface* second,
                                      const std::vector<DualTextureBatchRecord>& records, const DrawState* state);
    virtual void DrawPolygonTextured(ImageInterface* src, const Matrix4* matrix, const FRect* source,
                                     int32_t columns, int32_t rows, const FRect* clip, const Color* colour,
                                     const DrawState* state, float x, float y);
};

// Draws nothing; the destination of a Graphics made without one.
extern ImageInterface gNullImage;
