#pragma once
// Shared by the software-device tests: a device on a stand-in window handle, textures and
// render targets filled from pixel vectors, read-back through GetRenderTargetData, and the
// 2D set-up the graphics layer sends (pixel projection, default states, blend modes).
#include "platform/d3d9/D3D9.h"
#include "platform/d3d9/TestControls.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace d3d9test {

// A window handle the window stand-in does not know: presents stay in memory.
HWND FakeWindow();

constexpr uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// Channel-wise comparison with a tolerance, printing both values in hex on failure.
::testing::AssertionResult NearPixel(uint32_t actual, uint32_t expected, int tolerance);

// The blend set-ups of the graphics layer, by draw mode.
enum class Mode { Normal, Additive, Subtract, StraightAlpha, Opaque };
const char* ModeName(Mode mode);

struct TexVertex {
    float x, y, z;
    uint32_t diffuse;
    float u, v;
};

struct DualVertex {
    float x, y, z;
    uint32_t diffuse;
    float u, v, su, sv;
};

class DeviceFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Replaces the fixture's device by one with a back buffer of that size.
    void CreateDevice(UINT width, UINT height);
    // Kept alive until the end of the test.
    template <class T>
    T* Keep(T* object)
    {
        if (object)
            owned_.push_back(object);
        return object;
    }

    IDirect3DTexture9* MakeTexture(int width, int height, const std::vector<uint32_t>& pixels);
    IDirect3DSurface9* MakeTarget(int width, int height, D3DFORMAT format = D3DFMT_A8R8G8B8, uint32_t fill = 0);
    std::vector<uint32_t> Read(IDirect3DSurface9* target);
    IDirect3DSurface9* BackBuffer();

    // SetRenderTarget, the pixel projection for an image of imageWidth x imageHeight drawn into
    // the target (as the graphics layer computes it), the default states, and BeginScene.
    void Begin2D(IDirect3DSurface9* target, int imageWidth = 0, int imageHeight = 0);
    void End2D();
    void SetMode(Mode mode);
    // A textured quad in the graphics layer's form: corners shifted by -0.5, strip order
    // top-left, bottom-left, top-right, bottom-right.
    void DrawQuad(float x, float y, float w, float h, float u0, float v0, float u1, float v1,
                  uint32_t diffuse = 0xFFFFFFFFu);
    // The same quad as an indexed triangle list (a sprite batch of one).
    void DrawQuadIndexed(float x, float y, float w, float h, float u0, float v0, float u1, float v1,
                         uint32_t diffuse = 0xFFFFFFFFu);
    // The same quad as two separate triangles (never the rectangle path).
    void DrawQuadAsTriangles(float x, float y, float w, float h, float u0, float v0, float u1, float v1,
                             uint32_t diffuse = 0xFFFFFFFFu);

    IDirect3D9* d3d_ = nullptr;
    IDirect3DDevice9* device_ = nullptr;

private:
    std::vector<IUnknown*> owned_;
};

} // namespace d3d9test
