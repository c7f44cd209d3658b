// The present's stretch of the 800 x 600 screen image into the back buffer of a full-screen
// device on a 1920 x 1080 desktop (as D3DInterface::Present draws it: opaque, bilinear), onto
// 1440 x 1080 and onto 1024 x 768, each against a memcpy of its target's bytes; and a whole
// Redraw (clear, stretch, present into memory) for comparison. The screen holds the bundled
// title picture.
#include "bench/BenchRatio.h"
#include "bench/FrameBench.h"
#include "framework/ZarnAppBase.h"
#include "graphics/D3DInterface.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/ImageData.h"
#include "graphics/ImageFiles.h"
#include "platform/d3d9/TestControls.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr int kWidth = 800, kHeight = 600;
D3DInterface* gD3D = nullptr;

void Stretch(const Rect& dest)
{
    {
        ScopedLock lock(gD3D->deviceLock);
        Graphics g(gD3D->backBufferImage);
        g.SetDrawMode(DRAWMODE_OPAQUE);
        g.DrawImageStretchedTo(gD3D->screenImage, dest, gD3D->appRect);
    }
    ScopedLock lock(gD3D->deviceLock);
    gD3D->EndScene();
}

void BM_Stretch1440x1080(benchmark::State& state)
{
    for (auto _ : state)
        Stretch(Rect(240, 0, 1440, 1080));
}
BENCHMARK(BM_Stretch1440x1080)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_Stretch1024x768(benchmark::State& state)
{
    for (auto _ : state)
        Stretch(Rect(0, 0, 1024, 768));
}
BENCHMARK(BM_Stretch1024x768)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_Redraw1920x1080(benchmark::State& state)
{
    for (auto _ : state)
        gD3D->Redraw();
}
BENCHMARK(BM_Redraw1920x1080)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_Memcpy1440x1080(benchmark::State& state) { benchscreen::CopyFrames(state, 1440, 1080); }
BENCHMARK(BM_Memcpy1440x1080)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_Memcpy1024x768(benchmark::State& state) { benchscreen::CopyFrames(state, 1024, 768); }
BENCHMARK(BM_Memcpy1024x768)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_Memcpy1920x1080(benchmark::State& state) { benchscreen::CopyFrames(state, 1920, 1080); }
BENCHMARK(BM_Memcpy1920x1080)->Unit(benchmark::kMillisecond)->Repetitions(5);

bool FillScreenWithTitle()
{
    const std::string path = std::string(OVL_SOURCE_DIR) + "/content/images/title/TitleBackground.png";
    std::unique_ptr<ImageData> data(LoadImageData(path, false));
    if (!data || data->width != kWidth || data->height != kHeight) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return false;
    }
    Image picture(false);
    picture.SetBits(data->bits, data->width, data->height, false);
    Graphics g(gD3D->screenImage);
    g.SetDrawMode(DRAWMODE_OPAQUE);
    g.DrawImage(&picture, 0, 0);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    platform::d3d9::SetDesktopMode(1920, 1080, 60);
    platform::d3d9::SetDisplayModes({D3DDISPLAYMODE{1920, 1080, 60, D3DFMT_X8R8G8B8}});
    auto app = std::make_unique<ZarnAppBase>();
    app->width = kWidth;
    app->height = kHeight;
    gD3D = new D3DInterface(app.get());
    app->d3dInterface = gD3D;
    // A window handle the window stand-in does not know: the device presents into memory.
    const D3DInitResult result = gD3D->Init(reinterpret_cast<HWND>(uintptr_t(0x6170)), false, false);
    // The desktop's aspect as on a 1920 x 1080 display, whatever display the benchmark runs on.
    gD3D->desktopAspect.Set(1920, 1080);
    gD3D->DumpDisplayInfo(false);
    if (result != RESULT_OK || gD3D->presentRect != Rect(240, 0, 1440, 1080)) {
        std::fprintf(stderr, "device set-up failed: %s\n", D3DInterface::ResultToString(result).c_str());
        return 1;
    }
    int status = FillScreenWithTitle() ? 0 : 1;
    if (status == 0) {
        const auto times = benchratio::RunAndRecordFastest(&argc, argv);
        auto best = [&](const char* name) { return benchratio::TimeOf(times, name); };
        struct Line {
            const char* name;
            const char* memcpy;
            double target; // 0: none
        } lines[] = {
            {"BM_Stretch1440x1080", "BM_Memcpy1440x1080", 3.0},
            {"BM_Stretch1024x768", "BM_Memcpy1024x768", 0},
            {"BM_Redraw1920x1080", "BM_Memcpy1920x1080", 0},
        };
        for (const Line& l : lines) {
            const double a = best(l.name), b = best(l.memcpy);
            if (a <= 0 || b <= 0) {
                std::printf("%s: not measured\n", l.name);
                continue;
            }
            std::printf("%-20s %7.3f ms = %5.2f x %s", l.name, a, a / b, l.memcpy);
            if (l.target > 0)
                std::printf(" (target at most %.1f: %s)", l.target, a / b <= l.target ? "ok" : "MISSED");
            std::printf("\n");
        }
    }
    delete gD3D;
    app->d3dInterface = nullptr;
    return status;
}
