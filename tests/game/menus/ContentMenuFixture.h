#pragma once
// Shared by the menu tests on the bundled content: the game's application loads the bundled
// pictures, fonts, texts and data itself, from a folder that links to the content, and a
// profile "ann" is made. Frames are drawn through the application's widget trees, the on-top
// pass included. OVL_CONTENT_PICTURE names a PNG file a test writes its frame to, for looking.
#include "engine/content/ContentTables.h"
#include "game/data/ProfileManager.h"
#include "graphics/Image.h"
#include "graphics/ImageData.h"
#include "graphics/PngFile.h"
#include "platform/win32/CommandLine.h"
#include "platform/win32/MessageBox.h"
#include "tests/engine/ContentTablesReset.h"
#include "tests/game/BundledContentFolder.h"
#include "tests/game/data/GameDataFixture.h"
#include "widgets/Widget.h"
#include "widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace contenttest {

template <typename App>
class ContentMenuTest : public gamedatatest::GameDataTest {
protected:
    void SetUp() override
    {
        GameDataTest::SetUp();
        folder = std::make_unique<gametest::BundledContentFolder>("menu-content");
        platform::SetCommandLineArgs({"ovelindra"});
        platform::SetMessageBoxHook([](const std::string&, const std::string&, UINT) { return 0; });
        app = std::make_unique<App>();
        app->profilesFolder = host.folder;
        gametest::BundledContentFolder::Load(*app);
        ProfileManager::CreateProfile(L"ann");
    }
    void TearDown() override
    {
        app.reset();
        enginetest::ClearContentTables();
        platform::SetCommandLineArgs({});
        platform::SetMessageBoxHook(nullptr);
        folder.reset();
        GameDataTest::TearDown();
    }

    // The headless window never has the focus that would unpause the game.
    void Unpause()
    {
        while (app->pauseCount > 0)
            app->SetAppPaused(false);
    }

    // 200 updates, then the whole screen.
    std::vector<uint32_t> Frame()
    {
        for (int i = 0; i < 200; ++i) {
            app->widgetManager->UpdateTick();
            app->widgetManager->UpdateFrameFraction(1.0f);
        }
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

    void WritePictureIfAsked(const std::vector<uint32_t>& frame)
    {
        const char* path = std::getenv("OVL_CONTENT_PICTURE");
        if (!path)
            return;
        ImageData data;
        data.width = app->width;
        data.height = app->height;
        data.bits = AllocateImageBits(data.width, data.height);
        std::copy(frame.begin(), frame.end(), data.bits);
        EXPECT_TRUE(WritePNGImage(path, &data));
    }

    std::unique_ptr<gametest::BundledContentFolder> folder;
    std::unique_ptr<App> app;
};

} // namespace contenttest
