// Cursors by number: the standard cursors, the built hand and drag cursors with their masks,
// no cursor, image cursors when custom cursors are on (number 12 always), the arrow while the
// mouse is outside or after a crash, the screensaver's hidden cursor and the software cursor.
#include "tests/framework/AppTestSupport.h"

#include "framework/ConfigStats.h"
#include "platform/d3d9/TestControls.h"
#include "platform/win32/CommandLine.h"
#include "platform/win32/Cursors.h"
#include "platform/win32/Messages.h"
#include "platform/win32/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The cursor the stand-in shows now.
HCURSOR Shown()
{
    HCURSOR current = ::SetCursor(nullptr);
    ::SetCursor(current);
    return current;
}

class CursorsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::d3d9::ResetTestControls();
        gCursorHotSpots.clear();
        platform::SetCommandLineArgs({"ovelindra"});
        app = std::make_unique<apptest::TestApp>();
        app->width = 800;
        app->height = 600;
        app->Init(); // builds the hand and drag cursors
        ASSERT_TRUE(app->initialized);
        ASSERT_NE(app->d3dInterface, nullptr);
        app->mouseInWindow = 1;
    }
    void TearDown() override
    {
        for (int i = 0; i < 13; ++i)
            app->cursorImages[i] = nullptr;
        owned.clear();
        app.reset();
        gCursorHotSpots.clear();
        platform::d3d9::ResetTestControls();
        platform::SetCommandLineArgs({});
    }
    Image* NewImage(int width, int height, const std::wstring& name)
    {
        owned.push_back(std::make_unique<Image>(false));
        Image* image = owned.back().get();
        std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, 0xFF3080C0u);
        image->SetBits(pixels.data(), width, height, false);
        image->wideName = name;
        return image;
    }

    std::unique_ptr<apptest::TestApp> app;
    std::vector<std::unique_ptr<Image>> owned;
};

} // namespace

TEST_F(CursorsTest, EachNumberShowsItsCursor)
{
    struct Case {
        int number;
        HCURSOR shown;
    };
    const HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    const Case cases[] = {
        {0, arrow},
        {1, app->handCursor},
        {2, app->dragCursor},
        {3, LoadCursorA(nullptr, IDC_IBEAM)},
        {4, LoadCursorA(nullptr, IDC_NO)},
        {5, LoadCursorA(nullptr, IDC_SIZEALL)},
        {6, LoadCursorA(nullptr, IDC_SIZENESW)},
        {7, LoadCursorA(nullptr, IDC_SIZENS)},
        {8, LoadCursorA(nullptr, IDC_SIZENWSE)},
        {9, LoadCursorA(nullptr, IDC_SIZEWE)},
        {10, arrow},
        {11, nullptr},
        {12, arrow}, // no image for it
        {13, arrow},
        {-1, arrow},
        {1000000, arrow},
    };
    ASSERT_NE(app->handCursor, nullptr);
    ASSERT_NE(app->dragCursor, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        app->SetCursor(0);
        app->SetCursor(c.number);
        EXPECT_EQ(app->GetCursor(), c.number);
        EXPECT_EQ(Shown(), c.shown);
    }
}

TEST_F(CursorsTest, NumbersOutsideTheTableReadNoImage)
{
    // Custom cursors on, and the fields around the image table are not null: a number outside
    // 0..12 would read one of them as an image.
    app->customCursors = 1;
    app->urlPending = 1;
    app->shutdownAfterUrl = 1;
    app->pendingUrl = "http://example.invalid/";
    for (int number : {-1, 13, 14, 40}) {
        SCOPED_TRACE(number);
        app->SetCursor(number);
        EXPECT_EQ(Shown(), LoadCursorA(nullptr, IDC_ARROW));
        EXPECT_EQ(app->d3dInterface->cursorImage, nullptr);
    }
}

TEST_F(CursorsTest, BuiltCursorsHaveTheirMasksAndHotSpots)
{
    struct Pixel {
        int x, y;
        uint32_t colour;
    };
    const uint32_t clear = 0, black = 0xFF000000u, white = 0xFFFFFFFFu;
    struct Case {
        const char* name;
        HCURSOR cursor;
        int hotX, hotY;
        int black, white; // pixel counts
        std::vector<Pixel> pixels;
    };
    const Case cases[] = {
        {"hand: the tip of the raised finger", app->handCursor, 11, 4, 76, 158,
         {{11, 4, black}, {12, 4, black}, {10, 4, clear}, {11, 5, white}, {12, 5, white}, {10, 5, black},
          {13, 5, black}, {6, 13, black}, {7, 14, white}, {11, 25, black}, {20, 25, black}, {21, 25, clear},
          {0, 0, clear}, {31, 31, clear}}},
        {"drag: a grabbing hand", app->dragCursor, 15, 10, 85, 187,
         {{15, 4, black}, {16, 4, black}, {14, 4, clear}, {15, 5, white}, {7, 12, black}, {7, 13, white},
          {13, 25, black}, {21, 25, black}, {22, 25, clear}, {31, 0, clear}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::CursorImage image;
        ASSERT_TRUE(platform::GetCursorImage(c.cursor, &image));
        EXPECT_EQ(image.width, 32);
        EXPECT_EQ(image.height, 32);
        EXPECT_EQ(image.hotX, c.hotX);
        EXPECT_EQ(image.hotY, c.hotY);
        for (const Pixel& p : c.pixels)
            EXPECT_EQ(image.pixels[static_cast<size_t>(p.y) * 32 + p.x], p.colour) << p.x << "," << p.y;
        int blacks = 0, whites = 0;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                const uint32_t v = image.pixels[static_cast<size_t>(y) * 32 + x];
                blacks += v == black;
                whites += v == white;
                if (y < 4 || y > 25) {
                    EXPECT_EQ(v, clear) << x << "," << y; // rows 0-3 and 26-31 are empty
                }
            }
        }
        EXPECT_EQ(blacks, c.black);
        EXPECT_EQ(whites, c.white);
    }
}

TEST_F(CursorsTest, ImageCursorsOnlyWithCustomCursorsExceptNumberTwelve)
{
    gCursorHotSpots[L"hand"] = CursorHotSpot{3, 4};
    Image* handImage = NewImage(16, 16, L"hand");
    Image* anyImage = NewImage(33, 21, L"unlisted");
    app->SetCursorImage(1, handImage);
    app->SetCursorImage(12, anyImage);
    app->SetCursor(1);
    EXPECT_EQ(Shown(), app->handCursor); // custom cursors are off

    // Alt+C: the image of number 1 becomes a Windows cursor with the listed hot spot.
    app->SetCustomCursors(true);
    HCURSOR fromImage = Shown();
    EXPECT_NE(fromImage, app->handCursor);
    ASSERT_NE(fromImage, nullptr);
    platform::CursorImage built;
    ASSERT_TRUE(platform::GetCursorImage(fromImage, &built));
    EXPECT_EQ(built.hotX, 3);
    EXPECT_EQ(built.hotY, 4);
    EXPECT_EQ(app->d3dInterface->cursorImage, handImage);
    EXPECT_FALSE(app->d3dInterface->softwareCursor);

    // Off again: the standard cursor at once, the image cursor cleared.
    app->SetCustomCursors(false);
    EXPECT_EQ(Shown(), app->handCursor);
    EXPECT_EQ(app->d3dInterface->cursorImage, nullptr);

    // Number 12 shows its image even with custom cursors off; an unlisted image is drawn by the
    // device, so the system cursor is hidden and the frame is presented again.
    app->forceRedraw = 0;
    app->SetCursor(12);
    EXPECT_EQ(app->d3dInterface->cursorImage, anyImage);
    EXPECT_TRUE(app->d3dInterface->softwareCursor);
    EXPECT_EQ(app->d3dInterface->cursorHotX, 16);
    EXPECT_EQ(app->d3dInterface->cursorHotY, 10);
    EXPECT_EQ(Shown(), nullptr);
    EXPECT_TRUE(app->forceRedraw);

    // Leaving it gives the Windows cursor back and turns the drawn one off.
    app->forceRedraw = 0;
    app->SetCursor(3);
    EXPECT_EQ(Shown(), LoadCursorA(nullptr, IDC_IBEAM));
    EXPECT_FALSE(app->d3dInterface->softwareCursor);
    EXPECT_TRUE(app->forceRedraw);

    // Numbers outside the table are ignored.
    Image* before[13];
    std::copy(std::begin(app->cursorImages), std::end(app->cursorImages), before);
    app->SetCursorImage(13, handImage);
    app->SetCursorImage(-1, handImage);
    EXPECT_TRUE(std::equal(std::begin(before), std::end(before), std::begin(app->cursorImages)));
}

TEST_F(CursorsTest, MouseOutsideOrACrashShowsTheArrowAndKeepsTheNumber)
{
    app->SetCursor(1);
    EXPECT_EQ(Shown(), app->handCursor);
    app->mouseInWindow = 0;
    app->ApplyCursor();
    EXPECT_EQ(Shown(), LoadCursorA(nullptr, IDC_ARROW));
    EXPECT_EQ(app->GetCursor(), 1);
    // The first mouse message inside brings the hand back.
    ZarnAppBase::WindowProc(app->mainWindow, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    while (app->DispatchQueuedMessage()) {
    }
    EXPECT_TRUE(app->mouseInWindow);
    EXPECT_EQ(Shown(), app->handCursor);

    app->crashed = 1;
    app->SetCursor(2);
    EXPECT_EQ(Shown(), LoadCursorA(nullptr, IDC_ARROW));
    app->crashed = 0;
}

TEST_F(CursorsTest, ScreensaverHidesTheCursorUnlessItIsAPreview)
{
    app->isScreenSaver = 1;
    app->SetCursor(1);
    EXPECT_EQ(app->GetCursor(), 11);
    EXPECT_EQ(Shown(), nullptr);
    app->previewParent = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1234));
    app->SetCursor(1);
    EXPECT_EQ(app->GetCursor(), 0);
    app->previewParent = nullptr;
    app->isScreenSaver = 0;
}

TEST_F(CursorsTest, SoftwareCursorHidesTheSystemCursorWhileItIsDrawn)
{
    apptest::ProbeWidget pointer;
    pointer.Resize(0, 0, 8, 8);
    app->SetCursor(1);
    app->forceRedraw = 0;
    app->SetSoftwareCursor(&pointer);
    EXPECT_EQ(app->d3dInterface->cursorWidget, &pointer);
    EXPECT_TRUE(app->d3dInterface->softwareCursor);
    EXPECT_EQ(app->GetCursor(), 11);
    EXPECT_EQ(Shown(), nullptr);
    EXPECT_TRUE(app->forceRedraw);

    app->SetSoftwareCursor(nullptr);
    EXPECT_FALSE(app->d3dInterface->softwareCursor);
    EXPECT_EQ(app->GetCursor(), 0);
    EXPECT_EQ(Shown(), LoadCursorA(nullptr, IDC_ARROW));
}

TEST(CursorsWithoutDevice, NothingIsShownAndNothingBreaks)
{
    apptest::TestApp app;
    apptest::ProbeWidget pointer;
    app.mouseInWindow = 1;
    const HCURSOR before = Shown();
    app.SetCursor(1);
    app.SetCursorImage(1, nullptr);
    app.SetSoftwareCursor(&pointer);
    EXPECT_EQ(app.GetCursor(), 11);
    EXPECT_EQ(Shown(), before);
    app.SetSoftwareCursor(nullptr);
    EXPECT_EQ(app.GetCursor(), 0);
}
