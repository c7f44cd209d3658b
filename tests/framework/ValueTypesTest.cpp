/*
 * Checks the small value types for colours, rectangles, ratios and byte buffers. The expected
 * numbers pin down rounding and edge rules that callers can come to depend on: colour products are
 * truncated, touching rectangles still intersect, and a zero denominator is accepted. Each test
 * builds its own values, so the order of the tests does not matter.
 */
#include "framework/Buffer.h"
#include "framework/Color.h"
#include "framework/Ratio.h"
#include "framework/Rect.h"

#include <gtest/gtest.h>

TEST(Color, PackedConstructionReadsZeroAlphaAsOpaque)
{
    // The packed form is alpha, red, green, blue from the top byte down: 0x12345678 has alpha 0x12
    // and red 0x34. An alpha byte of 0 becomes 255, so a fully transparent colour cannot be built
    // this way.
    struct Case {
        uint32_t packed;
        Color expected;
    } cases[] = {
        {0x00FF0000u, Color(255, 0, 0, 255)},
        {0x80FF0000u, Color(255, 0, 0, 128)},
        {0x00000000u, Color(0, 0, 0, 255)},
        {0x00FFFFFFu, Color(255, 255, 255, 255)},
        {0x12345678u, Color(0x34, 0x56, 0x78, 0x12)},
    };
    for (const auto& c : cases) {
        Color got(c.packed);
        EXPECT_EQ(got, c.expected) << std::hex << c.packed;
        EXPECT_FALSE(got.premultiplied);
    }
}

TEST(Color, ToIntPremultipliesTruncating)
{
    // Channels are scaled by alpha / 255 and cut, not rounded: with alpha 3, 100 * 3 / 255 gives 1
    // and 50 * 3 / 255 gives 0. A colour already flagged as premultiplied is packed unscaled,
    // which is why its red survives an alpha of 0.
    struct Case {
        const char* what;
        Color color;
        uint32_t expected;
    } cases[] = {
        {"opaque packs as is", Color(1, 2, 3), 0xFF010203u},
        {"zero alpha gives 0", Color(255, 0, 0, 0), 0u},
        {"premultiplied zero alpha keeps red", Color(255, 0, 0, 0, true), 0x00FF0000u},
        {"half white", Color(255, 255, 255, 128), 0x80808080u},
        {"truncation", Color(100, 50, 1, 3), 0x03010000u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.color.ToInt(), c.expected) << c.what;
}

TEST(Color, PremultiplyAndMultiply)
{
    Color half(200, 100, 50, 128);
    Color pre = half.ToPremultiplied();
    EXPECT_EQ(pre, Color(100, 50, 25, 128, true));
    // The flag stops a second scaling; otherwise 100 would drop to 50 here.
    EXPECT_EQ(pre.ToPremultiplied(), pre);
    EXPECT_EQ(Color(7, 8, 9).ToPremultiplied(), Color(7, 8, 9, 255, true));

    // Opaque white is the identity for colours of the same flag.
    EXPECT_EQ(Color::Multiply(gColorWhite, half), half);
    Color preWhite(255, 255, 255, 255, true);
    EXPECT_EQ(Color::Multiply(preWhite, pre), pre);

    // Mixed flags give a premultiplied result.
    Color mixed = Color::Multiply(pre, Color(255, 255, 255, 128));
    EXPECT_TRUE(mixed.premultiplied);
    // The plain colour is premultiplied first, turning its 255 channels into 128, and then the
    // channels are multiplied: 100 * 128 / 255 gives 50, and the alpha 128 * 128 / 255 gives 64.
    EXPECT_EQ(mixed, Color(100 * 128 / 255, 50 * 128 / 255, 25 * 128 / 255, 128 * 128 / 255, true));
}

TEST(Rect, IntersectionKeepsTouchingEdges)
{
    // The fields are x, y, width, height. Sharing the edge x = 10 gives a rectangle of width 0
    // that keeps its position and height, while a gap of one gives all zeros.
    struct Case {
        Rect a, b, expected;
    } cases[] = {
        {{0, 0, 10, 10}, {10, 0, 5, 5}, {10, 0, 0, 5}},
        {{0, 0, 10, 10}, {11, 0, 5, 5}, {0, 0, 0, 0}},
        {{0, 0, 10, 10}, {2, 3, 4, 20}, {2, 3, 4, 7}},
        {{5, 5, 10, 10}, {0, 0, 100, 100}, {5, 5, 10, 10}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a.Intersection(c.b), c.expected);
        EXPECT_EQ(c.b.Intersection(c.a), c.expected);
    }
    EXPECT_EQ(FRect(0, 0, 10, 10).Intersection(FRect(10, 0, 5, 5)), FRect(10, 0, 0, 5));
}

TEST(Rect, FRectFromARect)
{
    const FRect r = Rect(-3, 4, 100000, 7);
    EXPECT_EQ(r, FRect(-3.0f, 4.0f, 100000.0f, 7.0f));
    // The bottom edge is 4 + 7 = 11, so 10.5 is inside and 11 is not.
    EXPECT_TRUE(r.Contains(-3.0f, 10.5f));
    EXPECT_FALSE(r.Contains(-3.0f, 11.0f));
}

TEST(Rect, FRectContainsExcludesRightAndBottom)
{
    FRect r(0, 0, 10, 10);
    EXPECT_TRUE(r.Contains(0, 0));
    EXPECT_TRUE(r.Contains(9.99f, 9.99f));
    EXPECT_FALSE(r.Contains(10, 5));
    EXPECT_FALSE(r.Contains(5, 10));
    EXPECT_FALSE(r.Contains(-0.01f, 5));
}

TEST(Ratio, ReducesByGreatestCommonDivisor)
{
    struct Case {
        // 640 and 480 share 160, giving 4 and 3. For 5 and 0 the divisor is 5, so the result is 1
        // over 0 and no division by zero takes place.
        int n, d, en, ed;
    } cases[] = {{640, 480, 4, 3}, {1280, 720, 16, 9}, {5, 0, 1, 0}, {1920, 1200, 8, 5}, {7, 7, 1, 1}};
    for (const auto& c : cases) {
        Ratio r(c.n, c.d);
        EXPECT_EQ(r.numerator, c.en) << c.n << "/" << c.d;
        EXPECT_EQ(r.denominator, c.ed) << c.n << "/" << c.d;
    }
    EXPECT_EQ(Ratio(), Ratio(1, 1));
}

TEST(Buffer, SetDataAndClear)
{
    Buffer b;
    EXPECT_EQ(b.GetDataPtr(), nullptr);
    const char bytes[3] = {1, 2, 3};
    b.SetData(bytes, 3);
    EXPECT_EQ(b.GetDataLen(), 3);
    ASSERT_NE(b.GetDataPtr(), nullptr);
    EXPECT_EQ(b.GetDataPtr()[2], 3);
    // The size is also kept in bits: 3 bytes are 24.
    EXPECT_EQ(b.dataBitSize, 24);
    b.Clear();
    EXPECT_EQ(b.GetDataPtr(), nullptr);
    EXPECT_EQ(b.GetDataLen(), 0);
}
