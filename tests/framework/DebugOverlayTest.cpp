// The frame-rate and mouse-position overlays: drawn by the frame drawing 10 pixels from the
// bottom-right corner, the frame rate shown as 0 at once and then at most once a second.
#include "tests/framework/DebugKeysFixture.h"

#include "framework/Color.h"
#include "graphics/Graphics.h"
#include "graphics/fonts/SysFont.h"
#include "widgets/Widget.h"

#include <algorithm>
#include <cstdlib>

namespace {

using debugtest::DebugKeysTest;

// The overlay's expected picture: the same font drawing the same text on black.
std::vector<uint32_t> ReferenceOverlay(const std::wstring& text, int* width, int* height)
{
    SysFont font(gZarnApp, "Tahoma", 8);
    Image reference(false);
    reference.Create(50, font.height + 4);
    {
        Graphics g(&reference);
        g.SetColor(Color(0u));
        g.FillRect(0, 0, reference.width, reference.height);
        g.SetColor(Color(0xFFFFFFu));
        g.SetFont(&font);
        g.DrawString(text, 2, font.GetAscent());
    }
    uint32_t* bits = reference.GetBits();
    *width = reference.width;
    *height = reference.height;
    return std::vector<uint32_t>(bits, bits + reference.width * reference.height);
}

// Paints the whole game area, so that anything drawn outside the overlay's place shows.
class Backdrop : public Widget {
public:
    Backdrop() { Resize(0, 0, 800, 600); }
    void Draw(Graphics* g) override
    {
        g->SetColor(Color(0x204060u));
        g->FillRect(0, 0, width, height);
    }
};

class OverlayTest : public DebugKeysTest {
protected:
    void StartDrawing()
    {
        StartDevice();
        app->widgetManager->AddWidget(new Backdrop()); // deleted with the manager's widgets
    }

    // The overlay area of the screen after one drawn frame, and whether the rest stayed.
    std::vector<uint32_t> DrawnOverlay(int width, int height, bool* restUntouched)
    {
        FillScreen(0xFF000000);
        app->widgetManager->SetNeedsRedraw();
        app->forceRedraw = 1;
        app->nextDrawTime = timeGetTime();
        EXPECT_TRUE(app->DrawFrame());
        const std::vector<uint32_t> screen = Screen();
        const int left = 800 - width - 10, top = 600 - height - 10;
        std::vector<uint32_t> area;
        *restUntouched = true;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) {
                const uint32_t p = screen[size_t(y) * 800 + x];
                if (x >= left && x < left + width && y >= top && y < top + height)
                    area.push_back(p);
                else if ((p & 0xFFFFFF) != 0x204060)
                    *restUntouched = false;
            }
        // A picture of each frame to look at: OVL_DEBUG_OVERLAY_PNG=prefix gives prefix0.png, ...
        if (const char* out = std::getenv("OVL_DEBUG_OVERLAY_PNG")) {
            BorrowedScreen picture(screen);
            WritePNGImage(out + std::to_string(framesDrawn) + ".png", &picture);
        }
        ++framesDrawn;
        return area;
    }

    int framesDrawn = 0;

    struct BorrowedScreen : ImageData {
        explicit BorrowedScreen(const std::vector<uint32_t>& pixels)
        {
            bits = const_cast<uint32_t*>(pixels.data());
            width = 800;
            height = 600;
        }
        ~BorrowedScreen() override { bits = nullptr; }
    };

    static bool SameRgb(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
    {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if ((a[i] & 0xFFFFFF) != (b[i] & 0xFFFFFF))
                return false;
        return true;
    }
};

TEST_F(OverlayTest, FrameRateShowsZeroAtOnceThenTheRateOnceASecond)
{
    StartDrawing();
    platform::UseManualClock(100000);
    Press(VK_F3);
    ASSERT_EQ(app->showFps, 1);
    ASSERT_EQ(gFpsOverlayImage, nullptr);

    int width = 0, height = 0;
    const std::vector<uint32_t> zero = ReferenceOverlay(L"FPS: 0", &width, &height);
    bool rest = false;
    EXPECT_TRUE(SameRgb(DrawnOverlay(width, height, &rest), zero));
    EXPECT_TRUE(rest);
    ASSERT_NE(gFpsOverlayImage, nullptr);
    EXPECT_EQ(gFpsOverlayImage->width, 50);
    EXPECT_EQ(gFpsOverlayImage->height, height);
    EXPECT_EQ(gFpsValue, 0);
    // Some text was drawn: white pixels in the black box.
    EXPECT_NE(std::count_if(zero.begin(), zero.end(), [](uint32_t p) { return (p & 0xFFFFFF) == 0xFFFFFF; }), 0);

    // 6 more frames within the second: counted, the picture unchanged.
    for (int i = 0; i < 6; ++i) {
        platform::AdvanceManualClock(150);
        UpdateFpsOverlay();
    }
    EXPECT_EQ(gFpsFrameCount, 6);
    EXPECT_EQ(gFpsValue, 0);
    // The 7th at 1200 ms: 7 x 1000 / 1200 = 5.83, shown as 6.
    platform::AdvanceManualClock(300);
    const std::vector<uint32_t> six = ReferenceOverlay(L"FPS: 6", &width, &height);
    EXPECT_TRUE(SameRgb(DrawnOverlay(width, height, &rest), six));
    EXPECT_EQ(gFpsValue, 6);
    EXPECT_EQ(gFpsFrameCount, 0);
    EXPECT_TRUE(rest);
    EXPECT_FALSE(SameRgb(zero, six));

    // Off: the overlay is not drawn any more.
    Press(VK_F3);
    EXPECT_TRUE(SameRgb(DrawnOverlay(width, height, &rest), std::vector<uint32_t>(zero.size(), 0xFF204060)));
    EXPECT_TRUE(rest);
}

TEST_F(OverlayTest, MousePositionOverlayEveryFrame)
{
    StartDrawing();
    Press(VK_F3, true);
    ASSERT_EQ(app->fpsMode, 1);
    app->widgetManager->mouseX = 123;
    app->widgetManager->mouseY = 45;
    int width = 0, height = 0;
    bool rest = false;
    const std::vector<uint32_t> first = ReferenceOverlay(L"123,45", &width, &height);
    EXPECT_TRUE(SameRgb(DrawnOverlay(width, height, &rest), first));
    EXPECT_TRUE(rest);
    app->widgetManager->mouseX = 7;
    app->widgetManager->mouseY = 599;
    const std::vector<uint32_t> second = ReferenceOverlay(L"7,599", &width, &height);
    EXPECT_TRUE(SameRgb(DrawnOverlay(width, height, &rest), second));
    EXPECT_TRUE(rest);
    EXPECT_FALSE(SameRgb(first, second));
}

} // namespace
