#pragma once
// Shared by the game tests that run on the bundled content: a working folder whose content
// folders link to content/ in the source tree, a fixture whose application has loaded it as
// the game does, and the screen as the widget trees draw it, written to a PNG file.
#include "game/MyGameApp.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/ImageData.h"
#include "graphics/PngFile.h"
#include "platform/win32/CommandLine.h"
#include "platform/win32/MessageBox.h"
#include "sound/MusicInterface.h"
#include "tests/engine/ContentTablesReset.h"
#include "tests/game/data/GameDataFixture.h"
#include "tests/support/TestSupport.h"
#include "widgets/WidgetManager.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace bundledtest {

// The working folder until destroyed: <temp>/<name>, with properties, images, fonts, sounds
// and music linked to the bundled content.
class BundledContentFolder {
public:
    explicit BundledContentFolder(const std::string& name)
        : path(ovltest::TempRoot() + "/" + name), previous(std::filesystem::current_path())
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
        std::filesystem::create_directories(path);
        for (const char* part : {"properties", "images", "fonts", "sounds", "music"})
            std::filesystem::create_directory_symlink(ovltest::SourcePath(std::string("content/") + part),
                                                      path + "/" + part);
        std::filesystem::current_path(path);
    }
    ~BundledContentFolder() { std::filesystem::current_path(previous); }

    const std::string path;

private:
    const std::filesystem::path previous;
};

// The game's application staying in the test's folder, windowed, without music.
class QuietGameApp : public MyGameApp {
public:
    QuietGameApp() { windowed = 1; }
    bool KeepCurrentDirectory(const char*) override { return true; }
    MusicInterface* CreateMusicInterface(HWND) override { return new MusicInterface(); }
};

// Everything loaded as the game loads it, without the logo: Init, then the loading thread.
inline void LoadAsTheGame(GameApp& app, const std::string& profilesFolder)
{
    app.profilesFolder = profilesFolder;
    app.showLogo = false;
    app.Init();
    app.StartLoadingThread();
    app.WaitForLoadingThread();
}

// An application of the given kind (a QuietGameApp or one like it) with the
// bundled content loaded, before each test, and gone with every table after it.
template <typename App>
class BundledContentTest : public gamedatatest::GameDataTest {
protected:
    void SetUp() override
    {
        GameDataTest::SetUp();
        folder = std::make_unique<BundledContentFolder>("bundled-content");
        platform::SetCommandLineArgs({"ovelindra"});
        platform::SetMessageBoxHook([](const std::string&, const std::string&, UINT) { return 0; });
        app = std::make_unique<App>();
        LoadAsTheGame(*app, host.folder);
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

    std::unique_ptr<BundledContentFolder> folder;
    std::unique_ptr<App> app;
};

// The whole screen as the widget trees draw it now.
inline std::vector<uint32_t> DrawScreen(GameApp& app)
{
    Image target(false);
    target.Create(app.width, app.height);
    {
        Graphics g(&target);
        app.widgetManager->DrawWidgetsTo(&g);
    }
    const uint32_t* bits = target.GetBits();
    return std::vector<uint32_t>(bits, bits + static_cast<size_t>(app.width) * app.height);
}

inline bool WriteScreenPng(GameApp& app, const std::vector<uint32_t>& screen, const std::string& path)
{
    ImageData data;
    data.width = app.width;
    data.height = app.height;
    data.bits = AllocateImageBits(data.width, data.height);
    std::copy(screen.begin(), screen.end(), data.bits);
    return WritePNGImage(path, &data);
}

} // namespace bundledtest
