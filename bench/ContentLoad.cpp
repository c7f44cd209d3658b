// Loading the bundled content from main.pak with the program's readers, on one thread: what
// start-up loads before the window shows (the intro and persistent groups, the five cursor
// pictures among them), and what the loading thread loads behind the title screen's bar
// (the game group, the fonts with their sheets, the constants and the scripts).
#include "engine/content/ContentTables.h"
#include "framework/PakInterface.h"
#include "graphics/Image.h"
#include "graphics/ImageData.h"
#include "graphics/ImageFiles.h"
#include "graphics/fonts/ImageFont.h"
#include "platform/audio/Mixer.h"
#include "platform/win32/Modules.h"
#include "sound/BassMusicInterface.h"
#include "sound/DSoundManager.h"
#include "tests/graphics/fonts/FontTestSupport.h"
#include "tests/support/ContentEntries.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using contentcheck::Entry;

// Times two loads of the bundled content: groups 0 and 1 with the configuration, then group 2 with
// the fonts, constants and animations. main adds the archive, reads the asset and font lists once
// and creates the sound and music managers; both benchmarks reach all of these through the
// globals. LoadGroups does the loading and notes each id it used, and Release gives those ids back
// while the clock is paused, so that each iteration loads its sounds and music again.
std::vector<Entry> gAssets;
std::vector<Entry> gFontEntries;
DSoundManager* gSoundManager = nullptr;
BassMusicInterface* gMusicInterface = nullptr;

// The entries of the groups asked for, loaded as the asset loader loads them; false when one
// does not load.
bool LoadGroups(int firstGroup, int lastGroup, std::vector<std::unique_ptr<ImageData>>* pictures,
                std::vector<int>* sounds, std::vector<int>* tracks)
{
    // An id is the entry's position among all sounds, or all music, in gAssets, so the counters
    // advance for unwanted groups too. With three sounds in groups 0, 2 and 2, a call for group 2
    // loads ids 1 and 2.
    int soundId = 0, musicId = 0;
    for (const Entry& e : gAssets) {
        const bool wanted = e.group >= firstGroup && e.group <= lastGroup;
        if (e.element == L"image" && wanted) {
            pictures->emplace_back(LoadImageData(e.AssetPath(), false));
            // On a failure the ids noted so far stay in the lists, so the caller's Release still
            // covers them.
            if (!pictures->back())
                return false;
        } else if (e.element == L"sound") {
            if (wanted) {
                if (!gSoundManager->LoadSound(soundId, e.AssetPath()))
                    return false;
                sounds->push_back(soundId);
            }
            ++soundId;
        } else if (e.element == L"music") {
            if (wanted) {
                if (!gMusicInterface->LoadMusic(musicId, e.AssetPath() + ".ogg"))
                    return false;
                // Noted only after the load succeeded, so Release is never given an id that did
                // not load.
                tracks->push_back(musicId);
            }
            ++musicId;
        }
    }
    return true;
}

void Release(std::vector<int>* sounds, std::vector<int>* tracks)
{
    for (int id : *sounds)
        gSoundManager->ReleaseSound(id);
    for (int id : *tracks)
        gMusicInterface->UnloadMusic(id);
    // Emptied so that a second call with the same lists releases nothing twice.
    sounds->clear();
    tracks->clear();
}

void BM_StartUpGroups(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<std::unique_ptr<ImageData>> pictures;
        std::vector<int> sounds, tracks;
        if (!LoadGroups(0, 1, &pictures, &sounds, &tracks))
            state.SkipWithError("an entry of the intro or persistent group does not load");
        { contentcheck::Recorder config; config.Load("config.xml"); }
        state.PauseTiming();
        Release(&sounds, &tracks);
        state.ResumeTiming();
    }
}

void BM_LoadingThread(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<std::unique_ptr<ImageData>> pictures;
        std::vector<int> sounds, tracks;
        if (!LoadGroups(2, 2, &pictures, &sounds, &tracks))
            state.SkipWithError("an entry of the game group does not load");
        std::vector<std::unique_ptr<ImageFont>> fonts;
        for (const Entry& e : gFontEntries) {
            // The path is narrowed one character at a time, which keeps it intact for plain ASCII
            // names.
            const std::wstring path = e.Get(L"path");
            fonts.push_back(std::make_unique<ImageFont>("fonts/" + std::string(path.begin(), path.end()), true, 1.0));
        }
        // The returned entries are dropped; only the cost of reading them matters here.
        contentcheck::ReadEntries("constants.xml");
        contentcheck::ReadEntries("animations.xml");
        state.PauseTiming();
        // The fonts go first, so no ImageFont of this iteration is alive when the table images are
        // deleted.
        fonts.clear();
        fonttest::DeleteTableImages();
        Release(&sounds, &tracks);
        state.ResumeTiming();
    }
}

BENCHMARK(BM_StartUpGroups)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadingThread)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Must have its archive before the first ReadEntries below. As a local of main it also
    // outlives both managers, which are deleted by hand before it goes out of scope.
    PakInterface pak;
    if (!pak.AddArchive(OVL_MAIN_PAK_PATH)) {
        std::fprintf(stderr, "cannot open %s\n", OVL_MAIN_PAK_PATH);
        return 1;
    }
    gAssets = contentcheck::ReadEntries("assets.xml");
    for (const Entry& e : contentcheck::ReadEntries("fonts.xml"))
        if (e.element == L"font")
            gFontEntries.push_back(e);

    // Set before the managers are constructed, so they start with the mixer already offline.
    platform::audio::Mixer::Instance().SetOffline(true);
    gDSoundModule = LoadLibraryA("dsound.dll");
    gSoundManager = new DSoundManager(reinterpret_cast<HWND>(static_cast<intptr_t>(1)));
    gMusicInterface = new BassMusicInterface(reinterpret_cast<HWND>(static_cast<intptr_t>(1)));

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // Tears down in the reverse order of creation; the sound module is freed only once the
    // managers are gone.
    delete gMusicInterface;
    delete gSoundManager;
    FreeLibrary(gDSoundModule);
    gDSoundModule = nullptr;
    return 0;
}
