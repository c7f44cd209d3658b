// Graphics state, clipping, colours and primitives, seen through a recording destination.
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "tests/graphics/RecordingImage.h"

#include <gtest/gtest.h>

#include <cmath>

using graphicstest::RecordingImage;

namespace {

TEST(GraphicsState, NewContextDefaults)
{
    // The clip is a position and a size, and it starts as the whole destination, so a fresh
    // context can draw anywhere on the 200 x 100 image without a clip call.
    RecordingImage dest(200, 100);
    Graphics g(&dest);
    EXPECT_EQ(g.clip, FRect(0, 0, 200, 100));
    EXPECT_EQ(g.GetColor(), gColorBlack);
    EXPECT_EQ(g.GetDrawMode(), DRAWMODE_NORMAL);
    EXPECT_EQ(g.destination, &dest);

    // A null destination is replaced by gNullImage, so the destination pointer can be followed
    // even here. The clip then has no area.
    Graphics none(nullptr);
    EXPECT_EQ(none.destination, &gNullImage);
    EXPECT_EQ(none.clip, FRect(0, 0, 0, 0));
    none.FillRect(0, 0, 10, 10); // draws nothing, and must not crash
}

TEST(GraphicsState, ClipRectOnlyShrinks)
{
    RecordingImage dest(200, 100);
    Graphics g(&dest);
    // The rectangle spans -10 to 40 on both axes. Cut to the destination it keeps 0 to 40, so the
    // size shrinks from 50 to 40 as the origin moves to 0.
    g.SetClipRect(-10, -10, 50, 50);
    EXPECT_EQ(g.clip, FRect(0, 0, 40, 40));
    // ClipRect intersects with the clip already set: 20 to 120 against 0 to 40 leaves 20 to 40.
    g.ClipRect(20, 20, 100, 100);
    EXPECT_EQ(g.clip, FRect(20, 20, 20, 20));
    // The truncation comes before the intersection: 0 to 30 against 20 to 40 leaves 10, where the
    // untruncated size would leave 10.9.
    g.ClipRect(FRect(0, 0, 30.9f, 30.9f)); // truncated to 30 x 30
    EXPECT_EQ(g.clip, FRect(20, 20, 10, 10));

    // The translation applies to clip rectangles.
    Graphics t(&dest);
    t.Translate(5, 7);
    t.SetClipRect(0, 0, 10, 10);
    EXPECT_EQ(t.clip, FRect(5, 7, 10, 10));
}

TEST(GraphicsState, ClipLineExamples)
{
    // Line ends are pixel positions, so the last visible coordinate in a 100-pixel clip is 99, not
    // 100. The zeros in rows marked false are placeholders that are not compared.
    struct Case {
        const char* name;
        float x1, y1, x2, y2;
        bool visible;
        float ex1, ey1, ex2, ey2;
    } cases[] = {
        {"horizontal through both sides", -50, 50, 150, 50, true, 0, 50, 99, 50},
        {"entirely right of the clip", 120, 0, 130, 10, false, 0, 0, 0, 0},
        {"vertical through top and bottom", 50, -10, 50, 110, true, 50, 0, 50, 99},
        {"inside stays", 10, 20, 30, 40, true, 10, 20, 30, 40},
        {"diagonal from the top-left corner out", -10, -10, 10, 10, true, 0, 0, 10, 10},
        {"above the clip", 10, -20, 90, -5, false, 0, 0, 0, 0},
    };
    RecordingImage dest(100, 100);
    Graphics g(&dest);
    for (const auto& c : cases) {
        // ClipLine writes the clipped ends back into its arguments, so it is given copies of the
        // table's values.
        float x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
        bool visible = g.ClipLine(x1, y1, x2, y2);
        EXPECT_EQ(visible, c.visible) << c.name;
        if (!visible || !c.visible)
            continue;
        // Which end comes first may change: compare as a set of two points.
        bool same = x1 == c.ex1 && y1 == c.ey1 && x2 == c.ex2 && y2 == c.ey2;
        bool swapped = x1 == c.ex2 && y1 == c.ey2 && x2 == c.ex1 && y2 == c.ey1;
        EXPECT_TRUE(same || swapped) << c.name << ": " << x1 << "," << y1 << " - " << x2 << "," << y2;
    }
}

TEST(GraphicsState, DrawRectIsFourLinesInsideTheRectangle)
{
    RecordingImage dest(100, 100);
    Graphics g(&dest);
    g.DrawRect(0, 0, 10, 5);
    ASSERT_EQ(dest.calls.size(), 4u);
    // A 10 x 5 rectangle covers columns 0 to 9 and rows 0 to 4, so the far lines lie at width - 1
    // and height - 1. The order top, bottom, left, right is checked; the direction of a line is
    // not.
    const float expected[4][4] = {{0, 0, 9, 0}, {0, 4, 9, 4}, {0, 0, 0, 4}, {9, 0, 9, 4}};
    for (int i = 0; i < 4; ++i) {
        const auto& c = dest.calls[i];
        EXPECT_EQ(c.op, "DrawLine");
        float ax = c.x, ay = c.y, bx = c.x2, by = c.y2;
        bool same = ax == expected[i][0] && ay == expected[i][1] && bx == expected[i][2] && by == expected[i][3];
        bool swapped = bx == expected[i][0] && by == expected[i][1] && ax == expected[i][2] && ay == expected[i][3];
        EXPECT_TRUE(same || swapped) << "line " << i;
    }
}

TEST(GraphicsState, FillRectIsTranslatedAndClipped)
{
    RecordingImage dest(100, 100);
    Graphics g(&dest);
    // The translation keeps its fraction; truncation happens only once a rectangle has been moved.
    g.Translate(10.7f, 5);
    g.SetClipRect(0, 0, 50, 50); // (10.7, 5, 50, 50) -> (10, 5, 50, 50) as integers
    g.SetColor(Color(1, 2, 3));
    // On x, 5 to 25 against the clip's 10 to 60 leaves 10 to 25; on y, 0 to 20 against 5 to 55
    // leaves 5 to 20. Hence 15 x 15 at (10, 5).
    g.FillRect(-5, -5, 20, 20); // (5, 0, 20, 20)
    ASSERT_EQ(dest.calls.size(), 1u);
    EXPECT_EQ(dest.calls[0].rect, Rect(10, 5, 15, 15));
    EXPECT_EQ(dest.calls[0].colour, Color(1, 2, 3));
    // An empty result still reaches the destination as a call, so destinations must accept
    // rectangles without area.
    g.FillRect(200, 200, 5, 5); // empty, handed on unchanged
    ASSERT_EQ(dest.calls.size(), 2u);
    EXPECT_EQ(dest.calls[1].rect.width * dest.calls[1].rect.height, 0);
}

TEST(GraphicsState, TintProductAndImageColour)
{
    RecordingImage dest(100, 100);
    Graphics g(&dest);
    // The tinted colour comes out premultiplied: the tint's alpha of 128 scales red from 255 to
    // 128 as well as the alpha.
    g.MultiplyTint(Color(255, 255, 255, 128));
    Color tinted = g.GetTintedColor(Color(255, 0, 0, 255));
    EXPECT_EQ(tinted.red, 128);
    EXPECT_EQ(tinted.green, 0);
    EXPECT_EQ(tinted.blue, 0);
    EXPECT_EQ(tinted.alpha, 128);

    // A second tint multiplies into the first.
    g.MultiplyTint(Color(255, 0, 255, 255));
    Color twice = g.GetTintedColor(gColorWhite);
    EXPECT_EQ(twice.red, 128);
    EXPECT_EQ(twice.green, 0);
    EXPECT_EQ(twice.alpha, 128);

    // Image draws take white unless images are tinted; the tint applies either way.
    Image image;
    image.Create(4, 4);
    // Green separates the two draws: the first ignores it and gives white times tint, so red is
    // 128; the second uses it, so red is 0.
    g.SetColor(Color(0, 255, 0));
    g.DrawImage(&image, 0, 0);
    g.SetTintImages(true);
    g.DrawImage(&image, 0, 0);
    ASSERT_EQ(dest.calls.size(), 2u);
    EXPECT_EQ(dest.calls[0].colour.red, 128);
    EXPECT_EQ(dest.calls[0].colour.green, 0);
    EXPECT_EQ(dest.calls[1].colour.red, 0);
    EXPECT_EQ(dest.calls[1].colour.green, 0); // green x tint's green 0
    EXPECT_EQ(dest.calls[1].colour.alpha, 128);
}

TEST(GraphicsState, CopyStateRestoresEverythingButTheDestination)
{
    RecordingImage dest(100, 100);
    Graphics g(&dest);
    // The snapshot must be taken before the changes below: it holds no translation, black, no
    // tint, no transform and the full clip.
    GraphicsState saved = g;
    g.Translate(3, 4);
    g.SetColor(Color(9, 9, 9));
    g.MultiplyTint(Color(255, 255, 255, 10));
    Matrix4 m;
    m.Translate(5, 0, 0);
    g.ConcatTransform(m);
    g.SetClipRect(1, 1, 2, 2);
    // The clip has to be assigned here, not intersected: the current clip of 2 x 2 could never
    // grow back to 100 x 100 by intersection.
    g.CopyState(saved);
    EXPECT_EQ(g.transX, 0);
    EXPECT_EQ(g.transY, 0);
    EXPECT_EQ(g.GetColor(), gColorBlack);
    EXPECT_FALSE(g.hasTint);
    EXPECT_FALSE(g.drawState.hasTransform);
    EXPECT_EQ(g.drawState.transform, Matrix4()); // the transform is copied whatever the flag
    EXPECT_EQ(g.clip, FRect(0, 0, 100, 100));
    EXPECT_EQ(g.destination, &dest);
}

TEST(GraphicsState, ConcatTransformActsAfterTheCurrentOne)
{
    RecordingImage dest(100, 100);
    Graphics g(&dest);
    Matrix4 scale;
    scale.Scale(2, 2, 1);
    Matrix4 move;
    move.Translate(10, 0, 0);
    g.ConcatTransform(scale);
    // The order shows in the result: moving first would give (1, 0) -> (11, 0) -> (22, 0).
    g.ConcatTransform(move); // move after scale: (1, 0) -> (2, 0) -> (12, 0)
    // The fourth component must be 1, or the translation would not affect the vector.
    float in[4] = {1, 0, 0, 1};
    float out[4];
    Matrix4::TransformVector4(out, g.drawState.transform, in);
    EXPECT_FLOAT_EQ(out[0], 12);
    EXPECT_FLOAT_EQ(out[1], 0);
}

TEST(GraphicsState, DrawModeIsIgnoredWhileAnOffscreenLayerIsOpen)
{
    RecordingImage dest(50, 40);
    {
        Graphics g(&dest);
        g.SetDrawMode(DRAWMODE_OPAQUE);
        EXPECT_EQ(g.GetDrawMode(), DRAWMODE_OPAQUE);
        // Opening the layer switches the mode to additive and holds it there, so the SetDrawMode
        // call below has no effect, not even a delayed one after the layer closes.
        g.SetOffscreenLayer(true);
        EXPECT_EQ(g.GetDrawMode(), DRAWMODE_ADDITIVE);
        g.SetDrawMode(DRAWMODE_SUBTRACT);
        EXPECT_EQ(g.GetDrawMode(), DRAWMODE_ADDITIVE);
        g.SetOffscreenLayer(false);
        EXPECT_EQ(g.GetDrawMode(), DRAWMODE_NORMAL); // whatever it was before the layer
    }
    // The pool is static and so outlives a context. It is emptied after the inner scope has
    // destroyed g, so no layer is pulled from under a live context.
    Graphics::ClearLayerPool();
}

TEST(GraphicsState, DrawStringWithoutAFontDrawsNothing)
{
    RecordingImage dest(50, 40);
    Graphics g(&dest);
    // No SetFont call comes before this, so g has no font to draw with.
    g.DrawString(L"hello", 0, 10);
    EXPECT_TRUE(dest.calls.empty());
}

} // namespace
