// The play screen of a 20 x 20 puzzle on the bundled content and its own scripts, reached
// from the title screen as a player reaches it, in play with most cells revealed: the
// country's page with its glints and its drifting picture, the box of tools, the clue
// numbers and the cells at rest, drawn through the software device, against a memcpy of one
// frame. One frame is drawn alone, and with the update step before it. "--png=PATH" also
// writes the frame as a picture.
#include "bench/BenchRatio.h"
#include "bench/FrameBench.h"
#include "engine/content/ContentTables.h"
#include "engine/menus/TitleScreen.h"
#include "game/GameScreens.h"
#include "game/MyGameApp.h"
#include "game/data/GameTables.h"
#include "game/data/ProfileManager.h"
#include "game/data/ProfileRecord.h"
#include "game/grids/PlayTileGrid.h"
#include "game/menus/PlayPuzzleMenu.h"
#include "graphics/D3DInterface.h"
#include "platform/win32/CommandLine.h"
#include "platform/win32/MessageBox.h"
#include "sound/MusicInterface.h"
#include "widgets/WidgetManager.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

class BenchApp : public MyGameApp {
public:
    bool KeepCurrentDirectory(const char*) override { return true; }
    MusicInterface* CreateMusicInterface(HWND) override { return new MusicInterface(); }
};

BenchApp* gApp = nullptr;

void Step()
{
    gApp->widgetManager->UpdateTick();
    gApp->widgetManager->UpdateFrameFraction(1.0f);
}

void Draw()
{
    gApp->widgetManager->SetNeedsRedraw();
    gApp->widgetManager->DrawFrame();
    // Ends the open scene, as a present would, so a frame's work is all counted.
    ScopedLock lock(gApp->d3dInterface->deviceLock);
    gApp->d3dInterface->EndScene();
}

void BM_PlayScreenDraw(benchmark::State& state)
{
    for (auto _ : state)
        Draw();
}
BENCHMARK(BM_PlayScreenDraw)->Unit(benchmark::kMillisecond);

void BM_PlayScreenUpdateAndDraw(benchmark::State& state)
{
    for (auto _ : state) {
        Step();
        Draw();
    }
}
BENCHMARK(BM_PlayScreenUpdateAndDraw)->Unit(benchmark::kMillisecond);

void BM_FrameMemcpy(benchmark::State& state) { benchscreen::CopyFrames(state, 800, 600); }
BENCHMARK(BM_FrameMemcpy)->Unit(benchmark::kMillisecond);

// The first 20 x 20 puzzle of the content, as (mode, set, puzzle).
bool FindPuzzle(int* mode, int* set, int* puzzle)
{
    for (int m = 0; m < kModeCount; ++m)
        for (size_t s = 0; s < gPuzzles[m].size(); ++s)
            for (size_t p = 0; p < gPuzzles[m][s].size(); ++p)
                if (gPuzzles[m][s][p].solution.size() == 20) {
                    *mode = m;
                    *set = static_cast<int>(s);
                    *puzzle = static_cast<int>(p);
                    return true;
                }
    return false;
}

// Goes from the title screen to the play screen as a player does (the title's Play, the main
// menu, a puzzle's page opening the puzzle) and brings it into play with most cells revealed;
// null when it fails.
PlayPuzzleMenu* OpenInPlay()
{
    int mode = 0, set = 0, puzzle = 0;
    if (!FindPuzzle(&mode, &set, &puzzle)) {
        std::fprintf(stderr, "the content has no 20 x 20 puzzle\n");
        return nullptr;
    }
    if (!gApp->titleScreen) {
        std::fprintf(stderr, "there is no title screen\n");
        return nullptr;
    }
    // The headless window never has the focus that would unpause the game.
    while (gApp->pauseCount > 0)
        gApp->SetAppPaused(false);
    gApp->titleScreen->Finish();
    for (int i = 0; i < 300; ++i)
        Step();
    Menu* made = gGameScreens.playPuzzle ? gGameScreens.playPuzzle(mode, set, puzzle) : nullptr;
    auto* menu = dynamic_cast<PlayPuzzleMenu*>(made);
    if (!menu) {
        std::fprintf(stderr, "no play screen was made\n");
        delete made;
        return nullptr;
    }
    // The screen the puzzle is opened from leaves as the play screen comes, as the pages do.
    std::vector<Widget*> below;
    for (Widget* w : gApp->widgetManager->widgets)
        if (dynamic_cast<Menu*>(w))
            below.push_back(w);
    Menu::Open(menu);
    for (Widget* w : below)
        w->RemoveFromParent();
    menu->SetActive(true);
    for (int i = 0; i < 2000 && menu->playState != PlayPuzzleMenu::Playing; ++i)
        Step();
    PlayTileGrid* grid = menu->grid;
    if (menu->playState != PlayPuzzleMenu::Playing || !grid) {
        std::fprintf(stderr, "the play screen did not reach play\n");
        return nullptr;
    }
    // Two cells of three revealed with the right tool; the rest keeps the puzzle going.
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 20; ++y) {
            if ((x + y) % 3 == 0 || grid->IsRevealed(x, y))
                continue;
            grid->action = grid->IsSolid(x, y) ? 1 : 2;
            int delay = 0;
            grid->ApplyAction(x, y, delay);
        }
    grid->action = 0;
    for (int i = 0; i < 100; ++i)
        Step();
    return menu;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<char*> args;
    const std::string png = benchscreen::TakePngOption(argc, argv, &args);
    int count = static_cast<int>(args.size());

    // A private folder over the bundled content, so nothing of the user's is read or written.
    char pattern[] = "/tmp/ovl-bench-play-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string root = made;
    std::error_code ec;
    for (const char* sub : {"home", "config", "data", "runtime", "work", "profiles"})
        std::filesystem::create_directories(root + "/" + sub, ec);
    for (const char* part : {"properties", "images", "fonts", "sounds", "music"})
        std::filesystem::create_directory_symlink(std::string(OVL_SOURCE_DIR) + "/content/" + part,
                                                  root + "/work/" + part, ec);
    setenv("HOME", (root + "/home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root + "/runtime").c_str(), 1);
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (chdir((root + "/work").c_str()) != 0) {
        std::perror("chdir");
        return 1;
    }
    platform::SetCommandLineArgs({"ovelindra"});
    platform::SetMessageBoxHook([](const std::string&, const std::string& text, UINT) {
        std::fprintf(stderr, "%s\n", text.c_str());
        return 0;
    });

    int status = 0;
    {
        auto app = std::make_unique<BenchApp>();
        gApp = app.get();
        app->windowed = 1;
        app->profilesFolder = root + "/profiles/";
        app->showLogo = false;
        app->Init();
        app->StartLoadingThread();
        app->WaitForLoadingThread();
        app->RunUpdateTick();
        ProfileManager::CreateProfile(L"bench");
        if (!app->d3dInterface || !app->widgetManager->screenImage || !OpenInPlay()) {
            std::fprintf(stderr, "play screen set-up failed\n");
            status = 1;
        } else {
            const auto times = benchratio::RunAndRecord(&count, args.data());
            auto ms = [&](const char* name) { return benchratio::TimeOf(times, name); };
            const double draw = ms("BM_PlayScreenDraw");
            const double frame = ms("BM_PlayScreenUpdateAndDraw");
            const double copy = ms("BM_FrameMemcpy");
            if (draw > 0 && frame > 0 && copy > 0) {
                std::printf("play screen frame (update and draw): %.3f ms\n", frame);
                std::printf("play screen draw alone: %.3f ms\n", draw);
                std::printf("memcpy of one frame: %.3f ms\n", copy);
                std::printf("frame / memcpy: %.1f (target at most 25) %s, draw / memcpy: %.1f\n", frame / copy,
                            frame / copy <= 25 ? "ok" : "MISSED", draw / copy);
            } else {
                std::printf("play screen: not measured\n");
                status = 1;
            }
            if (!png.empty()) {
                Draw();
                if (!benchscreen::WriteScreen(app->d3dInterface, png)) {
                    std::fprintf(stderr, "cannot write %s\n", png.c_str());
                    status = 1;
                }
            }
        }
        ProfileManager::SetSavingEnabled(false);
        app.reset();
        gApp = nullptr;
    }
    platform::SetMessageBoxHook(nullptr);
    std::filesystem::remove_all(root, ec); // does not follow the content's links
    return status;
}
