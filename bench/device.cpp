// The software Direct3D 9 device on an 800 x 600 A8R8G8B8 target: unscaled full-target quads
// (opaque, premultiplied alpha, additive), 500 sprites of 100 x 100, and a rotated, scaled
// bilinear quad, each against memcpy of the same number of target bytes in the same run.
#include "bench/BenchRatio.h"
#include "platform/d3d9/D3D9.h"
#include "platform/d3dx9/D3DX9.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Times the drawing of textured quads on one shared device and prints each time as a multiple of a
// memcpy of equal size. main first calls CountRotatedPixels, which builds the shared Bench through
// TheBench and fills gRotatedPixels, so neither job falls into a timed loop. A drawing benchmark
// calls Begin to set the target and states, sets its texture, draws and ends the scene. main then
// divides the recorded times by the per-byte cost of the memcpy run.
constexpr int kWidth = 800, kHeight = 600;
constexpr int kSpriteSide = 100, kSprites = 500;

// The member order must match the SetFVF call in Begin: position, diffuse colour, one pair of
// texture coordinates. The draw calls pass sizeof(Vertex) as the stride.
struct Vertex {
    float x, y, z;
    uint32_t diffuse;
    float u, v;
};

enum class Blend { Opaque, Premultiplied, Additive };

// Owns one reference to each of its interfaces. The textures and the target come from the device,
// so the constructor creates the device before them.
struct Bench {
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    IDirect3DSurface9* target = nullptr;
    IDirect3DTexture9* full = nullptr;        // 800 x 600, translucent everywhere (no shortcut)
    IDirect3DTexture9* sprite = nullptr;      // 100 x 100 soft disc: opaque, edge and empty parts
    IDirect3DTexture9* rotatedSource = nullptr; // 256 x 256

    Bench()
    {
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS p = {};
        p.BackBufferWidth = kWidth;
        p.BackBufferHeight = kHeight;
        p.BackBufferFormat = D3DFMT_X8R8G8B8;
        p.BackBufferCount = 1;
        p.SwapEffect = D3DSWAPEFFECT_DISCARD;
        p.hDeviceWindow = reinterpret_cast<HWND>(uintptr_t(0x5150));
        p.Windowed = TRUE;
        d3d->CreateDevice(0, D3DDEVTYPE_HAL, p.hDeviceWindow, 0x44, &p, &device);
        device->CreateRenderTarget(kWidth, kHeight, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &target, nullptr);
        device->ColorFill(target, nullptr, 0xFF204060);

        uint32_t seed = 1;
        // The fixed seed gives the same number sequence in each run. The shift drops the low 8
        // bits, which repeat after short periods in a generator that wraps at 2^32.
        auto next = [&] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
        full = Texture(kWidth, kHeight, [&](int, int) {
            // Alpha runs from 1 to 254, and each colour is taken modulo a + 1 so that it can't
            // exceed alpha, as premultiplied pixels require. With a = 100 the colours lie between
            // 0 and 100.
            const uint32_t a = 1 + next() % 254;
            return (a << 24) | ((next() % (a + 1)) << 16) | ((next() % (a + 1)) << 8) | (next() % (a + 1));
        });
        sprite = Texture(kSpriteSide, kSpriteSide, [](int x, int y) {
            // The centre is 49.5, midway between the middle pixels, and d is the distance in radii
            // of 50. Alpha is 255 below 0.7 and falls evenly to 0 at 1.0: d = 0.85 gives 127, and
            // red becomes 127 * 250 / 255 = 124, already premultiplied.
            const double c = (kSpriteSide - 1) / 2.0;
            const double d = std::hypot(x - c, y - c) / (kSpriteSide / 2.0);
            const uint32_t a = d >= 1.0 ? 0 : (d < 0.7 ? 255 : uint32_t(255 * (1.0 - d) / 0.3));
            return (a << 24) | ((a * 250 / 255) << 16) | ((a * 180 / 255) << 8) | (a * 40 / 255);
        });
        // Alpha is 255 everywhere, so even the black texel at (0, 0) is not zero as a 32-bit
        // value. CountRotatedPixels relies on this to tell drawn pixels from cleared ones.
        rotatedSource = Texture(256, 256, [](int x, int y) {
            return 0xFF000000u | (uint32_t(x) << 16) | (uint32_t(y) << 8) | uint32_t((x ^ y) & 0xFF);
        });
    }

    ~Bench()
    {
        // Releases in reverse order of creation: textures and target before the device, the device
        // before the Direct3D object. Null pointers are skipped.
        for (IUnknown* o : std::initializer_list<IUnknown*>{rotatedSource, sprite, full, target, device, d3d})
            if (o)
                o->Release();
    }

    // Calls pixel row by row from the top left; the caller owns the returned reference.
    template <class F>
    IDirect3DTexture9* Texture(int w, int h, F pixel)
    {
        IDirect3DTexture9* t = nullptr;
        device->CreateTexture(w, h, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr);
        D3DLOCKED_RECT locked = {};
        t->LockRect(0, &locked, nullptr, D3DLOCK_DISCARD);
        for (int y = 0; y < h; ++y) {
            // Pitch counts bytes and may be larger than w * 4, so the row address is worked out on
            // a byte pointer before the cast.
            uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
            for (int x = 0; x < w; ++x)
                row[x] = pixel(x, y);
        }
        t->UnlockRect(0);
        return t;
    }

    // The graphics layer's set-up of a frame into the target: pixel projection, states.
    void Begin(Blend blend)
    {
        device->SetRenderTarget(0, target);
        const float W = kWidth, H = kHeight;
        // Makes one unit at z = 0 equal one pixel. The translation puts the quads at depth 2 * W =
        // 1600, where the half width of the view is 0.25 * 1600 = 400 and the half height 0.1875 *
        // 1600 = 300. So x from 0 to 800 and y from 0 to 600 fill the target. Bottom and top are
        // swapped to make y grow downwards.
        D3DXMATRIX p, t, m;
        D3DXMatrixPerspectiveOffCenterLH(&p, -0.25f, 0.25f, 0.25f * H / W, -0.25f * H / W, 1.0f, 4.0f * W);
        D3DXMatrixTranslation(&t, -W / 2, -H / 2, 2 * W);
        D3DXMatrixMultiply(&m, &t, &p);
        device->SetTransform(D3DTS_PROJECTION, &m);
        device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        // The strips start top left, bottom left, top right, which is counter-clockwise on screen.
        // Direct3D's default culling would drop them.
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        // The vertices carry no normals. With lighting off, their diffuse colour is used directly,
        // and white leaves the texture unchanged when modulated.
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, blend != Blend::Opaque);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
        // Both blended modes add the source unscaled, since its colours already contain alpha.
        // Premultiplied keeps 1 - alpha of the target, additive keeps all of it. With blending
        // disabled for Opaque the factors have no effect.
        device->SetRenderState(D3DRS_DESTBLEND, blend == Blend::Additive ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
        // The scene stays open on return, so each caller must call EndScene before the next Begin.
        device->BeginScene();
    }

    void Quad(float x, float y, float w, float h, float u1 = 1, float v1 = 1)
    {
        // Direct3D 9 puts pixel centres at whole coordinates. The half-pixel shift makes pixel 0
        // of an unscaled quad sample the centre of texel 0; without it the bilinear filter would
        // mix neighbouring texels.
        const float x0 = x - 0.5f, y0 = y - 0.5f;
        const Vertex v[4] = {{x0, y0, 0, 0xFFFFFFFF, 0, 0}, {x0, y0 + h, 0, 0xFFFFFFFF, 0, v1},
                             {x0 + w, y0, 0, 0xFFFFFFFF, u1, 0}, {x0 + w, y0 + h, 0, 0xFFFFFFFF, u1, v1}};
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(Vertex));
    }
};

Bench& TheBench()
{
    static Bench bench;
    return bench;
}

// Pixels the rotated quad covers, for its memcpy comparison (counted once by drawing it opaque
// onto a cleared target).
double gRotatedPixels = 0;

void DrawRotated(Bench& b)
{
    // The square has a side of 563.2 pixels. Turned by 30 degrees it reaches about 385 pixels from
    // its centre, past the top and bottom of the target. The clipped area is why its pixels are
    // counted and not computed from the side length.
    const float cx = 400, cy = 300, angle = 0.5236f, half = 128 * 2.2f; // 30 degrees, 2.2 times
    const float lx[4] = {-half, -half, half, half}, ly[4] = {-half, half, -half, half};
    const float u[4] = {0, 0, 1, 1}, v[4] = {0, 1, 0, 1};
    Vertex q[4];
    for (int i = 0; i < 4; ++i)
        q[i] = {cx + lx[i] * std::cos(angle) - ly[i] * std::sin(angle) - 0.5f,
                cy + lx[i] * std::sin(angle) + ly[i] * std::cos(angle) - 0.5f, 0, 0xFFFFFFFF, u[i], v[i]};
    b.device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof(Vertex));
}

void BM_Memcpy(benchmark::State& state)
{
    std::vector<uint32_t> a(size_t(kWidth) * kHeight, 1), b(a.size());
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size() * 4);
        // These two calls make the copied bytes count as used, so the compiler can't remove the
        // memcpy.
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
}

// The target isn't cleared between iterations, so each blended quad works on what the one before
// it left.
void FullQuad(benchmark::State& state, Blend blend)
{
    Bench& b = TheBench();
    for (auto _ : state) {
        b.Begin(blend);
        b.device->SetTexture(0, b.full);
        b.Quad(0, 0, kWidth, kHeight);
        b.device->EndScene();
    }
}

void BM_OpaqueQuad(benchmark::State& state)
{
    FullQuad(state, Blend::Opaque);
}

void BM_PremultipliedQuad(benchmark::State& state)
{
    FullQuad(state, Blend::Premultiplied);
}

void BM_AdditiveQuad(benchmark::State& state)
{
    FullQuad(state, Blend::Additive);
}

void BM_Sprites500(benchmark::State& state)
{
    Bench& b = TheBench();
    for (auto _ : state) {
        b.Begin(Blend::Premultiplied);
        b.device->SetTexture(0, b.sprite);
        // The remainders keep x below 700 and y below 500, so no sprite is clipped and main may
        // count 500 * 100 * 100 pixels. Sprite 20 lands at (40, 60). Overlapped pixels count once
        // for each sprite.
        for (int i = 0; i < kSprites; ++i)
            b.Quad(float((i * 37) % (kWidth - kSpriteSide)), float((i * 53) % (kHeight - kSpriteSide)), kSpriteSide,
                   kSpriteSide);
        b.device->EndScene();
    }
}

void BM_RotatedScaledBilinearQuad(benchmark::State& state)
{
    Bench& b = TheBench();
    for (auto _ : state) {
        b.Begin(Blend::Premultiplied);
        b.device->SetTexture(0, b.rotatedSource);
        DrawRotated(b);
        b.device->EndScene();
    }
}

// main looks the results up by these function names, so a renamed benchmark needs the same change
// in main's table or in its memcpy lookup.
BENCHMARK(BM_Memcpy)->Repetitions(7);
BENCHMARK(BM_OpaqueQuad)->Repetitions(7);
BENCHMARK(BM_PremultipliedQuad)->Repetitions(7);
BENCHMARK(BM_AdditiveQuad)->Repetitions(7);
BENCHMARK(BM_Sprites500)->Repetitions(7);
BENCHMARK(BM_RotatedScaledBilinearQuad)->Repetitions(7);

void CountRotatedPixels()
{
    Bench& b = TheBench();
    b.device->ColorFill(b.target, nullptr, 0);
    b.Begin(Blend::Opaque);
    b.device->SetTexture(0, b.rotatedSource);
    DrawRotated(b);
    b.device->EndScene();
    IDirect3DSurface9* copy = nullptr;
    // The target was created as not lockable, so its pixels are read through a system-memory
    // surface. GetRenderTargetData needs the same size and format in both.
    b.device->CreateOffscreenPlainSurface(kWidth, kHeight, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr);
    b.device->GetRenderTargetData(b.target, copy);
    D3DLOCKED_RECT locked = {};
    copy->LockRect(&locked, nullptr, D3DLOCK_READONLY);
    for (int y = 0; y < kHeight; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
        for (int x = 0; x < kWidth; ++x)
            gRotatedPixels += row[x] != 0;
    }
    copy->UnlockRect();
    copy->Release();
    // Puts back the colour the constructor filled in, so the benchmarks start from an opaque
    // target and not from the cleared one.
    b.device->ColorFill(b.target, nullptr, 0xFF204060);
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before the table below, which copies gRotatedPixels into its last entry.
    CountRotatedPixels();
    const auto times = benchratio::RunAndRecordFastest(&argc, argv);
    auto time = [&](const char* name) { return benchratio::TimeOf(times, name); }; // nanoseconds
    const double memcpyNs = time("BM_Memcpy");
    if (memcpyNs <= 0) {
        std::printf("memcpy not measured\n");
        return 1;
    }
    // Nanoseconds for one copied byte. If the 1,920,000 bytes take 192 us, this is 0.1, and the
    // 20,000,000 bytes of the sprites compare with 2 ms.
    const double perByte = memcpyNs / (double(kWidth) * kHeight * 4);
    struct Line {
        const char* name;
        double bytes;
        double ratioTarget; // 0: none
        double msTarget;    // 0: none
    } lines[] = {
        {"BM_OpaqueQuad", double(kWidth) * kHeight * 4, 2.0, 0},
        {"BM_PremultipliedQuad", double(kWidth) * kHeight * 4, 4.0, 0},
        {"BM_AdditiveQuad", double(kWidth) * kHeight * 4, 4.0, 0},
        {"BM_Sprites500", double(kSprites) * kSpriteSide * kSpriteSide * 4, 0, 2.0},
        {"BM_RotatedScaledBilinearQuad", gRotatedPixels * 4, 0, 0},
    };
    std::printf("\nFastest of the repetitions; memcpy of one 800 x 600 target: %.1f us\n", memcpyNs / 1000);
    for (const Line& l : lines) {
        const double ns = time(l.name);
        if (ns <= 0)
            continue;
        const double ratio = ns / (perByte * l.bytes);
        std::printf("%-30s %9.1f us  %6.2f x memcpy of %.0f target bytes", l.name, ns / 1000, ratio, l.bytes);
        // A missed target is only printed; the exit status stays 0.
        if (l.ratioTarget > 0)
            std::printf("  (target at most %.0f x: %s)", l.ratioTarget, ratio <= l.ratioTarget ? "ok" : "MISSED");
        if (l.msTarget > 0)
            std::printf("  (target under %.0f ms: %s)", l.msTarget, ns / 1e6 < l.msTarget ? "ok" : "MISSED");
        std::printf("\n");
    }
    return 0;
}
