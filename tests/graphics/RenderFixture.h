#pragma once
// Shared by the device-layer tests: an application object (constructor only), a device
// layer on the software device, images made from pixel vectors, and read-back of any
// image's surface straight from the device.
#include "framework/ZarnAppBase.h"
#include "graphics/D3DInterface.h"
#include "graphics/Image.h"
#include "platform/d3d9/TestControls.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace rendertest {

constexpr uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// Each channel of actual within tolerance of expected's.
::testing::AssertionResult NearPixel(uint32_t actual, uint32_t expected, int tolerance);

// Pixels whose every value differs, opaque, so a misplaced texel shows.
std::vector<uint32_t> Pattern(int width, int height, uint32_t seed = 0);

// A window handle the window stand-in does not know: the device presents into memory.
HWND FakeWindow();

// Writes the top-left width x height pixels of a screen read back (800 pixels a row) to a
// PNG file, for looking at a test's frame.
bool WriteScreenPicture(const std::string& path, const std::vector<uint32_t>& screen, int width, int height);

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A captioned window whose client area is width x height, then Init windowed.
    D3DInitResult InitWindowed(int width, int height, bool stretch = false);
    // Full screen on the fake window handle.
    D3DInitResult InitFullScreen(bool stretch = false);
    // Cleanup then Init again in the last mode.
    D3DInitResult Recreate();

    // An image owned by the fixture (deleted before the device layer).
    Image* NewImage(int width, int height, const std::vector<uint32_t>& pixels, bool premultiply = false);
    Image* NewRenderTarget(int width, int height);

    // The surface's pixels as the device holds them (width x height of the surface).
    std::vector<uint32_t> ReadSurface(IDirect3DSurface9* surface, int* width = nullptr, int* height = nullptr);
    // The top-left width x height pixels of the image's surface.
    std::vector<uint32_t> ReadImage(Image* image);
    std::vector<uint32_t> ReadScreen() { return ReadImage(d3d->screenImage); }
    // Fills the whole screen image with one colour through the device.
    void FillScreen(uint32_t colour);
    // The screen's left half (x below 400) in one colour, its right half in another.
    void FillHalves(uint32_t left, uint32_t right);

    platform::d3d9::StateCallCounts Counts();
    void ResetCounts();

    ZarnAppBase* app = nullptr;
    D3DInterface* d3d = nullptr;
    HWND window = nullptr;
    bool lastWindowed = true;
    bool lastStretch = false;
    std::vector<std::unique_ptr<Image>> owned;
};

} // namespace rendertest
