#pragma once
// The Direct3D textures of one image, cut into pieces the device accepts, and the textured
// draws that put those pieces on the current render target.
#include "framework/Color.h"
#include "framework/Rect.h"
#include "graphics/Matrix4.h"
#include "graphics/TexturedDraw.h"
#include "platform/d3d9/D3D9.h"

#include <cstdint>
#include <vector>

class Image;

struct TexturePiece {
    IDirect3DTexture9* texture = nullptr; // one reference owned by the table
    int32_t width = 0;                    // texels; may exceed the image area held
    int32_t height = 0;
};

class TextureData {
public:
    std::vector<TexturePiece> pieces; // row-major
    int32_t regionX = 0;
    int32_t regionY = 0;
    int32_t regionWidth = 0;
    int32_t regionHeight = 0;
    int32_t columns = 0;
    int32_t rows = 0;
    int32_t pieceWidth = 64;
    int32_t pieceHeight = 64;
    int32_t uploadedChangeCount = 0;
    int32_t textureBytes = 0;
    float maxU = 0;
    float maxV = 0;
    int32_t format = 0; // D3DFMT_A8R8G8B8 once filled, 0 when none exist or creation failed
    int32_t imageFlags = 0;
    Image* image = nullptr; // the owner

    TextureData();
    ~TextureData();
    TextureData(const TextureData&) = delete;
    TextureData& operator=(const TextureData&) = delete;

    void ReleaseTextures();
    void LayoutPieces(int width, int height);
    // position (x, y in image pixels, may be null) picks the cel of a single-frame image.
    bool CreateTextures(IDirect3DDevice9* device, const float* position, Image* image);
    void CopyImageToTexture(int width, Image* image, IDirect3DTexture9* texture, int x, int y, int height);
    // The piece under (x, y); width and height come back cut at the piece's edge.
    IDirect3DTexture9* GetPiece(float x, float y, float& width, float& height, float& uMin, float& vMin,
                                float& uMax, float& vMax, int* index);

    // Textured draws (the caller has begun the scene and sent the draw state).
    void DrawAt(IDirect3DDevice9* device, const FRect& source, float x, float y, const Color& colour);
    void DrawDualTexture(IDirect3DDevice9* device, const FRect& source, float x, float y, TextureData* second,
                         const FRect& secondRect, const Color& colour);
    void DrawBatch(IDirect3DDevice9* device, const std::vector<BatchRecord>& records);
    void DrawBatchDualTexture(IDirect3DDevice9* device, TextureData* second,
                              const std::vector<DualTextureBatchRecord>& records);
    void DrawWithMatrix(IDirect3DDevice9* device, const Matrix4& matrix, const FRect& source, const Color& colour,
                        float x, float y, bool centred);
    void DrawTrianglesTextured(IDirect3DDevice9* device, const TexturedTriangle* triangles, int count,
                               uint32_t colour, float x, float y);
    void DrawGridWithMatrix(IDirect3DDevice9* device, const Matrix4& matrix, const FRect& source, int columns,
                            int rows, float x, float y, const Color& colour);
};

// The smallest power of two not below v (v >= 1).
int NextPowerOfTwo(int v);
// Turns a wanted texture size into one the device accepts.
void FitTextureSize(int& width, int& height, bool remainder, bool powerOfTwoOnly, int imageFlags);
// Frees the scratch arrays of the batched and grid draws.
void ReleaseVertexScratchBuffers();
