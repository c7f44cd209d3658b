// The main window and the display: where the window is placed, the device set up over it,
// mode switches (by request, by maximizing, kept full screen when forced), the colour-depth
// fallback and the fatal box of any other failure, the focus state with its automatic mutes,
// and the mouse speed of a stretched full screen.
#include "tests/framework/AppTestSupport.h"

#include "platform/d3d9/TestControls.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/Messages.h"
#include "platform/win32/SystemInfo.h"
#include "platform/win32/Window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Drives a TestApp through window creation, screen mode changes and window messages, then checks
// the app's fields, the device and the real window state against each other. SetUp prepares a
// fresh app without a window, so a test first sets fields such as windowed or preferredX and then
// calls CreateMainWindow, which reads them. Messages go in through Deliver or real window calls,
// and the queue has to be drained before the results are checked. Message boxes land in the shared
// boxes list instead of on the screen, and events takes the calls of a recording music object. The
// death test at the end stands outside the fixture because its app lives in a child process.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::d3d9::ResetTestControls();
        // Returning at once keeps a box from blocking the run. The hook captures this, so TearDown
        // has to remove it before the fixture goes away.
        platform::SetMessageBoxHook([this](const std::string& caption, const std::string& text, UINT) {
            boxes.push_back(caption + "|" + text);
            return 0;
        });
        apptest::RegisterAppWindowClasses();
        NewApp();
    }
    void TearDown() override
    {
        // The app goes first, while the hook and the display controls it was made under are still
        // in force.
        app.reset();
        platform::SetMessageBoxHook(nullptr);
        platform::d3d9::ResetTestControls();
        int speed = 10;
        // The mouse speed belongs to the whole system and outlives the test, so it is put back to
        // 10, the Windows default. For this action the speed travels in the pointer argument
        // itself, not behind a pointer; reading it, as in MouseSpeed, takes a real address.
        SystemParametersInfoA(SPI_SETMOUSESPEED, 0, reinterpret_cast<LPVOID>(static_cast<intptr_t>(speed)), 0);
    }
    void NewApp()
    {
        // Without this reset the assignment below would construct the new app while the old one
        // was still alive, and two apps would overlap.
        app.reset();
        app = std::make_unique<apptest::TestApp>();
        app->width = 800;
        app->height = 600;
    }
    void Deliver(UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        // Calls the window procedure directly, so the message is handled before this returns. The
        // loop then runs whatever the handling left in the queue, so a test sees the settled
        // state.
        ZarnAppBase::WindowProc(app->mainWindow, message, wParam, lParam);
        while (app->DispatchQueuedMessage()) {
        }
    }
    static RECT OuterPosition(HWND window)
    {
        WINDOWPLACEMENT placement = {};
        // GetWindowPlacement needs the length filled in beforehand. The rectangle it gives is the
        // restored one, even while the window is minimized or maximized.
        placement.length = sizeof(placement);
        GetWindowPlacement(window, &placement);
        return placement.rcNormalPosition;
    }
    static RECT WorkArea()
    {
        RECT work = {0, 0, 0, 0};
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
        return work;
    }
    static int MouseSpeed()
    {
        int speed = 0;
        SystemParametersInfoA(SPI_GETMOUSESPEED, 0, &speed, 0);
        return speed;
    }

    std::unique_ptr<apptest::TestApp> app;
    std::vector<std::string> boxes;
    std::vector<std::string> events;
};

} // namespace

TEST_F(WindowTest, WindowedPlacementKeepsInsideTheWorkArea)
{
    const RECT work = WorkArea();
    RECT frame = {0, 0, 800, 600};
    // Grows the 800 by 600 client area to the outer window. Left and top may turn negative, so the
    // outer size has to be taken as a difference.
    AdjustWindowRect(&frame, WS_CAPTION, FALSE);
    const int w = frame.right - frame.left;
    const int h = frame.bottom - frame.top;
    // The 8 is the 4-pixel margin on both sides; on a smaller desktop the expected positions below
    // could not all hold.
    ASSERT_GT(work.right - work.left, w + 8) << "the desktop must hold the window";
    ASSERT_GT(work.bottom - work.top, h + 8);
    struct Case {
        const char* name;
        int preferredX, preferredY;
        long x, y;
    };
    // For example, with a work area of 1920 by 1040 at the origin and an outer size of 806 by 629,
    // the centred x is (1920 - 806) / 2 = 557 and y is 0.382 * 411, cut to 157. Past the right and
    // bottom edges the window lands at 1920 - 4 - 806 = 1110 and 1040 - 4 - 629 = 407.
    const Case cases[] = {
        {"no stored position: centred, at the golden section of the free height", -1, -1,
         work.left + (work.right - work.left - w) / 2, work.top + static_cast<long>(0.382 * (work.bottom - work.top - h))},
        {"x of -1 centres whatever y holds", -1, 5, work.left + (work.right - work.left - w) / 2,
         work.top + static_cast<long>(0.382 * (work.bottom - work.top - h))},
        {"a stored position inside stays", work.left + 20, work.top + 30, work.left + 20, work.top + 30},
        {"left of and above the work area: 4 pixels in", work.left - 300, work.top - 2, work.left + 4, work.top + 4},
        {"past the right and bottom edges: 4 pixels in", work.right - 10, work.bottom - 10, work.right - 4 - w,
         work.bottom - 4 - h},
        {"touching the 4-pixel margin counts as past it", work.right - 4 - w, work.top + 4, work.right - 4 - w,
         work.top + 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The position is chosen when the window is created, and moves write back to preferredX
        // and preferredY, so each case needs its own app with the fields set before
        // CreateMainWindow.
        NewApp();
        app->preferredX = c.preferredX;
        app->preferredY = c.preferredY;
        app->CreateMainWindow();
        ASSERT_NE(app->mainWindow, nullptr);
        EXPECT_EQ(app->isWindowedNow, 1);
        const RECT at = OuterPosition(app->mainWindow);
        EXPECT_EQ(at.left, c.x);
        EXPECT_EQ(at.top, c.y);
        EXPECT_EQ(at.right - at.left, w);
        EXPECT_EQ(at.bottom - at.top, h);
        RECT client = {0, 0, 0, 0};
        GetClientRect(app->mainWindow, &client);
        EXPECT_EQ(client.right, 800);
        EXPECT_EQ(client.bottom, 600);
    }
}

TEST_F(WindowTest, DeviceIsSetUpOverTheNewWindow)
{
    app->CreateMainWindow();
    D3DInterface* device = app->d3dInterface;
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(device->ready);
    EXPECT_TRUE(device->isWindowed);
    EXPECT_EQ(app->widgetManager->screenImage, device->GetScreenImage());
    EXPECT_EQ(app->refreshRate, static_cast<int32_t>(device->displayRefresh));
    // The window carries a pointer to its app, which is how code that is handed only a window
    // handle can find it.
    EXPECT_EQ(GetWindowLongPtr(app->mainWindow, GWL_USERDATA), reinterpret_cast<LONG_PTR>(app.get()));
    // Not shown yet, so not the active window: in the background until activated.
    EXPECT_FALSE(app->active);
    EXPECT_FALSE(app->hasFocus);
    EXPECT_TRUE(app->IsMuted());

    // Full screen: a topmost popup over the desktop, the same device layer made again.
    HWND windowed = app->mainWindow;
    // The switch replaces the window but keeps the D3DInterface object. A window handle saved
    // earlier is therefore stale afterwards, while the device pointer stays good; the widget
    // manager must again point at the device's current screen image.
    app->SetScreenMode(false, false);
    EXPECT_NE(app->mainWindow, windowed);
    EXPECT_EQ(app->d3dInterface, device);
    EXPECT_EQ(app->isWindowedNow, 0);
    EXPECT_FALSE(device->isWindowed);
    EXPECT_TRUE(device->ready);
    EXPECT_EQ(app->widgetManager->screenImage, device->GetScreenImage());
    const RECT at = OuterPosition(app->mainWindow);
    EXPECT_EQ(at.left, 0);
    EXPECT_EQ(at.top, 0);
    // Shown by the switch: active once the loop hands out the activation, which lifts the
    // automatic mute.
    while (app->DispatchQueuedMessage()) {
    }
    EXPECT_TRUE(app->active);
    EXPECT_TRUE(app->hasFocus);
    EXPECT_FALSE(app->IsMuted());
}

TEST_F(WindowTest, ForcedFullScreenTurnsEveryRequestIntoFullScreen)
{
    app->windowed = 0;
    app->forceFullscreen = 1;
    app->CreateMainWindow();
    HWND window = app->mainWindow;
    // The request for a window is first turned into one for full screen, which matches the present
    // state, so the handle stays the same and windowed remains 0.
    app->SetScreenMode(true, false); // already full screen: nothing is made again
    EXPECT_EQ(app->mainWindow, window);
    EXPECT_EQ(app->windowed, 0);
    app->RecreateDisplay(); // forced: made again, still full screen
    EXPECT_NE(app->mainWindow, window);
    EXPECT_EQ(app->isWindowedNow, 0);
}

TEST_F(WindowTest, MaximizingSwitchesToFullScreenAndMovesAreStored)
{
    app->CreateMainWindow();
    ShowWindow(app->mainWindow, SW_SHOW);
    // The stored position is the outer corner, 120 and 90, although WM_MOVE itself reports the
    // corner of the client area.
    MoveWindow(app->mainWindow, 120, 90, 802, 629, FALSE);
    while (app->DispatchQueuedMessage()) {
    }
    EXPECT_EQ(app->preferredX, 120);
    EXPECT_EQ(app->preferredY, 90);

    Deliver(WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(800, 600));
    EXPECT_EQ(app->windowed, 0);
    EXPECT_EQ(app->isWindowedNow, 0);
    // Full screen moves are not the windowed position.
    Deliver(WM_MOVE, 0, 0);
    // Had the full screen position been stored, the 0 would have replaced 120 and the window's old
    // place would be lost.
    EXPECT_EQ(app->preferredX, 120);
}

TEST_F(WindowTest, MinimizingPausesAndMutesAndRestoringResumes)
{
    auto* music = new apptest::RecordingMusic(&events);
    app->musicInterface = music;
    app->CreateMainWindow();
    ShowWindow(app->mainWindow, SW_SHOW);
    while (app->DispatchQueuedMessage()) {
    }
    ASSERT_TRUE(app->hasFocus);
    ASSERT_FALSE(app->IsMuted());
    // A volume other than 0 tells the muted state, 0.0, from the restored one, 0.5.
    app->SetMusicVolume(0.5);
    events.clear();

    Deliver(WM_SIZE, SIZE_MINIMIZED, 0);
    EXPECT_TRUE(app->minimized);
    EXPECT_FALSE(app->hasFocus);
    EXPECT_TRUE(app->IsMuted());
    // muteCount counts all mutes and autoMuteCount the automatic ones among them; equal counts
    // mean that the user holds none.
    EXPECT_EQ(app->muteCount, app->autoMuteCount); // all of it automatic
    EXPECT_DOUBLE_EQ(music->volume, 0.0);
    EXPECT_NE(std::find(events.begin(), events.end(), "PauseAllMusic"), events.end());
    EXPECT_FALSE(app->widgetManager->hasAppFocus);

    events.clear();
    // Cleared here so that the check after the restore proves that the restore itself set it.
    app->widgetManager->dirty = 0;
    Deliver(WM_SIZE, SIZE_RESTORED, MAKELPARAM(800, 600));
    EXPECT_FALSE(app->minimized);
    EXPECT_TRUE(app->hasFocus);
    EXPECT_FALSE(app->IsMuted());
    EXPECT_EQ(app->muteCount, 0);
    EXPECT_DOUBLE_EQ(music->volume, 0.5);
    EXPECT_NE(std::find(events.begin(), events.end(), "ResumeAllMusic"), events.end());
    EXPECT_TRUE(app->widgetManager->hasAppFocus);
    EXPECT_TRUE(app->widgetManager->dirty); // redrawn after the restore

    // A size message of another window, or during shutdown, changes nothing.
    app->shuttingDown = 1;
    Deliver(WM_SIZE, SIZE_MINIMIZED, 0);
    EXPECT_FALSE(app->minimized);
    app->shuttingDown = 0;
}

TEST_F(WindowTest, AFullScreenWindowStepsAsideForABoxAndComesBackAfterIt)
{
    auto shownAs = [](HWND window) {
        WINDOWPLACEMENT placement = {};
        placement.length = sizeof(placement);
        GetWindowPlacement(window, &placement);
        return placement.showCmd;
    };
    app->windowed = 0;
    app->CreateMainWindow();
    ShowWindow(app->mainWindow, SW_SHOW);
    ASSERT_EQ(app->isWindowedNow, 0);
    std::vector<UINT> duringBox;
    // Replaces the fixture's hook and samples the window while the box is up; once the call has
    // returned the window is already back to normal.
    platform::SetMessageBoxHook([&](const std::string&, const std::string&, UINT) {
        duringBox.push_back(shownAs(app->mainWindow));
        return 0;
    });
    app->ShowFatalError(std::string("narrow"));
    EXPECT_EQ(shownAs(app->mainWindow), UINT(SW_SHOWNORMAL));
    app->ShowFatalError(std::wstring(L"wide"));
    EXPECT_EQ(shownAs(app->mainWindow), UINT(SW_SHOWNORMAL));
    app->ShowMessageBox("stats", "Perf Results");
    EXPECT_EQ(shownAs(app->mainWindow), UINT(SW_SHOWNORMAL));
    // Exactly three entries, so each call showed one box, and each time the window was minimized.
    EXPECT_EQ(duringBox, (std::vector<UINT>(3, SW_SHOWMINIMIZED)));
}

TEST_F(WindowTest, FocusLossReleasesCaptureAndTheUsersMuteSurvives)
{
    app->CreateMainWindow();
    ShowWindow(app->mainWindow, SW_SHOW);
    while (app->DispatchQueuedMessage()) {
    }
    ASSERT_TRUE(app->hasFocus);
    // Counts as one mute that is not automatic: muteCount 1, autoMuteCount 0. Losing the focus
    // makes it 2 and 1, and regaining it takes back only the automatic one, leaving 1 and 0, still
    // muted.
    app->Mute(false); // the user's own
    SetCapture(app->mainWindow);
    Deliver(WM_ACTIVATEAPP, 0);
    EXPECT_FALSE(app->hasFocus);
    EXPECT_EQ(app->muteCount, 2);
    EXPECT_EQ(app->autoMuteCount, 1);
    // SetCapture returns the window that held the capture before, so null shows that it had been
    // released. The capture taken by this probe is given back below.
    HWND held = SetCapture(app->mainWindow);
    EXPECT_EQ(held, nullptr); // released when the focus went
    ReleaseCapture();

    Deliver(WM_ACTIVATEAPP, 1);
    EXPECT_TRUE(app->hasFocus);
    EXPECT_EQ(app->muteCount, 1);
    EXPECT_EQ(app->autoMuteCount, 0);
    EXPECT_TRUE(app->IsMuted());
}

TEST_F(WindowTest, StretchedFullScreenSpeedsUpTheMouse)
{
    struct Case {
        const char* name;
        UINT displayWidth, displayHeight;
        int stored;
        int systemSpeed;
        bool windowed;
        int speed;
        int applied;
    };
    // A stored speed of 0 means that none was chosen, so the speed is worked out from the
    // system's; 20 is the highest speed Windows accepts.
    const Case cases[] = {
        {"twice the game's width: 14", 1600, 1200, 0, 10, false, 14, 14},
        {"four times: at most 20", 3200, 2400, 0, 10, false, 20, 20},
        {"at the game's size: the system's speed", 800, 600, 0, 7, false, 7, 7},
        {"a speed chosen before stays", 1600, 1200, 5, 10, false, 5, 5},
        {"windowed: the system's speed is applied", 1600, 1200, 0, 10, true, 10, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewApp();
        platform::d3d9::SetDesktopMode(1024, 768, 60);
        // With a single mode on offer, full screen has to use it: 1600 across for a game 800 wide
        // gives the factor of two.
        platform::d3d9::SetDisplayModes({{c.displayWidth, c.displayHeight, 60, D3DFMT_X8R8G8B8}});
        app->windowed = c.windowed;
        app->mouseSpeed = c.stored;
        // Overrides the system speed held by the app, so the results don't depend on the machine's
        // own setting. It must be set before CreateMainWindow, after which the applied speed is
        // checked.
        app->systemMouseSpeed = c.systemSpeed;
        app->CreateMainWindow();
        EXPECT_EQ(app->GetMouseSpeed(), c.speed);
        EXPECT_EQ(MouseSpeed(), c.applied);
        // Giving the mouse back restores the system's speed.
        app->ApplyMouseSpeed(true);
        EXPECT_EQ(MouseSpeed(), c.systemSpeed);
    }
}

TEST_F(WindowTest, StretchSettingTakesEffectAtOnceInFullScreen)
{
    // A 16:10 game on the 4:3 desktop: bars above and below unless stretched.
    app->width = 800;
    app->height = 500;
    platform::d3d9::SetDesktopMode(1024, 768, 60);
    platform::d3d9::SetDisplayModes({{1024, 768, 60, D3DFMT_X8R8G8B8}});
    app->windowed = 0;
    app->CreateMainWindow();
    const Rect barred = app->d3dInterface->presentRect;
    // The width sets the scale, 1024 / 800 = 1.28, so the height becomes 500 * 1.28 = 640. The
    // remaining 768 - 640 = 128 rows are split into 64 above and 64 below.
    EXPECT_EQ(barred, Rect(0, 64, 1024, 640));
    app->SetStretchFullscreen(true);
    EXPECT_TRUE(app->stretchFullscreen);
    EXPECT_EQ(app->d3dInterface->presentRect, Rect(0, 0, 1024, 768));
    app->SetStretchFullscreen(false);
    EXPECT_EQ(app->d3dInterface->presentRect, barred);

    // Windowed, the setting is only stored.
    app->SetScreenMode(true, false);
    // Taken after the switch, because the windowed rectangle is the one that must stay unchanged.
    const Rect window = app->d3dInterface->presentRect;
    app->SetStretchFullscreen(true);
    EXPECT_TRUE(app->stretchFullscreen);
    EXPECT_EQ(app->d3dInterface->presentRect, window);
}

TEST_F(WindowTest, InvalidColourDepthFallsBackToFullScreenForGood)
{
    // Has to come before CreateMainWindow, which meets the failure and recovers without showing a
    // box. It sets forceFullscreen, so the later request for a window is turned down as well.
    platform::d3d9::SetDesktopFormat(D3DFMT_R5G6B5); // a 16-bit desktop: no windowed device
    app->CreateMainWindow();
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(app->forceFullscreen);
    EXPECT_EQ(app->windowed, 0);
    EXPECT_EQ(app->isWindowedNow, 0);
    ASSERT_NE(app->d3dInterface, nullptr);
    EXPECT_TRUE(app->d3dInterface->ready);
    EXPECT_FALSE(app->d3dInterface->isWindowed);
    // Alt+Enter now reaches the widgets as Enter; a request for windowed mode stays full screen.
    app->SetScreenMode(true, false);
    EXPECT_EQ(app->isWindowedNow, 0);
}

TEST(WindowDeathTest, AnyOtherDeviceFailureShowsItsBoxAndEnds)
{
    // In this style the child process runs the test binary anew up to the statement, so it needs
    // its own display modes, window classes and app, and nothing it does reaches the other tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            platform::d3d9::SetDisplayModes({}); // full screen without a usable mode
            apptest::RegisterAppWindowClasses();
            apptest::TestApp app;
            app.width = 800;
            app.height = 600;
            app.windowed = 0;
            app.CreateMainWindow();
            std::exit(5); // not reached
        },
        ::testing::ExitedWithCode(1), "FATAL ERROR.*Failed to initialize Direct3D: RESULT_FAIL ");
}
