#pragma once
// A working folder that links to the bundled content, entered while the object lives, so that
// a game application loads the content from it as it loads loose files; and that loading.
#include "engine/GameApp.h"
#include "tests/support/TestSupport.h"

#include <filesystem>
#include <string>

namespace gametest {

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

    // Start-up without the logo and the loading thread to its end.
    static void Load(GameApp& app)
    {
        app.showLogo = false;
        app.Init();
        app.StartLoadingThread();
        app.WaitForLoadingThread();
    }

private:
    std::filesystem::path previous;
    std::string folder;
};

} // namespace gametest
