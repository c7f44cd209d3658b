#pragma once
// A 4 x 4 single-precision matrix, row-major, applied to column vectors: element (r, c) is
// m[4 * r + c] and the translation sits in column 3. Every builder pre-multiplies, so a new
// translate, scale or rotate acts after what the matrix already does.

// 0, 1 or -1 when x lies strictly within 1e-5 of it (tested in that order); else x.
float SnapNearUnit(float x);

class Matrix4 {
public:
    float m[16];

    Matrix4();

    void SetIdentity();
    Matrix4& operator=(const Matrix4& other);
    Matrix4(const Matrix4& other) = default;
    // Bit patterns, not values: +0 and -0 differ, identical NaNs are equal.
    bool operator==(const Matrix4& other) const;
    bool operator!=(const Matrix4& other) const;

    // out = a x b; out must be neither a nor b.
    static Matrix4& Multiply(Matrix4& out, const Matrix4& a, const Matrix4& b);
    // The general inverse; out is left as it was when the determinant is exactly 0.
    // out must not be in.
    static Matrix4& Inverse(const Matrix4& in, Matrix4& out);
    // The first three rows of m x (p, 1), no perspective division.
    static void TransformPoint3(float out[3], const Matrix4& m, const float p[3]);
    static void TransformVector4(float out[4], const Matrix4& m, const float v[4]);

    void Translate(float x, float y, float z);
    void Scale(float sx, float sy, float sz);
    void RotateZ(float angle);
    void RotateAxis(float angle, float x, float y, float z);
    void RotateAxisDegrees(float degrees, float x, float y, float z);

private:
    // this = factor x this
    void PreMultiply(const Matrix4& factor);
};
