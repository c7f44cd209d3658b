// The render-state cache, the blend modes, the scissor cache and the untextured wrappers.
#include "tests/graphics/RenderFixture.h"

#include "graphics/TextureData.h"

#include <cmath>

using namespace rendertest;

namespace {

// Each test starts with an 800 by 600 window, the device lock held, the screen as render target
// and a scene begun. Tests that read pixels back leave the lock around the read and enter it
// again, so that the Leave in TearDown stays balanced.
class DrawStateTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        ASSERT_EQ(InitWindowed(800, 600), RESULT_OK);
        d3d->deviceLock.Enter();
        // The target is chosen before the scene begins; tests that switch targets repeat the pair
        // in this order.
        ASSERT_TRUE(d3d->screenImage->BeginDrawInto());
        ASSERT_TRUE(d3d->BeginScene());
    }
    void TearDown() override
    {
        // The lock is given back before the base class takes the device down.
        d3d->deviceLock.Leave();
        RenderTest::TearDown();
    }
    // Returns a copy, so a snapshot does not follow later calls; tests take a new one after
    // changing state.
    platform::d3d9::DeviceStateSnapshot Snapshot()
    {
        platform::d3d9::DeviceStateSnapshot s;
        platform::d3d9::GetDeviceState(d3d->device, &s);
        return s;
    }
    // Rows lie one after another, 800 pixels each: (120, 120) is element 120 * 800 + 120 = 96120.
    uint32_t ScreenPixel(const std::vector<uint32_t>& px, int x, int y) { return px[(size_t)y * 800 + x]; }
};

} // namespace

TEST_F(DrawStateTest, RepeatedStateSendsNothing)
{
    DrawState plain;
    // The first call brings the cache to a known state; the counts are reset after it, so they
    // cover repeats alone.
    d3d->SetDrawState(nullptr, &plain);
    ResetCounts();
    d3d->SetDrawState(nullptr, &plain);
    // A premultiplied image needs the same blend factors as no image, so switching between the two
    // must send nothing either.
    Image* premultiplied = NewImage(4, 4, Pattern(4, 4), true);
    d3d->SetDrawState(premultiplied, &plain);
    EXPECT_EQ(Counts().StateCalls(), 0u);

    // A changed field sends the state again, and only then.
    DrawState culled = plain;
    culled.cullBackFaces = 1;
    d3d->SetDrawState(nullptr, &culled);
    EXPECT_GT(Counts().renderState, 0u);
    EXPECT_EQ(Snapshot().renderStates[D3DRS_CULLMODE], (DWORD)D3DCULL_CW);
    ResetCounts();
    d3d->SetDrawState(nullptr, &culled);
    EXPECT_EQ(Counts().StateCalls(), 0u);
}

TEST_F(DrawStateTest, StraightAlphaSourceIsSentOnEveryDraw)
{
    Image* straight = NewImage(4, 4, Pattern(4, 4), false);
    straight->premultiplied = 0;
    DrawState normal;
    d3d->SetDrawState(straight, &normal);
    ResetCounts();
    // The same image and state again, yet render states must be sent, unlike in the premultiplied
    // case.
    d3d->SetDrawState(straight, &normal);
    EXPECT_GT(Counts().renderState, 0u);
    const auto s = Snapshot();
    EXPECT_EQ(s.renderStates[D3DRS_SRCBLEND], (DWORD)D3DBLEND_SRCALPHA);
    EXPECT_EQ(s.renderStates[D3DRS_SEPARATEALPHABLENDENABLE], (DWORD)TRUE);
    // Alpha has its own factors so that coverage adds up: alpha 0.5 over an opaque pixel gives 0.5
    // + 1 * 0.5 = 1. With SRCALPHA for the alpha channel too it would be 0.25 + 0.5 = 0.75.
    EXPECT_EQ(s.renderStates[D3DRS_SRCBLENDALPHA], (DWORD)D3DBLEND_ONE);
    EXPECT_EQ(s.renderStates[D3DRS_DESTBLENDALPHA], (DWORD)D3DBLEND_INVSRCALPHA);

    // Additive mode keeps its ONE/ONE factors even for a straight-alpha source, and its repeats
    // are skipped again.
    DrawState additive;
    additive.drawMode = DRAWMODE_ADDITIVE;
    d3d->SetDrawState(straight, &additive);
    EXPECT_EQ(Snapshot().renderStates[D3DRS_SRCBLEND], (DWORD)D3DBLEND_ONE);
    EXPECT_EQ(Snapshot().renderStates[D3DRS_DESTBLEND], (DWORD)D3DBLEND_ONE);
    ResetCounts();
    d3d->SetDrawState(straight, &additive);
    EXPECT_EQ(Counts().StateCalls(), 0u);
}

TEST_F(DrawStateTest, EachModeSendsItsBlendSetUp)
{
    // The null image leaves the mode as the sole input. REVSUBTRACT means destination minus
    // source. The opaque row follows the straight-alpha one, so it also shows that separate alpha
    // is switched off again; its zero factors are placeholders that are not compared while
    // blending is off.
    struct {
        int32_t mode;
        DWORD blend, op, src, dest, separate;
    } cases[] = {
        {DRAWMODE_NORMAL, TRUE, D3DBLENDOP_ADD, D3DBLEND_ONE, D3DBLEND_INVSRCALPHA, FALSE},
        {DRAWMODE_ADDITIVE, TRUE, D3DBLENDOP_ADD, D3DBLEND_ONE, D3DBLEND_ONE, FALSE},
        {DRAWMODE_SUBTRACT, TRUE, D3DBLENDOP_REVSUBTRACT, D3DBLEND_ONE, D3DBLEND_ONE, FALSE},
        {DRAWMODE_STRAIGHT_ALPHA, TRUE, D3DBLENDOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, TRUE},
        {DRAWMODE_OPAQUE, FALSE, D3DBLENDOP_ADD, 0, 0, FALSE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        DrawState state;
        state.drawMode = c.mode;
        d3d->SetDrawState(nullptr, &state);
        const auto s = Snapshot();
        EXPECT_EQ(s.renderStates[D3DRS_ALPHABLENDENABLE], c.blend);
        EXPECT_EQ(s.renderStates[D3DRS_BLENDOP], c.op);
        EXPECT_EQ(s.renderStates[D3DRS_SEPARATEALPHABLENDENABLE], c.separate);
        if (c.blend) {
            EXPECT_EQ(s.renderStates[D3DRS_SRCBLEND], c.src);
            EXPECT_EQ(s.renderStates[D3DRS_DESTBLEND], c.dest);
        }
    }
}

TEST_F(DrawStateTest, TransformIsSentTransposedAsTheViewAndIdentityOnce)
{
    DrawState moved;
    moved.hasTransform = 1;
    moved.transform.Translate(5, 7, 0);
    d3d->SetDrawState(nullptr, &moved);
    auto s = Snapshot();
    // Direct3D multiplies row vectors, so a translation belongs in the fourth row: 5 in _41 and 7
    // in _42. Without the transpose the 5 would turn up in _14.
    EXPECT_EQ(s.view._41, 5.0f);
    EXPECT_EQ(s.view._42, 7.0f);
    EXPECT_EQ(s.view._14, 0.0f);

    DrawState plain;
    // A state without a transform has to put the identity back, or the shift by (5, 7) would carry
    // over to later draws.
    d3d->SetDrawState(nullptr, &plain);
    s = Snapshot();
    EXPECT_EQ(s.view._41, 0.0f);
    EXPECT_EQ(s.view._11, 1.0f);
    ResetCounts();
    d3d->SetDrawState(nullptr, &plain);
    EXPECT_EQ(Counts().transform, 0u);
}

TEST_F(DrawStateTest, ScissorFollowsTheClipAndSkipsRepeats)
{
    // Position and size are added before the fraction is dropped: the right edge is 10.7 + 5.5 =
    // 16.2, so 16, and the bottom 20.2 + 5.5 = 25.7, so 25. Truncating first would give a right
    // edge of 10 + 5 = 15.
    const FRect clip(10.7f, 20.2f, 5.5f, 5.5f);
    d3d->SetClipRect(&clip);
    auto s = Snapshot();
    EXPECT_EQ(s.renderStates[D3DRS_SCISSORTESTENABLE], (DWORD)TRUE);
    EXPECT_EQ(s.scissor.left, 10);
    EXPECT_EQ(s.scissor.top, 20);
    EXPECT_EQ(s.scissor.right, 16);
    EXPECT_EQ(s.scissor.bottom, 25);
    ResetCounts();
    d3d->SetClipRect(&clip);
    EXPECT_EQ(Counts().StateCalls(), 0u);

    // A clip that covers the whole target turns the scissor test off. A null clip means the same,
    // so it sends nothing afterwards.
    const FRect whole(0, 0, 800, 600);
    d3d->SetClipRect(&whole);
    EXPECT_EQ(Snapshot().renderStates[D3DRS_SCISSORTESTENABLE], (DWORD)FALSE);
    ResetCounts();
    d3d->SetClipRect(nullptr);
    EXPECT_EQ(Counts().StateCalls(), 0u);
}

TEST_F(DrawStateTest, ScissorIsSentAgainAfterTheRenderTargetChanges)
{
    const FRect clip(100, 100, 50, 50);
    d3d->SetClipRect(&clip);
    // Another target, then back: each SetRenderTarget resets the device's scissor rectangle.
    Image* other = NewRenderTarget(64, 64);
    ASSERT_TRUE(other->BeginDrawInto());
    ASSERT_TRUE(d3d->BeginScene());
    ASSERT_TRUE(d3d->screenImage->BeginDrawInto());
    ASSERT_TRUE(d3d->BeginScene());
    // The clip equals the one set before the switch. A cache that compared rectangles alone would
    // skip it and leave the device with the reset rectangle.
    d3d->SetClipRect(&clip);
    auto s = Snapshot();
    EXPECT_EQ(s.renderStates[D3DRS_SCISSORTESTENABLE], (DWORD)TRUE);
    EXPECT_EQ(s.scissor.left, 100);
    EXPECT_EQ(s.scissor.right, 150);

    // What the scissor lets through: a fill of the whole screen lands inside the clip only.
    const Color red(255, 0, 0);
    DrawState plain;
    const POINT square[] = {{0, 0}, {800, 0}, {800, 600}, {0, 600}};
    d3d->FillPolygon(square, 4, &clip, &red, &plain, 0, 0);
    d3d->deviceLock.Leave();
    const auto px = ReadScreen();
    d3d->deviceLock.Enter();
    // The clip spans columns 100 to 149: 120 is inside, 99 is the last column before it and 150
    // the first one after it.
    EXPECT_EQ(ScreenPixel(px, 120, 120), Argb(255, 255, 0, 0));
    EXPECT_EQ(ScreenPixel(px, 99, 120), 0u);
    EXPECT_EQ(ScreenPixel(px, 150, 120), 0u);
}

TEST_F(DrawStateTest, UntexturedPrimitivesCoverTheirPixels)
{
    DrawState plain;
    const Color green(0, 255, 0);
    const Rect rect(10, 10, 5, 3);
    d3d->FillRect(&rect, &green, &plain);
    d3d->DrawLines({{2, 40}, {20, 40}}, nullptr, &green, &plain);
    const POINT triangle[] = {{100, 100}, {140, 100}, {100, 140}};
    // The shift by 10 puts the corners at (110, 100), (150, 100) and (110, 140). Pixel (105, 105)
    // lies inside the unshifted triangle, so finding it empty shows that the shape moved.
    d3d->FillPolygon(triangle, 3, nullptr, &green, &plain, 10, 0);
    d3d->deviceLock.Leave();
    auto px = ReadScreen();
    d3d->deviceLock.Enter();
    const uint32_t g = Argb(255, 0, 255, 0);
    // The scan takes in a border one pixel wide around the rectangle, which covers columns 10 to
    // 14 and rows 10 to 12, so a fill that is off by one is caught on any side.
    for (int y = 9; y <= 13; ++y)
        for (int x = 9; x <= 15; ++x) {
            const bool inside = x >= 10 && x <= 14 && y >= 10 && y <= 12;
            EXPECT_EQ(ScreenPixel(px, x, y), inside ? g : 0u) << x << "," << y;
        }
    EXPECT_EQ(ScreenPixel(px, 10, 40), g);
    EXPECT_EQ(ScreenPixel(px, 10, 41), 0u);
    EXPECT_EQ(ScreenPixel(px, 112, 105), g);  // offset by dx = 10
    EXPECT_EQ(ScreenPixel(px, 105, 105), 0u);

    // Clearing a rectangle leaves transparent black.
    const Rect hole(11, 10, 2, 2);
    // Clears columns 11 and 12; column 10 of the same rectangle must stay green.
    d3d->ClearRect(&hole);
    d3d->deviceLock.Leave();
    px = ReadScreen();
    d3d->deviceLock.Enter();
    EXPECT_EQ(ScreenPixel(px, 11, 10), 0u);
    EXPECT_EQ(ScreenPixel(px, 10, 10), g);
}

TEST_F(DrawStateTest, PolygonsDrawOneFanAndNothingBelowThreePoints)
{
    DrawState plain;
    const Color white(255, 255, 255);
    // A circle of radius 100 around (300, 300). The pixels checked later are its centre, one 90 to
    // the right, still inside, and one 110 below, outside.
    std::vector<POINT> ring;
    for (int i = 0; i < 150; ++i)
        ring.push_back({(LONG)(300 + 100 * std::cos(i * 6.2831853 / 150)), (LONG)(300 + 100 * std::sin(i * 6.2831853 / 150))});
    ResetCounts();
    d3d->FillPolygon(ring.data(), 2, nullptr, &white, &plain, 0, 0);
    EXPECT_EQ(Counts().draw, 0u);
    d3d->FillPolygon(ring.data(), 150, nullptr, &white, &plain, 0, 0);
    EXPECT_EQ(Counts().draw, 1u);
    d3d->deviceLock.Leave();
    const auto px = ReadScreen();
    d3d->deviceLock.Enter();
    EXPECT_EQ(ScreenPixel(px, 300, 300), Argb(255, 255, 255, 255));
    EXPECT_EQ(ScreenPixel(px, 390, 300), Argb(255, 255, 255, 255));
    EXPECT_EQ(ScreenPixel(px, 300, 410), 0u);
}

TEST_F(DrawStateTest, NothingIsDrawnIntoTheScreenWhileMinimised)
{
    DrawState plain;
    const Color blue(0, 0, 255);
    const Rect rect(0, 0, 8, 8);
    // Ends the scene from the set-up, so the fills below do not run inside one that was begun
    // before the window was minimised.
    d3d->EndScene();
    app->minimized = 1;
    ResetCounts();
    d3d->FillRect(&rect, &blue, &plain);
    EXPECT_EQ(Counts().draw, 0u);
    // Other images still draw.
    Image* other = NewRenderTarget(16, 16);
    ASSERT_TRUE(other->BeginDrawInto());
    d3d->FillRect(&rect, &blue, &plain);
    EXPECT_EQ(Counts().draw, 1u);
    // Restored before the read-back. The screen's first pixel must still be 0, which shows that
    // the first fill left nothing behind.
    app->minimized = 0;
    d3d->deviceLock.Leave();
    EXPECT_EQ(ReadImage(other)[0], Argb(255, 0, 0, 255));
    EXPECT_EQ(ReadScreen()[0], 0u);
    d3d->deviceLock.Enter();
}
