// A representative 800 x 600 frame drawn through Graphics into the screen image of the
// software device, batched and unbatched, against a memcpy of one frame's bytes.
// "--png=PATH" also writes the batched frame as a picture.
#include "bench/BenchRatio.h"
#include "bench/FrameBench.h"
#include "framework/ZarnAppBase.h"
#include "graphics/D3DInterface.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "platform/d3d9/TestControls.h"
#include "tests/graphics/FixedWidthTestFont.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Measures how long a mixed frame of background, tiles, sprites, particles, text and a cross-fade
// takes to draw. main sets up the device and builds the scene once, then publishes both through
// gD3D and gScene, because the benchmark functions receive only their State. Each timed pass runs
// DrawFrame and then FinishFrame, with batching on or off as the sole difference. After the run
// main prints the times, writes the pictures if a path was given, and takes everything down with
// the scene going before the device.
constexpr int kWidth = 800;
constexpr int kHeight = 600;

// Nothing is masked, so each channel must lie between 0 and 255; a larger value would spill into
// the channel above it.
uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// Owns the images, while the font holds a plain pointer to glyphSheet. The font is declared after
// the images and so is destroyed before the sheet it points to.
struct Scene {
    std::unique_ptr<Image> background, sheet, sprite, particle, glyphSheet, fadeFrom, fadeTo;
    graphicstest::FixedWidthTestFont font{7, 12, 2, 14, 2};
    std::wstring text;
};

// Points to a local of main and is valid only inside the block there that sets and clears it.
Scene* gScene = nullptr;
D3DInterface* gD3D = nullptr;

// Takes a plain function pointer, so the pixel lambdas can't capture anything and get the image
// size as arguments. Pass true for premultiply when pixel returns colours that aren't yet scaled
// by their alpha.
std::unique_ptr<Image> MakeImage(int w, int h, uint32_t (*pixel)(int x, int y, int w, int h), bool premultiply)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels[static_cast<size_t>(y) * w + x] = pixel(x, y, w, h);
    auto image = std::make_unique<Image>(false);
    image->SetBits(pixels.data(), w, h, premultiply);
    return image;
}

void BuildScene(Scene& s)
{
    s.background = MakeImage(kWidth, kHeight, [](int x, int y, int, int) {
        return Argb(255, 30 + y * 60 / kHeight, 50 + x * 40 / kWidth, 90 + (x + y) * 50 / (kWidth + kHeight));
    }, false);
    // A sheet of 10 x 2 tiles of 20 x 20, each a framed square of its own colour.
    s.sheet = MakeImage(200, 40, [](int x, int y, int, int) {
        // Numbers the tiles 0 to 19, left to right and then down. Pixel (45, 25) is in column 2 of
        // row 1, so tile 12, with the colour 168, 116, 120. Tile 19 gives 231, 67 and 160, so the
        // formulas stay within a byte.
        int tile = (y / 20) * 10 + x / 20;
        int lx = x % 20, ly = y % 20;
        bool frame = lx == 0 || ly == 0 || lx == 19 || ly == 19;
        return frame ? Argb(255, 20, 20, 30)
                     : Argb(255, 60 + tile * 9, 200 - tile * 7, 120 + (tile % 3) * 40);
    }, false);
    // These must agree with the picture: 200 / 10 and 40 / 2 give the cells of 20 x 20.
    s.sheet->numCols = 10;
    s.sheet->numRows = 2;
    // A soft disc with alpha.
    s.sprite = MakeImage(32, 32, [](int x, int y, int w, int) {
        // The 0.5 measures from pixel centres, which makes the disc symmetrical. Alpha falls
        // evenly from the middle to 0 at the rim; pixel (16, 16) gets 243. The colour is the same
        // at every alpha, hence the premultiply flag.
        float dx = x - w / 2.0f + 0.5f, dy = y - w / 2.0f + 0.5f;
        float d = std::sqrt(dx * dx + dy * dy) / (w / 2.0f);
        uint32_t a = d >= 1 ? 0 : static_cast<uint32_t>((1 - d) * 255);
        return Argb(a, 250, 220, 60);
    }, true);
    s.particle = MakeImage(16, 16, [](int x, int y, int w, int) {
        float dx = x - w / 2.0f + 0.5f, dy = y - w / 2.0f + 0.5f;
        float d = std::sqrt(dx * dx + dy * dy) / (w / 2.0f);
        // Falls with the square of the distance from the rim, from just under 200: d = 0.5 gives
        // 50 and the colour 16, 25, 50. The colours shrink with v and never exceed alpha, so no
        // premultiplying is asked for.
        uint32_t v = d >= 1 ? 0 : static_cast<uint32_t>((1 - d) * (1 - d) * 200);
        return Argb(v, v / 3, v / 2, v);
    }, false);
    // Glyphs: 16 x 6 cells of 7 x 14 for the characters 32 to 127, a blocky pattern per code.
    s.glyphSheet = MakeImage(16 * 7, 6 * 14, [](int x, int y, int, int) {
        // The cell index is the character code less 32: 'A' is 65, so index 33, in column 1 of row
        // 2. Index 0, the space, stays empty, as do the last column and the top and bottom rows of
        // each cell, which keeps glyphs apart.
        int code = (y / 14) * 16 + x / 7;
        int lx = x % 7, ly = y % 14;
        if (code == 0 || lx == 6 || ly < 3 || ly > 11)
            return 0u;
        // The product wraps at 32 bits, and its bits serve as the pattern. The remainder by 29
        // keeps the shift below the 32 bits of the value.
        bool on = ((code * 2654435761u) >> ((lx + (ly - 3) * 5) % 29)) & 1u;
        return on ? Argb(255, 255, 255, 255) : 0u;
    }, false);
    s.fadeFrom = MakeImage(200, 100, [](int x, int y, int, int) { return Argb(255, 200, x, y * 2); }, false);
    s.fadeTo = MakeImage(200, 100, [](int x, int y, int, int) { return Argb(255, y * 2, 60, 220 - x); }, false);
    s.font.glyphs = s.glyphSheet.get();
    s.font.batchText = 1;
    const wchar_t* words[] = {L"picture", L"logic", L"grid", L"row", L"column", L"clue", L"solid", L"hole",
                              L"brush", L"shovel", L"well-known", L"puzzle"};
    int i = 0;
    // Joins words until there are at least 300 characters, so the resize below can only cut, never
    // pad. The 12 must match the number of words in the array.
    while (s.text.size() < 300) {
        if (!s.text.empty())
            s.text += L' ';
        s.text += words[i++ % 12];
    }
    s.text.resize(300);
}

void DrawFrame(Scene& s, Image* screen, bool batched)
{
    Graphics g(screen);
    g.SetBatching(batched, 0);
    // Batches replay by ascending draw mode: an opaque-mode background would land on top of
    // everything, so it goes on a layer below the rest.
    g.SetBatching(batched, -1);
    g.SetDrawMode(DRAWMODE_OPAQUE);
    g.DrawImage(s.background.get(), 0, 0);
    g.SetDrawMode(DRAWMODE_NORMAL);
    // Everything drawn from here on uses layer 1, above the background's -1.
    g.SetBatching(batched, 1);
    // Fills a grid of 20 x 20 cells, and each grid row shows all 20 tiles: ten from the sheet's
    // first row, then ten from its second. For i = 25 the tile goes to (280, 70) and comes from
    // column 5, row 0.
    for (int i = 0; i < 400; ++i)
        g.DrawImageCel(s.sheet.get(), 180 + (i % 20) * 20, 50 + (i / 20) * 20, i % 10, (i / 10) % 2);
    // Subtracting the sprite's side of 32 keeps each one wholly on the screen.
    for (int i = 0; i < 60; ++i)
        g.DrawImage(s.sprite.get(), (i * 97) % (kWidth - 32), (i * 61) % (kHeight - 32));
    g.SetDrawMode(DRAWMODE_ADDITIVE);
    for (int i = 0; i < 30; ++i)
        g.DrawImage(s.particle.get(), 100 + (i * 53) % 600, 80 + (i * 37) % 440);
    g.SetDrawMode(DRAWMODE_NORMAL);
    g.SetFont(&s.font);
    g.DrawWrappedText(Rect(10, 460, 300, 0), s.text, -1, -1, nullptr, -1, nullptr, 100000, nullptr);
    {
        // Cross-fade through an offscreen layer.
        GraphicsState saved = g;
        g.Translate(580, 470);
        g.SetOffscreenLayer(true);
        g.SetTintImages(true);
        // The two alphas, 160 here and 95 below, add up to 255, so the fade stands at about 63 to
        // 37 percent.
        g.SetColor(Color(255, 255, 255, 160));
        g.DrawImage(s.fadeFrom.get(), 0, 0);
        g.SetColor(Color(255, 255, 255, 95));
        g.DrawImage(s.fadeTo.get(), 0, 0);
        // Goes back to the state saved before the move, the layer, the tint and the colours, so
        // they don't reach later drawing.
        g.CopyState(saved);
    }
    g.SetBatching(false, 0);
}

void FinishFrame()
{
    // Ends the open scene, as a present would, so a frame's work is all counted.
    ScopedLock lock(gD3D->deviceLock);
    gD3D->EndScene();
}

void BM_FrameBatched(benchmark::State& state)
{
    for (auto _ : state) {
        DrawFrame(*gScene, gD3D->screenImage, true);
        FinishFrame();
    }
}
// main reads the recorded times as milliseconds and finds them by function name, so the three
// benchmarks must keep this unit and their names.
BENCHMARK(BM_FrameBatched)->Unit(benchmark::kMillisecond);

void BM_FrameUnbatched(benchmark::State& state)
{
    for (auto _ : state) {
        DrawFrame(*gScene, gD3D->screenImage, false);
        FinishFrame();
    }
}
BENCHMARK(BM_FrameUnbatched)->Unit(benchmark::kMillisecond);

void BM_FrameMemcpy(benchmark::State& state) { benchscreen::CopyFrames(state, kWidth, kHeight); }
BENCHMARK(BM_FrameMemcpy)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    std::vector<char*> args;
    const std::string png = benchscreen::TakePngOption(argc, argv, &args);
    int count = static_cast<int>(args.size());

    platform::d3d9::SetDesktopMode(kWidth, kHeight, 60);
    platform::d3d9::SetDisplayModes({D3DDISPLAYMODE{kWidth, kHeight, 60, D3DFMT_X8R8G8B8}});
    auto app = std::make_unique<ZarnAppBase>();
    app->width = kWidth;
    app->height = kHeight;
    gD3D = new D3DInterface(app.get());
    app->d3dInterface = gD3D;
    // A window handle the window stand-in does not know: the device presents into memory.
    D3DInitResult result = gD3D->Init(reinterpret_cast<HWND>(uintptr_t(0x6160)), false, false);
    if (result != RESULT_OK) {
        std::fprintf(stderr, "device set-up failed: %s\n", D3DInterface::ResultToString(result).c_str());
        return 1;
    }

    // Becomes 1 when a time is missing or a picture can't be written; a missed time target leaves
    // it at 0.
    int status = 0;
    {
        // The block makes the scene's images go before the device is deleted below.
        Scene scene;
        BuildScene(scene);
        gScene = &scene;

        const auto times = benchratio::RunAndRecord(&count, args.data());
        auto ms = [&](const char* name) { return benchratio::TimeOf(times, name); };
        double batched = ms("BM_FrameBatched");
        double unbatched = ms("BM_FrameUnbatched");
        double copy = ms("BM_FrameMemcpy");
        if (batched > 0 && unbatched > 0 && copy > 0) {
            std::printf("frame batched: %.3f ms (target at most 2.0 ms) %s\n", batched,
                        batched <= 2.0 ? "ok" : "MISSED");
            std::printf("frame unbatched: %.3f ms\n", unbatched);
            std::printf("memcpy of one frame: %.3f ms\n", copy);
            std::printf("batched / memcpy: %.1f, unbatched / memcpy: %.1f\n", batched / copy, unbatched / copy);
        } else {
            std::printf("frame: not measured\n");
            status = 1;
        }

        if (!png.empty()) {
            // The batched frame, and beside it the unbatched one.
            for (bool batchedFrame : {true, false}) {
                // The second picture adds to the whole name: a.png gives a.png.unbatched.png.
                std::string path = batchedFrame ? png : png + ".unbatched.png";
                DrawFrame(scene, gD3D->screenImage, batchedFrame);
                if (!benchscreen::WriteScreen(gD3D, path)) {
                    std::fprintf(stderr, "cannot write %s\n", path.c_str());
                    status = 1;
                } else {
                    std::printf("frame written to %s\n", path.c_str());
                }
            }
        }
        gScene = nullptr;
        // Runs while the device still exists, since gD3D is deleted only after this block.
        Graphics::ClearLayerPool();
    }
    delete gD3D;
    // The app outlives the device until main returns, so its pointer is cleared and doesn't dangle
    // while the app is destroyed.
    app->d3dInterface = nullptr;
    return status;
}
