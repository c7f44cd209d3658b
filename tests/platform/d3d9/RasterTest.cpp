// Pixel-exact behaviour of the software device, read back through GetRenderTargetData.
#include "tests/platform/d3d9/DeviceFixture.h"

#include "platform/d3d9/BlendKernels.h"
#include "platform/d3d9/ScaleKernels.h"
#include "platform/d3d9/SoftSurface.h"
#include "platform/d3d9/TextureSampler.h"

#include <cmath>
#include <functional>

using namespace d3d9test;

namespace {

// Linear congruential generator behind the random data in these tests. Each test seeds it with a
// fixed number, so a failure comes back with the same texels on the next run.
struct Lcg {
    uint32_t state;
    // Drops the low eight bits of the state, so a result is below 2^24 and its top byte is zero.
    // Callers that need varied alpha OR it in or multiply by an odd constant that carries bits up
    // into that byte.
    uint32_t Next()
    {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    // Draws alpha first and then keeps each colour channel within it, which is what premultiplied
    // blending expects of its source.
    uint32_t Premultiplied()
    {
        const uint32_t a = Next() & 0xFF;
        // The modulus is a + 1 so that a channel can equal alpha: alpha 255 gives 0 to 255. Alpha
        // 0 gives 0 without drawing a number, so such a pixel moves the generator on by one step
        // instead of four.
        auto c = [&] { return a ? Next() % (a + 1) : 0; };
        return Argb(a, c(), c(), c());
    }
};

std::vector<uint32_t> Solid(int count, uint32_t colour)
{
    return std::vector<uint32_t>(size_t(count), colour);
}

using RasterTest = DeviceFixture;

// Three ways to submit the same rectangle. A test that loops over them demands the same pixels
// however the corners reach the device.
enum class Path { Rect, Indexed, Triangles };

const char* PathName(Path p)
{
    return p == Path::Rect ? "strip quad" : (p == Path::Indexed ? "indexed quad" : "two triangles");
}

} // namespace

// The fixture's draw helpers are protected; the tests reach them through this subclass.
class PixelTest : public RasterTest {
protected:
    // Takes one set of arguments for all three draw helpers, so tests can switch the path without
    // touching the geometry. A negative width is allowed and mirrors the quad, as the cull test
    // does. The default diffuse is white, which leaves texels unchanged when modulated.
    void Quad(Path path, float x, float y, float w, float h, float u0, float v0, float u1, float v1,
              uint32_t diffuse = 0xFFFFFFFFu)
    {
        switch (path) {
        case Path::Rect:
            DrawQuad(x, y, w, h, u0, v0, u1, v1, diffuse);
            break;
        case Path::Indexed:
            DrawQuadIndexed(x, y, w, h, u0, v0, u1, v1, diffuse);
            break;
        case Path::Triangles:
            DrawQuadAsTriangles(x, y, w, h, u0, v0, u1, v1, diffuse);
            break;
        }
    }
};

// Draws a 4 x 4 quad of one colour in the middle of an 8 x 8 target prefilled with the destination
// colour. The two-pixel border must keep that colour, so the test catches both wrong blending and
// wrong coverage.
TEST_F(PixelTest, EachBlendSetUpOnKnownColours)
{
    // One blend worked out by hand. For the first case alpha is 128, so white keeps 255 - 128 =
    // 127 per channel: red is 128 + 127 = 255, green and blue are 127. In the subtract case green
    // is 100 - 150, which stops at 0, and alpha is 255 - 255 = 0. Straight alpha over transparent
    // gives red 255 x 128 / 255 = 128 but keeps alpha at 128, because alpha is not multiplied by
    // itself.
    struct Case {
        const char* name;
        Mode mode;
        uint32_t source;  // texel, drawn with white diffuse unless tint is set
        uint32_t tint;
        uint32_t dest;
        uint32_t expected;
    } cases[] = {
        {"premultiplied over white", Mode::Normal, Argb(128, 128, 0, 0), 0xFFFFFFFF, 0xFFFFFFFF, Argb(255, 255, 127, 127)},
        {"transparent source keeps dest", Mode::Normal, 0, 0xFFFFFFFF, Argb(255, 16, 32, 48), Argb(255, 16, 32, 48)},
        {"opaque source replaces", Mode::Normal, Argb(255, 1, 2, 3), 0xFFFFFFFF, Argb(90, 9, 9, 9), Argb(255, 1, 2, 3)},
        {"premultiplied tint over black", Mode::Normal, 0xFFFFFFFF, Argb(128, 128, 64, 0), Argb(255, 0, 0, 0),
         Argb(255, 128, 64, 0)},
        {"additive saturates", Mode::Additive, Argb(128, 100, 64, 0), 0xFFFFFFFF, Argb(255, 100, 200, 250),
         Argb(255, 200, 255, 250)},
        {"subtract: destination minus source", Mode::Subtract, Argb(255, 50, 150, 25), 0xFFFFFFFF,
         Argb(255, 200, 100, 50), Argb(0, 150, 0, 25)},
        {"straight alpha over white", Mode::StraightAlpha, Argb(128, 255, 0, 0), 0xFFFFFFFF, 0xFFFFFFFF,
         Argb(255, 255, 127, 127)},
        {"straight alpha over transparent", Mode::StraightAlpha, Argb(128, 255, 0, 0), 0xFFFFFFFF, 0,
         Argb(128, 128, 0, 0)},
        {"opaque mode copies alpha too", Mode::Opaque, Argb(10, 20, 30, 40), 0xFFFFFFFF, 0xFFFFFFFF,
         Argb(10, 20, 30, 40)},
    };
    for (const Case& c : cases) {
        for (Path path : {Path::Rect, Path::Triangles}) {
            SCOPED_TRACE(std::string(c.name) + ", " + PathName(path) + ", mode " + ModeName(c.mode));
            IDirect3DSurface9* target = MakeTarget(8, 8, D3DFMT_A8R8G8B8, c.dest);
            IDirect3DTexture9* texture = MakeTexture(2, 2, Solid(4, c.source));
            Begin2D(target);
            SetMode(c.mode);
            device_->SetTexture(0, texture);
            Quad(path, 2, 2, 4, 4, 0, 0, 1, 1, c.tint);
            End2D();
            const std::vector<uint32_t> pixels = Read(target);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) {
                    const bool inside = x >= 2 && x < 6 && y >= 2 && y < 6;
                    // Blended pixels may be one step off for rounding. Pixels outside the quad get
                    // no tolerance, since nothing may write to them.
                    EXPECT_TRUE(NearPixel(pixels[y * 8 + x], inside ? c.expected : c.dest, inside ? 1 : 0))
                        << "at " << x << "," << y;
                }
        }
    }
}

// Direct3D 9 puts pixel centres on whole coordinates, so a 1:1 copy needs its corners moved by
// half a pixel for each centre to meet a texel centre. Any slip would mix neighbouring texels, and
// random neighbours make that visible.
TEST_F(PixelTest, HalfPixelShiftedBlitCopiesTexelsExactly)
{
    // A 37 x 23 image in a 64 x 32 texture, as texture pieces hold images, drawn at (5, 7).
    const int tw = 64, th = 32, w = 37, h = 23, px = 5, py = 7;
    Lcg random{7};
    std::vector<uint32_t> texels(size_t(tw) * th);
    // The whole 64 x 32 texture is filled, not just the 37 x 23 image, so a sample taken beyond
    // the image's edge brings in foreign texels instead of harmless zeros.
    for (uint32_t& t : texels)
        t = random.Premultiplied();
    // Both modes share one expected picture: the target starts at zero, and a premultiplied source
    // over zero is the source itself.
    for (Mode mode : {Mode::Opaque, Mode::Normal}) {
        for (Path path : {Path::Rect, Path::Indexed, Path::Triangles}) {
            SCOPED_TRACE(std::string(PathName(path)) + ", mode " + ModeName(mode));
            IDirect3DSurface9* target = MakeTarget(48, 32);
            IDirect3DTexture9* texture = MakeTexture(tw, th, texels);
            Begin2D(target);
            SetMode(mode);
            device_->SetTexture(0, texture);
            // The end coordinates are 37/64 and 23/32. Both are exact in a float because the
            // divisors are powers of two, so they add no error of their own to the exact
            // comparison.
            Quad(path, px, py, w, h, 0, 0, float(w) / tw, float(h) / th);
            End2D();
            const std::vector<uint32_t> pixels = Read(target);
            int wrong = 0;
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 48; ++x) {
                    const bool inside = x >= px && x < px + w && y >= py && y < py + h;
                    // Maps a target pixel back to its texel: (5, 7) reads texel 0, and the last
                    // one, (41, 29), reads 22 x 64 + 36 = 1444. The row step is the texture's
                    // width, not the image's.
                    const uint32_t expected = inside ? texels[(y - py) * tw + (x - px)] : 0u;
                    // The counter goes up on every mismatch, but only the first five are printed,
                    // so a wholly wrong picture does not flood the log.
                    if (pixels[y * 48 + x] != expected && wrong++ < 5)
                        ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << pixels[y * 48 + x]
                                      << " expected " << expected;
                }
            EXPECT_EQ(wrong, 0);
        }
    }
}

// Leaves a small viewport and scissor behind on another target, then binds the real one and checks
// both the reported state and the drawn pixels.
TEST_F(PixelTest, SetRenderTargetResetsViewportAndScissorToTheWholeTarget)
{
    // The image (50 x 40) is smaller than its surface (64 x 48), as with rounded-up pieces:
    // the projection maps the whole surface, so only a viewport of the whole surface places
    // the drawing 1:1.
    IDirect3DSurface9* small = MakeTarget(16, 16);
    IDirect3DSurface9* target = MakeTarget(64, 48);
    // The small target is bound first because binding resets the viewport and scissor. Setting
    // them before this call would lose the very values that must turn out to be replaced.
    ASSERT_EQ(device_->SetRenderTarget(0, small), D3D_OK);
    D3DVIEWPORT9 vp = {2, 2, 8, 8, 0.0f, 1.0f};
    ASSERT_EQ(device_->SetViewport(&vp), D3D_OK);
    RECT scissor = {1, 1, 3, 3};
    ASSERT_EQ(device_->SetScissorRect(&scissor), D3D_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE), D3D_OK);

    // Binds the 64 x 48 surface for an image of 50 x 40. With a viewport of 50 x 40 and a
    // projection spanning 64, the image's right edge would land at 50 x 50 / 64, about column 39,
    // instead of 50.
    Begin2D(target, 50, 40);
    platform::d3d9::DeviceStateSnapshot state;
    ASSERT_TRUE(platform::d3d9::GetDeviceState(device_, &state));
    EXPECT_EQ(state.viewport.X, 0u);
    EXPECT_EQ(state.viewport.Y, 0u);
    EXPECT_EQ(state.viewport.Width, 64u);
    EXPECT_EQ(state.viewport.Height, 48u);
    EXPECT_EQ(state.scissor.right, 64);
    EXPECT_EQ(state.scissor.bottom, 48);
    // Binding a target resets the scissor rectangle but not the render state that switches it on.
    // Code that turns the test on must therefore turn it off itself.
    EXPECT_EQ(state.renderStates[D3DRS_SCISSORTESTENABLE], DWORD(TRUE)); // the enable stays

    SetMode(Mode::Opaque);
    DrawQuad(0, 0, 50, 40, 0, 0, 1, 1, Argb(255, 255, 0, 0));
    End2D();
    const std::vector<uint32_t> pixels = Read(target);
    // Checks the whole surface, so the strip to the right of column 49 and below row 39 has to
    // stay untouched as well.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(pixels[y * 64 + x], (x < 50 && y < 40) ? Argb(255, 255, 0, 0) : 0u) << x << "," << y;
}

// Covers the whole target with white under different scissor rectangles, so the white pixels are
// exactly the ones the scissor let through.
TEST_F(PixelTest, ScissorRectangleBoundsAreExclusiveAtRightAndBottom)
{
    // The first rectangle admits columns 10 to 15 and rows 20 to 24, that is 6 x 5 pixels.
    // Negative bounds are cut to the target, and a rectangle whose left equals its right admits
    // nothing. The expected rectangle uses the same half-open bounds.
    struct Case {
        const char* name;
        RECT scissor;
        BOOL enabled;
        RECT expected;
    } cases[] = {
        {"a truncated clip rectangle", {10, 20, 16, 25}, TRUE, {10, 20, 16, 25}},
        {"partly outside the target", {-5, -5, 3, 3}, TRUE, {0, 0, 3, 3}},
        {"switched off", {10, 20, 16, 25}, FALSE, {0, 0, 32, 32}},
        {"empty", {8, 8, 8, 12}, TRUE, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IDirect3DSurface9* target = MakeTarget(32, 32);
        Begin2D(target);
        SetMode(Mode::Opaque);
        // Has to follow Begin2D, because binding the target puts the scissor rectangle back to the
        // full surface.
        device_->SetScissorRect(&c.scissor);
        device_->SetRenderState(D3DRS_SCISSORTESTENABLE, c.enabled);
        DrawQuad(0, 0, 32, 32, 0, 0, 1, 1, 0xFFFFFFFF);
        End2D();
        const std::vector<uint32_t> pixels = Read(target);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const bool inside = x >= c.expected.left && x < c.expected.right && y >= c.expected.top &&
                                    y < c.expected.bottom;
                ASSERT_EQ(pixels[y * 32 + x], inside ? 0xFFFFFFFFu : 0u) << x << "," << y;
            }
    }
}

// Fixes which winding the draw helpers produce. A plain quad survives D3DCULL_CW and vanishes
// under D3DCULL_CCW, so it winds counter-clockwise on screen; mirroring it swaps the two results.
TEST_F(PixelTest, CullModesDropClockwiseOrCounterClockwiseQuads)
{
    struct Case {
        DWORD cull;
        bool mirrored;
        bool drawn;
    } cases[] = {
        {D3DCULL_NONE, false, true}, {D3DCULL_NONE, true, true}, {D3DCULL_CW, false, true},
        {D3DCULL_CW, true, false},   {D3DCULL_CCW, false, false}, {D3DCULL_CCW, true, true},
    };
    for (const Case& c : cases) {
        for (Path path : {Path::Rect, Path::Indexed, Path::Triangles}) {
            SCOPED_TRACE(std::string(PathName(path)) + " cull " + std::to_string(c.cull) +
                         (c.mirrored ? " mirrored" : " plain"));
            IDirect3DSurface9* target = MakeTarget(16, 16);
            Begin2D(target);
            SetMode(Mode::Opaque);
            // Set after Begin2D and SetMode, so that the cull mode of the case is the last one the
            // device is given before the draw.
            device_->SetRenderState(D3DRS_CULLMODE, c.cull);
            // Mirrored left to right: the corners run from x = 12 back to x = 2.
            if (c.mirrored)
                Quad(path, 12, 2, -10, 10, 0, 0, 1, 1, 0xFFFFFFFF);
            else
                Quad(path, 2, 2, 10, 10, 0, 0, 1, 1, 0xFFFFFFFF);
            End2D();
            const std::vector<uint32_t> pixels = Read(target);
            int covered = 0;
            for (uint32_t p : pixels)
                covered += p != 0;
            // Both orientations span columns 2 to 11 and rows 2 to 11, hence 10 x 10 = 100 pixels.
            // Any other count means a triangle was lost or the edges moved when the corners ran
            // backwards.
            EXPECT_EQ(covered, c.drawn ? 100 : 0);
        }
    }
}

// Draws with two coordinate pairs per vertex. The first pair spans the whole first texture, while
// the second stops at 0.5 and so stays on the mask's left texel. If stage 1 used the first pair,
// the right half of the target would turn transparent.
TEST_F(PixelTest, StageOneModulatesTheSecondTextureWithItsOwnCoordinates)
{
    IDirect3DSurface9* target = MakeTarget(8, 8);
    // Stage 1 reads the second coordinate pair: its texture's left half is the mask colour.
    IDirect3DTexture9* first = MakeTexture(2, 2, Solid(4, Argb(255, 200, 100, 50)));
    IDirect3DTexture9* mask = MakeTexture(2, 1, {Argb(128, 128, 255, 0), Argb(0, 0, 0, 0)});
    // The second round draws over the first one's result. Opaque mode replaces the pixels, so what
    // was there does not matter.
    for (bool bound : {true, false}) {
        SCOPED_TRACE(bound ? "second texture bound" : "stage 1 unbound");
        Begin2D(target);
        SetMode(Mode::Opaque);
        // Replaces the fixture's usual vertex format with one that has two coordinate pairs,
        // matching the DualVertex array passed below.
        device_->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX2);
        device_->SetTexture(0, first);
        device_->SetTexture(1, bound ? mask : nullptr);
        // Point filtering keeps the colours apart: at pixel 7 the second u is 0.469, where a
        // linear filter would already mix in the transparent right texel.
        device_->SetSamplerState(1, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
        const DualVertex v[4] = {
            {-0.5f, -0.5f, 0, 0xFFFFFFFF, 0, 0, 0, 0},
            {-0.5f, 7.5f, 0, 0xFFFFFFFF, 0, 1, 0, 1},
            {7.5f, -0.5f, 0, 0xFFFFFFFF, 1, 0, 0.5f, 0},
            {7.5f, 7.5f, 0, 0xFFFFFFFF, 1, 1, 0.5f, 1},
        };
        ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(DualVertex)), D3D_OK);
        End2D();
        const std::vector<uint32_t> pixels = Read(target);
        // With the mask, red is 200 x 128 / 255 = 100.4, so 100; green is 100 x 255 / 255 = 100,
        // blue is 0 and alpha 128. With stage 1 unbound the first texture comes through unchanged.
        const uint32_t expected = bound ? Argb(128, 100, 100, 0) : Argb(255, 200, 100, 50);
        for (uint32_t p : pixels)
            ASSERT_TRUE(NearPixel(p, expected, 1));
    }
}

TEST_F(PixelTest, VerticesWithANormalReadColourAndCoordinatesPastIt)
{
    // The grid draws' layout: position, normal (ignored: no lighting), colour, one UV pair.
    struct LitVertex {
        float x, y, z, nx, ny, nz;
        uint32_t diffuse;
        float u, v;
    };
    // Position 12 bytes, normal 12, colour 4 and coordinates 8 make 36, with the colour at offset
    // 24 and the coordinates at 28. Padding would put the fields out of step with the vertex
    // format.
    static_assert(sizeof(LitVertex) == 36);
    IDirect3DSurface9* target = MakeTarget(8, 8);
    IDirect3DTexture9* texture = MakeTexture(2, 1, {Argb(255, 200, 100, 40), Argb(255, 40, 100, 200)});
    Begin2D(target);
    SetMode(Mode::Opaque);
    device_->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    device_->SetTexture(0, texture);
    device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    const uint32_t tint = Argb(255, 255, 128, 255);
    // A huge value in the normals would ruin the picture if any of them were read as a colour or a
    // texture coordinate.
    const float junk = 1.0e30f;
    const LitVertex v[4] = {{-0.5f, -0.5f, 0, junk, junk, junk, tint, 0, 0},
                            {-0.5f, 7.5f, 0, junk, junk, junk, tint, 0, 1},
                            {7.5f, -0.5f, 0, junk, junk, junk, tint, 1, 0},
                            {7.5f, 7.5f, 0, junk, junk, junk, tint, 1, 1}};
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(LitVertex)), D3D_OK);
    End2D();
    const std::vector<uint32_t> pixels = Read(target);
    // Pixel 1 lies at u = 1.5 / 8, on the left texel, and pixel 6 at 6.5 / 8, on the right one.
    // The tint halves only green: 100 x 128 / 255 = 50.2, so 50.
    EXPECT_EQ(pixels[3 * 8 + 1], Argb(255, 200, 50, 40));
    EXPECT_EQ(pixels[3 * 8 + 6], Argb(255, 40, 50, 200));
}

// With no texture set, a flat quad must give its diffuse colour exactly and a triangle must
// interpolate its corner colours.
TEST_F(PixelTest, UntexturedDrawsGiveTheDiffuseColour)
{
    IDirect3DSurface9* target = MakeTarget(32, 32);
    Begin2D(target);
    SetMode(Mode::Opaque);
    // Covers rows 0 to 15. The triangle starts at y = 16, so the two draws share no pixel and can
    // be checked separately.
    DrawQuad(0, 0, 32, 16, 0, 0, 0, 0, Argb(255, 10, 20, 30));
    // Gouraud: red, green and blue corners meet near a third each at the centroid.
    const TexVertex tri[3] = {
        {0, 16, 0, Argb(255, 255, 0, 0), 0, 0}, {31, 16, 0, Argb(255, 0, 255, 0), 0, 0},
        {15.5f, 31, 0, Argb(255, 0, 0, 255), 0, 0}};
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, sizeof(TexVertex)), D3D_OK);
    End2D();
    const std::vector<uint32_t> pixels = Read(target);
    for (int i = 0; i < 32 * 16; ++i)
        ASSERT_EQ(pixels[i], Argb(255, 10, 20, 30));
    // The centroid is at x = (0 + 31 + 15.5) / 3 = 15.5 and y = 21. Pixel 16 is half a column to
    // the right, which shifts red and green by about four steps, well within the tolerance of 12.
    EXPECT_TRUE(NearPixel(pixels[21 * 32 + 16], Argb(255, 85, 85, 85), 12));
    // One pixel along the 31-pixel top edge the green share is 1/31, about 8, which leaves red at
    // 247. The edge runs through this row's pixel centres, so the test also requires a top edge to
    // be drawn.
    EXPECT_TRUE(NearPixel(pixels[16 * 32 + 1], Argb(255, 247, 8, 0), 4));
}

// Additive blending works as a counter here: a pixel reached once holds 16 in each channel, one
// reached twice holds 32, and a gap stays 0.
TEST_F(PixelTest, SharedEdgesAreCoveredExactlyOnce)
{
    // A fan of triangles with edges at awkward slopes and sub-pixel vertices, added up: every
    // pixel centre inside the polygon is reached exactly once.
    IDirect3DSurface9* target = MakeTarget(40, 40);
    Begin2D(target);
    SetMode(Mode::Additive);
    const float cx = 19.3f, cy = 20.1f;
    const int n = 7;
    std::vector<TexVertex> fan;
    fan.push_back({cx, cy, 0, Argb(16, 16, 16, 16), 0, 0});
    std::vector<std::pair<double, double>> ring;
    // Runs to n inclusive, so the last ring point repeats the first one and closes the fan. Seven
    // triangles need nine vertices: the centre and eight ring points.
    for (int i = 0; i <= n; ++i) {
        const double a = 2 * M_PI * i / n + 0.3;
        const double x = cx + 15.7 * std::cos(a), y = cy + 14.9 * std::sin(a);
        fan.push_back({float(x), float(y), 0, Argb(16, 16, 16, 16), 0, 0});
        // The ring is kept in double precision for the check below, while the device gets the
        // values rounded to float.
        ring.push_back({x, y});
    }
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, n, fan.data(), sizeof(TexVertex)), D3D_OK);
    End2D();
    const std::vector<uint32_t> pixels = Read(target);
    int inside = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            const uint32_t p = pixels[y * 40 + x];
            ASSERT_TRUE(p == 0 || p == Argb(16, 16, 16, 16)) << "pixel " << x << "," << y << " drawn twice";
            // Clearly inside the polygon (more than 0.01 px from every edge) must be drawn.
            bool strictly = true;
            for (int i = 0; i < n; ++i) {
                const double ex = ring[i + 1].first - ring[i].first, ey = ring[i + 1].second - ring[i].second;
                // The cross product divided by the edge's length is the signed distance of the
                // pixel centre from that edge. It is positive on the inner side because the ring
                // runs by increasing angle; reversing the ring would flip the sign.
                const double cross = (ex * (y - ring[i].second) - ey * (x - ring[i].first)) / std::hypot(ex, ey);
                // Pixels closer than 0.01 to an outer edge may go either way, since rounding the
                // vertices to float can move the edge across them. They are still held to at most
                // one hit.
                strictly = strictly && cross > 0.01;
            }
            if (strictly) {
                ++inside;
                ASSERT_NE(p, 0u) << "gap at " << x << "," << y;
            }
        }
    // Keeps the gap check from passing with nothing examined. The heptagon's area is about 640
    // pixels, so 500 is well below the real count.
    EXPECT_GT(inside, 500);
}

TEST_F(PixelTest, PerspectiveCorrectTexturingAndNearPlaneClipping)
{
    // w = z: the quad's right edge is three times as far as its left edge. Its texture's
    // halves meet at u = 0.5, which lies at the projection of the 3D midpoint (x = 40 of 64),
    // not at the screen midpoint (32).
    IDirect3DSurface9* target = MakeTarget(64, 64);
    Begin2D(target);
    SetMode(Mode::Opaque);
    D3DMATRIX p = {};
    // Gives clip coordinates (x, y, z / 2, z), so the divide is by z. The left edge at x = -0.5, z
    // = 1 lands on column 16, and the right edge at x = 1.5, z = 3 on column 48. The midpoint x =
    // 0.5, z = 2 projects to 0.25, which is column 40.
    p._11 = 1, p._22 = 1, p._33 = 0.5f, p._34 = 1;
    device_->SetTransform(D3DTS_PROJECTION, &p);
    device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    // One black and one white texel turn the place where u passes 0.5 into a single visible step
    // along the row.
    device_->SetTexture(0, MakeTexture(2, 1, {Argb(255, 0, 0, 0), Argb(255, 255, 255, 255)}));
    const TexVertex quad[4] = {
        {-0.5f, 0.5f, 1, 0xFFFFFFFF, 0, 0}, {-0.5f, -0.5f, 1, 0xFFFFFFFF, 0, 1},
        {1.5f, 1.5f, 3, 0xFFFFFFFF, 1, 0},  {1.5f, -1.5f, 3, 0xFFFFFFFF, 1, 1}};
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(TexVertex)), D3D_OK);
    End2D();
    std::vector<uint32_t> pixels = Read(target);
    const uint32_t* row = &pixels[32 * 64];
    // Stays -1 if no white pixel turns up, and the lower bound below then fails.
    int firstWhite = -1;
    for (int x = 16; x < 48; ++x)
        if (row[x] == 0xFFFFFFFFu) {
            firstWhite = x;
            break;
        }
    EXPECT_GE(firstWhite, 39);
    EXPECT_LE(firstWhite, 41);
    // The left edge falls exactly on column 16, so that pixel is drawn and the one before it is
    // not.
    EXPECT_EQ(row[15], 0u);
    EXPECT_EQ(row[16], Argb(255, 0, 0, 0));

    // A triangle reaching behind the eye is cut at the near plane (what is left reaches up and
    // off the target); one wholly behind draws nothing.
    struct Case {
        // The front edge has y = -0.5 at z = 1 and lands on row 48. Divided without clipping, the
        // first case's third vertex (y = 0.5, z = -0.5) would give -1 and land on row 64, below
        // the front edge instead of above it. The check at row 50 catches that.
        const char* name;
        TexVertex v[3];
        bool drawn;
    } cases[] = {
        {"crossing the near plane",
         {{-0.5f, -0.5f, 1, 0xFFFFFFFF, 0, 0}, {0.5f, -0.5f, 1, 0xFFFFFFFF, 0, 0}, {0, 0.5f, -0.5f, 0xFFFFFFFF, 0, 0}},
         true},
        {"behind the eye",
         {{-0.5f, -0.5f, -1, 0xFFFFFFFF, 0, 0}, {0.5f, -0.5f, -1, 0xFFFFFFFF, 0, 0}, {0, 0.5f, -2, 0xFFFFFFFF, 0, 0}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IDirect3DSurface9* t2 = MakeTarget(64, 64);
        Begin2D(t2);
        SetMode(Mode::Opaque);
        // Begin2D has set the device up afresh for the new target, so the perspective matrix has
        // to be put back before each draw.
        device_->SetTransform(D3DTS_PROJECTION, &p);
        ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, c.v, sizeof(TexVertex)), D3D_OK);
        End2D();
        pixels = Read(t2);
        int drawn = 0;
        for (uint32_t px : pixels)
            drawn += px != 0;
        EXPECT_EQ(pixels[47 * 64 + 32] != 0, c.drawn);   // just above the front edge (y = 48)
        EXPECT_EQ(pixels[10 * 64 + 32] != 0, c.drawn);   // towards the vanishing point
        EXPECT_EQ(pixels[50 * 64 + 32], 0u);              // below the front edge
        // An undivided look at three pixels is not enough here: with negative w the triangle would
        // flip and could appear elsewhere, so the whole target is counted.
        if (!c.drawn) {
            EXPECT_EQ(drawn, 0);
        }
    }
}

// Stretches two texels over eight pixels. The texel coordinate of pixel x is (x + 0.5) / 4 - 0.5,
// which is below 0 for the first two pixels and above 1 for the last two. Wrapping instead of
// clamping would mix white into the black end.
TEST_F(PixelTest, FiltersClampAtTheEdges)
{
    struct Case {
        const char* name;
        DWORD filter;
        Path path;
    } cases[] = {{"bilinear, rectangle", D3DTEXF_LINEAR, Path::Rect},
                 {"bilinear, triangles", D3DTEXF_LINEAR, Path::Triangles},
                 {"point, rectangle", D3DTEXF_POINT, Path::Rect},
                 {"point, triangles", D3DTEXF_POINT, Path::Triangles}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IDirect3DSurface9* target = MakeTarget(8, 1);
        IDirect3DTexture9* texture = MakeTexture(2, 1, {Argb(255, 0, 0, 0), Argb(255, 255, 255, 255)});
        Begin2D(target);
        SetMode(Mode::Opaque);
        device_->SetSamplerState(0, D3DSAMP_MAGFILTER, c.filter);
        device_->SetTexture(0, texture);
        Quad(c.path, 0, 0, 8, 1, 0, 0, 1, 1);
        End2D();
        const std::vector<uint32_t> pixels = Read(target);
        EXPECT_EQ(pixels[0], Argb(255, 0, 0, 0));
        EXPECT_EQ(pixels[7], Argb(255, 255, 255, 255));
        if (c.filter == D3DTEXF_POINT) {
            // With point filtering the switch comes at u = 0.5, between pixels 3 and 4.
            for (int x = 0; x < 8; ++x)
                EXPECT_EQ(pixels[x], x < 4 ? Argb(255, 0, 0, 0) : Argb(255, 255, 255, 255)) << x;
        } else {
            EXPECT_EQ(pixels[1], Argb(255, 0, 0, 0)); // still clamped to the first texel
            // Between the clamped ends the ramp may not step back; comparing blue is enough
            // because the texels are grey.
            for (int x = 1; x < 8; ++x)
                EXPECT_GE(pixels[x] & 0xFF, pixels[x - 1] & 0xFF);
            EXPECT_TRUE(NearPixel(pixels[3], Argb(255, 96, 96, 96), 1)); // u = 7/16: 3/8 of the way
        }
    }
}

// The coordinates turn against the screen axes here, so u changes only with y and v only with x.
// The scale is still 1:1, which is why exact texels are expected.
TEST_F(PixelTest, RotatedQuadThroughTheTrianglePathSamplesTexelCentres)
{
    // A 4 x 2 texture turned a quarter: u runs down the screen and v from right to left.
    std::vector<uint32_t> texels(8);
    // Each index gives a colour of its own, so a swapped row or column cannot pass by coincidence.
    // The values stay in range: index 7 gives 210 and 45.
    for (int i = 0; i < 8; ++i)
        texels[i] = Argb(255, 30 * i, 255 - 30 * i, i);
    IDirect3DSurface9* target = MakeTarget(8, 8);
    IDirect3DTexture9* texture = MakeTexture(4, 2, texels);
    Begin2D(target);
    SetMode(Mode::Opaque);
    device_->SetTexture(0, texture);
    // Screen rectangle x 1..2, y 1..4 (2 wide, 4 high); corners carry the turned coordinates.
    const TexVertex v[4] = {
        {0.5f, 0.5f, 0, 0xFFFFFFFF, 0, 1}, {0.5f, 4.5f, 0, 0xFFFFFFFF, 1, 1},
        {2.5f, 0.5f, 0, 0xFFFFFFFF, 0, 0}, {2.5f, 4.5f, 0, 0xFFFFFFFF, 1, 0}};
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(TexVertex)), D3D_OK);
    End2D();
    const std::vector<uint32_t> pixels = Read(target);
    for (int y = 1; y <= 4; ++y)
        for (int x = 1; x <= 2; ++x) {
            // Pixel (1, 1) lies at u = 0.125 and v = 0.75, which are the centres of texel column 0
            // and row 1. Pixel column 2 moves v to 0.25 and so to row 0.
            const int u = y - 1, vv = 2 - x; // pixel column 1 shows texel row 1
            EXPECT_EQ(pixels[y * 8 + x], texels[vv * 4 + u]) << x << "," << y;
        }
    EXPECT_EQ(pixels[0], 0u);
    // The quad ends at y = 4.5, so the pixel just below it in row 5 must stay empty.
    EXPECT_EQ(pixels[5 * 8 + 1], 0u);
}

// Vertices on whole coordinates are pixel centres, so each line has one exact set of pixels.
// Additive drawing shows a pixel hit twice as 32 instead of 16.
TEST_F(PixelTest, LinesDrawTheirLastPixelAndEachJointOnce)
{
    // The corner case has two segments that share (4, 1). It must give six different pixels, with
    // the shared one lit once. Two equal points form a line of no length that still lights its one
    // pixel.
    struct Case {
        const char* name;
        std::vector<std::pair<float, float>> points;
        std::vector<std::pair<int, int>> pixels;
    } cases[] = {
        {"horizontal", {{2, 5}, {8, 5}}, {{2, 5}, {3, 5}, {4, 5}, {5, 5}, {6, 5}, {7, 5}, {8, 5}}},
        {"vertical upwards", {{3, 6}, {3, 2}}, {{3, 6}, {3, 5}, {3, 4}, {3, 3}, {3, 2}}},
        {"diagonal", {{0, 0}, {3, 3}}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {"strip with a corner", {{1, 1}, {4, 1}, {4, 3}}, {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {4, 2}, {4, 3}}},
        {"single point", {{5, 5}, {5, 5}}, {{5, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IDirect3DSurface9* target = MakeTarget(10, 10);
        Begin2D(target);
        SetMode(Mode::Additive);
        std::vector<TexVertex> v;
        for (auto [x, y] : c.points)
            v.push_back({x, y, 0, Argb(16, 16, 16, 16), 0, 0});
        // A strip of k points has k - 1 segments. Each case has at least two points, so the
        // subtraction cannot wrap.
        ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_LINESTRIP, UINT(v.size() - 1), v.data(), sizeof(TexVertex)), D3D_OK);
        End2D();
        const std::vector<uint32_t> pixels = Read(target);
        std::vector<uint32_t> expected(100, 0);
        for (auto [x, y] : c.pixels)
            expected[y * 10 + x] = Argb(16, 16, 16, 16);
        for (int i = 0; i < 100; ++i)
            EXPECT_EQ(pixels[i], expected[i]) << "pixel " << i % 10 << "," << i / 10;
    }
}

// Runs the rejected calls one after another in a single scene on one target. The device must
// refuse each with the same error, and the target is read once at the end to show that none of
// them left a pixel.
TEST_F(PixelTest, BadDrawCallsFailAndDrawNothing)
{
    IDirect3DSurface9* target = MakeTarget(8, 8);
    const TexVertex v[4] = {{-0.5f, -0.5f, 0, 0xFFFFFFFF, 0, 0}, {-0.5f, 7.5f, 0, 0xFFFFFFFF, 0, 1},
                            {7.5f, -0.5f, 0, 0xFFFFFFFF, 1, 0}, {7.5f, 7.5f, 0, 0xFFFFFFFF, 1, 1}};
    // Index 4 is one past the four vertices. The other list is valid, so the case with the unknown
    // index format can fail for its format alone.
    const uint16_t outOfRange[6] = {0, 1, 2, 2, 1, 4};
    const uint16_t good[6] = {0, 1, 2, 2, 1, 3};
    Begin2D(target);
    SetMode(Mode::Opaque);
    // Each call breaks one rule and has to leave the device as it found it for the next. The
    // wrapped count is the hard one: a strip needs count + 1 vertices, and in 32 bits that sum is
    // 0, so a plain size check could let it through. A stride of 16 is short of the 24 bytes that
    // position, colour and one coordinate pair take.
    struct Case {
        const char* name;
        std::function<HRESULT()> call;
    } cases[] = {
        {"no primitives", [&] { return device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 0, v, sizeof(TexVertex)); }},
        // What a line list of no points would send: the count wraps to the largest value.
        {"wrapped primitive count",
         [&] { return device_->DrawPrimitiveUP(D3DPT_LINESTRIP, 0xFFFFFFFFu, v, sizeof(TexVertex)); }},
        {"stride shorter than the format", [&] { return device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, 16); }},
        {"index beyond the vertices",
         [&] {
             return device_->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, outOfRange, D3DFMT_INDEX16, v,
                                                    sizeof(TexVertex));
         }},
        {"unknown index format",
         [&] {
             return device_->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, good, D3DFMT_A8R8G8B8, v,
                                                    sizeof(TexVertex));
         }},
        {"no vertex data", [&] { return device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, nullptr, sizeof(TexVertex)); }},
        {"format without positions",
         [&] {
             device_->SetFVF(D3DFVF_DIFFUSE | D3DFVF_TEX1);
             const HRESULT hr = device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(TexVertex));
             // Puts the usual format back before returning, so that the following case fails for
             // its own reason and not for this one.
             device_->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
             return hr;
         }},
        {"outside a scene",
         [&] {
             device_->EndScene();
             const HRESULT hr = device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(TexVertex));
             // Opens the scene again so that End2D below has one to close.
             device_->BeginScene();
             return hr;
         }},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.call(), D3DERR_INVALIDCALL) << c.name;
    End2D();
    for (uint32_t p : Read(target))
        ASSERT_EQ(p, 0u);
}

// Runs each fast blend loop beside the reference loop on the same pixels and demands identical
// results. The classification is checked on its own, because both loops take the same config and
// would agree even on a wrong one.
TEST(BlendKernelTest, FastLoopsMatchThePerChannelDefinition)
{
    using namespace platform::d3d9;
    // The render states of one blend and the kind they must be recognised as. The straight case
    // needs separate alpha factors, with the source alpha taken whole. The last case pairs source
    // alpha with a zero destination, which has no loop of its own and must fall to General.
    struct Case {
        const char* name;
        DWORD enable, src, dst, op, separate, srcA, dstA, opA;
        BlendKind kind;
    } cases[] = {
        {"opaque", FALSE, D3DBLEND_ONE, D3DBLEND_ZERO, D3DBLENDOP_ADD, FALSE, 0, 0, 0, BlendKind::Replace},
        {"premultiplied", TRUE, D3DBLEND_ONE, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD, FALSE, 0, 0, 0,
         BlendKind::PremultipliedOver},
        {"straight", TRUE, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD, TRUE, D3DBLEND_ONE,
         D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD, BlendKind::StraightOver},
        {"additive", TRUE, D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_ADD, FALSE, 0, 0, 0, BlendKind::Add},
        {"subtract", TRUE, D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_REVSUBTRACT, FALSE, 0, 0, 0,
         BlendKind::ReverseSubtract},
        {"other factors", TRUE, D3DBLEND_SRCALPHA, D3DBLEND_ZERO, D3DBLENDOP_ADD, FALSE, 0, 0, 0, BlendKind::General},
    };
    Lcg random{99};
    for (const Case& c : cases) {
        DWORD rs[D3DRS_STATE_COUNT] = {};
        rs[D3DRS_ALPHABLENDENABLE] = c.enable;
        rs[D3DRS_SRCBLEND] = c.src;
        rs[D3DRS_DESTBLEND] = c.dst;
        rs[D3DRS_BLENDOP] = c.op;
        rs[D3DRS_SEPARATEALPHABLENDENABLE] = c.separate;
        rs[D3DRS_SRCBLENDALPHA] = c.srcA;
        rs[D3DRS_DESTBLENDALPHA] = c.dstA;
        rs[D3DRS_BLENDOPALPHA] = c.opA;
        // Both loop widths are run, each with and without forced alpha bits; a fill of 0xFF000000
        // sets the alpha byte and a fill of 0 sets nothing.
        for (bool wide : {true, false})
        for (uint32_t fill : {0u, 0xFF000000u}) {
            SetWideVectors(wide);
            const BlendConfig config = ClassifyBlend(rs, fill);
            ASSERT_EQ(config.kind, c.kind) << c.name;
            // Covers an empty row, rows shorter than a group of four, exactly four, and longer
            // rows with a remainder: 37 is four groups of eight and five over.
            for (int count : {0, 1, 3, 4, 7, 37}) {
                std::vector<uint32_t> src(static_cast<size_t>(count)), a(static_cast<size_t>(count)), b;
                for (int i = 0; i < count; ++i) {
                    // Opaque, transparent and mixed runs exercise the kernels' shortcuts.
                    const uint32_t kind = random.Next() % 4;
                    // A quarter of the pixels are opaque, a quarter zero and the rest mixed.
                    // Multiplying by 257 adds the number shifted up by eight bits, which fills the
                    // alpha byte that Next leaves empty.
                    src[i] = kind == 0 ? (random.Next() | 0xFF000000u) : (kind == 1 ? 0u : random.Next() * 257u);
                    a[i] = random.Next() * 7919u;
                }
                // Copied before either loop runs, because blending overwrites the destination and
                // both must start from the same one.
                b = a;
                BlendRow(config, a.data(), src.data(), count);
                BlendRowReference(config, b.data(), src.data(), count);
                ASSERT_EQ(a, b) << c.name << ", " << count << " pixels, fill " << fill << (wide ? ", wide" : "");
            }
        }
    }
    // The switch is shared by all tests in the process, so it goes back on for those that follow.
    SetWideVectors(true);
}

// Checks the single-pixel product against worked values, then uses it as the yardstick for the two
// row loops. White must be neutral, or untinted drawing would lose a step on each pass.
TEST(BlendKernelTest, ModulationRoundsEachProduct)
{
    using namespace platform::d3d9;
    EXPECT_EQ(ModulatePixel(0xFFFFFFFFu, 0x80402010u), 0x80402010u);
    EXPECT_EQ(ModulatePixel(0x80808080u, 0x80808080u), 0x40404040u); // 128 x 128 / 255 = 64.25
    Lcg random{5};
    // 29 pixels are three groups of eight and five over, so the row loops also go through their
    // tails.
    std::vector<uint32_t> x(29), y(29), out(29), out2(29);
    for (int i = 0; i < 29; ++i)
        x[i] = random.Next() * 31u, y[i] = random.Next() * 17u;
    ModulateRows(x.data(), y.data(), out.data(), 29);
    // Multiplies the whole row by one colour, here the fourth pixel of the second row, so the
    // expected value below keeps y[3] fixed.
    ModulateRowByColor(x.data(), y[3], out2.data(), 29);
    for (int i = 0; i < 29; ++i) {
        EXPECT_EQ(out[i], ModulatePixel(x[i], y[i]));
        EXPECT_EQ(out2[i], ModulatePixel(x[i], y[3]));
    }
}

TEST(BlendKernelTest, FillWritesExactlyTheRowAtEveryWidthAndStart)
{
    using namespace platform::d3d9;
    const uint32_t guard = 0x12345678u, colour = 0xFF0080C0u;
    for (bool wide : {true, false}) {
        SetWideVectors(wide);
        // Starts off the vector alignment and counts around each vector's width.
        for (int start : {0, 1, 3})
            for (int count : {0, 1, 3, 4, 5, 7, 8, 9, 15, 16, 17, 33}) {
                // Two guard pixels follow the filled part and up to three precede it. A loop that
                // rounds the count up or the start down would overwrite them.
                std::vector<uint32_t> row(static_cast<size_t>(start + count + 2), guard);
                FillRow(row.data() + start, colour, count);
                for (int i = 0; i < static_cast<int>(row.size()); ++i)
                    ASSERT_EQ(row[i], i >= start && i < start + count ? colour : guard)
                        << "pixel " << i << " of " << count << " from " << start << (wide ? ", wide" : "");
            }
    }
    SetWideVectors(true);
}

// The run-based loops take a list of opacity runs along with the texels and can treat a whole run
// at once. The reference loop knows nothing of runs, so any disagreement points at a run's kind,
// its ends or the shortcut taken for it.
TEST(BlendKernelTest, OpacityRunsSkipCopyAndBlendLikeThePlainLoop)
{
    using namespace platform::d3d9;
    // One texture row of runs of every kind and of awkward lengths, blended from several
    // starting columns, must give what blending every texel gives.
    const int lengths[] = {1, 3, 7, 8, 9, 16, 17, 40, 5, 24};
    std::vector<uint32_t> row;
    Lcg random{17};
    for (int i = 0; i < 30; ++i) {
        const int n = lengths[i % 10];
        const int kind = int(random.Next() % 3);
        for (int j = 0; j < n; ++j)
            row.push_back(kind == 0 ? (random.Next() | 0xFF000000u) : (kind == 1 ? 0u : random.Premultiplied() & 0x7FFFFFFFu));
    }
    const int width = int(row.size());
    SoftSurface* surface = nullptr;
    ASSERT_EQ(SoftSurface::Create(UINT(width), 1, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, 0, true, nullptr, &surface), D3D_OK);
    std::copy(row.begin(), row.end(), surface->Row(0));
    // The texels were written straight through the row pointer, so the surface is told before its
    // runs are asked for.
    surface->Touch();
    const std::vector<uint32_t>& runs = surface->OpacityRuns(0);
    EXPECT_GT(runs.size(), 3u);
    // The last entry without its two low bits must equal the width, so the runs reach the end of
    // the row.
    EXPECT_EQ(int(runs.back() >> 2), width);
    for (BlendKind kind : {BlendKind::PremultipliedOver, BlendKind::StraightOver, BlendKind::Add}) {
        for (bool wide : {true, false}) {
            SetWideVectors(wide);
            // Filled in by hand for the reference loop, which works from the factors. They have to
            // describe the same blend as the kind, or the two loops would be computing different
            // things.
            BlendConfig config;
            config.kind = kind;
            config.srcColor = kind == BlendKind::StraightOver ? D3DBLEND_SRCALPHA : D3DBLEND_ONE;
            config.dstColor = kind == BlendKind::Add ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA;
            config.srcAlpha = D3DBLEND_ONE;
            config.dstAlpha = kind == BlendKind::Add ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA;
            const BlendRunsFunction blend = SelectRunBlend(kind);
            ASSERT_NE(blend, nullptr);
            for (int start : {0, 1, 5, 33}) {
                // Stops three texels short of the row's end, so the last run is cut off as well.
                // Start 33 falls inside the stretch covering columns 28 to 43, so a blend must
                // also cope with beginning in the middle of a run.
                const int count = width - start - 3;
                std::vector<uint32_t> a(static_cast<size_t>(count)), b;
                for (uint32_t& p : a)
                    p = random.Next() * 131u;
                b = a;
                // The source pointer is already moved on by start, but the runs still count from
                // column 0. That is why start is passed too; moving one without the other would
                // pair texels with the wrong runs.
                blend(a.data(), surface->Row(0) + start, runs.data(), runs.size(), start, count, 0);
                BlendRowReference(config, b.data(), surface->Row(0) + start, count);
                ASSERT_EQ(a, b) << "kind " << int(kind) << " from " << start << (wide ? ", wide" : "");
            }
        }
    }
    SetWideVectors(true);
    // Gives back the reference that Create handed out.
    surface->Release();
}

// Rows of clamped samples, eight at a time where the processor allows, give the texels that
// one tap and sample per pixel give: inside, across every edge, far outside, in any direction.
TEST(TextureSamplerTest, SampleRowsMatchSampleByTap)
{
    using namespace platform::d3d9;
    Lcg random{23};
    SoftSurface* surface = nullptr;
    ASSERT_EQ(SoftSurface::Create(37, 29, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, 0, true, nullptr, &surface), D3D_OK);
    for (int y = 0; y < 29; ++y)
        for (int x = 0; x < 37; ++x)
            surface->Row(y)[x] = random.Next() * 2654435761u;
    const TextureSampler sampler(surface, false, false);
    // Texel positions are fixed point with 32 fraction bits, so one texel is 2^32. A step of 0.39
    // becomes 1675037245.
    constexpr double kOne = 4294967296.0;
    // The starts and steps are chosen for where the row goes. The second case runs from -6.2 to 49
    // and so crosses both sides of a 37-texel row. The far case stays outside throughout and must
    // keep giving one corner texel. Five pixels are fewer than a group of eight.
    struct Case {
        const char* name;
        double u, v, du, dv; // in texels
        int n;
    } cases[] = {
        {"inside, scaled up and rotated", 3.3, 4.7, 0.39, 0.22, 64},
        {"from left of the texture across it", -6.2, 10.1, 0.8, -0.05, 70},
        {"backwards across the bottom edge", 30.0, 27.5, -0.3, 0.09, 50},
        {"far outside on both axes", -5000.5, 9000.25, 3.7, -1.1, 40},
        {"texel centres exactly", 0.0, 0.0, 1.0, 1.0, 33},
        {"a short row", 1.5, 1.5, 0.5, 0.5, 5},
    };
    for (bool wide : {true, false}) {
        SetWideVectors(wide);
        for (const Case& c : cases) {
            for (bool linear : {true, false}) {
                const int64_t u = std::llround(c.u * kOne), v = std::llround(c.v * kOne);
                const int64_t du = std::llround(c.du * kOne), dv = std::llround(c.dv * kOne);
                std::vector<uint32_t> row(static_cast<size_t>(c.n));
                sampler.SampleRow(u, v, du, dv, linear, c.n, row.data());
                for (int i = 0; i < c.n; ++i) {
                    // Recomputes each position as start plus step times i in integers. Nothing is
                    // rounded along the way, so a row loop that adds up its steps must arrive at
                    // the same bits.
                    const uint32_t expected = sampler.Sample(sampler.FixedTapU(u + du * i, linear),
                                                             sampler.FixedTapV(v + dv * i, linear));
                    ASSERT_EQ(row[static_cast<size_t>(i)], expected)
                        << c.name << ", pixel " << i << (linear ? ", bilinear" : ", point") << (wide ? ", wide" : "");
                }
            }
        }
    }
    SetWideVectors(true);
    surface->Release();
}

namespace {

// Restores the wide loops however a test ends.
struct WideVectorsGuard {
    // The ASSERT macros return from the test body on failure, and a destructor still runs then.
    ~WideVectorsGuard() { platform::d3d9::SetWideVectors(true); }
};

// The largest difference between matching bytes, alpha included: 0x80402010 and 0x80412210 are 2
// apart. A plain subtraction of the pixels would let one channel borrow from the next.
int ChannelDistance(uint32_t a, uint32_t b)
{
    int most = 0;
    for (int shift = 0; shift < 32; shift += 8)
        most = std::max(most, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return most;
}

} // namespace

// Axis-aligned scaled quads take the rectangle path, which mixes each texture row along x once
// and then two rows per target row; the triangle path samples pixel by pixel. Both give the same
// picture, to within a step of the two samplers' rounding, at every scale, blend and edge.
TEST_F(PixelTest, ScaledRectanglesMatchTheTrianglePath)
{
    constexpr int kTexW = 37, kTexH = 23, kTargetW = 300, kTargetH = 70;
    Lcg random{71};
    std::vector<uint32_t> texels(size_t(kTexW) * kTexH);
    for (uint32_t& t : texels)
        t = random.Premultiplied();
    // One texture serves every case, so all differences in the results come from the shape, the
    // setup or the path.
    IDirect3DTexture9* texture = MakeTexture(kTexW, kTexH, texels);
    std::vector<uint32_t> background(size_t(kTargetW) * kTargetH);
    // The background is opaque because the targets have no alpha of their own; comparing it later
    // with what was read back needs a full alpha byte.
    for (uint32_t& b : background)
        b = random.Premultiplied() | 0xFF000000u;

    // Target rectangle and texture coordinates. The first shape is 66.6 / 37 = 41.4 / 23 = 1.8
    // times the texture. Others leave one axis unscaled, go past all four edges, run u backwards
    // or shrink to one column, each of which changes how columns and rows are paired.
    struct Shape {
        const char* name;
        float x, y, w, h, u0, v0, u1, v1;
    } shapes[] = {
        {"up 1.8 times", 3, 2, 66.6f, 41.4f, 0, 0, 1, 1},
        {"down to a half and a third", 5, 7, 18.5f, 7.7f, 0, 0, 1, 1},
        {"up along x only", 0, 0, 88, 23, 0, 0, 1, 1},
        {"up along y only", 10, 1, 37, 66, 0, 0, 1, 1},
        {"part of the texture, off texel centres", 4.25f, 3.5f, 61, 47, 0.13f, 0.21f, 0.77f, 0.9f},
        {"over the left, top, right and bottom edges", -17, -9, 125, 91, 0, 0, 1, 1},
        {"mirrored along x", 6, 4, 70, 50, 1, 0, 0, 1},
        {"one target pixel wide", 40, 3, 1, 60, 0, 0, 1, 1},
        {"wider than the pipeline's chunk of pixels", 2, 30, 291, 33, 0.05f, 0.1f, 0.95f, 0.6f},
        {"wider than the pipeline's chunk, up along x only", 3, 40, 290, 23, 0, 0, 1, 1},
    };
    struct Setup {
        const char* name;
        Mode mode;
        uint32_t diffuse;
        bool scissor;
    } setups[] = {
        {"opaque", Mode::Opaque, 0xFFFFFFFFu, false},
        {"opaque, scissored", Mode::Opaque, 0xFFFFFFFFu, true},
        {"premultiplied over", Mode::Normal, 0xFFFFFFFFu, false},
        {"additive, tinted", Mode::Additive, 0xC0A06080u, false},
        {"opaque, tinted, scissored", Mode::Opaque, 0x80FF8040u, true},
    };
    const RECT scissor = {7, 5, 61, 52};
    WideVectorsGuard restore;
    for (bool wide : {true, false}) {
        platform::d3d9::SetWideVectors(wide);
        for (const Setup& setup : setups) {
            for (const Shape& s : shapes) {
                SCOPED_TRACE(std::string(s.name) + ", " + setup.name + (wide ? ", wide" : ", narrow"));
                std::vector<uint32_t> results[2];
                for (Path path : {Path::Rect, Path::Triangles}) {
                    IDirect3DSurface9* target = MakeTarget(kTargetW, kTargetH, D3DFMT_X8R8G8B8);
                    IDirect3DTexture9* fill = MakeTexture(kTargetW, kTargetH, background);
                    Begin2D(target);
                    SetMode(Mode::Opaque);
                    device_->SetTexture(0, fill);
                    // Lays down the background as a 1:1 opaque copy. It comes before the scissor
                    // is switched on, so it covers the whole target.
                    DrawQuad(0, 0, kTargetW, kTargetH, 0, 0, 1, 1);
                    SetMode(setup.mode);
                    device_->SetRenderState(D3DRS_SCISSORTESTENABLE, setup.scissor);
                    // Given again on each pass, because binding the new target has reset the
                    // rectangle.
                    device_->SetScissorRect(&scissor);
                    device_->SetTexture(0, texture);
                    Quad(path, s.x, s.y, s.w, s.h, s.u0, s.v0, s.u1, s.v1, setup.diffuse);
                    // The enable survives a change of target. Left on, it would clip the
                    // background drawn at the start of the next pass.
                    device_->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
                    End2D();
                    results[path == Path::Rect ? 0 : 1] = Read(target);
                }
                int worst = 0, changed = 0;
                for (size_t i = 0; i < results[0].size(); ++i) {
                    worst = std::max(worst, ChannelDistance(results[0][i], results[1][i]));
                    // Counts pixels that no longer show the background. Without it, two paths that
                    // both draw nothing would agree perfectly.
                    changed += results[0][i] != (background[i] | 0xFF000000u);
                }
                EXPECT_LE(worst, 1);
                EXPECT_GT(changed, 0);
            }
        }
    }
}

// The separable mix against Bilerp on the same taps: within 1 on every channel, and exact where
// either weight is 0 (a sample in line with texels); across the clamped edges, on a one-texel-wide
// texture and at the right edge of rows as wide as their pitch, and for row lengths that leave
// the loops a tail.
TEST(ScaleKernelTest, SeparableMixesMatchBilerp)
{
    using namespace platform::d3d9;
    Lcg random{5};
    // A row of evenly spaced columns in texel coordinates. The mirrored case runs from 28.6 down
    // to about -3.1, so it passes both ends of its 29 texels. The 16-texel case ends at 16.6,
    // where both taps must stay on texel 15.
    struct Case {
        const char* name;
        int width;
        double start, step; // texel coordinate of the first column and per column
        int count;
    } cases[] = {
        {"scaled up, clamped at both edges", 29, -0.9, 0.2117, 151},
        {"scaled down", 29, 0.3, 2.37, 11},
        {"on texel centres", 29, 0.0, 1.0, 29},
        {"mirrored", 29, 28.6, -0.61, 53},
        {"one texel wide", 1, -0.5, 0.1, 13},
        {"past the right edge of rows as wide as their pitch", 16, 13.0, 0.45, 9},
        {"a short row", 29, 3.25, 0.5, 3},
    };
    WideVectorsGuard restore;
    for (bool wide : {true, false}) {
        SetWideVectors(wide);
        for (const Case& c : cases) {
            SoftSurface* surface = nullptr;
            ASSERT_EQ(SoftSurface::Create(UINT(c.width), 2, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, 0, true, nullptr, &surface),
                      D3D_OK);
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < c.width; ++x)
                    surface->Row(y)[x] = random.Next() * 2654435761u;
            std::vector<AxisTap> taps(size_t(c.count));
            for (int i = 0; i < c.count; ++i)
                taps[size_t(i)] = TextureSampler::Tap(c.start + c.step * i, c.width, false, true);
            // Built once and used for both rows: the columns and their weights depend on x alone,
            // which is what makes the separate mix possible.
            ColumnPairs pairs;
            ASSERT_TRUE(BuildColumnPairs(taps.data(), c.count, c.width, &pairs)) << c.name;
            std::vector<uint32_t> top(size_t(c.count)), bottom(size_t(c.count));
            MixColumns(surface->Row(0), pairs, c.count, top.data());
            MixColumns(surface->Row(1), pairs, c.count, bottom.data());
            const uint32_t* r0 = surface->Row(0);
            const uint32_t* r1 = surface->Row(1);
            for (uint32_t fy : {0u, 1u, 77u, 128u, 255u}) {
                std::vector<uint32_t> out(size_t(c.count));
                // The second half of the mix: two rows already mixed along x are blended by the
                // one weight fy. Weight 0 gives the top row unchanged.
                MixRows(top.data(), bottom.data(), fy, c.count, 0, out.data());
                for (int i = 0; i < c.count; ++i) {
                    const AxisTap& t = taps[size_t(i)];
                    const uint32_t expected = Bilerp(r0[t.i0], r0[t.i1], r1[t.i0], r1[t.i1], t.f, fy);
                    // With a weight of 0, or both taps on one texel, one of the two mixes changes
                    // nothing. Only one rounding is left then, so the result must be exact.
                    // Otherwise the extra rounding between the two stages may cost one step.
                    const bool inLine = t.f == 0 || t.i0 == t.i1 || fy == 0;
                    EXPECT_LE(ChannelDistance(out[size_t(i)], expected), inLine ? 0 : 1)
                        << c.name << ", column " << i << ", fy " << fy << (wide ? ", wide" : ", narrow");
                }
            }
            surface->Release();
        }
    }
    // Wrapped addressing (a column reading the last and the first texel) is not mixed this way.
    const AxisTap wrapped = TextureSampler::Tap(28.5, 29, true, true);
    ColumnPairs pairs;
    EXPECT_FALSE(BuildColumnPairs(&wrapped, 1, 29, &pairs));
}

// Each kernel against Lerp, exactly, with random texels and weights on every path: columns whose
// eight fit in one load and columns fetched one by one (scaled down, scattered), clamped edges,
// rows narrower than eight texels and counts that leave the loops a tail. The rows are exactly
// as wide as their texels, so a read past one is a fault the address checker reports.
TEST(ScaleKernelTest, ColumnAndRowMixesAreLerps)
{
    using namespace platform::d3d9;
    Lcg random{29};
    // The step decides how far eight columns reach. At 0.5556 they span 7 x 0.5556 = 3.9 texels
    // and fit in one load of eight; at 3.0 they span 21 and do not.
    struct Columns {
        const char* name;
        int width;
        double start, step; // step 0: each column anywhere on the row, in random order
        int count;
    } columns[] = {
        {"scaled up 1.8 times", 800, -0.28, 0.5556, 1440},
        {"scaled up 1.28 times", 300, -0.11, 0.78125, 381},
        {"scaled up, clamped at both edges", 40, -1.7, 0.131, 333},
        {"scaled down", 97, 0.4, 1.9, 50},
        {"scaled down a little (eight columns on eight texels or nine)", 120, 0.3, 1.07, 100},
        {"scaled down a third", 200, 1.0, 3.0, 61},
        {"mirrored", 64, 63.4, -0.7, 89},
        {"scattered", 51, 0, 0, 203},
        {"eight texels wide", 8, -0.5, 0.19, 47},
        {"narrower than eight texels", 5, -0.5, 0.37, 19},
        {"one texel wide", 1, -0.5, 0.4, 9},
        {"fewer columns than one group", 30, 2.2, 0.6, 7},
    };
    WideVectorsGuard restore;
    for (bool wide : {true, false}) {
        SetWideVectors(wide);
        for (const Columns& c : columns) {
            std::vector<uint32_t> row(size_t(c.width));
            for (uint32_t& t : row)
                t = random.Next() * 2654435761u;
            std::vector<AxisTap> taps(size_t(c.count));
            for (int i = 0; i < c.count; ++i) {
                // Gives positions from -1 to just under the width in steps of 1/256, so scattered
                // columns also fall past both ends and get clamped. The number is drawn even when
                // a fixed step is used.
                const double anywhere = double(random.Next() % uint32_t(c.width * 256 + 256)) / 256 - 1;
                const double t = c.step != 0 ? c.start + c.step * i : anywhere;
                taps[size_t(i)] = TextureSampler::Tap(t, c.width, false, true);
            }
            ColumnPairs pairs;
            ASSERT_TRUE(BuildColumnPairs(taps.data(), c.count, c.width, &pairs)) << c.name;
            std::vector<uint32_t> mixed(size_t(c.count));
            MixColumns(row.data(), pairs, c.count, mixed.data());
            for (int i = 0; i < c.count; ++i) {
                const AxisTap& t = taps[size_t(i)];
                // A single mix rounds once, just as Lerp does, so no tolerance is given here,
                // unlike in the comparison with Bilerp.
                ASSERT_EQ(mixed[size_t(i)], Lerp(row[size_t(t.i0)], row[size_t(t.i1)], t.f))
                    << c.name << ", column " << i << (wide ? ", wide" : ", narrow");
            }
        }
        // Counts on either side of 8 and 16, and 77, which is nine groups of eight and five over.
        for (int count : {1, 3, 7, 8, 9, 15, 16, 17, 24, 31, 77}) {
            const size_t n = static_cast<size_t>(count);
            std::vector<uint32_t> a(n), b(n), out(n);
            // The end weights, their neighbours and the middle are where rounding is most likely
            // to differ; one random weight is added per count.
            for (uint32_t fy : {0u, 1u, 2u, 127u, 128u, 254u, 255u, random.Next() & 0xFF}) {
                for (uint32_t fill : {0u, 0xFF000000u}) {
                    for (size_t i = 0; i < a.size(); ++i) {
                        a[i] = random.Next() * 2654435761u;
                        b[i] = random.Next() * 2654435761u;
                    }
                    MixRows(a.data(), b.data(), fy, count, fill, out.data());
                    // The fill bits are set after the mix, so a fill of 0xFF000000 gives full
                    // alpha whatever the two rows held and leaves the colours alone.
                    for (size_t i = 0; i < a.size(); ++i)
                        ASSERT_EQ(out[i], Lerp(a[i], b[i], fy) | fill) << count << " pixels, pixel " << i << ", fy "
                                                                       << fy << ", fill " << fill
                                                                       << (wide ? ", wide" : ", narrow");
                }
            }
        }
    }
}
