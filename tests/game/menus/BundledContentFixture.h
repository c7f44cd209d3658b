#pragma once
// Shared by the tests that draw screens with the bundled pictures, fonts and texts: the game's
// application initialised in a folder that links to the content and loaded by its own loading
// thread, frames drawn through its widget trees, and a frame written to a PNG file for looking
// at it.
#include "game/MyGameApp.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/ImageData.h"
#include "graphics/PngFile.h"
#include "tests/game/menus/MenuTestSupport.h"
#include "widgets/WidgetManager.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace bundledtest {

template <typename App> class BundledContentTest : public menutest::AppTest<App> {
protected:
    using menutest::AppTest<App>::app;

    // Initialised and its content loaded; the hand-over to the main thread is the test's.
    void SetUp() override
    {
        menutest::AppTest<App>::SetUp();
        previous = std::filesystem::current_path();
        folder = ovltest::TempRoot() + "/bundled-content";
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        std::filesystem::create_directories(folder);
        for (const char* part : {"properties", "images", "fonts", "sounds", "music"})
            std::filesystem::create_directory_symlink(ovltest::SourcePath(std::string("content/") + part),
                                                      folder + "/" + part);
        std::filesystem::current_path(folder);
        app->showLogo = false;
        app->Init();
        app->StartLoadingThread();
        app->WaitForLoadingThread();
    }
    void TearDown() override
    {
        menutest::AppTest<App>::TearDown();
        std::filesystem::current_path(previous);
    }

    // The screen after some updates, drawn anew.
    std::vector<uint32_t> Frame(int updates = 200)
    {
        menutest::RunUpdates(app->widgetManager, updates);
        Image target(false);
        target.Create(app->width, app->height);
        {
            Graphics g(&target);
            app->widgetManager->DrawWidgetsTo(&g);
        }
        const uint32_t* bits = target.GetBits();
        return std::vector<uint32_t>(bits, bits + static_cast<size_t>(app->width) * app->height);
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

    std::filesystem::path previous;
    std::string folder;
};

} // namespace bundledtest
