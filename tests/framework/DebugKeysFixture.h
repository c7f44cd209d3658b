/*
 * SetUp puts the hooks, the application and the data folder in place without a device; a test that
 * draws calls StartDevice afterwards. Press sets the modifier keys in the widget manager and sends
 * the key to OnDebugKey, and the effects are read back from boxes, opened, the dump page or the
 * screen's pixels. TearDown runs against the order of dependence: overlay and images, device,
 * application, window, and then the process-wide settings.
 */
#pragma once
// Shared by the debug-key tests: an application with a real widget manager, message boxes
// caught by the test hook, pages recorded instead of opened, an optional software device in
// an 800 x 600 window, and images owned by the test.
#include "tests/framework/AppTestSupport.h"
#include "tests/support/TestSupport.h"

#include "framework/DebugOverlay.h"
#include "framework/PathUtils.h"
#include "graphics/D3DInterface.h"
#include "graphics/Image.h"
#include "graphics/ImageData.h"
#include "graphics/PngFile.h"
#include "platform/d3d9/TestControls.h"
#include "platform/win32/Keys.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/Time.h"
#include "platform/win32/Window.h"
#include "widgets/WidgetManager.h"
#include "widgets/WidgetToolkitHooks.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace debugtest {

struct Box {
    std::string caption;
    std::string text;
};

// Records the pages it is asked to open instead of starting a browser.
class DebugApp : public apptest::TestApp {
public:
    bool OpenURL(const std::string& url, bool shutdownAfter) override
    {
        opened.push_back(url);
        openedWithShutdown = shutdownAfter;
        return true;
    }
    std::vector<std::string> opened;
    // Starts as true, so a false seen later can only have come from an OpenURL call.
    bool openedWithShutdown = true;
};

inline LRESULT TestWindowProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(w, message, wParam, lParam);
}

// A newline at the end adds no empty line: "a\nb\n" gives two lines, and an empty text gives none.
inline std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

inline std::unique_ptr<ImageData> ReadPng(const std::string& path)
{
    return std::unique_ptr<ImageData>(ReadPNGImage(path));
}

class DebugKeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The hook captures this fixture, so TearDown has to remove it before the fixture goes
        // away. It answers 0 at once, without waiting for a user.
        platform::SetMessageBoxHook([this](const std::string& caption, const std::string& text, UINT) {
            boxes.push_back({caption, text});
            return 0;
        });
        platform::d3d9::ResetTestControls();
        InstallWidgetToolkitHooks();
        app = new DebugApp();
        app->width = 800;
        app->height = 600;
        ASSERT_NE(app->widgetManager, nullptr);
        dataFolder = ovltest::TempRoot() + "/appdata/";
        MakeDirectories(dataFolder);
        SetAppDataFolder(dataFolder);
    }

    void TearDown() override
    {
        // Everything registered with the device layer goes before it.
        ReleaseDebugOverlay();
        images.clear();
        // Still null when the test did not call StartDevice, in which case the delete does
        // nothing. The application's pointer is cleared next, so its destructor cannot reach a
        // freed device.
        delete d3d;
        app->d3dInterface = nullptr;
        delete app;
        if (window)
            DestroyWindow(window);
        platform::SetMessageBoxHook(nullptr);
        platform::UseRealClock();
        SetAppDataFolder("");
    }

    // A software device in an 800 x 600 window; the widget manager draws into its screen.
    void StartDevice()
    {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = TestWindowProc;
        wc.lpszClassName = L"DebugKeysTestWindow";
        // From the second test in a process on, this fails because the class already exists. The
        // result is ignored, as the earlier registration serves just as well.
        RegisterClassW(&wc);
        const DWORD style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
        RECT outer{0, 0, 800, 600};
        // Grows the rectangle by the frame and caption so that the client area is 800 x 600. Left
        // and top become negative, so the window's size is taken as a difference of edges.
        AdjustWindowRect(&outer, style, FALSE);
        window = CreateWindowExW(0, L"DebugKeysTestWindow", L"debug keys", style, 0, 0, outer.right - outer.left,
                                 outer.bottom - outer.top, nullptr, nullptr, nullptr, nullptr);
        d3d = new D3DInterface(app);
        app->d3dInterface = d3d;
        ASSERT_EQ(d3d->Init(window, true, false), RESULT_OK);
        app->widgetManager->screenImage = d3d->GetScreenImage();
    }

    void FillScreen(uint32_t colour)
    {
        // Held until the end of the function, so that the fill happens under the device lock.
        ScopedLock hold(d3d->deviceLock);
        d3d->device->ColorFill(d3d->screenImage->GetSurface(), nullptr, colour);
    }

    // The screen's pixels, through the device layer's exact copy.
    std::vector<uint32_t> Screen()
    {
        std::unique_ptr<Image> capture(d3d->CaptureScreen());
        uint32_t* bits = capture ? capture->GetBits() : nullptr;
        if (!bits)
            return {};
        // The pixels are copied because bits belongs to the capture, which is freed on return. A
        // failed capture gives an empty vector, so check the size before indexing.
        return std::vector<uint32_t>(bits, bits + size_t(capture->width) * capture->height);
    }

    // The fixture keeps ownership, and the returned pointer is good until TearDown clears the
    // images. Pass width x height pixels: SetBits gets a bare pointer and cannot check the
    // vector's size.
    Image* NewImage(int width, int height, const std::vector<uint32_t>& pixels, uint32_t flags = 0)
    {
        images.push_back(std::make_unique<Image>(false));
        Image* image = images.back().get();
        image->flags |= flags;
        image->SetBits(pixels.data(), width, height, false);
        return image;
    }

    void Hold(int key, bool down) { app->widgetManager->keyDown[key] = down ? 1 : 0; }

    // Both modifiers are written on every press, so a Shift from an earlier press does not carry
    // over. They stay as set after the call.
    bool Press(int key, bool shift = false, bool ctrl = false)
    {
        Hold(VK_SHIFT, shift);
        Hold(VK_CONTROL, ctrl);
        return app->OnDebugKey(key);
    }

    std::string DumpPage() { return ovltest::ReadFile(dataFolder + "_dump/imagelist.html"); }

    DebugApp* app = nullptr;
    D3DInterface* d3d = nullptr;
    HWND window = nullptr;
    std::string dataFolder;
    std::vector<Box> boxes;
    std::vector<std::unique_ptr<Image>> images;
};

} // namespace debugtest
