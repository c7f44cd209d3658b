#pragma once
// The placement of a drawn image: a scale kept in plain fields while that is all it holds,
// with the matrix built lazily from them; once an operation needs more it switches to
// editing the matrix directly (matrix mode) until Reset.
#include "graphics/Matrix4.h"

#include <cstdint>

class Transform2D {
public:
    Matrix4 matrix;
    uint8_t dirty;
    uint8_t matrixMode;
    uint8_t matrixOnly;
    uint8_t hasRotation;
    uint8_t hasScale;
    float originX, originY;
    float posX, posY;
    float scaleX, scaleY;
    float rotation;

    Transform2D();

    void Reset();
    void Scale(float sx, float sy);
    void Translate(float x, float y, float z);
    void RotateAxis(float degrees, float x, float y, float z);
    Matrix4& GetMatrix();
    // For callers that write matrix elements directly: matrix mode from now on, also after
    // Reset.
    Transform2D& UseMatrixOnly();
    void EnsureMatrixMode();
    void Rebuild();
};
