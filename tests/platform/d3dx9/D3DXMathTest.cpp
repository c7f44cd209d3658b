// The D3DX matrix helpers: row vectors, m1 applied before m2, left-handed projection.
#include "platform/d3dx9/D3DX9.h"

#include <gtest/gtest.h>

namespace {

// A row vector: Apply multiplies it from the left, so each result component is v times one column
// of m. The fourth row holds the translation and counts only as far as w is not 0.
struct Vec4 {
    float x, y, z, w;
};

Vec4 Apply(const Vec4& v, const D3DXMATRIX& m)
{
    return {v.x * m._11 + v.y * m._21 + v.z * m._31 + v.w * m._41, v.x * m._12 + v.y * m._22 + v.z * m._32 + v.w * m._42,
            v.x * m._13 + v.y * m._23 + v.z * m._33 + v.w * m._43, v.x * m._14 + v.y * m._24 + v.z * m._34 + v.w * m._44};
}

} // namespace

TEST(D3DXMathTest, MultiplyAppliesTheFirstMatrixFirstAndMayWriteOverItsInputs)
{
    D3DXMATRIX a(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    D3DXMATRIX b(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 1, 1, 1, 1);
    D3DXMATRIX out;
    ASSERT_EQ(D3DXMatrixMultiply(&out, &a, &b), &out);
    // Row 0 of a times b: (1*2 + 4*1, 2*3 + 4*1, 3*4 + 4*1, 4).
    EXPECT_FLOAT_EQ(out._11, 6);
    EXPECT_FLOAT_EQ(out._12, 10);
    EXPECT_FLOAT_EQ(out._13, 16);
    EXPECT_FLOAT_EQ(out._14, 4);
    // Row 4 of a is (13, 14, 15, 16) and column 3 of b is (0, 0, 4, 1), which gives 76. With the
    // factors swapped it would be 3 + 7 + 11 + 15 = 36, so this also pins the order.
    EXPECT_FLOAT_EQ(out._43, 15 * 4 + 16);
    D3DXMATRIX in = a;
    // Output and first input are the same matrix: writing elements before all of them are read
    // would spoil later sums.
    D3DXMatrixMultiply(&in, &in, &b);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ((&in._11)[i], (&out._11)[i]);

    D3DXMATRIX t;
    D3DXMatrixTranspose(&t, &a);
    EXPECT_FLOAT_EQ(t._12, 5);
    EXPECT_FLOAT_EQ(t._41, 4);
    D3DXMatrixTranspose(&t, &t);
    EXPECT_FLOAT_EQ(t._12, 2);
}

TEST(D3DXMathTest, TranslationMovesRowVectors)
{
    D3DXMATRIX m;
    D3DXMatrixTranslation(&m, 3, -4, 5);
    const Vec4 p = Apply({1, 1, 1, 1}, m);
    EXPECT_FLOAT_EQ(p.x, 4);
    EXPECT_FLOAT_EQ(p.y, -3);
    EXPECT_FLOAT_EQ(p.z, 6);
    EXPECT_FLOAT_EQ(p.w, 1);
}

TEST(D3DXMathTest, OffCentrePerspectiveMapsTheFrustumToTheUnitVolume)
{
    D3DXMATRIX m;
    // The frustum is x -1..3 and y -2..2 at z = 1, ten times that at z = 10. Its middle at the far
    // plane is therefore x = (-10 + 30) / 2 = 10, not 0.
    D3DXMatrixPerspectiveOffCenterLH(&m, -1, 3, -2, 2, 1, 10);
    struct Case {
        Vec4 point;
        float x, y, z;
    } cases[] = {
        {{-1, -2, 1, 1}, -1, -1, 0},  // near plane, left bottom
        {{3, 2, 1, 1}, 1, 1, 0},      // near plane, right top
        {{30, 20, 10, 1}, 1, 1, 1},   // far plane, right top
        {{10, 0, 10, 1}, 0, 0, 1},    // far plane, centre
    };
    for (const Case& c : cases) {
        const Vec4 p = Apply(c.point, m);
        EXPECT_FLOAT_EQ(p.w, c.point.z);
        EXPECT_NEAR(p.x / p.w, c.x, 1e-5);
        EXPECT_NEAR(p.y / p.w, c.y, 1e-5);
        EXPECT_NEAR(p.z / p.w, c.z, 1e-5);
    }
}

TEST(D3DXMathTest, ThePixelProjectionOfTheGraphicsLayerLandsOnPixels)
{
    // Translation to the eye, then the off-centre frustum: (x, y, 0) maps to pixel (x, y) of a
    // surface SW x SH holding an image W x H.
    struct Case {
        float W, H, SW, SH;
    } cases[] = {{800, 600, 800, 600}, {300, 200, 512, 256}};
    for (const Case& c : cases) {
        D3DXMATRIX p, t, m;
        // Bottom is above top, so y grows downwards. The translation puts z = 0 at depth 2W, where
        // the frustum is 2W times its near size: for W 300 and SW 512, x runs from -150 to 362,
        // exactly 512 units, one per pixel.
        D3DXMatrixPerspectiveOffCenterLH(&p, -0.25f, 0.25f * (2 * c.SW - c.W) / c.W, 0.25f * (2 * c.SH - c.H) / c.W,
                                         -0.25f * c.H / c.W, 1, 4 * c.W);
        D3DXMatrixTranslation(&t, -c.W / 2, -c.H / 2, 2 * c.W);
        D3DXMatrixMultiply(&m, &t, &p);
        for (Vec4 v : {Vec4{0, 0, 0, 1}, Vec4{c.W, c.H, 0, 1}, Vec4{37.5f, 11, 0, 1}}) {
            const Vec4 q = Apply(v, m);
            const float px = (q.x / q.w + 1) * 0.5f * c.SW, py = (1 - q.y / q.w) * 0.5f * c.SH;
            EXPECT_NEAR(px, v.x, 1e-3) << c.W << "x" << c.H << " in " << c.SW << "x" << c.SH;
            EXPECT_NEAR(py, v.y, 1e-3);
            // Depth 2W lies strictly between the planes 1 and 4W, so the image is not clipped.
            EXPECT_GT(q.z / q.w, 0);
            EXPECT_LT(q.z / q.w, 1);
        }
    }
}
