// Textures, surfaces, locks and the surface operations of the software device.
#include "tests/platform/d3d9/DeviceFixture.h"

#include <cstring>
#include <functional>

using namespace d3d9test;

using SurfaceTest = DeviceFixture;

namespace {

// Builds a test pattern where each entry differs from its neighbours, so a pixel copied from the
// wrong place shows up in a comparison. Alpha is forced to 255 and the sum wraps in 32 bits. With
// seed 0x00102030, entry 0 is 0xFF102030 and entry 1 is 0xFF133537.
std::vector<uint32_t> Ramp(int count, uint32_t seed)
{
    std::vector<uint32_t> v(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        v[i] = (seed + uint32_t(i) * 0x01030507u) | 0xFF000000u;
    return v;
}

} // namespace

TEST_F(SurfaceTest, TextureCreationFollowsTheCaps)
{
    struct Case {
        const char* name;
        // Chooses the caps for the row: true limits textures to powers of two up to 256 by 256,
        // false uses the reset controls.
        bool pow2;
        UINT w, h;
        DWORD usage;
        D3DPOOL pool;
        D3DFORMAT format;
        // Expected outcome. It stands for both the result code and whether a texture pointer comes
        // back.
        bool ok;
    } cases[] = {
        {"managed, any size", false, 301, 75, 0, D3DPOOL_MANAGED, D3DFMT_A8R8G8B8, true},
        {"render target", false, 800, 600, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, D3DFMT_A8R8G8B8, true},
        {"render target outside the default pool", false, 64, 64, D3DUSAGE_RENDERTARGET, D3DPOOL_MANAGED,
         D3DFMT_A8R8G8B8, false},
        {"wider than the maximum", false, 4097, 16, 0, D3DPOOL_MANAGED, D3DFMT_A8R8G8B8, false},
        {"a format that is not offered", false, 16, 16, 0, D3DPOOL_MANAGED, D3DFMT_A4R4G4B4, false},
        {"zero side", false, 0, 16, 0, D3DPOOL_MANAGED, D3DFMT_A8R8G8B8, false},
        {"power of two on small caps", true, 256, 64, 0, D3DPOOL_MANAGED, D3DFMT_A8R8G8B8, true},
        {"not a power of two on small caps", true, 300, 64, 0, D3DPOOL_MANAGED, D3DFMT_A8R8G8B8, false},
        {"beyond the small maximum", true, 512, 64, 0, D3DPOOL_MANAGED, D3DFMT_A8R8G8B8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.pow2)
            platform::d3d9::SetPow2TextureCaps(256, 256);
        else
            platform::d3d9::ResetTestControls();
        CreateDevice(16, 16); // the caps are read when the device is made
        // Starts as null on each pass, so the pointer check below also shows that a refused call
        // hands out nothing.
        IDirect3DTexture9* texture = nullptr;
        const HRESULT hr = device_->CreateTexture(c.w, c.h, 1, c.usage, c.format, c.pool, &texture, nullptr);
        EXPECT_EQ(SUCCEEDED(hr), c.ok);
        EXPECT_EQ(texture != nullptr, c.ok);
        // A refused row has no object to describe, so only successful rows reach the description
        // checks.
        if (!texture)
            continue;
        D3DSURFACE_DESC desc = {};
        ASSERT_EQ(texture->GetLevelDesc(0, &desc), D3D_OK);
        EXPECT_EQ(desc.Width, c.w);
        EXPECT_EQ(desc.Height, c.h);
        EXPECT_EQ(desc.Format, c.format);
        EXPECT_EQ(desc.Pool, c.pool);
        // A count of 0 shows that the test held the last reference. The texture has to go here,
        // because the next pass makes another device.
        EXPECT_EQ(texture->Release(), 0u);
    }
}

TEST_F(SurfaceTest, LocksGiveRowsWithAPitchAndRefuseWhatDirect3DRefuses)
{
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device_->CreateTexture(301, 5, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    Keep(texture);
    D3DLOCKED_RECT whole = {};
    ASSERT_EQ(texture->LockRect(0, &whole, nullptr, D3DLOCK_DISCARD), D3D_OK);
    EXPECT_GT(whole.Pitch, 301 * 4); // rows are padded: callers must step by the pitch
    // Rows are addressed as uint32_t below, so the pitch must be a whole number of pixels.
    EXPECT_EQ(whole.Pitch % 4, 0);
    // Each pixel stores its own position as y * 1000 + x. As x stays below 301, no two pixels
    // share a value, and the partial lock further down can tell exactly where it points.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 301; ++x)
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(whole.pBits) + y * whole.Pitch)[x] = uint32_t(y * 1000 + x);
    D3DLOCKED_RECT again = {};
    EXPECT_EQ(texture->LockRect(0, &again, nullptr, 0), D3DERR_INVALIDCALL); // already locked
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    // Locks and unlocks must pair up: the one lock was already given back, so a second unlock is
    // refused.
    EXPECT_EQ(texture->UnlockRect(0), D3DERR_INVALIDCALL);

    // Right and bottom are exclusive: this covers columns 10 to 19 of rows 2 and 3.
    const RECT part = {10, 2, 20, 4};
    D3DLOCKED_RECT sub = {};
    ASSERT_EQ(texture->LockRect(0, &sub, &part, D3DLOCK_READONLY), D3D_OK);
    // pBits points at the corner of the locked rectangle, not of the texture: column 10 of row 2
    // holds 2 * 1000 + 10 = 2010.
    EXPECT_EQ(static_cast<uint32_t*>(sub.pBits)[0], 2010u);
    // One pitch further is the next texture row, even for a partial lock. Row 3, column 10 + 3 =
    // 13 holds 3013.
    EXPECT_EQ(reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(sub.pBits) + sub.Pitch)[3], 3013u);
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    // The texture is 301 wide, so a right edge of 302 is one column too far. The rectangle is
    // refused rather than clipped.
    const RECT outside = {300, 0, 302, 1};
    EXPECT_EQ(texture->LockRect(0, &sub, &outside, 0), D3DERR_INVALIDCALL);
    // The texture was created with one level, so level 1 does not exist.
    EXPECT_EQ(texture->LockRect(1, &sub, nullptr, 0), D3DERR_INVALIDCALL);

    // Render targets live on the device: no lock.
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(device_->CreateTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target,
                                     nullptr),
              D3D_OK);
    Keep(target);
    EXPECT_EQ(target->LockRect(0, &sub, nullptr, D3DLOCK_READONLY), D3DERR_INVALIDCALL);
    EXPECT_EQ(BackBuffer()->LockRect(&sub, nullptr, 0), D3DERR_INVALIDCALL);
}

// Follows one reference count through the texture, its level surface and the device. The texture
// is not passed to Keep, because the test gives back its references itself and checks the count at
// each step.
TEST_F(SurfaceTest, ALevelSurfaceSharesTheTexturesReferences)
{
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device_->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture,
                                     nullptr),
              D3D_OK);
    IDirect3DSurface9* level = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &level), D3D_OK);
    // Creation gave one reference and GetSurfaceLevel added another to the same count, so this
    // AddRef makes three.
    EXPECT_EQ(texture->AddRef(), 3u);
    EXPECT_EQ(texture->Release(), 2u);
    // The texture goes on living through its level, and the device keeps what it is given.
    EXPECT_EQ(texture->Release(), 1u);
    // The device adds its own reference to the bound target. That is why the count is still 1
    // after the test releases the level on the next line.
    ASSERT_EQ(device_->SetRenderTarget(0, level), D3D_OK);
    EXPECT_EQ(level->Release(), 1u);
    // The level pointer is usable here only because the device still holds the surface. Unbinding
    // it before this call would leave the pointer dangling.
    ASSERT_EQ(device_->ColorFill(level, nullptr, 0x11223344), D3D_OK);
    ASSERT_EQ(device_->SetRenderTarget(0, BackBuffer()), D3D_OK); // the last reference goes here
}

TEST_F(SurfaceTest, SurfaceOperationsCopyFillAndConvert)
{
    // Source picture of 8 by 4 pixels, row after row: pixel (x, y) is at index y * 8 + x. The
    // later comparisons trace back to this array.
    const std::vector<uint32_t> pixels = Ramp(8 * 4, 0x00102030);
    IDirect3DSurface9* staging = nullptr;
    ASSERT_EQ(device_->CreateOffscreenPlainSurface(8, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &staging, nullptr), D3D_OK);
    Keep(staging);
    D3DLOCKED_RECT locked = {};
    ASSERT_EQ(staging->LockRect(&locked, nullptr, D3DLOCK_DISCARD), D3D_OK);
    // Copies row by row, since the surface may have a longer pitch than the 8 * 4 = 32 bytes of
    // pixels in a row.
    for (int y = 0; y < 4; ++y)
        std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, &pixels[y * 8], 32);
    ASSERT_EQ(staging->UnlockRect(), D3D_OK);

    // UpdateSurface: system memory to a render target, at a point.
    IDirect3DSurface9* target = MakeTarget(12, 6);
    // Takes a patch of 4 by 2 pixels from (2, 1). With the destination point (7, 3) it lands on
    // columns 7 to 10 of rows 3 and 4.
    const RECT part = {2, 1, 6, 3};
    const POINT at = {7, 3};
    ASSERT_EQ(device_->UpdateSurface(staging, &part, target, &at), D3D_OK);
    std::vector<uint32_t> got = Read(target);
    // The index on each side is row * width + column, with widths 12 and 8. The first pixel of the
    // patch compares got[3 * 12 + 7 = 43] with pixels[1 * 8 + 2 = 10].
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(got[(3 + y) * 12 + 7 + x], pixels[(1 + y) * 8 + 2 + x]);
    // A pixel outside the patch keeps the zero the target started with.
    EXPECT_EQ(got[0], 0u);

    // StretchRect: an exact copy at equal sizes, nearest pixels when scaled.
    IDirect3DSurface9* copy = MakeTarget(12, 6);
    // The patch that UpdateSurface just placed is now the source, so the expected values still
    // come from the same part of the source picture.
    const RECT from = {7, 3, 11, 5};
    const RECT to = {0, 0, 4, 2};
    ASSERT_EQ(device_->StretchRect(target, &from, copy, &to, D3DTEXF_NONE), D3D_OK);
    // Twice the patch size in both directions. It starts at column 4, so it does not overwrite the
    // unscaled copy in columns 0 to 3, and one read can check both.
    const RECT wide = {4, 0, 12, 4};
    ASSERT_EQ(device_->StretchRect(target, &from, copy, &wide, D3DTEXF_NONE), D3D_OK);
    got = Read(copy);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(got[y * 12 + x], pixels[(1 + y) * 8 + 2 + x]);
    // Doubling repeats each source pixel in a 2 by 2 block, hence the integer halves. At x = 5, y
    // = 3 the source is column 2 + 2, row 1 + 1 of the picture, which is pixels[20].
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(got[y * 12 + 4 + x], pixels[(1 + y / 2) * 8 + 2 + x / 2]) << x << "," << y;
    // The one-texel edge repeat of texture pieces: a column onto a column.
    const RECT column = {7, 3, 8, 5};
    // Rows 4 and 5 lie below both earlier copies, so the column is written to untouched pixels.
    const RECT edge = {11, 4, 12, 6};
    ASSERT_EQ(device_->StretchRect(target, &column, copy, &edge, D3DTEXF_NONE), D3D_OK);
    got = Read(copy);
    EXPECT_EQ(got[4 * 12 + 11], pixels[1 * 8 + 2]);
    EXPECT_EQ(got[5 * 12 + 11], pixels[2 * 8 + 2]);

    // ColorFill of a rectangle; an X8R8G8B8 surface holds alpha 255 whatever is written.
    const RECT fill = {1, 1, 3, 2};
    ASSERT_EQ(device_->ColorFill(copy, &fill, 0x00ABCDEF), D3D_OK);
    got = Read(copy);
    // This surface has an alpha channel, so the alpha of 0 is stored as given, unlike the X8R8G8B8
    // surface below.
    EXPECT_EQ(got[1 * 12 + 1], 0x00ABCDEFu);
    EXPECT_EQ(got[1 * 12 + 2], 0x00ABCDEFu);
    // Column 3 is the first one past the fill. It still holds patch pixel (3, 1), which is
    // pixels[2 * 8 + 2 + 3 = 21].
    EXPECT_EQ(got[1 * 12 + 3], pixels[2 * 8 + 2 + 3]); // outside the fill: the copy of row 1
    IDirect3DSurface9* opaque = MakeTarget(4, 4, D3DFMT_X8R8G8B8, 0x00123456);
    for (uint32_t p : Read(opaque))
        EXPECT_EQ(p, 0xFF123456u);
}

TEST_F(SurfaceTest, SurfaceOperationsRefuseWrongPoolsSizesAndRectangles)
{
    // The sizes matter to the table: a matches the system surface at 8 by 8, while b is only half
    // as high. This makes b the wrong size both for reading back into the system surface and for
    // receiving all of it.
    IDirect3DSurface9* a = MakeTarget(8, 8);
    IDirect3DSurface9* b = MakeTarget(8, 4);
    IDirect3DSurface9* system = nullptr;
    ASSERT_EQ(device_->CreateOffscreenPlainSurface(8, 8, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &system, nullptr), D3D_OK);
    Keep(system);
    // The right edge of 9 passes the width of 8 by one column.
    const RECT outside = {4, 4, 9, 6};
    // Left equals right, so the rectangle has no area although it lies within the surface.
    const RECT empty = {2, 2, 2, 5};
    struct Case {
        const char* name;
        // The lambdas capture the surfaces and rectangles by reference and run only in the loop
        // below, so those locals must outlive the table.
        std::function<HRESULT()> call;
    } cases[] = {
        {"StretchRect onto itself", [&] { return device_->StretchRect(a, nullptr, a, nullptr, D3DTEXF_NONE); }},
        {"StretchRect from system memory",
         [&] { return device_->StretchRect(system, nullptr, a, nullptr, D3DTEXF_NONE); }},
        {"StretchRect outside the source", [&] { return device_->StretchRect(a, &outside, b, nullptr, D3DTEXF_NONE); }},
        {"StretchRect of nothing", [&] { return device_->StretchRect(a, &empty, b, nullptr, D3DTEXF_NONE); }},
        {"GetRenderTargetData of another size", [&] { return device_->GetRenderTargetData(b, system); }},
        {"GetRenderTargetData into video memory", [&] { return device_->GetRenderTargetData(a, b); }},
        {"UpdateSurface from video memory", [&] { return device_->UpdateSurface(a, nullptr, b, nullptr); }},
        {"UpdateSurface past the destination", [&] { return device_->UpdateSurface(system, nullptr, b, nullptr); }},
        {"ColorFill of system memory", [&] { return device_->ColorFill(system, nullptr, 0); }},
        {"ColorFill outside", [&] { return device_->ColorFill(a, &outside, 0); }},
        {"SetRenderTarget to a plain surface", [&] { return device_->SetRenderTarget(0, system); }},
        {"SetRenderTarget of a second target", [&] { return device_->SetRenderTarget(1, a); }},
        {"SetRenderTarget to nothing", [&] { return device_->SetRenderTarget(0, nullptr); }},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after one fails, with the name telling
    // which.
    for (const Case& c : cases)
        EXPECT_EQ(c.call(), D3DERR_INVALIDCALL) << c.name;
}

TEST_F(SurfaceTest, ClearIsLimitedToRectanglesViewportAndScissor)
{
    struct Case {
        const char* name;
        // An empty list means no rectangles are passed, and the clear then covers the whole
        // viewport. The values are edges (x1, y1, x2, y2), whereas the viewport is given as
        // position and size.
        std::vector<D3DRECT> rects;
        D3DVIEWPORT9 viewport;
        bool scissorOn;
        RECT scissor;
        // Tells whether the clear should reach a pixel. It is asked only for pixels of the 16 by
        // 16 target, so the rectangle running to 40 needs just its lower bounds.
        std::function<bool(int, int)> cleared;
    } cases[] = {
        {"whole target", {}, {0, 0, 16, 16, 0, 1}, false, {}, [](int, int) { return true; }},
        {"two rectangles, one partly outside",
         {{2, 2, 5, 4}, {12, 12, 40, 40}},
         {0, 0, 16, 16, 0, 1},
         false,
         {},
         [](int x, int y) { return (x >= 2 && x < 5 && y >= 2 && y < 4) || (x >= 12 && y >= 12); }},
        {"inside the viewport", {}, {4, 0, 8, 8, 0, 1}, false, {}, [](int x, int y) { return x >= 4 && x < 12 && y < 8; }},
        {"inside the scissor rectangle",
         {{0, 0, 16, 16}},
         {0, 0, 16, 16, 0, 1},
         true,
         {3, 5, 7, 6},
         [](int x, int y) { return x >= 3 && x < 7 && y == 5; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new target for each row starts with a known colour, so an earlier clear cannot hide a
        // missing one.
        IDirect3DSurface9* target = MakeTarget(16, 16, D3DFMT_A8R8G8B8, 0x01010101);
        ASSERT_EQ(device_->SetRenderTarget(0, target), D3D_OK);
        // Must come after SetRenderTarget, which in Direct3D resets the viewport to the full size
        // of the new target.
        ASSERT_EQ(device_->SetViewport(&c.viewport), D3D_OK);
        device_->SetScissorRect(&c.scissor);
        // The device is shared by all rows, so the scissor switch is set on every pass, off as
        // well as on. Where it is off the rectangle is empty, which shows that it is then ignored.
        device_->SetRenderState(D3DRS_SCISSORTESTENABLE, c.scissorOn);
        // A count of 0 goes with a null pointer in Direct3D, so data() is not passed for an empty
        // vector, where it may be non-null.
        ASSERT_EQ(device_->Clear(DWORD(c.rects.size()), c.rects.empty() ? nullptr : c.rects.data(), D3DCLEAR_TARGET,
                                 0xFFEEDDCC, 0.0f, 0),
                  D3D_OK);
        const std::vector<uint32_t> got = Read(target);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                ASSERT_EQ(got[y * 16 + x], c.cleared(x, y) ? 0xFFEEDDCCu : 0x01010101u) << x << "," << y;
    }
    // The reverse mismatch, a count without an array, is refused.
    EXPECT_EQ(device_->Clear(1, nullptr, D3DCLEAR_TARGET, 0, 0.0f, 0), D3DERR_INVALIDCALL);
}

TEST_F(SurfaceTest, TheBackBufferReadsBackOpaque)
{
    // X8R8G8B8: blending a half-transparent source leaves alpha 255 in every pixel.
    CreateDevice(16, 8);
    IDirect3DSurface9* back = BackBuffer();
    // Alpha 128 with colour 64, 32, 16. The readback expects that colour unchanged over black, so
    // the colour is taken as already multiplied by alpha. Scaling it again would give about 32,
    // 16, 8.
    IDirect3DTexture9* texture = MakeTexture(2, 2, std::vector<uint32_t>(4, Argb(128, 64, 32, 16)));
    Begin2D(back);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 0.0f, 0);
    device_->SetTexture(0, texture);
    // Covers the left 8 of the 16 columns. Column 2 then checks a blended pixel and column 12 one
    // that was only cleared, with alpha 0.
    DrawQuad(0, 0, 8, 8, 0, 0, 1, 1);
    End2D();
    const std::vector<uint32_t> got = Read(back);
    for (int y = 0; y < 8; ++y) {
        EXPECT_EQ(got[y * 16 + 2], Argb(255, 64, 32, 16));
        EXPECT_EQ(got[y * 16 + 12], Argb(255, 0, 0, 0));
    }
}
