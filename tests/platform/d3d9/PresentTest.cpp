// Present: the frame kept in memory, injected device loss, presenting from another thread,
// and the upload into the SDL window behind the device's window.
#include "tests/platform/d3d9/DeviceFixture.h"

#include "platform/d3d9/FramePresenter.h"
#include "platform/d3d9/PresentScaling.h"
#include "platform/d3d9/PresentService.h"
#include "platform/win32/Debug.h"
#include "platform/win32/Messages.h"
#include "platform/win32/Window.h"
#include "platform/win32/WindowBridge.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

using namespace d3d9test;
using platform::d3d9::PresentedFrame;

using PresentTest = DeviceFixture;

TEST_F(PresentTest, PresentKeepsAnOpaqueCopyOfTheBackBuffer)
{
    CreateDevice(8, 4);
    PresentedFrame frame;
    EXPECT_FALSE(platform::d3d9::GetPresentedFrame(device_, &frame)); // nothing presented yet
    IDirect3DSurface9* back = BackBuffer();
    const RECT left = {0, 0, 4, 4};
    ASSERT_EQ(device_->ColorFill(back, nullptr, 0x00000080), D3D_OK);
    ASSERT_EQ(device_->ColorFill(back, &left, 0x00FF0000), D3D_OK);
    ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    ASSERT_TRUE(platform::d3d9::GetPresentedFrame(device_, &frame));
    EXPECT_EQ(frame.width, 8);
    EXPECT_EQ(frame.height, 4);
    EXPECT_EQ(frame.number, 1u);
    EXPECT_EQ(frame.pixels[0], 0xFFFF0000u);
    EXPECT_EQ(frame.pixels[7], 0xFF000080u);

    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL); // inside a scene
    ASSERT_EQ(device_->EndScene(), D3D_OK);
    const RECT r = {0, 0, 1, 1};
    EXPECT_EQ(device_->Present(&r, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
    ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    ASSERT_TRUE(platform::d3d9::GetPresentedFrame(device_, &frame));
    EXPECT_EQ(frame.number, 2u);
}

TEST_F(PresentTest, AnInjectedFailureLosesExactlyTheNextPresents)
{
    IDirect3DSurface9* back = BackBuffer();
    ASSERT_EQ(device_->ColorFill(back, nullptr, 0x00111111), D3D_OK);
    ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    platform::d3d9::FailNextPresents(2);
    ASSERT_EQ(device_->ColorFill(back, nullptr, 0x00222222), D3D_OK);
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    PresentedFrame frame;
    ASSERT_TRUE(platform::d3d9::GetPresentedFrame(device_, &frame));
    EXPECT_EQ(frame.number, 1u);
    EXPECT_EQ(frame.pixels[0], 0xFF111111u); // the lost presents showed nothing
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    ASSERT_TRUE(platform::d3d9::GetPresentedFrame(device_, &frame));
    EXPECT_EQ(frame.pixels[0], 0xFF222222u);
}

namespace {

LRESULT PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

// A real window of the window stand-in (under the dummy driver), with its client size.
HWND MakeWindow(int width, int height)
{
    static bool registered = false;
    if (!registered) {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = PlainProc;
        wc.lpszClassName = L"PresentTestWindow";
        registered = RegisterClassW(&wc) != 0;
    }
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU; // a captioned window, not full screen
    RECT outer = {0, 0, width, height};
    AdjustWindowRect(&outer, style, FALSE);
    HWND window = CreateWindowExW(0, L"PresentTestWindow", L"Present", style, 0, 0, outer.right - outer.left,
                                  outer.bottom - outer.top, nullptr, nullptr, nullptr, nullptr);
    if (window)
        ShowWindow(window, SW_SHOW);
    return window;
}

uint32_t WindowPixel(HWND window, int x, int y)
{
    SDL_Surface* surface = SDL_GetWindowSurface(platform::SDLWindowFromHWND(window));
    if (!surface || x >= surface->w || y >= surface->h)
        return 0xDEADBEEF;
    const uint8_t* row = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch;
    uint32_t p = 0;
    std::memcpy(&p, row + x * 4, 4);
    Uint8 r, g, b;
    SDL_GetRGB(p, surface->format, &r, &g, &b);
    return Argb(255, r, g, b);
}

void PokeWindow(HWND window, int x, int y, uint8_t r, uint8_t g, uint8_t b)
{
    SDL_Surface* surface = SDL_GetWindowSurface(platform::SDLWindowFromHWND(window));
    ASSERT_NE(surface, nullptr);
    const uint32_t p = SDL_MapRGB(surface->format, r, g, b);
    std::memcpy(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch + x * 4, &p, 4);
}

struct WindowPresentTest : PresentTest {
    HWND window = nullptr;
    void SetUp() override
    {
        PresentTest::SetUp();
        platform::d3d9::SetUploadWithoutDisplay(true);
        window = MakeWindow(64, 32);
        ASSERT_NE(window, nullptr);
        ASSERT_NE(platform::SDLWindowFromHWND(window), nullptr);
        // The back buffer is half the client size: the upload scales it to the window.
        UseBackBuffer(32, 16);
    }
    void UseBackBuffer(UINT width, UINT height)
    {
        if (device_)
            device_->Release();
        D3DPRESENT_PARAMETERS p = {};
        p.BackBufferWidth = width;
        p.BackBufferHeight = height;
        p.BackBufferFormat = D3DFMT_X8R8G8B8;
        p.BackBufferCount = 1;
        p.SwapEffect = D3DSWAPEFFECT_DISCARD;
        p.hDeviceWindow = window;
        p.Windowed = TRUE;
        device_ = nullptr;
        ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, window, 0x44, &p, &device_), D3D_OK);
    }
    void TearDown() override
    {
        PresentTest::TearDown();
        platform::d3d9::SetUploadWithoutDisplay(false);
        platform::SetDebugOutputHook(nullptr);
        if (window)
            DestroyWindow(window);
    }
};

} // namespace

TEST_F(WindowPresentTest, PresentOnTheMainThreadReachesTheWindowScaled)
{
    IDirect3DSurface9* back = BackBuffer();
    const RECT right = {16, 0, 32, 16};
    ASSERT_EQ(device_->ColorFill(back, nullptr, 0x00FF0000), D3D_OK);
    ASSERT_EQ(device_->ColorFill(back, &right, 0x000000FF), D3D_OK);
    std::string debug;
    platform::SetDebugOutputHook([&debug](const char* text) { debug += text; });
    ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(WindowPixel(window, 2, 2), 0xFFFF0000u);
    EXPECT_EQ(WindowPixel(window, 28, 30), 0xFFFF0000u);
    EXPECT_EQ(WindowPixel(window, 36, 2), 0xFF0000FFu); // back-buffer column 18 of 32
    EXPECT_EQ(WindowPixel(window, 62, 30), 0xFF0000FFu);
    // The start-up trace: one line, for the first frame in the window only.
    ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    platform::SetDebugOutputHook(nullptr);
    EXPECT_EQ(debug.find("First frame shown in the window at "), 0u) << debug;
    EXPECT_EQ(debug.find("First frame", 1), std::string::npos) << debug;
}

TEST_F(WindowPresentTest, PresentsOnTheMainThreadKeepToTheDisplaysRefresh)
{
    // The software renderer does not wait for the display itself; without the wait a present
    // of this small frame takes well under a millisecond. The dummy display gives no rate: 60 Hz.
    ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 3 * std::chrono::nanoseconds(1000000000 / 60));
}

struct PresentRendererTest : ::testing::Test {
    void TearDown() override { SDL_ResetHint(SDL_HINT_RENDER_DRIVER); }
};

TEST_F(PresentRendererTest, TheSoftwareRendererUnlessSdlRenderDriverNamesAnother)
{
    struct Case {
        const char* hint;
        const char* expected; // nullptr: SDL's own choice
    } cases[] = {
        {"", "software"},
        {"opengl", nullptr},
        {"software", nullptr},
    };
    for (const Case& c : cases) {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, c.hint);
        const int index = platform::d3d9::PreferredRendererIndex();
        SDL_RendererInfo info{};
        if (!c.expected) {
            EXPECT_EQ(index, -1) << c.hint;
        } else {
            ASSERT_EQ(SDL_GetRenderDriverInfo(index, &info), 0) << c.hint;
            EXPECT_STREQ(info.name, c.expected) << c.hint;
        }
    }
}

TEST_F(WindowPresentTest, APresentFromAnotherThreadWaitsForTheMainThread)
{
    IDirect3DSurface9* back = BackBuffer();
    ASSERT_EQ(device_->ColorFill(back, nullptr, 0x00102030), D3D_OK);
    ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    ASSERT_EQ(WindowPixel(window, 10, 10), 0xFF102030u);

    // The cursor thread's present: stored at once, shown only when the main thread pumps.
    ASSERT_EQ(device_->ColorFill(back, nullptr, 0x00405060), D3D_OK);
    HRESULT result = E_FAIL;
    std::thread cursor([&] { result = device_->Present(nullptr, nullptr, nullptr, nullptr); });
    cursor.join();
    EXPECT_EQ(result, D3D_OK);
    PresentedFrame frame;
    ASSERT_TRUE(platform::d3d9::GetPresentedFrame(device_, &frame));
    EXPECT_EQ(frame.number, 2u);
    EXPECT_EQ(frame.pixels[0], 0xFF405060u);
    EXPECT_EQ(WindowPixel(window, 10, 10), 0xFF102030u);
    platform::d3d9::ServicePendingPresents();
    EXPECT_EQ(WindowPixel(window, 10, 10), 0xFF405060u);
}

TEST_F(WindowPresentTest, TheDeviceMayOutliveItsWindow)
{
    ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    ASSERT_TRUE(DestroyWindow(window));
    window = nullptr;
    // No window any more: the frame is kept, nothing is uploaded, and release is clean.
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    platform::d3d9::ServicePendingPresents();
    PresentedFrame frame;
    ASSERT_TRUE(platform::d3d9::GetPresentedFrame(device_, &frame));
    EXPECT_EQ(frame.number, 2u);
}

TEST_F(PresentTest, ConcurrentDrawsAndPresentsAreSerialised)
{
    // The main thread draws while another thread presents: every call is serialised, nothing
    // tears the device state (checked under the sanitizers). A present that lands inside one of
    // the main thread's scenes is refused as Direct3D refuses it.
    IDirect3DSurface9* target = MakeTarget(64, 64);
    IDirect3DTexture9* texture = MakeTexture(4, 4, std::vector<uint32_t>(16, 0xFF808080u));
    std::atomic<int> unexpected{0};
    std::thread cursor([&] {
        for (int i = 0; i < 300; ++i) {
            const HRESULT hr = device_->Present(nullptr, nullptr, nullptr, nullptr);
            if (hr != D3D_OK && hr != D3DERR_INVALIDCALL)
                ++unexpected;
        }
    });
    for (int i = 0; i < 300; ++i) {
        Begin2D(target);
        device_->SetTexture(0, texture);
        DrawQuad(float(i % 40), 3, 20, 20, 0, 0, 1, 1);
        End2D();
    }
    cursor.join();
    EXPECT_EQ(unexpected.load(), 0);
    const std::vector<uint32_t> got = Read(target);
    EXPECT_EQ(got[10 * 64 + 30], 0xFF808080u);
}

// Presents send the window only what was written since the last one: a pixel of the window that
// the frames no longer change keeps whatever the window holds, a refill of the colour the back
// buffer was last filled with refills only what was drawn since (whole or in part), and a new
// colour goes out whole.
TEST_F(WindowPresentTest, OnlyWhatChangedSinceTheLastPresentGoesToTheWindow)
{
    UseBackBuffer(64, 32);
    IDirect3DSurface9* back = BackBuffer();
    ASSERT_EQ(device_->ColorFill(back, nullptr, 0x00C00000), D3D_OK);
    ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(WindowPixel(window, 0, 0), 0xFFC00000u);
    EXPECT_EQ(WindowPixel(window, 63, 31), 0xFFC00000u);
    PokeWindow(window, 0, 0, 0, 200, 0);
    PokeWindow(window, 63, 31, 0, 200, 0);

    const struct Step {
        const char* name;
        RECT fill; // empty: the whole back buffer
        D3DCOLOR colour;
        uint32_t atSquare, atCorners;
    } steps[] = {
        {"a square drawn", {10, 10, 20, 20}, 0x000000E0, 0xFF0000E0u, 0xFF00C800u},
        {"the whole refilled as before", {}, 0x00C00000, 0xFFC00000u, 0xFF00C800u},
        {"nothing drawn", {10, 10, 10, 10}, 0, 0xFFC00000u, 0xFF00C800u},
        {"the whole in a new colour", {}, 0x00404040, 0xFF404040u, 0xFF404040u},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const bool whole = step.fill.right == 0;
        if (whole || step.fill.right > step.fill.left) {
            ASSERT_EQ(device_->ColorFill(back, whole ? nullptr : &step.fill, step.colour), D3D_OK);
        }
        ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        EXPECT_EQ(WindowPixel(window, 15, 15), step.atSquare);
        EXPECT_EQ(WindowPixel(window, 0, 0), step.atCorners);
        EXPECT_EQ(WindowPixel(window, 63, 31), step.atCorners);
    }
    // A part filled with the colour it already holds (the bars cleared again) is neither written
    // nor sent; a part given another colour is.
    PokeWindow(window, 0, 0, 0, 200, 0);
    const RECT corner{0, 0, 5, 5}, other{58, 26, 64, 32};
    ASSERT_EQ(device_->ColorFill(back, &corner, 0x00404040), D3D_OK);
    ASSERT_EQ(device_->ColorFill(back, &other, 0x00FFFFFF), D3D_OK);
    ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(WindowPixel(window, 0, 0), 0xFF00C800u);
    EXPECT_EQ(WindowPixel(window, 63, 31), 0xFFFFFFFFu);
    PresentedFrame frame;
    EXPECT_FALSE(platform::d3d9::GetPresentedFrame(device_, &frame)); // straight to the window, not kept
}

// Whatever writes into the back buffer reaches the window at the next present, and a whole fill
// afterwards leaves none of it behind: draws, partial fills and clears, and surface copies.
TEST_F(WindowPresentTest, EveryKindOfWriteReachesTheWindowAndAWholeFillCoversIt)
{
    UseBackBuffer(64, 32);
    IDirect3DSurface9* back = BackBuffer();
    IDirect3DTexture9* texture = MakeTexture(2, 2, {0xFF102030u, 0xFF405060u, 0xFF708090u, 0xFFA0B0C0u});
    IDirect3DSurface9* source = MakeTarget(16, 8, D3DFMT_X8R8G8B8, 0xFF00FF00u);
    IDirect3DSurface9* system = nullptr;
    ASSERT_EQ(device_->CreateOffscreenPlainSurface(8, 8, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &system, nullptr), D3D_OK);
    Keep(system);
    D3DLOCKED_RECT locked = {};
    ASSERT_EQ(system->LockRect(&locked, nullptr, 0), D3D_OK);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] = 0xFF0000FFu;
    ASSERT_EQ(system->UnlockRect(), D3D_OK);

    const struct Writer {
        const char* name;
        std::function<void()> write;
    } writers[] = {
        {"a scaled draw",
         [&] {
             Begin2D(back);
             SetMode(Mode::Opaque);
             device_->SetTexture(0, texture);
             DrawQuad(33, 3, 20, 17, 0, 0, 1, 1);
             End2D();
         }},
        {"a partial fill", [&] { const RECT r{40, 20, 50, 30}; device_->ColorFill(back, &r, 0x00FFFF00); }},
        {"a scissored clear",
         [&] {
             device_->SetRenderTarget(0, back);
             const RECT r{5, 25, 30, 31};
             device_->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
             device_->SetScissorRect(&r);
             device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00FF00FF, 0, 0);
             device_->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
         }},
        {"a surface update", [&] { const POINT at{50, 2}; device_->UpdateSurface(system, nullptr, back, &at); }},
        {"a surface stretch", [&] { const RECT to{1, 1, 9, 21}; device_->StretchRect(source, nullptr, back, &to, D3DTEXF_NONE); }},
    };
    auto windowMatches = [&](const std::vector<uint32_t>& expected) {
        int wrong = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x)
                wrong += WindowPixel(window, x, y) != expected[size_t(y) * 64 + x];
        return wrong;
    };
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.name);
        ASSERT_EQ(device_->ColorFill(back, nullptr, 0x00202020), D3D_OK);
        ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        w.write();
        const std::vector<uint32_t> written = Read(back);
        EXPECT_NE(written, std::vector<uint32_t>(written.size(), 0xFF202020u)); // it wrote something
        ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        EXPECT_EQ(windowMatches(written), 0);
        ASSERT_EQ(device_->ColorFill(back, nullptr, 0x00202020), D3D_OK);
        EXPECT_EQ(Read(back), std::vector<uint32_t>(written.size(), 0xFF202020u));
        ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        EXPECT_EQ(windowMatches(std::vector<uint32_t>(written.size(), 0xFF202020u)), 0);
    }
}

// Where a renderer is named, it scales a part of the back buffer onto a rectangle of the window
// and blacks out the rest (here SDL falls back from the named renderer to its software one);
// without one the call is refused and nothing is presented.
TEST_F(WindowPresentTest, ANamedRendererScalesThePresentedPartOntoTheWindow)
{
    struct HintGuard {
        ~HintGuard() { SDL_ResetHint(SDL_HINT_RENDER_DRIVER); }
    } restoreHint;
    UseBackBuffer(64, 32);
    IDirect3DSurface9* back = BackBuffer();
    const RECT picture{0, 0, 16, 8}, source{0, 0, 16, 16}, dest{16, 0, 48, 32};
    ASSERT_EQ(device_->ColorFill(back, nullptr, 0x000000FF), D3D_OK); // outside the source: not shown
    ASSERT_EQ(device_->ColorFill(back, &picture, 0x00E00000), D3D_OK);
    EXPECT_FALSE(platform::d3d9::PresentScalesInWindow(device_));
    EXPECT_EQ(platform::d3d9::PresentScaled(device_, source, dest), D3DERR_INVALIDCALL);

    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    ASSERT_TRUE(platform::d3d9::PresentScalesInWindow(device_));
    const RECT outside{0, 0, 65, 16};
    EXPECT_EQ(platform::d3d9::PresentScaled(device_, outside, dest), D3DERR_INVALIDCALL);
    ASSERT_EQ(platform::d3d9::PresentScaled(device_, source, dest), D3D_OK);
    EXPECT_EQ(WindowPixel(window, 20, 4), 0xFFE00000u);  // the picture, twice its size
    EXPECT_EQ(WindowPixel(window, 46, 14), 0xFFE00000u);
    EXPECT_EQ(WindowPixel(window, 30, 24), 0xFF0000FFu); // the source's lower half
    EXPECT_EQ(WindowPixel(window, 8, 16), 0xFF000000u);  // the bars
    EXPECT_EQ(WindowPixel(window, 56, 16), 0xFF000000u);
}
