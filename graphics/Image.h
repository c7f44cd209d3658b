#pragma once
// An image held as 32-bit ARGB pixels in memory, as texture pieces for use as a source, and as
// a Direct3D surface for use as a destination. Each draw into it makes it the render target,
// calls the device layer's wrapper and marks the pixel copy stale.
#include "graphics/ImageInterface.h"
#include "platform/d3d9/D3D9.h"

#include <cstdint>
#include <memory>
#include <vector>

class D3DInterface;
class TextureData;

enum : uint32_t {
    IMAGEFLAG_MINSUBDIVIDE = 1,   // texture pieces laid out exactly
    IMAGEFLAG_RENDERTARGET = 2,   // textures made as render targets
    IMAGEFLAG_TEXTURESURFACE = 4, // the surface is level 0 of the single texture piece
    IMAGEFLAG_SINGLEFRAME = 8,    // pixels held as run-length cels, one cel in the texture
};

// Written after the last pixel of every pixel buffer.
constexpr uint32_t kImageGuardWord = 0x4BEEFADE;

// One cel in run-length form: a word whose top byte is 0 counts that many transparent pixels,
// any other word is one pixel. Counts stay below 2^24 and never run past the cel.
struct CelRun {
    std::unique_ptr<uint32_t[]> words;
    int32_t count = 0;
};

class Image : public ImageInterface {
public:
    uint32_t* bits = nullptr; // width x height pixels and the guard word; owned
    int32_t changeCount = 0;
    TextureData* textureData = nullptr; // owned
    uint32_t flags = 0;
    uint8_t premultiplied = 1;
    uint8_t purgePending = 0;
    D3DInterface* d3d = nullptr;
    IDirect3DSurface9* surface = nullptr; // one reference owned
    D3DSURFACE_DESC surfaceDesc{};
    int32_t format = 0; // D3DFORMAT of a surface made for this image
    uint8_t surfaceAttached = 0;
    uint8_t deviceOnly = 0;
    uint8_t drawnInto = 0;
    uint8_t bitsDirty = 0;
    std::vector<CelRun> celRuns;
    uint8_t isRenderTarget = 0;

    explicit Image(bool renderTarget = false);
    ~Image() override;

    void Create(int32_t width, int32_t height);
    void SetBits(const uint32_t* pixels, int32_t width, int32_t height, bool premultiply);
    // Null for a single-frame image, for a device-only image with a surface, and when the
    // pixels cannot be read back.
    uint32_t* GetBits();
    void BitsChanged();
    void DropBits();
    void PurgeBits();
    void DeleteTexture();
    void ReleaseSurface();
    void AttachSurface(IDirect3DSurface9* newSurface);
    // Keeps the content in bits alone, so the device may be released.
    void PrepareRenderTarget();
    IDirect3DSurface9* GetSurface();
    bool EnsureSurface();
    // Makes this image the render target; the caller holds the device lock.
    bool BeginDrawInto();
    void Clear();

    void FillPolygon(const POINT* points, int32_t count, const FRect* clip, const Color* colour,
                     const DrawState* state, int32_t dx, int32_t dy, int32_t unused) override;
    void FillRect(const Rect* rect, const Color* colour, const DrawState* state) override;
    void ClearRect(const Rect* rect) override;
    void DrawLine(float x1, float y1, float x2, float y2, const Color* colour, const DrawState* state) override;
    void DrawPolyLine(const std::vector<std::pair<float, float>>& points, const FRect* clip, const Color* colour,
                      const DrawState* state) override;
    void DrawLineAA(float x1, float y1, float x2, float y2, const Color* colour, const DrawState* state) override;
    void DrawAt(ImageInterface* src, float x, float y, const FRect* source, const Color* colour,
                const DrawState* state) override;
    void DrawClipped(ImageInterface* src, float x, float y, const FRect* source, const FRect* clip,
                     const Color* colour, const DrawState* state) override;
    void DrawRotated(ImageInterface* src, float x, float y, const FRect* source, const FRect* clip,
                     const Color* colour, const DrawState* state, double angle, float centreX,
                     float centreY) override;
    void DrawStretched(ImageInterface* src, const FRect* dest, const FRect* source, const FRect* clip,
                       const Color* colour, const DrawState* state) override;
    void DrawWithMatrix(ImageInterface* src, float x, float y, const Matrix4* matrix, const FRect* clip,
                        const Color* colour, const DrawState* state, const FRect* source) override;
    void DrawTrianglesTextured(ImageInterface* src, const TexturedTriangle* triangles, int32_t count,
                               int32_t unused, const Color* colour, const DrawState* state, float x,
                               float y) override;
    void DrawMirrored(ImageInterface* src, float x, float y, const FRect* source, const Color* colour,
                      const DrawState* state) override;
    void DrawStretchedMirrored(ImageInterface* src, const FRect* dest, const FRect* source, const FRect* clip,
                               const Color* colour, const DrawState* state) override;
    void DrawDualTexture(ImageInterface* src, float x, float y, const FRect* source, ImageInterface* second,
                         const FRect* secondRect, const Color* colour, const DrawState* state) override;
    void DrawDualTextureClipped(ImageInterface* src, float x, float y, const FRect* source,
                                ImageInterface* second, const FRect* secondRect, const FRect* clip,
                                const Color* colour, const DrawState* state) override;
    void DrawBatch(ImageInterface* src, const std::vector<BatchRecord>& records, const DrawState* state) override;
    void DrawBatchDualTexture(ImageInterface* src, ImageInterface* second,
                              const std::vector<DualTextureBatchRecord>& records,
                              const DrawState* state) override;
    void DrawPolygonTextured(ImageInterface* src, const Matrix4* matrix, const FRect* source, int32_t columns,
                             int32_t rows, const FRect* clip, const Color* colour, const DrawState* state, float x,
                             float y) override;

    // A picture file (tried with the picture extensions) as a new image with those cels and
    // flags; null when no file could be read.
    static Image* LoadFromFile(const std::string& path, bool premultiply, int32_t columns, int32_t rows,
                               uint32_t flags);

private:
    void AllocateBits(); // width x height + guard word, filled with 0
    void EncodeCelRuns();
    // The line draws: into this image as render target, antialiased or not.
    void DrawLinesInto(const std::vector<std::pair<float, float>>& points, const FRect* clip, const Color* colour,
                       const DrawState* state, bool antialiased);
};

// The projection of the current render target: a point (x, y, 0) lands on pixel (x, y).
extern D3DMATRIX gProjectionMatrix;
