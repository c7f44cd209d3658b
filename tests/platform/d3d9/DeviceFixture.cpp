/*
 * Gives each test its own Direct3D 9 device plus helpers to fill textures and targets, draw quads
 * and read pixels back. SetUp resets the test controls and makes a 64 x 64 device; a test then
 * picks a target, calls Begin2D, binds a texture, draws, calls End2D and compares the vector from
 * Read. Begin2D has to come before the quads, which rely on its projection and vertex format, and
 * before texture binding, since it unbinds both stages. Objects handed to Keep are released in
 * TearDown ahead of the device.
 */
#include "tests/platform/d3d9/DeviceFixture.h"

#include "platform/d3dx9/D3DX9.h"

#include <cstdio>
#include <cstring>

namespace d3d9test {

HWND FakeWindow()
{
    return reinterpret_cast<HWND>(uintptr_t(0x5150));
}

::testing::AssertionResult NearPixel(uint32_t actual, uint32_t expected, int tolerance)
{
    // Works byte by byte, so a difference in one channel cannot borrow from its neighbour. With
    // tolerance 1, 0x80402010 against 0x80422010 fails at shift 16, where 0x40 and 0x42 differ by
    // 2. The channels are signed ints because either difference may be negative.
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = int((actual >> shift) & 0xFF), e = int((expected >> shift) & 0xFF);
        if (a - e > tolerance || e - a > tolerance) {
            char text[96];
            std::snprintf(text, sizeof text, "got %08x, expected %08x (+-%d)", actual, expected, tolerance);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

const char* ModeName(Mode mode)
{
    switch (mode) {
    case Mode::Normal:
        return "normal";
    case Mode::Additive:
        return "additive";
    case Mode::Subtract:
        return "subtract";
    case Mode::StraightAlpha:
        return "straight alpha";
    case Mode::Opaque:
        return "opaque";
    }
    return "?";
}

// A fatal failure here, also one inside CreateDevice, makes GoogleTest skip the test body but
// still run TearDown, which is why TearDown checks both pointers.
void DeviceFixture::SetUp()
{
    platform::d3d9::ResetTestControls();
    d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d_, nullptr);
    CreateDevice(64, 64);
}

void DeviceFixture::TearDown()
{
    // Newest first, so an object goes before those it may have been built from.
    for (auto it = owned_.rbegin(); it != owned_.rend(); ++it)
        (*it)->Release();
    owned_.clear();
    if (device_) {
        // Zero means that the test left no reference to the device behind.
        EXPECT_EQ(device_->Release(), 0u);
    }
    if (d3d_)
        d3d_->Release();
    platform::d3d9::ResetTestControls();
}

void DeviceFixture::CreateDevice(UINT width, UINT height)
{
    if (device_)
        device_->Release();
    // Cleared before the new attempt, so a failed creation leaves null and not a released pointer
    // for TearDown. Objects already in owned_ stay there and are still released at the end of the
    // test.
    device_ = nullptr;
    D3DPRESENT_PARAMETERS p = {};
    // The size must be given: with a handle that belongs to no window there is nothing to derive
    // it from.
    p.BackBufferWidth = width;
    p.BackBufferHeight = height;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.BackBufferCount = 1;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.hDeviceWindow = FakeWindow();
    p.Windowed = TRUE;
    ASSERT_EQ(d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, FakeWindow(),
                                 D3DCREATE_MULTITHREADED | D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device_),
              D3D_OK);
}

// Expects at least width * height pixels in row order, each 0xAARRGGBB; the length is not checked.
// Returns null when creation fails.
IDirect3DTexture9* DeviceFixture::MakeTexture(int width, int height, const std::vector<uint32_t>& pixels)
{
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(device_->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
              D3D_OK);
    if (!texture)
        return nullptr;
    D3DLOCKED_RECT locked = {};
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_DISCARD), D3D_OK);
    // Copies row by row because Pitch counts bytes and may exceed width * 4, while the source rows
    // are packed and counted in pixels.
    for (int y = 0; y < height; ++y)
        std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, pixels.data() + y * width,
                    size_t(width) * 4);
    EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
    return Keep(texture);
}

IDirect3DSurface9* DeviceFixture::MakeTarget(int width, int height, D3DFORMAT format, uint32_t fill)
{
    IDirect3DSurface9* surface = nullptr;
    // The target is not lockable, so its pixels are reached through the copy that Read makes.
    EXPECT_EQ(device_->CreateRenderTarget(width, height, format, D3DMULTISAMPLE_NONE, 0, FALSE, &surface, nullptr),
              D3D_OK);
    if (surface) {
        EXPECT_EQ(device_->ColorFill(surface, nullptr, fill), D3D_OK);
    }
    return Keep(surface);
}

// Returns packed rows, so pixel (3, 2) of a 64-wide target is element 2 * 64 + 3 = 131. Assumes
// four bytes per pixel. The result is empty if the system-memory surface cannot be made.
std::vector<uint32_t> DeviceFixture::Read(IDirect3DSurface9* target)
{
    D3DSURFACE_DESC desc = {};
    EXPECT_EQ(target->GetDesc(&desc), D3D_OK);
    IDirect3DSurface9* copy = nullptr;
    // GetRenderTargetData needs a system-memory surface of the same size and format as the target.
    EXPECT_EQ(device_->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                   nullptr),
              D3D_OK);
    std::vector<uint32_t> pixels;
    if (!copy)
        return pixels;
    EXPECT_EQ(device_->GetRenderTargetData(target, copy), D3D_OK);
    D3DLOCKED_RECT locked = {};
    EXPECT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    pixels.resize(size_t(desc.Width) * desc.Height);
    for (UINT y = 0; y < desc.Height; ++y)
        std::memcpy(pixels.data() + y * desc.Width, static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch,
                    desc.Width * 4);
    copy->UnlockRect();
    copy->Release();
    return pixels;
}

IDirect3DSurface9* DeviceFixture::BackBuffer()
{
    IDirect3DSurface9* surface = nullptr;
    EXPECT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface), D3D_OK);
    // GetBackBuffer adds a reference, so each call hands one more to Keep.
    return Keep(surface);
}

void DeviceFixture::Begin2D(IDirect3DSurface9* target, int imageWidth, int imageHeight)
{
    D3DSURFACE_DESC desc = {};
    ASSERT_EQ(target->GetDesc(&desc), D3D_OK);
    // Zero selects the target's own size.
    const float W = float(imageWidth ? imageWidth : int(desc.Width));
    const float H = float(imageHeight ? imageHeight : int(desc.Height));
    const float SW = float(desc.Width), SH = float(desc.Height);
    // Also resets the viewport to the whole new target.
    ASSERT_EQ(device_->SetRenderTarget(0, target), D3D_OK);
    D3DXMATRIX p, t, projection, identity(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    // Puts (0, 0) at the target's top left and (SW, SH) at its bottom right, one unit per pixel,
    // whatever the image size. The translation places the image at depth 2W, where the near-plane
    // bounds grow by 2W. For a 32-wide image in a 64-wide target, -0.25 to 0.75 becomes -16 to 48,
    // and undoing the shift by -16 gives 0 to 64.
    D3DXMatrixPerspectiveOffCenterLH(&p, -0.25f, 0.25f * (2 * SW - W) / W, 0.25f * (2 * SH - H) / W, -0.25f * H / W,
                                     1.0f, 4.0f * W);
    D3DXMatrixTranslation(&t, -W / 2, -H / 2, 2 * W);
    // Row vectors: the translation applies first, then the perspective. Both sit in the
    // projection, so world and view stay identity.
    D3DXMatrixMultiply(&projection, &t, &p);
    device_->SetTransform(D3DTS_PROJECTION, &projection);
    device_->SetTransform(D3DTS_WORLD, &identity);
    device_->SetTransform(D3DTS_VIEW, &identity);
    // The graphics layer's default states.
    for (DWORD s = 0; s < 2; ++s) {
        device_->SetSamplerState(s, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        device_->SetSamplerState(s, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        device_->SetSamplerState(s, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
        device_->SetSamplerState(s, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        device_->SetSamplerState(s, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
        device_->SetTexture(s, nullptr);
    }
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device_->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    device_->SetTextureStageState(1, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
    device_->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device_->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device_->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device_->SetRenderState(D3DRS_DITHERENABLE, FALSE);
    device_->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
    device_->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    // The quads wind counterclockwise on screen, which Direct3D's default cull mode would drop.
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    // Matches TexVertex field by field; DualVertex has a second coordinate pair and needs another
    // format.
    device_->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    SetMode(Mode::Normal);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
}

void DeviceFixture::End2D()
{
    EXPECT_EQ(device_->EndScene(), D3D_OK);
}

void DeviceFixture::SetMode(Mode mode)
{
    IDirect3DDevice9* d = device_;
    // Sets the shared states first, so nothing from an earlier Subtract, StraightAlpha or Opaque
    // leaks into the next mode.
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    d->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, FALSE);
    d->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    switch (mode) {
    case Mode::Normal:
        // Premultiplied source: 0x80400000 over 0xFF0000FF gives about 0xFF40007F.
        d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
        d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        break;
    case Mode::Additive:
        d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
        d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
        break;
    case Mode::Subtract:
        // Target minus source, clamped at zero. Alpha is subtracted too, so an opaque source
        // leaves alpha 0.
        d->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_REVSUBTRACT);
        d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
        d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
        break;
    case Mode::StraightAlpha:
        d->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, TRUE);
        d->SetRenderState(D3DRS_BLENDOPALPHA, D3DBLENDOP_ADD);
        d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        // Alpha has its own factor because SRCALPHA would square it: 0x80 over an empty target
        // stays 0x80 instead of becoming about 0x40.
        d->SetRenderState(D3DRS_SRCBLENDALPHA, D3DBLEND_ONE);
        d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        d->SetRenderState(D3DRS_DESTBLENDALPHA, D3DBLEND_INVSRCALPHA);
        break;
    case Mode::Opaque:
        d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        break;
    }
}

static void QuadCorners(TexVertex v[4], float x, float y, float w, float h, float u0, float v0, float u1, float v1,
                        uint32_t diffuse)
{
    // Direct3D 9 has pixel centres at whole coordinates. With x = 0 and w = 4 the quad spans -0.5
    // to 3.5, covers pixels 0 to 3 and samples a 4-texel row at its texel centres.
    const float x0 = x - 0.5f, y0 = y - 0.5f, x1 = x0 + w, y1 = y0 + h;
    v[0] = {x0, y0, 0, diffuse, u0, v0};
    v[1] = {x0, y1, 0, diffuse, u0, v1};
    v[2] = {x1, y0, 0, diffuse, u1, v0};
    v[3] = {x1, y1, 0, diffuse, u1, v1};
}

void DeviceFixture::DrawQuad(float x, float y, float w, float h, float u0, float v0, float u1, float v1,
                             uint32_t diffuse)
{
    TexVertex v[4];
    QuadCorners(v, x, y, w, h, u0, v0, u1, v1, diffuse);
    EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(TexVertex)), D3D_OK);
}

void DeviceFixture::DrawQuadIndexed(float x, float y, float w, float h, float u0, float v0, float u1, float v1,
                                    uint32_t diffuse)
{
    TexVertex v[4];
    QuadCorners(v, x, y, w, h, u0, v0, u1, v1, diffuse);
    // Splits the quad along the same diagonal as the strip, with both triangles wound alike.
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    EXPECT_EQ(device_->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, indices, D3DFMT_INDEX16, v,
                                              sizeof(TexVertex)),
              D3D_OK);
}

void DeviceFixture::DrawQuadAsTriangles(float x, float y, float w, float h, float u0, float v0, float u1, float v1,
                                        uint32_t diffuse)
{
    TexVertex c[4];
    QuadCorners(c, x, y, w, h, u0, v0, u1, v1, diffuse);
    const TexVertex list[6] = {c[0], c[1], c[2], c[2], c[1], c[3]};
    EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, list, sizeof(TexVertex)), D3D_OK);
}

} // namespace d3d9test
