// Cursors: Windows cursors built from images with a hot spot, the cursor drawn by the layer
// on every present (an image or a widget), and the cursor thread's position updates.
#include "tests/graphics/RenderFixture.h"

#include "framework/ConfigStats.h"
#include "graphics/Graphics.h"
#include "graphics/WidgetHooks.h"
#include "platform/win32/Cursors.h"

#include <atomic>
#include <thread>

using namespace rendertest;

namespace {

// Sets cursors on a windowed 800 x 600 device and reads back what was built or presented. An image
// whose name has an entry in gCursorHotSpots, and which has pixels, becomes a Windows cursor kept
// in hardwareCursors; otherwise the layer draws it into the presented frame. With something to
// draw, a mouse move through SetCursorPos presents a new frame, so the tests compare frame numbers
// to see whether a present took place. The hot spots and the widget hooks are global and are
// cleared around the tests.
class CursorTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        gCursorHotSpots.clear();
        ASSERT_EQ(InitWindowed(800, 600), RESULT_OK);
    }
    void TearDown() override
    {
        // The hooks set by a test capture its local variables by reference. They must be gone
        // before the base class tears down, or a late call would reach variables that no longer
        // exist.
        SetDrawCursorWidgetHook(nullptr);
        SetHideCursorWidgetHook(nullptr);
        gCursorHotSpots.clear();
        RenderTest::TearDown();
    }
    Image* Named(int w, int h, const std::vector<uint32_t>& pixels, const wchar_t* name)
    {
        Image* image = NewImage(w, h, pixels);
        // The name is the key looked up in gCursorHotSpots, so it decides between a Windows cursor
        // and one drawn by the layer.
        image->wideName = name;
        return image;
    }
    platform::d3d9::PresentedFrame Frame()
    {
        platform::d3d9::PresentedFrame frame;
        platform::d3d9::GetPresentedFrame(d3d->device, &frame);
        return frame;
    }
};

} // namespace

TEST_F(CursorTest, NamedImageBecomesOneWindowsCursorWithItsHotSpot)
{
    gCursorHotSpots[L"Arrow"] = {3, 4};
    const std::vector<uint32_t> pixels = Pattern(8, 6, 2);
    Image* arrow = Named(8, 6, pixels, L"Arrow");
    // The flag starts with the opposite of the expected answer, so the check fails if the call
    // leaves it unwritten.
    bool software = true;
    EXPECT_FALSE(d3d->SetCursorImage(arrow, &software));
    EXPECT_FALSE(software);
    EXPECT_FALSE(d3d->softwareCursor);
    ASSERT_EQ(d3d->hardwareCursors.size(), 1u);
    platform::CursorImage built;
    ASSERT_TRUE(platform::GetCursorImage(d3d->hardwareCursors[arrow], &built));
    EXPECT_EQ(built.width, 8);
    EXPECT_EQ(built.height, 6);
    EXPECT_EQ(built.hotX, 3);
    EXPECT_EQ(built.hotY, 4);
    EXPECT_EQ(built.pixels, pixels);

    // The same image again changes nothing and builds nothing.
    software = true;
    EXPECT_FALSE(d3d->SetCursorImage(arrow, &software));
    EXPECT_FALSE(software);
    EXPECT_EQ(d3d->hardwareCursors.size(), 1u);
}

TEST_F(CursorTest, UnnamedImageIsDrawnByTheLayerAtItsCentre)
{
    Image* hand = Named(33, 21, Pattern(33, 21), L"Hand");
    bool software = false;
    EXPECT_TRUE(d3d->SetCursorImage(hand, &software));
    EXPECT_TRUE(software);
    EXPECT_TRUE(d3d->softwareCursor);
    // Without a hot spot entry the centre is used, in whole numbers: 33 / 2 = 16 and 21 / 2 = 10.
    EXPECT_EQ(d3d->cursorHotX, 16);
    EXPECT_EQ(d3d->cursorHotY, 10);
    EXPECT_TRUE(d3d->hardwareCursors.empty());

    // Removing it reports the software flag that was in force.
    software = false;
    EXPECT_TRUE(d3d->SetCursorImage(nullptr, &software));
    EXPECT_TRUE(software);
    EXPECT_FALSE(d3d->softwareCursor);
}

TEST_F(CursorTest, ImageWithoutPixelsFallsBackToTheSoftwareCursor)
{
    // The name has a hot spot, so the missing pixels are the one reason left for falling back to
    // the software cursor.
    gCursorHotSpots[L"Busy"] = {1, 1};
    // A single-frame image keeps only its run-length cels: GetBits gives no pixels.
    owned.push_back(std::make_unique<Image>(false));
    Image* busy = owned.back().get();
    busy->flags = IMAGEFLAG_SINGLEFRAME;
    const std::vector<uint32_t> pixels = Pattern(16, 16);
    busy->SetBits(pixels.data(), 16, 16, false);
    busy->wideName = L"Busy";
    ASSERT_EQ(busy->GetBits(), nullptr);
    bool software = false;
    EXPECT_TRUE(d3d->SetCursorImage(busy, &software));
    EXPECT_TRUE(software);
    EXPECT_TRUE(d3d->softwareCursor);
    EXPECT_TRUE(d3d->hardwareCursors.empty());
}

TEST_F(CursorTest, SoftwareCursorIsDrawnOverTheFrameWhereTheMouseIs)
{
    FillScreen(Argb(255, 0, 0, 0));
    Image* dot = Named(4, 4, std::vector<uint32_t>(16, Argb(255, 255, 0, 0)), L"Dot");
    ASSERT_TRUE(d3d->SetCursorImage(dot, nullptr));
    const uint64_t before = Frame().number;
    d3d->SetCursorPos(100, 50);
    const platform::d3d9::PresentedFrame frame = Frame();
    EXPECT_EQ(frame.number, before + 1);
    EXPECT_EQ(d3d->drawnCursorX, 100);
    EXPECT_EQ(d3d->drawnCursorY, 50);
    auto at = [&](int x, int y) { return frame.pixels[(size_t)y * frame.width + x]; };
    // The 4 x 4 dot has its centre at (2, 2), so with the mouse at (100, 50) it covers x 98 to 101
    // and y 48 to 51. The four points lie just inside and just outside two opposite corners.
    EXPECT_EQ(at(98, 48), Argb(255, 255, 0, 0));
    EXPECT_EQ(at(101, 51), Argb(255, 255, 0, 0));
    EXPECT_EQ(at(97, 48), Argb(255, 0, 0, 0));
    EXPECT_EQ(at(102, 52), Argb(255, 0, 0, 0));
    // The frame under the cursor is the composite: the screen image itself is untouched.
    EXPECT_EQ(ReadScreen()[50 * 800 + 100], Argb(255, 0, 0, 0));
}

TEST_F(CursorTest, CursorThreadNeverWaitsForAFrameBeingDrawn)
{
    Image* dot = Named(2, 2, std::vector<uint32_t>(4, Argb(255, 0, 255, 0)), L"Dot");
    ASSERT_TRUE(d3d->SetCursorImage(dot, nullptr));
    const uint64_t before = Frame().number;
    std::atomic<bool> held{false}, release{false};
    std::thread frame([&] {
        // This thread stands in for a frame being drawn: it keeps the device lock until release is
        // set. The main thread waits for held first, otherwise the move could come before the lock
        // is taken and prove nothing.
        ScopedLock hold(d3d->deviceLock);
        held = true;
        while (!release)
            std::this_thread::yield();
    });
    while (!held)
        std::this_thread::yield();
    // The position is stored but no frame is presented, because the lock is taken. If the call
    // waited for the lock the test would hang, since release is set only further down.
    d3d->SetCursorPos(30, 40); // must return at once
    EXPECT_EQ(d3d->cursorX, 30);
    EXPECT_EQ(d3d->cursorY, 40);
    EXPECT_EQ(Frame().number, before);
    release = true;
    frame.join();
    // With the lock free again, the next move presents one frame, and the drawn position catches
    // up with the stored one.
    d3d->SetCursorPos(31, 40);
    EXPECT_EQ(Frame().number, before + 1);
    EXPECT_EQ(d3d->drawnCursorX, 31);
}

TEST_F(CursorTest, WidgetCursorIsHiddenFromTheTreeAndDrawnAtTheMouse)
{
    // A made-up address that is only compared, never followed: the two hooks take the place of the
    // code that would use a real widget.
    Widget* widget = reinterpret_cast<Widget*>(uintptr_t(0x7770));
    Widget* hidden = nullptr;
    SetHideCursorWidgetHook([&](Widget* w) { hidden = w; });
    int draws = 0;
    SetDrawCursorWidgetHook([&](Widget* w, const CursorModalFlags& flags, Graphics* g) {
        EXPECT_EQ(w, widget);
        EXPECT_EQ(flags.flagsBelowModal, 2);
        EXPECT_FALSE(flags.aboveModal);
        ++draws;
        g->SetColor(Color(0, 0, 255));
        // The hook draws at its own origin, and the result lands at the mouse: the 3 x 3 square
        // covers x 200 to 202 and y 100 to 102, so (203, 103) keeps the black of the screen.
        g->FillRect(0, 0, 3, 3);
    });
    Image* dot = Named(2, 2, std::vector<uint32_t>(4, Argb(255, 0, 255, 0)), L"Dot");
    ASSERT_TRUE(d3d->SetCursorImage(dot, nullptr));
    FillScreen(Argb(255, 0, 0, 0));
    d3d->SetCursorPos(200, 100);
    d3d->SetCustomCursor(widget);
    EXPECT_EQ(hidden, widget);
    // The widget replaces the image set before it; the two are not kept side by side.
    EXPECT_EQ(d3d->cursorImage, nullptr);
    EXPECT_TRUE(d3d->softwareCursor);
    EXPECT_GE(draws, 1);
    platform::d3d9::PresentedFrame frame = Frame();
    EXPECT_EQ(frame.pixels[100 * 800 + 200], Argb(255, 0, 0, 255));
    EXPECT_EQ(frame.pixels[102 * 800 + 202], Argb(255, 0, 0, 255));
    EXPECT_EQ(frame.pixels[103 * 800 + 203], Argb(255, 0, 0, 0));

    d3d->SetCustomCursor(nullptr);
    EXPECT_FALSE(d3d->softwareCursor);
    EXPECT_EQ(d3d->cursorWidget, nullptr);
}

TEST_F(CursorTest, ReleasedDeviceKeepsDrawingTheCursorImageItself)
{
    gCursorHotSpots[L"Arrow"] = {0, 0};
    Image* arrow = Named(4, 4, Pattern(4, 4), L"Arrow");
    ASSERT_FALSE(d3d->SetCursorImage(arrow, nullptr));
    ASSERT_EQ(Recreate(), RESULT_OK);
    // Re-creating the device drops the Windows cursors but keeps the image as the current one, so
    // the layer has to draw it from here on.
    EXPECT_TRUE(d3d->hardwareCursors.empty());
    EXPECT_TRUE(d3d->softwareCursor);
    // Setting the same image again changes nothing: the layer draws it.
    bool software = false;
    EXPECT_TRUE(d3d->SetCursorImage(arrow, &software));
    EXPECT_TRUE(software);
}

TEST_F(CursorTest, WithoutACursorToDrawPresentsNeitherCopyTheFrameNorFollowTheMouse)
{
    // After a re-creation the layer draws the cursor, but none is set yet.
    ASSERT_EQ(Recreate(), RESULT_OK);
    ASSERT_TRUE(d3d->softwareCursor);
    ASSERT_EQ(d3d->cursorImage, nullptr);
    FillScreen(Argb(255, 10, 90, 30));
    auto draws = [&] {
        platform::d3d9::DeviceStateSnapshot state;
        platform::d3d9::GetDeviceState(d3d->device, &state);
        return state.calls.draw;
    };
    // Clears the counts left by set-up and by filling the screen, so the number read below belongs
    // to this one Redraw.
    platform::d3d9::ResetStateCallCounts(d3d->device);
    ASSERT_TRUE(d3d->Redraw());
    EXPECT_EQ(draws(), 1u); // the frame into the back buffer, no copy into the composite
    EXPECT_EQ(Frame().pixels[300 * 800 + 400], Argb(255, 10, 90, 30));
    const uint64_t shown = Frame().number;
    d3d->SetCursorPos(120, 80);
    EXPECT_EQ(Frame().number, shown);

    // With an image to draw, the frame goes through the composite and follows the mouse again.
    Image* dot = Named(2, 2, std::vector<uint32_t>(4, Argb(255, 255, 255, 0)), L"Dot");
    ASSERT_TRUE(d3d->SetCursorImage(dot, nullptr));
    // A different colour from the first half, so the last check cannot pass on the earlier
    // picture.
    FillScreen(Argb(255, 50, 50, 50));
    ASSERT_TRUE(d3d->Redraw());
    d3d->SetCursorPos(121, 80);
    const platform::d3d9::PresentedFrame frame = Frame();
    // The 2 x 2 dot is centred at (1, 1) and covers x 120 to 121 and y 79 to 80, which makes this
    // its last pixel.
    EXPECT_EQ(frame.pixels[80 * 800 + 121], Argb(255, 255, 255, 0));
    EXPECT_EQ(frame.pixels[300 * 800 + 400], Argb(255, 50, 50, 50));
}
