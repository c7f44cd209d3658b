#pragma once
// Vertex layouts and the records handed to the textured draws of TextureData.
#include "framework/Color.h"
#include "framework/Rect.h"
#include "graphics/Matrix4.h"

#include <cstdint>

// D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1
constexpr uint32_t kTexturedVertexFVF = 0x142;
// D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX2
constexpr uint32_t kDualTexturedVertexFVF = 0x242;
// D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1
constexpr uint32_t kLitTexturedVertexFVF = 0x152;

struct TexturedVertex {
    float x, y, z;
    uint32_t diffuse; // 0xAARRGGBB
    float u, v;
};
static_assert(sizeof(TexturedVertex) == 24);

struct DualTexturedVertex {
    float x, y, z;
    uint32_t diffuse;
    float u, v;   // stage 0
    float su, sv; // stage 1
};
static_assert(sizeof(DualTexturedVertex) == 32);

struct LitTexturedVertex {
    float x, y, z;
    float nx, ny, nz;
    uint32_t diffuse;
    float u, v;
};
static_assert(sizeof(LitTexturedVertex) == 36);

// One batched draw of one image: kind 1 is placed at (x, y); kind 0 goes through the matrix
// with its origin landing at (x, y).
struct BatchRecord {
    uint8_t kind = 1;
    float x = 0;
    float y = 0;
    FRect source;
    Color colour;
    Matrix4 matrix;
};

struct DualTextureBatchRecord {
    float x = 0;
    float y = 0;
    FRect source;     // on the drawn image
    FRect secondRect; // on the second image
    Color colour;
};

// u and v run from 0 to 1 over the whole image; a colour of 0 takes the call's colour.
struct TexturedTriangleVertex {
    float x, y;
    float u, v;
    uint32_t colour;
};

struct TexturedTriangle {
    TexturedTriangleVertex vertices[3];
};
