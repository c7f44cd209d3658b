// A headless frame composed with every kind of draw the graphics layer sends, presented, and
// written to a PNG (OVL_FRAME_PNG names the file to keep; otherwise it goes to the test's own
// folder) that is read back unchanged.
#include "tests/platform/d3d9/DeviceFixture.h"

#include "tests/support/TestSupport.h"

#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

using namespace d3d9test;

namespace {

// Streams the picture to libpng one row at a time through a single reused row buffer. The buffer
// is built before setjmp, so an error jump out of libpng does not skip its destructor and
// execution still reaches the clean-up at the end.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint32_t>& argb)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<png_byte> row(size_t(width) * 3);
    bool ok = false;
    // libpng reports an error by jumping back here with a non-zero value, which skips the block. A
    // null png leaves info null too, so the jump buffer is never touched without a valid struct.
    if (info && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const uint32_t p = argb[size_t(y) * width + x];
                // The alpha byte is dropped: 0xFF3050A0 becomes the bytes 30, 50, A0. Only an
                // opaque picture can therefore survive the round trip.
                row[x * 3] = png_byte(p >> 16), row[x * 3 + 1] = png_byte(p >> 8), row[x * 3 + 2] = png_byte(p);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        // Set only after the last libpng call has returned, so a jump from any earlier call leaves
        // it false.
        ok = true;
    }
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return ok;
}

// Reverses WritePng and accepts just the format that it writes. The size is stored before the
// format is checked, so on a false return width and height may have changed although argb has not
// been filled.
bool ReadPng(const std::string& path, int* width, int* height, std::vector<uint32_t>* argb)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = false;
    if (info && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_read_info(png, info);
        *width = int(png_get_image_width(png, info));
        *height = int(png_get_image_height(png, info));
        // Each row is read as three bytes per pixel, so any other colour type or depth would not
        // fit the row buffer or the unpacking below.
        if (png_get_color_type(png, info) == PNG_COLOR_TYPE_RGB && png_get_bit_depth(png, info) == 8) {
            std::vector<png_byte> row(size_t(*width) * 3);
            argb->assign(size_t(*width) * *height, 0);
            for (int y = 0; y < *height; ++y) {
                png_read_row(png, row.data(), nullptr);
                for (int x = 0; x < *width; ++x)
                    (*argb)[size_t(y) * *width + x] =
                        0xFF000000u | (uint32_t(row[x * 3]) << 16) | (uint32_t(row[x * 3 + 1]) << 8) | row[x * 3 + 2];
            }
            ok = true;
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return ok;
}

// Premultiplied pixels of a soft-edged disc of the given colour.
std::vector<uint32_t> Disc(int size, uint32_t r, uint32_t g, uint32_t b)
{
    std::vector<uint32_t> px(size_t(size) * size);
    // The centre lies between pixels when the size is even: for 24 it is 11.5, midway between
    // columns 11 and 12, which keeps the disc symmetric.
    const double c = (size - 1) / 2.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double d = std::hypot(x - c, y - c) / (size / 2.0);
            // Solid out to 0.7 of the radius, then a linear fall to zero at the rim. At d = 0.85
            // the alpha is 255 * 0.15 / 0.3, cut to 127.
            const uint32_t a = d >= 1.0 ? 0 : (d < 0.7 ? 255 : uint32_t(255 * (1.0 - d) / 0.3));
            // Scaling by alpha keeps every channel at or below it: a green of 200 at alpha 127
            // gives 200 * 127 / 255 = 99.
            px[size_t(y) * size + x] = Argb(a, r * a / 255, g * a / 255, b * a / 255);
        }
    return px;
}

} // namespace

class FramePngTest : public DeviceFixture {};

TEST_F(FramePngTest, AComposedFrameIsPresentedAndWrittenToAPng)
{
    const int W = 320, H = 240;
    CreateDevice(W, H);
    IDirect3DSurface9* back = BackBuffer();
    // The picture is composed here and not in the back buffer, so it can be read later and
    // compared with what was presented.
    IDirect3DSurface9* screen = MakeTarget(W, H);

    std::vector<uint32_t> checker(32 * 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            checker[y * 32 + x] = ((x / 8 + y / 8) % 2) ? 0xFFE8E8E8u : 0xFF3050A0u;
    IDirect3DTexture9* checkerTex = MakeTexture(32, 32, checker);
    IDirect3DTexture9* disc = MakeTexture(24, 24, Disc(24, 255, 200, 40));
    IDirect3DTexture9* glow = MakeTexture(16, 16, Disc(16, 60, 160, 255));
    std::vector<uint32_t> stripes(64 * 8);
    // i % 64 is the column, as the texture is 64 wide. Columns 0 to 7 are clear, 8 to 15 white,
    // and so on in every row.
    for (int i = 0; i < 64 * 8; ++i)
        stripes[i] = (i % 64) / 8 % 2 ? 0xFFFFFFFFu : 0x00000000u; // a mask of stripes
    IDirect3DTexture9* mask = MakeTexture(64, 8, stripes);

    Begin2D(screen);
    SetMode(Mode::Opaque);
    // Background: a vertical gradient from dark blue to teal (untextured, Gouraud).
    const TexVertex bg[4] = {{-0.5f, -0.5f, 0, 0xFF101040, 0, 0}, {-0.5f, H - 0.5f, 0, 0xFF208080, 0, 0},
                             {W - 0.5f, -0.5f, 0, 0xFF101040, 0, 0}, {W - 0.5f, H - 0.5f, 0, 0xFF208080, 0, 0}};
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, bg, sizeof(TexVertex)), D3D_OK);

    // An unscaled checker, then the same stretched and rotated (bilinear) through triangles.
    SetMode(Mode::Normal);
    device_->SetTexture(0, checkerTex);
    DrawQuad(16, 16, 32, 32, 0, 0, 1, 1);
    const float cx = 110, cy = 60, angle = 0.4f, half = 36;
    TexVertex rot[4];
    const float cu[4] = {0, 0, 1, 1}, cvv[4] = {0, 1, 0, 1};
    const float lx[4] = {-half, -half, half, half}, ly[4] = {-half, half, -half, half};
    // Each corner is turned about (cx, cy) first and shifted by half a pixel afterwards. Direct3D
    // 9 puts pixel centres on whole coordinates, so the shift has to be made in screen space, not
    // before the rotation.
    for (int i = 0; i < 4; ++i)
        rot[i] = {cx + lx[i] * std::cos(angle) - ly[i] * std::sin(angle) - 0.5f,
                  cy + lx[i] * std::sin(angle) + ly[i] * std::cos(angle) - 0.5f, 0, 0xFFFFFFFF, cu[i], cvv[i]};
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, rot, sizeof(TexVertex)), D3D_OK);

    // Sprites with alpha, batched as one indexed list, some tinted.
    device_->SetTexture(0, disc);
    std::vector<TexVertex> sprites;
    std::vector<uint16_t> indices;
    for (int i = 0; i < 12; ++i) {
        const float x = 170.0f + (i % 6) * 24 - 0.5f, y = 16.0f + (i / 6) * 30 - 0.5f;
        // The third tint halves all four channels alike, so a premultiplied sprite stays
        // premultiplied while it fades.
        const uint32_t tint = i % 3 == 0 ? 0xFFFFFFFFu : (i % 3 == 1 ? 0xFF60FF60u : 0x80808080u);
        // Taken before the four corners are added, so it is the index of this sprite's first one.
        // Sprite 2 has base 8 and the indices 8, 9, 10, 10, 9, 11.
        const uint16_t base = uint16_t(sprites.size());
        sprites.push_back({x, y, 0, tint, 0, 0});
        sprites.push_back({x, y + 24, 0, tint, 0, 1});
        sprites.push_back({x + 24, y, 0, tint, 1, 0});
        sprites.push_back({x + 24, y + 24, 0, tint, 1, 1});
        for (uint16_t k : {0, 1, 2, 2, 1, 3})
            indices.push_back(uint16_t(base + k));
    }
    ASSERT_EQ(device_->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, UINT(sprites.size()), UINT(indices.size() / 3),
                                              indices.data(), D3DFMT_INDEX16, sprites.data(), sizeof(TexVertex)),
              D3D_OK);

    // Additive glows overlapping into white, a subtracted bar, a straight-alpha rectangle.
    SetMode(Mode::Additive);
    device_->SetTexture(0, glow);
    // The quads are 40 wide but start 10 apart, so up to four of them overlap in one column.
    for (int i = 0; i < 5; ++i)
        DrawQuad(30.0f + i * 10, 120.0f + (i % 2) * 6, 40, 40, 0, 0, 1, 1);
    SetMode(Mode::Subtract);
    device_->SetTexture(0, nullptr);
    DrawQuad(130, 120, 60, 20, 0, 0, 0, 0, Argb(0, 0, 90, 90));
    SetMode(Mode::StraightAlpha);
    // The red stays at 255 beside an alpha of 128, because this mode takes colours that are not
    // premultiplied, unlike the discs.
    DrawQuad(130, 150, 60, 20, 0, 0, 0, 0, Argb(128, 255, 0, 0));

    // A stage-1 mask over a plain quad, clipped by the scissor rectangle.
    SetMode(Mode::Normal);
    // The vertex format has to match DualVertex, which carries a second pair of texture
    // coordinates for the mask. It is set back below because the star uses TexVertex again.
    device_->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX2);
    device_->SetTexture(0, checkerTex);
    device_->SetTexture(1, mask);
    // Right and bottom are exclusive, so the middle 80 by 80 pixels of the 100 by 100 quad remain.
    const RECT clip = {210, 110, 290, 190};
    device_->SetScissorRect(&clip);
    device_->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
    const DualVertex masked[4] = {{199.5f, 99.5f, 0, 0xFFFFFFFF, 0, 0, 0, 0},
                                  {199.5f, 199.5f, 0, 0xFFFFFFFF, 0, 3, 0, 1},
                                  {299.5f, 99.5f, 0, 0xFFFFFFFF, 3, 0, 1, 0},
                                  {299.5f, 199.5f, 0, 0xFFFFFFFF, 3, 3, 1, 1}};
    // The first coordinate pair runs to 3, so the checker repeats three times each way only if
    // addressing wraps. The mask's own pair stops at 1.
    device_->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    device_->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, masked, sizeof(DualVertex)), D3D_OK);
    device_->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
    device_->SetTexture(1, nullptr);
    device_->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);

    // A closed star as a line strip.
    device_->SetTexture(0, nullptr);
    std::vector<TexVertex> star;
    // Eleven points make ten lines. The last one is a full turn from the first with the same
    // radius of 40, which closes the star.
    for (int i = 0; i <= 10; ++i) {
        const double a = -M_PI / 2 + i * M_PI / 5, r = i % 2 ? 18 : 40;
        star.push_back({float(80 + r * std::cos(a)), float(200 + r * std::sin(a)), 0, 0xFFFFFF00, 0, 0});
    }
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_LINESTRIP, 10, star.data(), sizeof(TexVertex)), D3D_OK);
    End2D();

    // The screen image goes to the back buffer unscaled and opaque, as the device layer presents.
    IDirect3DTexture9* screenCopy = nullptr;
    // A plain target surface cannot be bound as a texture, so the picture is first copied into a
    // render-target texture of the same size.
    ASSERT_EQ(device_->CreateTexture(W, H, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &screenCopy,
                                     nullptr),
              D3D_OK);
    Keep(screenCopy);
    IDirect3DSurface9* level = nullptr;
    ASSERT_EQ(screenCopy->GetSurfaceLevel(0, &level), D3D_OK);
    Keep(level);
    ASSERT_EQ(device_->StretchRect(screen, nullptr, level, nullptr, D3DTEXF_NONE), D3D_OK);
    Begin2D(back);
    SetMode(Mode::Opaque);
    device_->SetTexture(0, screenCopy);
    DrawQuad(0, 0, W, H, 0, 0, 1, 1);
    End2D();
    ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);

    platform::d3d9::PresentedFrame frame;
    ASSERT_TRUE(platform::d3d9::GetPresentedFrame(device_, &frame));
    const std::vector<uint32_t> screenPixels = Read(screen);
    // The composed target may hold any alpha, while the presented frame is opaque, so alpha is
    // forced to 255 before the exact comparison.
    for (int i = 0; i < W * H; ++i)
        ASSERT_EQ(frame.pixels[i], screenPixels[i] | 0xFF000000u) << "pixel " << i % W << "," << i / W;
    // The quad starts at (16, 16), so this is texel (4, 4), in a dark cell. The next check, 8
    // pixels to the right, is texel (12, 4), in a light one.
    EXPECT_EQ(frame.pixels[20 * W + 20], 0xFF3050A0u);        // checker, unscaled and exact
    EXPECT_EQ(frame.pixels[20 * W + 28], 0xFFE8E8E8u);
    EXPECT_TRUE(NearPixel(frame.pixels[2 * W + 300], 0xFF111142u, 2)); // gradient near the top

    const char* keep = std::getenv("OVL_FRAME_PNG");
    // An empty variable counts as unset.
    const std::string path = keep && *keep ? keep : ovltest::TempRoot() + "/frame.png";
    ASSERT_TRUE(WritePng(path, W, H, frame.pixels));
    int w = 0, h = 0;
    std::vector<uint32_t> back2;
    ASSERT_TRUE(ReadPng(path, &w, &h, &back2));
    EXPECT_EQ(w, W);
    EXPECT_EQ(h, H);
    // Exact equality holds because the frame's alpha is 255 throughout, the value ReadPng puts
    // back for the byte that the file does not store.
    EXPECT_EQ(back2, frame.pixels);
}
