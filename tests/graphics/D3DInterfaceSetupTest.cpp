// Device set-up: formats and caps, the back-buffer size and refresh, the presentation
// rectangles, presenting a picture, and the device layer's refusal of an empty window.
#include "tests/graphics/RenderFixture.h"

#include "graphics/ImageFiles.h"
#include "graphics/PngFile.h"
#include "graphics/TextureData.h"
#include "graphics/WidgetHooks.h"
#include "platform/d3d9/FramePresenter.h"
#include "platform/win32/SystemInfo.h"
#include "tests/support/TestSupport.h"

#include <cstdlib>
#include <cstring>
#include <string>

using namespace rendertest;

namespace {

// Checks how the device is set up and what reaches the window. Tests prepare the Direct3D layer
// first (desktop mode, mode list, caps), then initialise or re-create the device, since these
// settings are consulted during set-up, and then read the fields of d3d, the device state or the
// presented pixels. Several cases share one d3d object, so they clean up or overwrite its state
// between rounds. The picture tests fill the screen image, call Redraw and examine single pixels
// of the frame. This struct is one row of the presentation rectangle test.
struct RectCase {
    const char* name;
    bool windowed;
    bool stretch;
    int requestedW, requestedH;
    int desktopW, desktopH;
    int displayW, displayH;
    Rect expected;
    bool offset;
    bool stretched;
};

} // namespace

TEST_F(RenderTest, PresentRectanglesFollowTheAspectOfDesktopAndGame)
{
    // The game is 4:3. On 1680 x 1050 the full height allows a width of 1050 x 4 / 3 = 1400,
    // leaving (1680 - 1400) / 2 = 140 on each side. On 1280 x 1024 the full width allows a height
    // of 1280 x 3 / 4 = 960, leaving 32 above and below. Both flags are expected wherever the
    // rectangle differs from the 800 x 600 game rectangle, even when it starts at (0, 0), as on
    // 1024 x 768.
    const RectCase cases[] = {
        {"pillar boxes on a wider desktop", false, false, 800, 600, 1680, 1050, 1680, 1050, Rect(140, 0, 1400, 1050),
         true, true},
        {"letter boxes on a 5:4 desktop", false, false, 800, 600, 1280, 1024, 1280, 1024, Rect(0, 32, 1280, 960), true,
         true},
        {"same aspect fills the display", false, false, 800, 600, 1024, 768, 1024, 768, Rect(0, 0, 1024, 768), true,
         true},
        {"stretch fills a wider display", false, true, 800, 600, 1680, 1050, 1680, 1050, Rect(0, 0, 1680, 1050), true,
         true},
        {"full screen at the game's own size", false, false, 800, 600, 800, 600, 800, 600, Rect(0, 0, 800, 600), false,
         false},
        {"windowed at the game size", true, false, 800, 600, 1680, 1050, 800, 600, Rect(0, 0, 800, 600), false, false},
        {"windowed larger client stretches", true, false, 1000, 750, 1680, 1050, 1000, 750, Rect(0, 0, 1000, 750), true,
         true},
        {"no desktop size keeps the full display", false, false, 800, 600, 0, 0, 1024, 768, Rect(0, 0, 1024, 768), true,
         true},
    };
    Rect seenDest, seenSource;
    // The mouse mapping receives the same rectangle as the presentation, as its source, with the
    // game rectangle as destination. If the two drifted apart, clicks would land beside what is
    // shown.
    SetMouseRectsHookFunction([&](WidgetManager*, const Rect& dest, const Rect& source) {
        seenDest = dest;
        seenSource = source;
    });
    for (const RectCase& c : cases) {
        SCOPED_TRACE(c.name);
        // No device is created here. DumpDisplayInfo works from these fields alone, so every row
        // writes all of them and inherits nothing from the row before.
        d3d->isWindowed = c.windowed;
        d3d->requestedWidth = c.requestedW;
        d3d->requestedHeight = c.requestedH;
        d3d->requestedAspect.Set(c.requestedW, c.requestedH);
        d3d->desktopWidth = c.desktopW;
        d3d->desktopHeight = c.desktopH;
        d3d->desktopAspect.Set(c.desktopW, c.desktopH);
        d3d->displayWidth = c.displayW;
        d3d->displayHeight = c.displayH;
        d3d->displayAspect.Set(c.displayW, c.displayH);
        d3d->appRect = Rect(0, 0, 800, 600);
        d3d->DumpDisplayInfo(c.stretch);
        EXPECT_EQ(d3d->presentRect, c.expected);
        EXPECT_EQ(d3d->offsetPresent != 0, c.offset);
        EXPECT_EQ(d3d->stretched != 0, c.stretched);
        EXPECT_EQ(seenDest, Rect(0, 0, 800, 600));
        EXPECT_EQ(seenSource, c.expected);
    }
    // The hook refers to seenDest and seenSource, which end with this function, so it must not
    // stay installed.
    SetMouseRectsHookFunction(nullptr);
}

TEST_F(RenderTest, RefreshRateIsClampedAndMarksVerticalSyncBroken)
{
    struct {
        UINT desktopRefresh;
        uint32_t expected;
        bool broken;
    } cases[] = {{59, 60, true}, {120, 100, true}, {75, 75, false}, {60, 60, false}, {0, 60, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.desktopRefresh);
        platform::d3d9::SetDesktopMode(1024, 768, c.desktopRefresh);
        // Set-up raises this flag but does not lower it, so without the reset one broken case
        // would carry over into the next.
        app->vsyncBroken = 0;
        ASSERT_EQ(InitWindowed(800, 600), RESULT_OK);
        EXPECT_EQ(d3d->displayRefresh, c.expected);
        EXPECT_EQ(app->vsyncBroken != 0, c.broken);
        d3d->Cleanup();
    }

    // Set once (here by the loop's check), it stays set through every later set-up: after
    // Alt+Enter or a device recovery full screen must not run at double speed again.
    platform::d3d9::SetDesktopMode(1024, 768, 60);
    app->vsyncBroken = 1;
    ASSERT_EQ(InitWindowed(800, 600), RESULT_OK);
    EXPECT_TRUE(app->vsyncBroken);
    d3d->Cleanup();
}

TEST_F(RenderTest, WindowedInitBuildsTheDeviceImagesAtTheClientSize)
{
    platform::d3d9::SetDesktopMode(1024, 768, 60);
    ASSERT_EQ(InitWindowed(800, 600), RESULT_OK);
    EXPECT_TRUE(d3d->ready);
    EXPECT_EQ(d3d->displayFormat, D3DFMT_X8R8G8B8);
    EXPECT_EQ(d3d->imageFormat, D3DFMT_A8R8G8B8);
    ASSERT_NE(d3d->screenImage, nullptr);
    ASSERT_NE(d3d->compositeImage, nullptr);
    ASSERT_NE(d3d->backBufferImage, nullptr);
    EXPECT_EQ(d3d->GetScreenImage(), d3d->screenImage);
    EXPECT_EQ(d3d->screenImage->width, 800);
    EXPECT_EQ(d3d->backBufferImage->width, 800);
    EXPECT_EQ(d3d->backBufferImage->height, 600);
    EXPECT_TRUE(d3d->screenImage->deviceOnly && d3d->compositeImage->deviceOnly && d3d->backBufferImage->deviceOnly);
    // The client area equals the game size, so the frame is presented one to one, without offset
    // or stretching.
    EXPECT_EQ(d3d->presentRect, d3d->appRect);
    EXPECT_FALSE(d3d->offsetPresent);
    EXPECT_FALSE(d3d->stretched);
    EXPECT_FALSE(gShadersEnabled);

    platform::d3d9::DeviceStateSnapshot state;
    // From here on the device itself is asked, not the fields of d3d, so a setting that was
    // remembered but never passed on would show.
    ASSERT_TRUE(platform::d3d9::GetDeviceState(d3d->device, &state));
    EXPECT_EQ(state.behaviorFlags, 0x44u);
    EXPECT_EQ(state.presentParameters.BackBufferWidth, 800u);
    EXPECT_EQ(state.presentParameters.BackBufferHeight, 600u);
    EXPECT_TRUE(state.presentParameters.Windowed);
    EXPECT_EQ(state.fvf, 0x142u);
    EXPECT_EQ(state.renderStates[D3DRS_CULLMODE], (DWORD)D3DCULL_NONE);
    EXPECT_EQ(state.stages[1][D3DTSS_COLOROP], (DWORD)D3DTOP_MODULATE);
    EXPECT_EQ(state.stages[1][D3DTSS_COLORARG1], D3DTA_TEXTURE);
    EXPECT_EQ(state.samplers[0][D3DSAMP_ADDRESSU], (DWORD)D3DTADDRESS_CLAMP);
    EXPECT_EQ(state.samplers[1][D3DSAMP_MAGFILTER], (DWORD)D3DTEXF_LINEAR);
}

TEST_F(RenderTest, CapsDecideCreationFlagsLimitsAndRefusal)
{
    // Fewer than two blend stages: no device.
    D3DCAPS9 caps = platform::d3d9::DefaultCaps();
    caps.MaxTextureBlendStages = 1;
    platform::d3d9::SetCaps(caps);
    // The refusal must leave no device behind, and Cleanup has to cope with a set-up that stopped
    // half way.
    EXPECT_EQ(InitWindowed(800, 600), RESULT_DIRECTX_CREATE_FAIL);
    EXPECT_EQ(d3d->device, nullptr);
    d3d->Cleanup();

    // No hardware transform: software vertex processing.
    caps = platform::d3d9::DefaultCaps();
    caps.DevCaps &= ~D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    platform::d3d9::SetCaps(caps);
    ASSERT_EQ(Recreate(), RESULT_OK);
    platform::d3d9::DeviceStateSnapshot state;
    ASSERT_TRUE(platform::d3d9::GetDeviceState(d3d->device, &state));
    // Compared with the 0x44 of the ordinary set-up, 0x40 has given way to 0x20 while the 4 stays.
    EXPECT_EQ(state.behaviorFlags, 0x24u);

    struct {
        const char* name;
        DWORD textureCaps, maxW, maxH, aspect;
        uint8_t pow2;
        int32_t expectMaxW, expectMaxH, expectAspect, expectMin;
    } limits[] = {
        {"power of two only", D3DPTEXTURECAPS_POW2, 256, 128, 8, 1, 256, 128, 8, 2},
        {"conditional non-power-of-two", D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_NONPOW2CONDITIONAL, 512, 512, 4, 0,
         512, 512, 4, 2},
        {"no aspect limit", 0, 4096, 4096, 0, 0, 4096, 4096, 65536, 2},
    };
    for (const auto& l : limits) {
        SCOPED_TRACE(l.name);
        caps = platform::d3d9::DefaultCaps();
        caps.TextureCaps = l.textureCaps;
        caps.MaxTextureWidth = l.maxW;
        caps.MaxTextureHeight = l.maxH;
        caps.MaxTextureAspectRatio = l.aspect;
        platform::d3d9::SetCaps(caps);
        // The limits are globals rewritten when the device is made, so changed caps take effect
        // only after a re-creation.
        ASSERT_EQ(Recreate(), RESULT_OK);
        EXPECT_EQ(gTexturePow2Only, l.pow2);
        EXPECT_EQ(gMaxTextureWidth, l.expectMaxW);
        EXPECT_EQ(gMaxTextureHeight, l.expectMaxH);
        EXPECT_EQ(gMaxTextureAspectRatio, l.expectAspect);
        EXPECT_EQ(gMinTextureWidth, l.expectMin);
    }
}

TEST_F(RenderTest, FullScreenChoosesTheBackBufferAmongTheModes)
{
    // Full screen depends on the size of the real desktop, so the mode lists are built from it and
    // not from fixed numbers.
    const int dw = GetSystemMetrics(SM_CXSCREEN), dh = GetSystemMetrics(SM_CYSCREEN);
    ASSERT_GT(dw, 0);
    ASSERT_GT(dh, 0);
    struct {
        const char* name;
        std::vector<D3DDISPLAYMODE> modes;
        int expectW, expectH;
    } cases[] = {
        {"the desktop's own size ends the search",
         {{640, 480, 60, D3DFMT_X8R8G8B8}, {(UINT)dw, (UINT)dh, 60, D3DFMT_X8R8G8B8}, {(UINT)dw * 2, (UINT)dh * 2, 60, D3DFMT_X8R8G8B8}},
         dw, dh},
        {"widest mode of the desktop's aspect",
         {{(UINT)dw / 2, (UINT)dh / 2, 60, D3DFMT_X8R8G8B8}, {(UINT)dw * 2, (UINT)dh * 2, 60, D3DFMT_X8R8G8B8}, {(UINT)dw * 3 / 2, (UINT)dh * 3 / 2, 60, D3DFMT_X8R8G8B8}},
         dw * 2, dh * 2},
        {"other refresh rates do not take part; the largest is taken",
         {{(UINT)dw, (UINT)dh, 75, D3DFMT_X8R8G8B8}, {1000, 700, 60, D3DFMT_X8R8G8B8}, {900, 800, 60, D3DFMT_X8R8G8B8}, {1100, 900, 60, D3DFMT_X8R8G8B8}},
         1100, 900},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::d3d9::SetDesktopMode((UINT)dw, (UINT)dh, 60);
        platform::d3d9::SetDisplayModes(c.modes);
        ASSERT_EQ(InitFullScreen(), RESULT_OK);
        EXPECT_EQ(d3d->displayWidth, c.expectW);
        EXPECT_EQ(d3d->displayHeight, c.expectH);
        platform::d3d9::DeviceStateSnapshot state;
        ASSERT_TRUE(platform::d3d9::GetDeviceState(d3d->device, &state));
        // Checks that the chosen mode was really handed to the device and not just noted in
        // displayWidth.
        EXPECT_EQ((int)state.presentParameters.BackBufferWidth, c.expectW);
        EXPECT_FALSE(state.presentParameters.Windowed);
        d3d->Cleanup();
    }
    // No mode at all: refused rather than a device of no size.
    platform::d3d9::SetDisplayModes({});
    EXPECT_EQ(InitFullScreen(), RESULT_FAIL);
    EXPECT_EQ(d3d->device, nullptr);
}

TEST_F(RenderTest, ResultNamesAndPresentWithoutDevice)
{
    // The values are plain integers because 7 and -1 lie outside the known results; both must give
    // the unknown name instead of reading past a table.
    const struct {
        int value;
        const char* name;
    } names[] = {{0, "RESULT_OK"},
                 {1, "RESULT_FAIL"},
                 {2, "RESULT_DIRECTX_CREATE_FAIL"},
                 {3, "RESULT_SURFACE_FAIL"},
                 {4, "RESULT_EXCLUSIVE_FAIL"},
                 {5, "RESULT_DISPCHANGE_FAIL"},
                 {6, "RESULT_INVALID_COLORDEPTH"},
                 {7, "RESULT_UNKNOWN"},
                 {-1, "RESULT_UNKNOWN"}};
    for (const auto& n : names)
        EXPECT_EQ(D3DInterface::ResultToString((D3DInitResult)n.value), n.name);

    // Redraw reports false without a device, both before the first set-up and after Cleanup, so a
    // caller may try to present at either time.
    EXPECT_FALSE(d3d->Redraw());
    ASSERT_EQ(InitWindowed(800, 600), RESULT_OK);
    EXPECT_TRUE(d3d->Redraw());
    d3d->Cleanup();
    EXPECT_FALSE(d3d->Redraw());
    EXPECT_EQ(d3d->screenImage, nullptr);
    EXPECT_EQ(d3d->device, nullptr);
}

TEST_F(RenderTest, EmptyClientAreaIsRefused)
{
    // The fake handle has no client area at all.
    EXPECT_EQ(d3d->Init(FakeWindow(), true, false), RESULT_FAIL);
    EXPECT_EQ(d3d->device, nullptr);
    EXPECT_FALSE(d3d->ready);
    d3d->Cleanup();
}

TEST_F(RenderTest, PictureFileIsPresentedIntoTheWindowAt800x600)
{
    ASSERT_EQ(InitWindowed(800, 600), RESULT_OK);
    // A picture written and read back through the file layer, then drawn into the screen.
    const std::vector<uint32_t> pattern = Pattern(800, 600, 5);
    ImageData written;
    written.width = 800;
    written.height = 600;
    written.bits = AllocateImageBits(800, 600);
    std::memcpy(written.bits, pattern.data(), pattern.size() * 4);
    const std::string path = ovltest::TempRoot() + "/picture.png";
    ASSERT_TRUE(WritePNGImage(path, &written));
    std::unique_ptr<ImageData> read(LoadImageData(path, false));
    ASSERT_NE(read, nullptr);
    Image* picture = NewImage(read->width, read->height, std::vector<uint32_t>(read->bits, read->bits + 800 * 600));

    {
        // The device lock is held while drawing into the screen image, because presents use the
        // same device. The block ends before Redraw, so the lock is not carried into it.
        ScopedLock hold(d3d->deviceLock);
        const FRect source(0, 0, 800, 600), clip(0, 0, 800, 600);
        DrawState opaque;
        opaque.drawMode = DRAWMODE_OPAQUE;
        d3d->screenImage->DrawClipped(picture, 0, 0, &source, &clip, &gColorWhite, &opaque);
    }
    ASSERT_TRUE(d3d->Redraw());
    platform::d3d9::PresentedFrame frame;
    ASSERT_TRUE(platform::d3d9::GetPresentedFrame(d3d->device, &frame));
    ASSERT_EQ(frame.width, 800);
    ASSERT_EQ(frame.height, 600);
    // All pixels can be compared exactly because picture, source, clip and window are each 800 x
    // 600: nothing is scaled or filtered on the way.
    EXPECT_EQ(frame.pixels, pattern);
}

TEST_F(RenderTest, LetterBoxesAreBlackAroundTheScaledFrame)
{
    platform::d3d9::SetDesktopMode((UINT)GetSystemMetrics(SM_CXSCREEN), (UINT)GetSystemMetrics(SM_CYSCREEN), 60);
    // With a single mode on offer, the display size is 1280 x 1024 whatever desktop the test runs
    // on.
    platform::d3d9::SetDisplayModes({{1280, 1024, 60, D3DFMT_X8R8G8B8}});
    ASSERT_EQ(InitFullScreen(), RESULT_OK);
    ASSERT_EQ(d3d->displayWidth, 1280);
    // As on a 1280 x 1024 desktop.
    d3d->desktopAspect.Set(1280, 1024);
    d3d->DumpDisplayInfo(false);
    ASSERT_EQ(d3d->presentRect, Rect(0, 32, 1280, 960));
    FillScreen(Argb(255, 200, 30, 10));
    ASSERT_TRUE(d3d->Redraw());
    platform::d3d9::PresentedFrame frame;
    ASSERT_TRUE(platform::d3d9::GetPresentedFrame(d3d->device, &frame));
    ASSERT_EQ(frame.width, 1280);
    ASSERT_EQ(frame.height, 1024);
    // The picture covers rows 32 to 991, since 32 + 960 = 992. The rows sit on both sides of each
    // edge, so a shift by a single line is noticed.
    const struct {
        int y;
        uint32_t expected;
    } rows[] = {{0, Argb(255, 0, 0, 0)}, {31, Argb(255, 0, 0, 0)}, {32, Argb(255, 200, 30, 10)},
                {500, Argb(255, 200, 30, 10)}, {991, Argb(255, 200, 30, 10)}, {992, Argb(255, 0, 0, 0)},
                {1023, Argb(255, 0, 0, 0)}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.y);
        for (int x : {0, 640, 1279})
            EXPECT_EQ(frame.pixels[(size_t)r.y * 1280 + x], r.expected) << "x " << x;
    }
}

TEST_F(RenderTest, LargerClientAreaShowsTheFrameScaled)
{
    ASSERT_EQ(InitWindowed(1000, 750), RESULT_OK);
    EXPECT_TRUE(d3d->stretched);
    EXPECT_EQ(d3d->presentRect, Rect(0, 0, 1000, 750));
    // Left half one colour, right half another: the edge moves to x = 500.
    FillHalves(Argb(255, 10, 20, 30), Argb(255, 250, 240, 230));
    ASSERT_TRUE(d3d->Redraw());
    platform::d3d9::PresentedFrame frame;
    ASSERT_TRUE(platform::d3d9::GetPresentedFrame(d3d->device, &frame));
    ASSERT_EQ(frame.width, 1000);
    ASSERT_EQ(frame.height, 750);
    EXPECT_EQ(frame.pixels[375 * 1000 + 10], Argb(255, 10, 20, 30));
    EXPECT_EQ(frame.pixels[375 * 1000 + 495], Argb(255, 10, 20, 30));
    EXPECT_EQ(frame.pixels[375 * 1000 + 505], Argb(255, 250, 240, 230));
    EXPECT_EQ(frame.pixels[749 * 1000 + 999], Argb(255, 250, 240, 230));
}

// Where the window's renderer scales frames, the screen goes into the back buffer unscaled and
// the renderer stretches it onto the presentation rectangle: the window shows the same scaled
// frame, and the presentation rectangle (so the mouse mapping) stays as it was.
TEST_F(RenderTest, ARendererThatScalesIsGivenTheUnscaledFrame)
{
    // The environment variable and the upload switch outlive the test. A failing ASSERT returns
    // from the function early, so restoring them in a destructor covers that way out too.
    struct Restore {
        ~Restore()
        {
            unsetenv("SDL_RENDER_DRIVER");
            platform::d3d9::SetUploadWithoutDisplay(false);
        }
    } restore;
    // Both settings come before InitWindowed, so that they are in force when the window's renderer
    // is set up.
    platform::d3d9::SetUploadWithoutDisplay(true);
    setenv("SDL_RENDER_DRIVER", "opengl", 1); // under the dummy driver SDL falls back to its own
    ASSERT_EQ(InitWindowed(1000, 750), RESULT_OK);
    EXPECT_EQ(d3d->presentRect, Rect(0, 0, 1000, 750));
    FillHalves(Argb(255, 10, 20, 30), Argb(255, 250, 240, 230));
    ASSERT_TRUE(d3d->Redraw());
    platform::d3d9::PresentedFrame shown;
    // Reads the window and not the presented back buffer, because in this mode the stretching
    // happens between the two.
    ASSERT_TRUE(platform::d3d9::GetWindowPixels(window, &shown));
    ASSERT_EQ(shown.width, 1000);
    auto at = [&](int x, int y) { return shown.pixels[size_t(y) * 1000 + x]; };
    EXPECT_EQ(at(10, 375), Argb(255, 10, 20, 30));
    EXPECT_EQ(at(495, 375), Argb(255, 10, 20, 30));
    EXPECT_EQ(at(505, 375), Argb(255, 250, 240, 230));
    EXPECT_EQ(at(999, 749), Argb(255, 250, 240, 230));
    // The back buffer holds the frame at its own size; beyond it nothing was drawn.
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(d3d->device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    const std::vector<uint32_t> buffer = ReadSurface(back);
    // GetBackBuffer adds a reference that the caller must give back; a surface still held would
    // keep the device from being freed.
    back->Release();
    // Unscaled, the frame fills only the top left 800 x 600 of the buffer, with its colour edge at
    // x = 400. So x = 500 is well inside the right half, while (950, 700) lies beyond the frame
    // and stays black.
    EXPECT_EQ(buffer[300 * 1000 + 500], Argb(255, 250, 240, 230));
    EXPECT_EQ(buffer[700 * 1000 + 950], Argb(255, 0, 0, 0));
}
