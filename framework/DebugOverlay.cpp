/*
 * Keeps one small picture holding either the frame rate or the mouse position and copies it to the
 * screen. RefreshDebugOverlay picks the update for the current mode, which creates the font and
 * picture on first use and redraws the text. DrawDebugOverlay then only places the finished
 * picture, so it draws nothing until an update has run.
 */
#include "framework/DebugOverlay.h"

#include "framework/Color.h"
#include "framework/PerfTimer.h"
#include "framework/StringUtils.h"
#include "framework/ZarnAppBase.h"
#include "graphics/D3DInterface.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/fonts/SysFont.h"
#include "widgets/WidgetManager.h"

Image* gFpsOverlayImage = nullptr;
int32_t gFpsFrameCount = 0;
int32_t gFpsValue = 0;
bool gFpsReset = false;

namespace {

// One font for each overlay mode.
SysFont* gOverlayFonts[2] = {};

// The mode indexes the array unchecked and must be 0 or 1.
SysFont* OverlayFont(int mode)
{
    if (!gOverlayFonts[mode])
        gOverlayFonts[mode] = new SysFont(gZarnApp, "Tahoma", 8);
    return gOverlayFonts[mode];
}

// The overlay font of the mode, and the picture when it is missing.
SysFont* PrepareOverlay(int mode)
{
    SysFont* font = OverlayFont(mode);
    if (!gFpsOverlayImage) {
        gFpsOverlayImage = new Image(false);
        // Sized by the font of whichever mode comes first; both modes use the same face and size,
        // so the height suits either.
        gFpsOverlayImage->Create(50, font->height + 4);
        gFpsOverlayImage->PurgeBits();
    }
    return font;
}

void DrawOverlayText(SysFont* font, const std::wstring& text)
{
    Graphics g(gFpsOverlayImage);
    g.SetColor(Color(0u));
    // Clears the whole picture, or the rest of a longer earlier text would show beside a shorter
    // one.
    g.FillRect(0, 0, gFpsOverlayImage->width, gFpsOverlayImage->height);
    g.SetColor(Color(0xFFFFFFu));
    g.SetFont(font);
    g.DrawString(text, 2, font->GetAscent());
}

} // namespace

void UpdateFpsOverlay()
{
    ++gFpsFrameCount;
    SysFont* font = PrepareOverlay(0);
    // Until a second has passed the picture keeps its last text; a pending reset skips the wait.
    if (gPerfTimer.GetDuration() < 1000.0 && !gFpsReset)
        return;

    gPerfTimer.Stop();
    if (gFpsReset) {
        gFpsReset = false;
        gFpsValue = 0;
    } else {
        // Adding 0.5 rounds to the nearest whole: 60 frames in 1002 ms give 59.88, shown as 60.
        gFpsValue = static_cast<int32_t>(gFpsFrameCount * 1000.0 / gPerfTimer.GetDuration() + 0.5);
    }
    // Timer and count restart together, so the next rate divides frames by the time they really
    // took.
    gPerfTimer.Start();
    gFpsFrameCount = 0;
    DrawOverlayText(font, WStrFormat(L"FPS: %d", gFpsValue));
}

void UpdateMouseOverlay(int x, int y)
{
    SysFont* font = PrepareOverlay(1);
    DrawOverlayText(font, WStrFormat(L"%d,%d", x, y));
}

void RefreshDebugOverlay(ZarnAppBase* app)
{
    if (!app || !app->showFps)
        return;
    if (app->fpsMode == 0)
        UpdateFpsOverlay();
    else if (app->fpsMode == 1 && app->widgetManager)
        UpdateMouseOverlay(app->widgetManager->mouseX, app->widgetManager->mouseY);
}

void DrawDebugOverlay(ZarnAppBase* app)
{
    if (!app || !app->showFps || !gFpsOverlayImage || !app->d3dInterface)
        return;
    Image* screen = app->d3dInterface->GetScreenImage();
    if (!screen)
        return;
    Graphics g(screen);
    // With a game area 800 wide and the picture 50 wide, x is 740.
    g.DrawImage(gFpsOverlayImage, app->width - gFpsOverlayImage->width - 10,
                app->height - gFpsOverlayImage->height - 10);
}

void ReleaseDebugOverlay()
{
    delete gFpsOverlayImage;
    // Nulling the pointers lets a later update create everything afresh and makes a second release
    // harmless.
    gFpsOverlayImage = nullptr;
    for (SysFont*& font : gOverlayFonts) {
        delete font;
        font = nullptr;
    }
}
