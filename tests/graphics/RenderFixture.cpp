/*
 * Gives device tests a fresh application object and device layer, ways to make images, and
 * read-back of what was drawn. SetUp links the two objects, but a test must call InitWindowed or
 * InitFullScreen before it uses the device. Read-back goes through ReadSurface, which copies a
 * surface to system memory under the device lock; ReadImage crops that copy to the image's size.
 * TearDown deletes the images, then the device layer, then the application.
 */
#include "tests/graphics/RenderFixture.h"

#include "graphics/ImageData.h"
#include "graphics/PngFile.h"
#include "platform/win32/Messages.h"
#include "platform/win32/Window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace rendertest {

// Red follows x and green follows 3y, both modulo 256, and blue tells apart the 256-pixel blocks
// in which they repeat. With seed 0, the pixel at x = 300, y = 2 is 0xFF2C0601: 300 & 255 is 44, 2
// * 3 is 6, and 300 >> 8 is 1. With seed 1 it is 0xFF2D0708.
std::vector<uint32_t> Pattern(int width, int height, uint32_t seed)
{
    std::vector<uint32_t> pixels((size_t)width * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[(size_t)y * width + x] = Argb(255, (x + seed) & 0xFF, (y * 3 + seed) & 0xFF, ((x >> 8) + (y >> 8) * 16 + seed * 7) & 0xFF);
    return pixels;
}

::testing::AssertionResult NearPixel(uint32_t actual, uint32_t expected, int tolerance)
{
    // Channels are compared one by one as signed numbers, so a borrow cannot pass from one to the
    // next. A difference equal to the tolerance still passes.
    for (int shift : {24, 16, 8, 0}) {
        const int a = static_cast<int>((actual >> shift) & 0xFF);
        const int e = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - e) > tolerance) {
            char text[64];
            std::snprintf(text, sizeof text, "0x%08x is not near 0x%08x", actual, expected);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

bool WriteScreenPicture(const std::string& path, const std::vector<uint32_t>& screen, int width, int height)
{
    ImageData picture;
    picture.width = width;
    picture.height = height;
    picture.bits = AllocateImageBits(width, height);
    // Source rows are 800 pixels apart whatever width is asked for, while the picture's rows are
    // packed: with width 100, row 2 goes from index 1600 to index 200. Width may be at most 800,
    // and the screen vector must reach the end of the last row copied.
    for (int y = 0; y < height; ++y)
        std::memcpy(picture.bits + (size_t)y * width, screen.data() + (size_t)y * 800, (size_t)width * 4);
    return WritePNGImage(path, &picture);
}

HWND FakeWindow()
{
    // This handle is not stored in the window member, so TearDown does not try to destroy it.
    return reinterpret_cast<HWND>(uintptr_t(0x6160));
}

namespace {

LRESULT TestWindowProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(w, message, wParam, lParam);
}

} // namespace

void RenderTest::SetUp()
{
    // The test controls are shared state outside the fixture, so they are reset before the device
    // layer exists and again after it is gone.
    platform::d3d9::ResetTestControls();
    app = new ZarnAppBase();
    app->width = 800;
    app->height = 600;
    d3d = new D3DInterface(app);
    app->d3dInterface = d3d;
}

void RenderTest::TearDown()
{
    owned.clear();
    // A derived fixture may have deleted the device layer already and set the pointer to null, in
    // which case this does nothing. The application's pointer is cleared before the application
    // itself goes, so its destructor cannot meet a deleted object.
    delete d3d;
    app->d3dInterface = nullptr;
    d3d = nullptr;
    delete app;
    app = nullptr;
    if (window)
        DestroyWindow(window);
    platform::d3d9::ResetTestControls();
}

D3DInitResult RenderTest::InitWindowed(int width, int height, bool stretch)
{
    // A window class is registered once per process, while a fixture is built for each test, hence
    // the static flag. A failed registration leaves it false and is tried again.
    static bool registered = false;
    if (!registered) {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = TestWindowProc;
        wc.lpszClassName = L"RenderTestWindow";
        registered = RegisterClassW(&wc) != 0;
    }
    const DWORD style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    RECT outer{0, 0, width, height};
    // Grows the wanted client area by the caption and borders. The left and top edges become
    // negative, so the window's size is right - left and bottom - top. The style must be the one
    // the window is created with.
    AdjustWindowRect(&outer, style, FALSE);
    if (!window)
        window = CreateWindowExW(0, L"RenderTestWindow", L"render test", style, 0, 0, outer.right - outer.left,
                                 outer.bottom - outer.top, nullptr, nullptr, nullptr, nullptr);
    // The mode is remembered for Recreate before Init runs, so it is kept even if Init fails.
    lastWindowed = true;
    lastStretch = stretch;
    return d3d->Init(window, true, stretch);
}

D3DInitResult RenderTest::InitFullScreen(bool stretch)
{
    lastWindowed = false;
    lastStretch = stretch;
    return d3d->Init(FakeWindow(), false, stretch);
}

D3DInitResult RenderTest::Recreate()
{
    d3d->Cleanup();
    return d3d->Init(lastWindowed ? window : FakeWindow(), lastWindowed, lastStretch);
}

Image* RenderTest::NewImage(int width, int height, const std::vector<uint32_t>& pixels, bool premultiply)
{
    // The fixture owns the image, and the returned pointer is good until TearDown. Growing the
    // vector moves the unique_ptrs and not the images, so earlier pointers hold.
    owned.push_back(std::make_unique<Image>(false));
    Image* image = owned.back().get();
    // Just the data pointer is passed on, so the vector must hold at least width * height pixels.
    image->SetBits(pixels.data(), width, height, premultiply);
    return image;
}

Image* RenderTest::NewRenderTarget(int width, int height)
{
    owned.push_back(std::make_unique<Image>(true));
    Image* image = owned.back().get();
    image->Create(width, height);
    return image;
}

std::vector<uint32_t> RenderTest::ReadSurface(IDirect3DSurface9* surface, int* width, int* height)
{
    std::vector<uint32_t> pixels;
    D3DSURFACE_DESC desc{};
    if (!surface || FAILED(surface->GetDesc(&desc)))
        return pixels;
    ScopedLock hold(d3d->deviceLock);
    // The scene is closed first so that the drawing in it is finished before the surface is
    // copied.
    d3d->EndScene();
    IDirect3DSurface9* copy = nullptr;
    // GetRenderTargetData needs a system-memory surface of the same size and format as its source,
    // so the description is taken from the surface.
    if (FAILED(d3d->device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                                        &copy, nullptr)))
        return pixels;
    if (SUCCEEDED(d3d->device->GetRenderTargetData(surface, copy))) {
        D3DLOCKED_RECT locked{};
        if (SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
            pixels.resize((size_t)desc.Width * desc.Height);
            // Rows are copied singly because the pitch may be more than width * 4 bytes. The
            // surface is taken to have 4 bytes a pixel.
            for (UINT y = 0; y < desc.Height; ++y)
                std::memcpy(&pixels[(size_t)y * desc.Width], static_cast<uint8_t*>(locked.pBits) + (size_t)y * locked.Pitch,
                            desc.Width * 4);
            copy->UnlockRect();
        }
    }
    copy->Release();
    // The size is reported even if the copy failed and the vector is empty; after an early return
    // it is left untouched.
    if (width)
        *width = (int)desc.Width;
    if (height)
        *height = (int)desc.Height;
    return pixels;
}

std::vector<uint32_t> RenderTest::ReadImage(Image* image)
{
    int w = 0, h = 0;
    std::vector<uint32_t> all = ReadSurface(image->surface, &w, &h);
    std::vector<uint32_t> out;
    if (all.empty())
        return out;
    // The surface may be larger than the image, so rows are found with the surface's width: for a
    // 100-pixel image on a 256-pixel surface, row 1 starts at index 256. The bounds also cover a
    // surface smaller than the image.
    for (int y = 0; y < image->height && y < h; ++y)
        for (int x = 0; x < image->width && x < w; ++x)
            out.push_back(all[(size_t)y * w + x]);
    return out;
}

void RenderTest::FillScreen(uint32_t colour)
{
    ScopedLock hold(d3d->deviceLock);
    d3d->device->ColorFill(d3d->screenImage->GetSurface(), nullptr, colour);
}

void RenderTest::FillHalves(uint32_t left, uint32_t right)
{
    FillScreen(left);
    ScopedLock hold(d3d->deviceLock);
    // The right and bottom edges are exclusive, so this covers columns 400 to 799 over the colour
    // FillScreen has just laid down.
    const RECT half{400, 0, 800, 600};
    d3d->device->ColorFill(d3d->screenImage->GetSurface(), &half, right);
}

platform::d3d9::StateCallCounts RenderTest::Counts()
{
    platform::d3d9::DeviceStateSnapshot state;
    platform::d3d9::GetDeviceState(d3d->device, &state);
    return state.calls;
}

void RenderTest::ResetCounts()
{
    platform::d3d9::ResetStateCallCounts(d3d->device);
}

} // namespace rendertest
