#pragma once
// The blend mode and the per-draw state every image draw carries.
#include "graphics/Matrix4.h"

#include <cstdint>

class ShaderEffect;

typedef int32_t DrawMode;
enum : int32_t {
    DRAWMODE_NORMAL = 0,         // premultiplied alpha
    DRAWMODE_ADDITIVE = 1,       // source added to the destination
    DRAWMODE_SUBTRACT = 2,       // destination minus source
    DRAWMODE_STRAIGHT_ALPHA = 3, // pixels not premultiplied
    DRAWMODE_OPAQUE = 4,         // no blending
};

struct DrawState {
    int32_t drawMode = DRAWMODE_NORMAL;
    uint8_t cullBackFaces = 0; // cull clockwise triangles
    ShaderEffect* effect = nullptr; // not owned
    uint8_t hasTransform = 0;
    Matrix4 transform; // sent as the view transform while hasTransform is set
};
