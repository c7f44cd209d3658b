#pragma once
// Shared by the tests on the bundled content: the game's application made in a folder that
// links to the content and loaded by its own loading thread (the hand-over to the main thread
// is the test's), a profile made for the player a test names ("ann" unless it says otherwise),
// frames drawn through its widget trees with the on-top pass, and a frame
// written to a PNG file for looking at it. OVL_CONTENT_PICTURE names the file of the tests
// that write one picture.
#include "game/data/ProfileManager.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/ImageData.h"
#include "graphics/PngFile.h"
#include "tests/game/GameAppFixture.h"
#include "tests/support/TestSupport.h"
#include "widgets/Widget.h"
#include "widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace gametest {

// A working folder that links to the bundled content, entered while the object lives, so that
// a game application loads the content from it as it loads loose files.
class BundledContentFolder {
public:
    explicit BundledContentFolder(const std::string& name)
        : previous(std::filesystem::current_path()), folder(ovltest::TempRoot() + "/" + name)
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        std::filesystem::create_directories(folder);
        for (const char* part : {"properties", "images", "fonts", "sounds", "music"})
            std::filesystem::create_directory_symlink(ovltest::SourcePath(std::string("content/") + part),
                                                      folder + "/" + part);
        std::filesystem::current_path(folder);
    }
    ~BundledContentFolder() { std::filesystem::current_path(previous); }
    BundledContentFolder(const BundledContentFolder&) = delete;
    BundledContentFolder& operator=(const BundledContentFolder&) = delete;

private:
    std::filesystem::path previous;
    std::string folder;
};

template <typename App = QuietGameApp> class BundledContentTest : public GameAppTest<App> {
protected:
    using GameAppTest<App>::app;

    void MakeApp() override
    {
        folder = std::make_unique<BundledContentFolder>("bundled-content");
        GameAppTest<App>::MakeApp();
        // Start-up without the logo, and the loading thread to its end.
        app->showLogo = false;
        app->Init();
        app->StartLoadingThread();
        app->WaitForLoadingThread();
        if (!player.empty())
            ProfileManager::CreateProfile(player);
    }
    void TearDown() override
    {
        GameAppTest<App>::TearDown();
        folder.reset();
    }

    // The screen after some updates, drawn anew.
    std::vector<uint32_t> Frame(int updates = 200)
    {
        RunUpdates(app->widgetManager, updates);
        Image target(false);
        target.Create(app->width, app->height);
        Image* const shown = app->widgetManager->screenImage;
        app->widgetManager->screenImage = &target;
        app->widgetManager->dirty = 1;
        app->widgetManager->DrawFrame();
        app->widgetManager->screenImage = shown;
        const uint32_t* bits = target.GetBits();
        return std::vector<uint32_t>(bits, bits + static_cast<size_t>(app->width) * app->height);
    }

    // Draws a frame after each of the updates when something asked for one, as the loop does,
    // and the same frame again whole; the pixels must agree. Returns how many of the frames
    // started from the picture the manager keeps of a frame's unchanged part.
    int ExpectFramesMatchWholeFrames(int updates)
    {
        WidgetManager* manager = app->widgetManager;
        Image target(false);
        target.Create(app->width, app->height);
        Image* const shown = manager->screenImage;
        manager->screenImage = &target;
        manager->SetNeedsRedraw();
        manager->DrawFrame();
        const uint32_t before = manager->framesFromPrefix;
        const size_t pixels = static_cast<size_t>(app->width) * app->height;
        int mismatches = 0;
        for (int i = 0; i < updates && mismatches < 3; ++i) {
            RunUpdates(manager, 1);
            if (!manager->DrawFrame())
                continue;
            const uint32_t* bits = target.GetBits();
            const std::vector<uint32_t> drawn(bits, bits + pixels);
            manager->SetNeedsRedraw();
            manager->DrawFrame();
            bits = target.GetBits();
            if (!std::equal(drawn.begin(), drawn.end(), bits)) {
                ADD_FAILURE() << "the frame after update " << i << " differs from the whole frame";
                ++mismatches;
            }
        }
        manager->screenImage = shown;
        return static_cast<int>(manager->framesFromPrefix - before);
    }

    // Whether any pixel of the rectangle differs between two frames.
    bool Differs(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int left, int top, int w, int h)
    {
        for (int y = std::max(0, top); y < std::min(app->height, top + h); ++y)
            for (int x = std::max(0, left); x < std::min(app->width, left + w); ++x) {
                const size_t at = static_cast<size_t>(y) * app->width + static_cast<size_t>(x);
                if (a[at] != b[at])
                    return true;
            }
        return false;
    }
    // The same for a widget of a dialog at the dialog's place.
    bool Differs(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, Widget* dialog, const Widget* w)
    {
        return Differs(a, b, static_cast<int>(dialog->x + w->x), static_cast<int>(dialog->y + w->y), w->width, w->height);
    }

    // Writes the frame to a PNG file; nothing without a path.
    void WritePicture(const char* path, const std::vector<uint32_t>& frame)
    {
        if (!path)
            return;
        ImageData data;
        data.width = app->width;
        data.height = app->height;
        data.bits = AllocateImageBits(data.width, data.height);
        std::copy(frame.begin(), frame.end(), data.bits);
        EXPECT_TRUE(WritePNGImage(path, &data));
    }
    void WritePictureIfAsked(const std::vector<uint32_t>& frame)
    {
        WritePicture(std::getenv("OVL_CONTENT_PICTURE"), frame);
    }

    std::wstring player = L"ann"; // none when empty
    std::unique_ptr<BundledContentFolder> folder;
};

} // namespace gametest
