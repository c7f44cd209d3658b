/*
 * Builds, combines and inverts transforms and applies them to points and vectors. Each builder
 * puts its own few elements into a fresh identity matrix and hands it to PreMultiply, which
 * multiplies into a temporary and copies the result back. The rotations pass their sine and cosine
 * through SnapNearUnit, so a quarter or half turn gets exact zeros and ones instead of rounding
 * residue.
 */
#include "graphics/Matrix4.h"

#include <cmath>
#include <cstring>

namespace {

const float kSnapEpsilon = 1e-5f;

float SinF(float angle)
{
    return static_cast<float>(std::sin(static_cast<double>(angle)));
}

float CosF(float angle)
{
    return static_cast<float>(std::cos(static_cast<double>(angle)));
}

} // namespace

// The cosine of a single-precision pi/2 comes out near -4.4e-8 and becomes 0 here. A zero returns
// at once and keeps its sign, while a tiny negative value turns into +0. A NaN fails every test
// and passes through.
float SnapNearUnit(float x)
{
    if (x == 0.0f)
        return x;
    float d = x - 0.0f;
    if (std::fabs(d) < kSnapEpsilon)
        x = 0.0f;
    d = x - 1.0f;
    if (std::fabs(d) < kSnapEpsilon)
        x = 1.0f;
    d = x + 1.0f;
    if (std::fabs(d) < kSnapEpsilon)
        x = -1.0f;
    return x;
}

Matrix4::Matrix4()
{
    SetIdentity();
}

void Matrix4::SetIdentity()
{
    for (int i = 0; i < 16; ++i)
        m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

Matrix4& Matrix4::operator=(const Matrix4& other)
{
    std::memcpy(m, other.m, sizeof(m));
    return *this;
}

bool Matrix4::operator==(const Matrix4& other) const
{
    return std::memcmp(m, other.m, sizeof(m)) == 0;
}

bool Matrix4::operator!=(const Matrix4& other) const
{
    return !(*this == other);
}

Matrix4& Matrix4::Multiply(Matrix4& out, const Matrix4& a, const Matrix4& b)
{
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a.m[4 * i + k] * b.m[4 * k + j];
            // Stored while a and b are still being read for later elements, so a shared matrix
            // would feed new values into the remaining sums.
            out.m[4 * i + j] = sum;
        }
    }
    return out;
}

Matrix4& Matrix4::Inverse(const Matrix4& in, Matrix4& out)
{
    const float* a = in.m;
    float inv[16];
    // inv[4 * i + j] is the cofactor of element (j, i): the transposed cofactor matrix.
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];

    // Row 0 of the input times its own cofactors, which sit in column 0 of inv. For a pure scale
    // of (2, 1, 1), inv[0] is 1 and det is 2, so out.m[0] becomes 0.5.
    float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    // Both paths return out, so the result does not show whether an inverse was stored.
    if (det == 0.0f)
        return out;
    for (int i = 0; i < 16; ++i)
        out.m[i] = inv[i] / det;
    return out;
}

void Matrix4::TransformPoint3(float out[3], const Matrix4& m, const float p[3])
{
    // Each out[i] is stored before the next row reads p, so out must not overlap p.
    for (int i = 0; i < 3; ++i)
        out[i] = m.m[4 * i] * p[0] + m.m[4 * i + 1] * p[1] + m.m[4 * i + 2] * p[2] + m.m[4 * i + 3];
}

void Matrix4::TransformVector4(float out[4], const Matrix4& m, const float v[4])
{
    // A fourth component of 1 lets the translation act and 0 leaves it out. Each row reads v
    // again, so out must not overlap it.
    for (int i = 0; i < 4; ++i) {
        float sum = 0.0f;
        for (int k = 0; k < 4; ++k)
            sum += m.m[4 * i + k] * v[k];
        out[i] = sum;
    }
}

void Matrix4::PreMultiply(const Matrix4& factor)
{
    // Multiply needs a target apart from both factors, and *this is one of them.
    Matrix4 product;
    Multiply(product, factor, *this);
    *this = product;
}

void Matrix4::Translate(float x, float y, float z)
{
    // Under Scale(2, 2, 2) and then Translate(1, 0, 0), the point (1, 0, 0) goes to 2 and then 3
    // in x; with the calls swapped it ends at 4.
    Matrix4 t;
    t.m[3] = x;
    t.m[7] = y;
    t.m[11] = z;
    PreMultiply(t);
}

void Matrix4::Scale(float sx, float sy, float sz)
{
    Matrix4 s;
    s.m[0] = sx;
    s.m[5] = sy;
    s.m[10] = sz;
    PreMultiply(s);
}

// The angle is in radians. With +s in row 0 and -s in row 1, a quarter turn takes (1, 0, 0) to (0,
// -1, 0).
void Matrix4::RotateZ(float angle)
{
    float s = SnapNearUnit(SinF(angle));
    float c = SnapNearUnit(CosF(angle));
    Matrix4 r;
    r.m[0] = c;
    r.m[1] = s;
    r.m[4] = -s;
    r.m[5] = c;
    PreMultiply(r);
}

void Matrix4::RotateAxis(float angle, float x, float y, float z)
{
    float s = SnapNearUnit(SinF(angle));
    float c = SnapNearUnit(CosF(angle));
    float t = 1.0f - c;
    float lengthSquared = x * x + y * y + z * z;
    // The elements below need a unit axis: (0, 3, 4) has lengthSquared 25, so f is 0.2 and the
    // axis becomes (0, 0.6, 0.8). The length must not be zero, or f is infinite and the elements
    // become NaN.
    if (lengthSquared != 1.0f) {
        float f = 1.0f / std::sqrt(lengthSquared);
        x *= f;
        y *= f;
        z *= f;
    }
    Matrix4 r;
    // The turning sense is that of RotateZ: for the axis (0, 0, 1) these elements reduce to its
    // matrix.
    r.m[0] = t * x * x + c;
    r.m[1] = t * x * y + s * z;
    r.m[2] = SnapNearUnit(t * x * z - s * y);
    r.m[4] = t * x * y - s * z;
    r.m[5] = t * y * y + c;
    r.m[6] = SnapNearUnit(t * y * z + s * x);
    r.m[8] = SnapNearUnit(t * x * z + s * y);
    r.m[9] = SnapNearUnit(t * y * z - s * x);
    r.m[10] = SnapNearUnit(t * z * z + c);
    PreMultiply(r);
}

void Matrix4::RotateAxisDegrees(float degrees, float x, float y, float z)
{
    // The factor is single-precision pi; only the quotient is rounded to single precision.
    float radians = static_cast<float>(static_cast<double>(degrees) * 3.1415927410125732 / 180.0);
    RotateAxis(radians, x, y, z);
}
