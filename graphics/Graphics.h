#pragma once
// The 2D drawing context: a destination with a translation, clip, colour and tint, a font, a
// draw state, batched image drawing and an offscreen layer. Each call is turned into a call
// on the destination with the state applied.
#include "framework/Color.h"
#include "framework/CriticalSection.h"
#include "framework/Rect.h"
#include "graphics/GraphicsState.h"
#include "graphics/Matrix4.h"
#include "graphics/TexturedDraw.h"

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

class Font;
class Image;
class ImageInterface;
class ShaderEffect;
class Transform2D;

// The records of one source image within one layer and draw mode.
struct BatchEntry {
    std::vector<BatchRecord> records;
    std::map<Image*, std::vector<DualTextureBatchRecord>> dualRecords; // by second image
};

// layer -> draw mode -> source image -> records; every level replays in ascending order.
using BatchMap = std::map<int32_t, std::map<int32_t, std::map<Image*, BatchEntry>>>;

class Graphics : public GraphicsState {
public:
    ImageInterface* destination = nullptr; // never null: gNullImage stands in
    BatchMap batch;
    ImageInterface* savedDestination = nullptr; // the real destination while a layer is open

    explicit Graphics(ImageInterface* destination = nullptr);
    // The copy draws where the original draws but owns neither its pending records (they are
    // replayed first) nor its open offscreen layer (the original composites it).
    Graphics(const Graphics& other);
    Graphics& operator=(const Graphics&) = delete;
    virtual ~Graphics();

    void CopyState(const GraphicsState& other);

    // State.
    Font* GetFont() const { return font; }
    void SetFont(Font* newFont) { font = newFont; }
    void SetColor(const Color& c) { color = c; }
    const Color& GetColor() const { return color; }
    void SetDrawMode(int32_t mode);
    int32_t GetDrawMode() const { return drawState.drawMode; }
    void SetCullBackFaces(bool cull);
    void SetTintImages(bool tintImages) { colorizeImages = tintImages ? 1 : 0; }
    void SetEffect(ShaderEffect* effect);
    void MultiplyTint(const Color& c);
    Color GetTintedColor(const Color& c) const;
    void Translate(float dx, float dy);
    void ConcatTransform(const Matrix4& m);

    // Clipping.
    void SetClipRect(float x, float y, int32_t w, int32_t h);
    void ClipRect(float x, float y, int32_t w, int32_t h);
    void ClipRect(const FRect& r);

    // Primitives.
    void FillRect(int32_t x, int32_t y, int32_t w, int32_t h);
    void FillRect(const Rect& r);
    void DrawRect(int32_t x, int32_t y, int32_t w, int32_t h);
    void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    bool ClipLine(float& x1, float& y1, float& x2, float& y2) const;
    void DrawString(const std::wstring& text, int32_t x, int32_t y);

    // Image draws.
    void DrawImage(Image* image, int32_t x, int32_t y);
    void DrawImage(Image* image, int32_t x, int32_t y, const Rect& source);
    void DrawImageAtFloat(Image* image, float x, float y, const Rect& source);
    void DrawImageFClipped(Image* image, float x, float y, const FRect& source);
    void DrawImage(Image* image, int32_t x, int32_t y, int32_t w, int32_t h);
    void DrawImageStretchedTo(Image* image, const Rect& dest, const Rect& source);
    void DrawImage(Image* image, const FRect& dest, const FRect& source);
    void DrawImageDualTexture(Image* image, float x, float y, const FRect& source, Image* second,
                              const FRect& secondRect);
    void DrawImageWithMatrix(Image* image, const Matrix4& m, const FRect& source, float x, float y);
    void DrawImageTransformedF(Image* image, Transform2D& t, const FRect& source, float x, float y);
    void DrawImageTransformed(Image* image, Transform2D& t, const Rect& source, float x, float y);
    void DrawImageCel(Image* image, int32_t x, int32_t y, int32_t column, int32_t row);
    void DrawImageCel(Image* image, int32_t cel);

    // Batching and offscreen layers.
    void SetBatching(bool on, int32_t layerDelta);
    void FlushBatch();
    void SetOffscreenLayer(bool on);
    // Whether something drawn through this context has not reached its destination yet.
    bool HasPendingDraws() const { return !batch.empty() || offscreenLayer != 0; }
    // Deletes every pooled layer image; called when the device is released.
    static void ClearLayerPool();

    // Text layout in the current font (justification 0 centre, 1 right, other left).
    int32_t DrawTextAligned(const std::wstring& text, int32_t x, int32_t y, int32_t width, int32_t justification,
                            bool draw, int32_t offset, int32_t length);
    int32_t WriteStringPart(int32_t count, int32_t limit, int32_t start, const std::wstring& text, int32_t x,
                            int32_t y, int32_t width, int32_t justification);
    // Returns the height from rect.y to the bottom of the last line; rect's height is unused.
    int32_t DrawWrappedText(const Rect& rect, const std::wstring& text, int32_t lineSpacing, int32_t justification,
                            int32_t* maxWidth, int32_t length, int32_t* lineWidth, int32_t maxLines,
                            int32_t* stopIndex);
    int32_t WriteWordWrappedAtBaseline(const std::wstring& text, int32_t x, int32_t y, int32_t width,
                                       int32_t justification);
    static int32_t GetWordWrappedHeight(Graphics* g, int32_t width, const std::wstring& text, int32_t lineSpacing,
                                        int32_t* maxWidth);

private:
    Color ImageColor() const;
    bool ClipIsWholeDestination() const;
    // Replays pending records before a change the records would otherwise replay with.
    void FlushBeforeStateChange(const DrawState& next);
    // A draw that goes out at once keeps its place after the draws recorded before it.
    void FlushBeforeDirectDraw();
    uint8_t ownsLayer = 0; // this context opened the layer it draws into
};

// Offscreen-layer images not in use, taken last in, first out.
extern std::deque<Image*> gLayerImagePool;
extern CriticalSection gLayerImageLock;

// True when the matrix neither reads nor writes z.
bool Matrix4Is2D(const Matrix4& m);
