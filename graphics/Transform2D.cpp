/*
 * Keeps a scale either in plain fields or in the matrix. Scale stays with the fields while they
 * can express the result; Translate and RotateAxis go through EnsureMatrixMode, which turns the
 * fields into a matrix before the first direct edit.
 */
#include "graphics/Transform2D.h"

Transform2D::Transform2D()
{
    // Reset reads matrixOnly, so it must be set first.
    matrixOnly = false;
    Reset();
}

void Transform2D::Reset()
{
    dirty = true;
    matrixMode = false;
    hasRotation = false;
    hasScale = false;
    originX = 0.0f;
    originY = 0.0f;
    posX = 0.0f;
    posY = 0.0f;
    scaleX = 1.0f;
    scaleY = 1.0f;
    rotation = 0.0f;
    if (matrixOnly)
        EnsureMatrixMode();
}

void Transform2D::Scale(float sx, float sy)
{
    if (!matrixMode) {
        float nx = sx * scaleX;
        // From scaleX 2, Scale(-0.5, 1) gives nx = -1 and stays in the fields, while Scale(-1, 1)
        // gives -2 and switches to the matrix.
        bool simple = !hasRotation && originX == 0.0f && originY == 0.0f && (nx >= 0.0f || nx == -1.0f) &&
                      sy >= 0.0f;
        if (simple) {
            scaleX = nx;
            scaleY = sy * scaleY;
            dirty = true;
            hasScale = true;
            return;
        }
        EnsureMatrixMode();
    }
    matrix.Scale(sx, sy, 1.0f);
}

void Transform2D::Translate(float x, float y, float z)
{
    EnsureMatrixMode();
    matrix.Translate(x, y, z);
}

void Transform2D::RotateAxis(float degrees, float x, float y, float z)
{
    EnsureMatrixMode();
    matrix.RotateAxisDegrees(degrees, x, y, z);
}

Matrix4& Transform2D::GetMatrix()
{
    Rebuild();
    return matrix;
}

Transform2D& Transform2D::UseMatrixOnly()
{
    matrixOnly = true;
    EnsureMatrixMode();
    return *this;
}

void Transform2D::EnsureMatrixMode()
{
    if (matrixMode)
        return;
    matrixMode = true;
    Rebuild();
}

void Transform2D::Rebuild()
{
    if (!dirty)
        return;
    // Cleared for good in matrix mode: no method but Reset sets it again there, so a later
    // GetMatrix does not overwrite direct edits.
    dirty = false;
    matrix.SetIdentity();
    matrix.m[3] = originX;
    matrix.m[7] = originY;
    if (hasScale) {
        matrix.m[0] = scaleX;
        matrix.m[5] = scaleY;
    } else if (hasRotation) {
        matrix.RotateZ(rotation);
    }
    if (posX != 0.0f || posY != 0.0f)
        matrix.Translate(posX, posY, 0.0f);
}
