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
#include "platform/win32/CommandLine.h"
#include "platform/win32/MessageBox.h"
#include "tests/engine/ContentTablesReset.h"
#include "tests/game/data/GameDataFixture.h"
#include "widgets/WidgetManager.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace bundledtest {

template <typename App> class BundledContentTest : public gamedatatest::GameDataTest {
protected:
    // Initialised and its content loaded; the hand-over to the main thread is the test's.
    void SetUp() override
    {
        GameDataTest::SetUp();
        previous = std::filesystem::current_path();
        folder = ovltest::TempRoot() + "/bundled-content";
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        std::filesystem::create_directories(folder);
        for (const char* part : {"properties", "images", "fonts", "sounds", "music"})
            std::filesystem::create_directory_symlink(ovltest::SourcePath(std::string("content/") + part),
                                                      folder + "/" + part);
        std::filesystem::current_path(folder);
        platform::SetCommandLineArgs({"ovelindra"});
        platform::SetMessageBoxHook([](const std::string&, const std::string&, UINT) { return 0; });
        app = std::make_unique<App>();
        app->profilesFolder = host.folder;
        app->showLogo = false;
        app->Init();
        app->StartLoadingThread();
        app->WaitForLoadingThread();
    }
    void TearDown() override
    {
        app.reset();
        enginetest::ClearContentTables();
        platform::SetCommandLineArgs({});
        platform::SetMessageBoxHook(nullptr);
        std::filesystem::current_path(previous);
        GameDataTest::TearDown();
    }

    // The screen after some updates, drawn anew.
    std::vector<uint32_t> Frame(int updates = 200)
    {
        for (int i = 0; i < updates; ++i) {
            app->widgetManager->UpdateTick();
            app->widgetManager->UpdateFrameFraction(1.0f);
        }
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
    std::unique_ptr<App> app;
};

} // namespace bundledtest
