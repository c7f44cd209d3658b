/*
 * Checks the 4x4 matrix and the 2D transform built on it against hand-computed results. Matrices
 * are listed row by row with the translation in elements 3, 7 and 11, and builder calls multiply
 * from the left, so they act after what is already there. Matrix equality compares bits, so exact
 * expectations rely on values such as small integers or snapped sines and cosines. A Transform2D
 * starts from simple fields, from which GetMatrix rebuilds when dirty, and moves to matrix mode
 * when an edit no longer fits them.
 */
#include "graphics/Matrix4.h"
#include "graphics/Transform2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Takes at most 16 values, as nothing checks the index; with fewer, the remaining elements keep
// their identity values.
Matrix4 FromRows(std::initializer_list<float> values)
{
    Matrix4 m;
    int i = 0;
    for (float v : values)
        m.m[i++] = v;
    return m;
}

uint32_t Bits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, sizeof(u));
    return u;
}

void ExpectNear(const Matrix4& a, const Matrix4& b, float tolerance, const char* what)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a.m[i], b.m[i], tolerance) << what << " element " << i;
}

} // namespace

TEST(SnapNearUnit, Table)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A value closer than 0.00001 to -1, 0 or 1 snaps: 0.999995 is 0.000005 from 1 and snaps,
    // 1.00002 is 0.00002 away and stays. Comparing bits also shows that a tiny negative becomes +0
    // while an exact -0 keeps its sign.
    struct Case {
        const char* name;
        float in;
        float out;
    } cases[] = {
        {"just below one snaps", 0.999995f, 1.0f},
        {"just beyond minus one snaps", -1.000005f, -1.0f},
        {"epsilon itself is not strictly below", 0.00001f, 0.00001f},
        {"below epsilon snaps to zero", 0.000009f, 0.0f},
        {"negative tiny snaps to zero", -0.000009f, 0.0f},
        {"far from any unit stays", 0.5f, 0.5f},
        {"outside the window above one stays", 1.00002f, 1.00002f},
        {"exact zero is returned as given", -0.0f, -0.0f},
        {"cosine of float half pi", static_cast<float>(std::cos(static_cast<double>(1.5707964f))), 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Bits(SnapNearUnit(c.in)), Bits(c.out)) << c.name;
    EXPECT_TRUE(std::isnan(SnapNearUnit(nan)));
}

TEST(Matrix4, ConstructionAndComparisonAreBitwise)
{
    Matrix4 identity;
    EXPECT_EQ(identity, FromRows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));

    Matrix4 negativeZero;
    negativeZero.m[1] = -0.0f;
    EXPECT_NE(identity, negativeZero) << "+0 and -0 differ";

    Matrix4 nanA, nanB;
    nanA.m[2] = nanB.m[2] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(nanA, nanB) << "identical NaN patterns are equal";

    Matrix4 copy;
    copy.m[0] = 7;
    copy = negativeZero;
    EXPECT_EQ(copy, negativeZero);
}

TEST(Matrix4, Products)
{
    Matrix4 a = FromRows({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    Matrix4 b = FromRows({2, 0, 0, 1, 0, 3, 0, 2, 0, 0, 4, 3, 0, 0, 0, 1});
    // Rows of the left matrix meet columns of the right one: the fourth element of a x b is 1*1 +
    // 2*2 + 3*3 + 4*1 = 18. The swapped case would expose exchanged arguments.
    struct Case {
        const char* name;
        Matrix4 left, right, expected;
    } cases[] = {
        {"a x b", a, b, FromRows({2, 6, 12, 18, 10, 18, 28, 46, 18, 30, 44, 74, 26, 42, 60, 102})},
        {"b x a", b, a, FromRows({15, 18, 21, 24, 41, 46, 51, 56, 75, 82, 89, 96, 13, 14, 15, 16})},
        {"identity on the left", Matrix4(), a, a},
        {"identity on the right", a, Matrix4(), a},
    };
    for (const Case& c : cases) {
        Matrix4 out;
        Matrix4& result = Matrix4::Multiply(out, c.left, c.right);
        EXPECT_EQ(&result, &out);
        EXPECT_EQ(out, c.expected) << c.name;
    }
}

TEST(Matrix4, InverseOfInvertibleMatrices)
{
    Matrix4 translated;
    translated.Translate(5, -3, 2);
    Matrix4 mixed;
    mixed.Scale(2, 4, 0.5f);
    mixed.RotateZ(0.7f);
    mixed.Translate(10, 20, 30);
    // The bottom row is not 0 0 0 1, so an inverse that handled only affine matrices would fail
    // here.
    Matrix4 general = FromRows({4, 7, 2, 3, 0, 5, 1, 9, 8, 1, 6, 2, 3, 2, 1, 7});
    for (const Matrix4& in : {translated, mixed, general}) {
        // Starting from zeros means that an inverse left unwritten gives a zero product and fails
        // the check below.
        Matrix4 inverse = FromRows({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        Matrix4::Inverse(in, inverse);
        Matrix4 product;
        Matrix4::Multiply(product, in, inverse);
        ExpectNear(product, Matrix4(), 1e-5f, "m x inverse");
    }
    Matrix4 inverse;
    Matrix4::Inverse(translated, inverse);
    EXPECT_EQ(inverse.m[3], -5.0f);
    EXPECT_EQ(inverse.m[7], 3.0f);
    EXPECT_EQ(inverse.m[11], -2.0f);
}

TEST(Matrix4, InverseOfSingularMatrixLeavesOutputUntouched)
{
    Matrix4 singulars[] = {
        FromRows({1, 2, 3, 4, 2, 4, 6, 8, 0, 0, 1, 0, 0, 0, 0, 1}), // two proportional rows
        FromRows({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
    };
    for (const Matrix4& in : singulars) {
        Matrix4 out = FromRows({9, 8, 7, 6, 5, 4, 3, 2, 1, 0, -1, -2, -3, -4, -5, -6});
        Matrix4 before = out;
        Matrix4& result = Matrix4::Inverse(in, out);
        EXPECT_EQ(&result, &out);
        EXPECT_EQ(out, before);
    }
}

TEST(Matrix4, BuildersPreMultiply)
{
    // A translation followed by a scale also scales the translation.
    Matrix4 m;
    m.Translate(3, 4, 5);
    // The scale multiplies from the left, so the translation becomes 2*3 = 6, 10*4 = 40 and 1*5 =
    // 5, and the point (1, 1, 1) below lands on (2+6, 10+40, 1+5).
    m.Scale(2, 10, 1);
    EXPECT_EQ(m, FromRows({2, 0, 0, 6, 0, 10, 0, 40, 0, 0, 1, 5, 0, 0, 0, 1}));

    // The other order leaves the translation as given.
    Matrix4 n;
    n.Scale(2, 10, 1);
    n.Translate(3, 4, 5);
    EXPECT_EQ(n, FromRows({2, 0, 0, 3, 0, 10, 0, 4, 0, 0, 1, 5, 0, 0, 0, 1}));

    float p[3] = {1, 1, 1};
    float out[3];
    Matrix4::TransformPoint3(out, m, p);
    EXPECT_EQ(out[0], 8.0f);
    EXPECT_EQ(out[1], 50.0f);
    EXPECT_EQ(out[2], 6.0f);

    float v[4] = {1, 1, 1, 0}; // a direction: no translation
    float out4[4];
    Matrix4::TransformVector4(out4, m, v);
    EXPECT_EQ(out4[0], 2.0f);
    EXPECT_EQ(out4[1], 10.0f);
    EXPECT_EQ(out4[2], 1.0f);
    EXPECT_EQ(out4[3], 0.0f);
}

TEST(Matrix4, RotationsSnapToExactUnits)
{
    Matrix4 z;
    // The cosine of this float is about -0.00000004, so the exact zeros expected below depend on
    // snapping. A positive angle turns (1, 0) to (0, -1).
    z.RotateZ(1.5707964f); // pi / 2 as a float
    EXPECT_EQ(z, FromRows({0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));

    Matrix4 fromAxis;
    fromAxis.RotateAxisDegrees(90, 0, 0, 2); // the axis is normalised
    Matrix4 direct;
    direct.RotateZ(static_cast<float>(90 * 3.1415927410125732 / 180));
    EXPECT_EQ(fromAxis, direct);

    // The sine and cosine of 0.3 are far from the snapping windows, so here both builders must
    // arrive at the same floats by themselves.
    Matrix4 arbitraryZ, arbitraryAxis;
    arbitraryZ.RotateZ(0.3f);
    arbitraryAxis.RotateAxis(0.3f, 0, 0, 1);
    EXPECT_EQ(arbitraryZ, arbitraryAxis);

    Matrix4 x;
    x.RotateAxisDegrees(90, 1, 0, 0);
    EXPECT_EQ(x, FromRows({1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1}));

    // A rotation acts after a translation already in the matrix.
    Matrix4 moved;
    moved.Translate(10, 0, 0);
    // The origin moves to (10, 0, 0) and the quarter turn takes it to (0, -10, 0); with the
    // rotation first it would end at (10, 0, 0).
    moved.RotateZ(1.5707964f);
    float p[3] = {0, 0, 0};
    float out[3];
    Matrix4::TransformPoint3(out, moved, p);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], -10.0f);
}

TEST(Transform2D, ScaleStaysSimpleOrSwitchesToMatrixMode)
{
    struct Step {
        float sx, sy;
    };
    // A mirror of -1 in x still fits the simple fields, while -2 in x or a negative y switches to
    // matrix mode. The switch carries the fields into the matrix but leaves them as they were:
    // after (3, 3) and (1, -1) they still read 3, while the matrix holds 3 and -3.
    struct Case {
        const char* name;
        std::vector<Step> steps;
        bool matrixMode;
        float scaleX, scaleY;
        Matrix4 expected;
    } cases[] = {
        {"two doublings", {{2, 2}, {2, 2}}, false, 4, 4, FromRows({4, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})},
        {"horizontal mirror", {{-1, 1}}, false, -1, 1, FromRows({-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})},
        {"mirror twice", {{-1, 1}, {-1, 1}}, false, 1, 1, Matrix4()},
        {"other negative x", {{-2, 1}}, true, 1, 1, FromRows({-2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})},
        {"negative y factor", {{1, -1}}, true, 1, 1, FromRows({1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})},
        {"simple scale kept into matrix mode", {{3, 3}, {1, -1}}, true, 3, 3,
         FromRows({3, 0, 0, 0, 0, -3, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})},
    };
    for (const Case& c : cases) {
        Transform2D t;
        for (const Step& s : c.steps)
            t.Scale(s.sx, s.sy);
        EXPECT_EQ(bool(t.matrixMode), c.matrixMode) << c.name;
        EXPECT_EQ(t.scaleX, c.scaleX) << c.name;
        EXPECT_EQ(t.scaleY, c.scaleY) << c.name;
        EXPECT_EQ(t.GetMatrix(), c.expected) << c.name;
        EXPECT_EQ(bool(t.matrixMode), c.matrixMode) << c.name << ": GetMatrix does not switch";
    }
}

TEST(Transform2D, SimpleFieldsBlockingTheSimpleScale)
{
    Transform2D withOrigin;
    withOrigin.originX = 5;
    // Simple mode does not scale the origin, so the offset would stay 5 instead of becoming 2*5 =
    // 10; Scale therefore has to switch.
    withOrigin.Scale(2, 2);
    EXPECT_TRUE(withOrigin.matrixMode);
    // Built from the fields as they were (origin in the translation column), then scaled.
    EXPECT_EQ(withOrigin.GetMatrix(), FromRows({2, 0, 0, 10, 0, 2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));

    Transform2D rotated;
    rotated.hasRotation = true;
    rotated.rotation = 1.5707964f;
    rotated.Scale(2, 2);
    EXPECT_TRUE(rotated.matrixMode);
    EXPECT_EQ(rotated.GetMatrix(), FromRows({0, 2, 0, 0, -2, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
}

TEST(Transform2D, RebuildPlacesOriginScaleAndPosition)
{
    Transform2D t;
    // Scale runs before the origin is set, since a non-zero origin would push it into matrix mode.
    // The origin itself is not scaled: the offsets are 1 + 10 = 11 and 2 + 20 = 22.
    t.Scale(2, 3);
    t.originX = 1;
    t.originY = 2;
    t.posX = 10;
    t.posY = 20;
    t.dirty = true;
    // (scaleX x + originX, scaleY y + originY), then the position.
    EXPECT_EQ(t.GetMatrix(), FromRows({2, 0, 0, 11, 0, 3, 0, 22, 0, 0, 1, 0, 0, 0, 0, 1}));
    EXPECT_FALSE(t.matrixMode);

}

TEST(Transform2D, GetMatrixRebuildsOnlyWhenDirty)
{
    Transform2D t;
    t.Scale(2, 2);
    EXPECT_EQ(t.GetMatrix().m[0], 2.0f);
    // A second call without changes does not rebuild: an edit made since stays.
    t.matrix.m[12] = 42;
    EXPECT_EQ(t.GetMatrix().m[12], 42.0f);
    // Factors of 1 leave the scale at 2, yet they must still force a rebuild, which puts 0 back
    // into the bottom row.
    t.Scale(1, 1);
    EXPECT_EQ(t.GetMatrix().m[12], 0.0f) << "a change marks it dirty";
    EXPECT_FALSE(t.matrixMode);
}

TEST(Transform2D, MatrixModeEditsInCallOrder)
{
    Transform2D t;
    t.Translate(3, 4, 0);
    EXPECT_TRUE(t.matrixMode);
    t.Scale(2, 2);
    EXPECT_EQ(t.GetMatrix(), FromRows({2, 0, 0, 6, 0, 2, 0, 8, 0, 0, 1, 0, 0, 0, 0, 1}));
    // The angle is in degrees. The quarter turn maps (x, y) to (y, -x), so the translation (6, 8)
    // becomes (8, -6).
    t.RotateAxis(90, 0, 0, 1);
    EXPECT_EQ(t.GetMatrix(), FromRows({0, 2, 0, 8, -2, 0, 0, -6, 0, 0, 1, 0, 0, 0, 0, 1}));

    t.Reset();
    EXPECT_FALSE(t.matrixMode);
    EXPECT_EQ(t.GetMatrix(), Matrix4());
}

TEST(Transform2D, MatrixOnlySurvivesReset)
{
    Transform2D t;
    Transform2D& self = t.UseMatrixOnly();
    EXPECT_EQ(&self, &t);
    EXPECT_TRUE(t.matrixMode);
    t.matrix.m[1] = 0.5f; // a shear written directly
    t.Scale(2, 2);
    // Reset clears the shear and the scale but, unlike in the test above, keeps matrix mode
    // because matrixOnly is set.
    t.Reset();
    EXPECT_TRUE(t.matrixMode);
    EXPECT_TRUE(t.matrixOnly);
    EXPECT_EQ(t.GetMatrix(), Matrix4());
}
