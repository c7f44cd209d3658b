// The application object's life: constructor defaults, a whole headless run through Init,
// Start and the destructor with its order, settings carried to the next start, the
// screensaver configuration request, the DirectX check, the single-instance hand-over and
// the crash hooks.
#include "tests/framework/AppTestSupport.h"

#include "framework/PathUtils.h"
#include "platform/win32/CommandLine.h"
#include "platform/win32/Debug.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/Messages.h"
#include "platform/win32/Modules.h"
#include "platform/win32/Threads.h"
#include "platform/win32/Time.h"
#include "platform/win32/Version.h"
#include "platform/win32/Window.h"
#include "sound/DSoundManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

bool Contains(const std::vector<std::string>& list, const std::string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Position of the first entry at or after from; the list's size when missing.
size_t IndexOf(const std::vector<std::string>& list, const std::string& item, size_t from = 0)
{
    // The start is clamped to the list's size, so a search that begins past the end finds nothing
    // instead of forming an invalid iterator. With three entries and from = 5 it starts at
    // position 3 and returns 3, which callers read as missing.
    auto it = std::find(list.begin() + static_cast<long>(std::min(from, list.size())), list.end(), item);
    return static_cast<size_t>(it - list.begin());
}

// Atomic because the loading thread sets it while the main thread polls it. It lives outside the
// application object so the loader can still write it while that object is being destroyed.
std::atomic<bool> gLoaderStarted{false};

// Notes its hooks in order; the loading thread asks for the end as soon as it runs.
class RunApp : public apptest::TestApp {
public:
    // The log is borrowed, not owned. It must outlive the application, because entries are still
    // added while the destructor runs.
    explicit RunApp(std::vector<std::string>* log) : events(log) {}
    std::vector<std::string>* events;
    void BeforeInitHook() override { events->push_back("BeforeInitHook"); }
    void BeforeWindowHook() override { events->push_back("BeforeWindowHook"); }
    void AfterInitHook() override { events->push_back("AfterInitHook"); }
    void BeforeShutdownHook() override { events->push_back("BeforeShutdownHook"); }
    void BeforeExitHook() override { events->push_back("BeforeExitHook"); }
    void WriteToRegistry() override
    {
        // The entry comes first, then the base class does the real write, so tests can both check
        // the order and read the stored settings back on a later start.
        events->push_back("WriteToRegistry");
        ZarnAppBase::WriteToRegistry();
    }
    MusicInterface* CreateMusicInterface(HWND window) override
    {
        EXPECT_EQ(window, invisibleWindow);
        // The music writes to the same list as the hooks, which lets a test compare the position
        // of a music call with that of a hook.
        return new apptest::RecordingMusic(events);
    }
    void LoadingThreadBody() override
    {
        // Counting the step and asking for the end is all this loader does, so Start returns by
        // itself once the main loop acts on the request.
        ++loadingStepsDone;
        Shutdown(); // from the loading thread: only a request
    }
};

// Shared set-up for tests that run in this process: debug output and message boxes are collected
// in members instead of being shown. The hooks capture the fixture, so they must be removed before
// it is destroyed.
class LifeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SetDebugOutputHook([this](const char* text) { debug += text; });
        platform::SetMessageBoxHook([this](const std::string& caption, const std::string& text, UINT) {
            // Caption and text are joined by a bar, so a box with an empty caption is stored as
            // "|N/A".
            boxes.push_back(caption + "|" + text);
            return 0;
        });
        // A program name without options. Tests that need options replace this list before they
        // call Init, which reads it.
        platform::SetCommandLineArgs({"ovelindra"});
    }
    void TearDown() override
    {
        platform::SetDebugOutputHook(nullptr);
        platform::SetMessageBoxHook(nullptr);
        platform::SetCommandLineArgs({});
        // Tests here may leave the manual clock running; going back to the real one keeps it from
        // reaching the next test.
        platform::UseRealClock();
        ResetScreensaverFilterState();
    }
    std::vector<std::string> events;
    std::vector<std::string> boxes;
    std::string debug;
};

} // namespace

TEST_F(LifeTest, ConstructorGivesTheDefaults)
{
    {
        // The base class itself is built, so no override of the test application can change a
        // default. The inner block ends its life before the last checks.
        ZarnAppBase app;
        EXPECT_EQ(gZarnApp, &app);
        EXPECT_EQ(gCrashApp.load(), &app);
        EXPECT_EQ(app.productName, "Product");
        EXPECT_EQ(app.title, L"ZarnApp");
        EXPECT_EQ(app.registryRoot, "SOFTWARE\\");
        EXPECT_TRUE(app.registryKey.empty());
        EXPECT_TRUE(app.companyName.empty());
        EXPECT_EQ(app.programPath, platform::ExecutablePath());
        EXPECT_EQ(app.programFolder, GetFileDir(platform::ExecutablePath()));
        EXPECT_EQ(app.productVersion, platform::ProgramProductVersion());
        EXPECT_EQ(app.width, 640);
        EXPECT_EQ(app.height, 480);
        EXPECT_DOUBLE_EQ(app.musicVolume, 0.85);
        EXPECT_DOUBLE_EQ(app.sfxVolume, 0.85);
        EXPECT_EQ(app.preferredX, -1);
        EXPECT_EQ(app.preferredY, -1);
        EXPECT_EQ(app.frameTime, 10);
        EXPECT_EQ(app.refreshRate, 100);
        EXPECT_EQ(app.systemMouseSpeed, 10);
        EXPECT_EQ(app.windowed, 1);
        EXPECT_EQ(app.singleInstance, 1);
        EXPECT_EQ(app.updatedSinceDraw, 1);
        EXPECT_DOUBLE_EQ(app.timeScale, 1.0);
        EXPECT_FALSE(app.isScreenSaver);
        // Fatal on failure, because the next line dereferences the manager.
        ASSERT_NE(app.widgetManager, nullptr);
        EXPECT_EQ(app.widgetManager->app, &app);
        EXPECT_NE(gDSoundModule, nullptr);
        EXPECT_NE(gVersionModule, nullptr);
        EXPECT_NE(gGetLastInputInfo, nullptr);
    }
    // Nothing may reach a deleted application, the crash reporter included.
    EXPECT_EQ(gZarnApp, nullptr);
    EXPECT_EQ(gCrashApp.load(), nullptr);
    EXPECT_EQ(gDSoundModule, nullptr);
}

TEST_F(LifeTest, RunsHeadlessAndShutsDownInOrder)
{
    platform::UseManualClock(500000, true);
    // Allocated by hand so that the destructor runs at a chosen point further down, between
    // clearing the list and checking the order of deletion.
    auto* app = new RunApp(&events);
    app->Init();
    EXPECT_TRUE(app->initialized);
    EXPECT_NE(app->mainWindow, nullptr);
    EXPECT_NE(app->invisibleWindow, nullptr);
    EXPECT_NE(app->soundManager, nullptr);
    EXPECT_NE(app->pakInterface, nullptr);
    EXPECT_NE(app->instanceMutex, nullptr);
    EXPECT_NE(app->notifyMessage, 0u);
    EXPECT_EQ(app->mainThreadId, GetCurrentThreadId());
    // The window carries the application's address in its user data, the usual way for a window
    // procedure to get back to its object.
    EXPECT_EQ(GetWindowLongPtr(app->mainWindow, GWL_USERDATA), reinterpret_cast<LONG_PTR>(app));
    // XDG_DATA_HOME must be set when the tests run: building a std::string from a null getenv
    // result is undefined.
    EXPECT_EQ(gAppDataFolder, std::string(std::getenv("XDG_DATA_HOME")) + "/Travok/Test/");
    // The window is not shown yet, so not active: the music starts muted until it is.
    EXPECT_TRUE(Contains(events, "SetVolume 0.000000"));
    EXPECT_FALSE(app->hasFocus);
    EXPECT_EQ(app->autoMuteCount, 1);
    // IndexOf gives the list's size for a missing entry, so a hook missing on the left side fails
    // the comparison too.
    EXPECT_LT(IndexOf(events, "BeforeInitHook"), IndexOf(events, "BeforeWindowHook"));
    EXPECT_LT(IndexOf(events, "BeforeWindowHook"), IndexOf(events, "AfterInitHook"));
    EXPECT_TRUE(boxes.empty());

    // Drops what Init logged, so the positions below speak only of Start.
    events.clear();
    app->Start();
    EXPECT_TRUE(app->shuttingDown);
    // Either flag will do. The loader's own end sets loadingThreadDone, while loaded needs a later
    // tick on the main thread, and the loop may stop before that tick comes.
    EXPECT_TRUE(app->loaded || app->loadingThreadDone);
    EXPECT_FALSE(app->cursorThreadRunning);
    EXPECT_FALSE(app->inMainLoop);
    // Shutdown on the main thread, then the end of Start.
    const std::vector<std::string> order = {"BeforeShutdownHook", "StopAllMusic", "WriteToRegistry",
                                            "BeforeExitHook", "WriteToRegistry"};
    // Each search begins just after the previous match, so the two WriteToRegistry entries must be
    // two separate calls. Other entries may lie between the steps. If the log held just these
    // five, at would go 0, 1, 2, 3, 4, 5.
    size_t at = 0;
    for (const std::string& step : order) {
        size_t next = IndexOf(events, step, at);
        ASSERT_LT(next, events.size()) << step;
        at = next + 1;
    }
    EXPECT_NE(debug.find("Resource Loading Time: "), std::string::npos);
    EXPECT_NE(debug.find("Seconds       = "), std::string::npos);
    EXPECT_NE(debug.find("Update Count  = "), std::string::npos);
    EXPECT_NE(debug.find("Screen Blt    = "), std::string::npos);

    // The tree goes with the manager, before the music: a dialog in it is deleted first.
    app->AddDialog(new apptest::ProbeDialog(&events, "dialog"));
    events.clear();
    delete app;
    EXPECT_LT(IndexOf(events, "dialog deleted"), IndexOf(events, "music deleted"));
    // Proves that the music was deleted at all. Without it, a missing entry would satisfy the line
    // above, since its position would be the list's size.
    EXPECT_LT(IndexOf(events, "music deleted"), events.size());
    EXPECT_EQ(gZarnApp, nullptr);
    EXPECT_EQ(gCrashApp.load(), nullptr);
}

TEST_F(LifeTest, RunStatisticsLeaveOutTheAverageWhenNoFrameTookTime)
{
    // Replaces the main loop with one that only fills in the totals, so Start goes straight on to
    // print its statistics from known numbers.
    class StatsApp : public apptest::TestApp {
    public:
        int draws = 0;
        int drawTime = 0;
        int presentTime = 0;
        void RunMainLoop() override
        {
            drawCount = draws;
            drawTimeTotal = drawTime;
            presentTimeTotal = presentTime;
        }
    };
    struct Case {
        const char* name;
        int draws;
        int drawTime;
        int presentTime;
        const char* average;
    };
    // The average is draws * 1000 / (draw time + present time): 10 * 1000 / (20 + 30) = 200. In
    // the second case the sum is 0 and there is nothing to divide by, so no average line may
    // appear.
    const Case cases[] = {
        {"frames took time", 10, 20, 30, "Avg FPS       = 200\r\n"},
        {"no frame took measurable time", 10, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The text collects across cases; the first case's average would otherwise be found in the
        // second.
        debug.clear();
        StatsApp app;
        app.draws = c.draws;
        app.drawTime = c.drawTime;
        app.presentTime = c.presentTime;
        app.Start();
        // Expected in both cases, so a missing average cannot simply mean that no statistics were
        // printed.
        EXPECT_NE(debug.find("Draw Count    = 10\r\n"), std::string::npos);
        if (c.average)
            EXPECT_NE(debug.find(c.average), std::string::npos);
        else
            EXPECT_EQ(debug.find("Avg FPS"), std::string::npos);
    }
}

TEST_F(LifeTest, SettingsWrittenAtExitAreReadOnTheNextStart)
{
    {
        RunApp app(&events);
        app.Init();
        // Differs from the default 0.85, so the next start can only have it from the stored
        // settings. It would also expose truncation, as 0.29 * 100 is just under 29 in a double.
        app.musicVolume = 0.29;
        // Where the user moved the window: the move is noticed by the loop.
        RECT outer = {0, 0, 0, 0};
        // Adjusting an empty rectangle leaves just the frame: left and top go negative, right and
        // bottom positive. A result of -3, -22, 3, 3 would add 6 to the width and 25 to the
        // height, so the client area keeps its size.
        AdjustWindowRect(&outer, WS_CAPTION, FALSE);
        MoveWindow(app.mainWindow, 200, 120, app.width + outer.right - outer.left,
                   app.height + outer.bottom - outer.top, FALSE);
        app.Start();
        EXPECT_EQ(app.preferredX, 200);
    }
    // The first application is gone by now, destroyed at the end of its block, so this one does
    // not meet a running instance.
    RunApp next(&events);
    next.Init();
    EXPECT_DOUBLE_EQ(next.musicVolume, 0.29);
    EXPECT_EQ(next.preferredX, 200);
    int inProgress = 0;
    ASSERT_TRUE(next.RegistryReadInteger("InProgress", &inProgress));
    EXPECT_EQ(inProgress, 1); // running
}

std::atomic<bool> gLoaderFinished{false};

TEST_F(LifeTest, DestructorWaitsForTheLoaderThenReleasesInOrder)
{
    // The loader touches nothing of the application: the derived part is gone by then.
    class SlowLoaderApp : public RunApp {
    public:
        using RunApp::RunApp;
        // Only globals are used here, no members and not the event list, so the main thread can
        // clear that list while this runs.
        void LoadingThreadBody() override
        {
            gLoaderStarted = true;
            // Long enough for the destructor to begin while the loader is still busy.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            gLoaderFinished = true;
        }
    };
    // Static because member functions of a local class cannot use the automatic variables of the
    // enclosing function.
    static bool loaderFinishedFirst = false;
    class LoggingDevice : public D3DInterface {
    public:
        LoggingDevice(ZarnAppBase* app, std::vector<std::string>* log) : D3DInterface(app), events(log) {}
        ~LoggingDevice() override
        {
            // Samples the flag at the moment the device is deleted. Checking it only after the
            // block would not show which came first.
            loaderFinishedFirst = gLoaderFinished;
            events->push_back("device deleted");
        }
        std::vector<std::string>* events;
    };

    auto* first = new apptest::ProbeDialog(&events, "first");
    auto* second = new apptest::ProbeDialog(&events, "second", false);
    {
        SlowLoaderApp app(&events);
        app.musicInterface = new apptest::RecordingMusic(&events);
        app.d3dInterface = new LoggingDevice(&app, &events);
        app.AddDialogWithId(1, first);
        app.AddDialogWithId(2, second);
        app.AddDialogWithId(3, second); // the same dialog under a second id
        // The count is of ids, not of dialogs: two dialogs under three ids give 3.
        EXPECT_EQ(app.GetDialogCount(), 3);
        EXPECT_EQ(app.GetDialog(2), second);
        EXPECT_EQ(app.GetDialog(4), nullptr);
        app.StartLoadingThread();
        // Derived parts must not go while their loader runs; the base waits again itself.
        while (!gLoaderStarted)
            std::this_thread::yield();
        // Leaves only what the destructor logs for the order check.
        events.clear();
    }
    EXPECT_TRUE(loaderFinishedFirst);
    const std::vector<std::string> order = {"StopAllMusic", "first deleted", "device deleted", "music deleted"};
    size_t at = 0;
    for (const std::string& step : order) {
        size_t next = IndexOf(events, step, at);
        ASSERT_LT(next, events.size()) << step;
        at = next + 1;
    }
    // Every dialog left the tree and was deleted exactly once, whatever its number of ids.
    EXPECT_EQ(std::count(events.begin(), events.end(), "first deleted"), 1);
    // The second dialog had two ids; deleting once per id would have freed it twice.
    EXPECT_EQ(std::count(events.begin(), events.end(), "second deleted"), 1);
    EXPECT_LT(IndexOf(events, "second deleted"), IndexOf(events, "device deleted"));
}

// With the configuration request, Init shows one box and stops before it creates the main window.
// Start must then return without starting the loading or cursor thread.
TEST_F(LifeTest, ScreensaverConfigurationEndsAfterTheCommandLine)
{
    platform::SetCommandLineArgs({"ovelindra", "-screensaver", "/c:1234"});
    {
        RunApp app(&events);
        app.Init();
        EXPECT_TRUE(app.shuttingDown);
        EXPECT_FALSE(app.initialized);
        EXPECT_EQ(app.mainWindow, nullptr);
        EXPECT_EQ(app.singleInstance, 0);
        app.Start();
        EXPECT_FALSE(app.loadingThreadStarted);
        EXPECT_FALSE(app.cursorThreadRunning);
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "|N/A");
    // A position equal to the list's size means the hook never ran.
    EXPECT_EQ(IndexOf(events, "AfterInitHook"), events.size());
    EXPECT_EQ(gZarnApp, nullptr);
}

TEST_F(LifeTest, ScreensaverRunsFullScreenAndEndsOnAKey)
{
    platform::SetCommandLineArgs({"ovelindra", "-screensaver", "/s"});
    RunApp app(&events);
    app.Init();
    ASSERT_TRUE(app.initialized);
    EXPECT_TRUE(app.isScreenSaver);
    EXPECT_EQ(app.windowed, 0);
    EXPECT_EQ(app.isWindowedNow, 0);
    EXPECT_TRUE(app.forceFullscreen);
    EXPECT_EQ(app.instanceMutex, nullptr); // several screensavers may run
    EXPECT_EQ(app.GetCursor(), 11);        // no cursor
    // The request is ignored: a screensaver keeps its hidden cursor.
    app.SetCursor(1);
    EXPECT_EQ(app.GetCursor(), 11);

    // Start is not called here, so the test sets what the loop steps rely on. Shutdown acts at
    // once only on the main thread; from another it just leaves a request.
    app.mainThreadId = GetCurrentThreadId();
    app.inMainLoop = 1;
    PostMessageA(app.mainWindow, WM_KEYDOWN, 'A', 0);
    // Bounded, so a key that does not end the screensaver fails the test instead of hanging it.
    for (int i = 0; i < 100 && !app.shuttingDown; ++i)
        app.RunLoopStep(nullptr);
    EXPECT_TRUE(app.shuttingDown);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(LifeTest, ChangeDirOptionIsTheFolderInitChangesInto)
{
    class MovingApp : public RunApp {
    public:
        using RunApp::RunApp;
        // Notes the folder Init asks about, which shows that the option's value arrives unchanged
        // after the equals sign.
        bool KeepCurrentDirectory(const char* folder) override
        {
            askedFolder = folder;
            return true;
        }
        std::string askedFolder;
    };
    platform::SetCommandLineArgs({"ovelindra", "-changedir=D:\\games"});
    MovingApp app(&events);
    app.Init();
    EXPECT_EQ(app.askedFolder, "D:\\games");
}

TEST(LifeDeathTest, MissingDirectSoundShowsItsBoxAndFails)
{
    // This style runs the test program afresh for the child process instead of going on from a
    // bare fork, which matters once threads may exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The block runs in a child process, so neither the module override nor the exit touches this
    // one. The pattern is matched against what the child writes to standard error.
    EXPECT_EXIT(
        {
            platform::OverrideBuiltinModule("dsound.dll", nullptr);
            apptest::TestApp app;
            app.Init();
        },
        ::testing::ExitedWithCode(1), "You need DirectX.*This application requires DirectX to run.  You can get DirectX at ");
}

TEST(LifeDeathTest, SecondStartNotifiesTheFirstAndEnds)
{
    class FirstApp : public apptest::TestApp {
    public:
        std::atomic<int> notified{0};
        // Counts the message, then lets the base class handle it as usual.
        void HandleNotifyMessage(WPARAM wParam, LPARAM lParam) override
        {
            ++notified;
            ZarnAppBase::HandleNotifyMessage(wParam, lParam);
        }
    };
    // There is no fixture here, so the hook and the command line are set by hand and put back at
    // the end.
    platform::SetMessageBoxHook([](const std::string&, const std::string&, UINT) { return 0; });
    platform::SetCommandLineArgs({"ovelindra"});
    FirstApp first;
    first.Init();
    ASSERT_NE(first.instanceMutex, nullptr);
    // The exit code tells the outcomes apart: 0 when the second start ends itself inside Init, 5
    // if Init returns.
    EXPECT_EXIT(
        {
            apptest::TestApp second;
            second.Init();
            std::exit(5); // not reached: the second start hands over and ends
        },
        ::testing::ExitedWithCode(0), "");

    // The notice comes from another process and is delivered only when this thread pumps its
    // messages, so the loop pumps and sleeps for up to five seconds of real time.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (first.notified == 0 && std::chrono::steady_clock::now() < end) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(first.notified, 1);
    platform::SetMessageBoxHook(nullptr);
    platform::SetCommandLineArgs({});
}

TEST(SingleInstance, AlreadyRunningIsIgnoredWithoutSingleInstance)
{
    apptest::TestApp app;
    app.singleInstance = 0;
    app.OnAlreadyRunning(); // returns: several screensavers may run
    // Getting here is the check: had the call ended the process, this line would not run.
    SUCCEED();
}

TEST(CrashHooks, ReportHeaderLines)
{
    struct Case {
        const char* name;
        uint64_t elapsedMs;
        bool windowed;
        uint32_t threadId;
        const char* time;
        const char* fullscreen;
        const char* thread;
    };
    // 3725000 ms is 3725 s = 1 * 3600 + 2 * 60 + 5. Half a second is cut to 0, not rounded up.
    // Hours neither wrap at 24 nor stop at two digits. The thread id is upper-case hexadecimal
    // without padding: 1234 = 4 * 256 + 13 * 16 + 2, so 4D2.
    const Case cases[] = {
        {"an hour, two minutes and five seconds, windowed", 3725000, true, 1234, "01:02:05", "No", "4D2"},
        {"half a second", 500, true, 1, "00:00:00", "No", "1"},
        {"more than a hundred hours, full screen", 100ull * 3600 * 1000 + 61000, false, 0xABCDEF, "100:01:01", "Yes",
         "ABCDEF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The clock is set before the application is built and advanced afterwards, so the time
        // loaded equals the advance exactly.
        platform::UseManualClock(1000000);
        apptest::TestApp app;
        app.productVersion = "v1.1";
        app.windowed = c.windowed;
        app.mainThreadId = c.threadId;
        platform::AdvanceManualClock(c.elapsedMs);
        std::string expected = std::string("Product: Test\r\nVersion: v1.1\r\nTime Loaded: ") + c.time +
                               "\r\nFullscreen: " + c.fullscreen + "\r\nPrimary ThreadId: " + c.thread + "\r\n";
        EXPECT_EQ(app.GetCrashReportHeader(), expected);
        EXPECT_EQ(app.GetCrashAttachmentPath(), "");
        std::map<std::string, std::string> fields;
        app.GetCrashUploadFields(fields);
        EXPECT_TRUE(fields.empty());
    }
    platform::UseRealClock();
}

TEST(CrashHooks, CrashSilencesTheMusicAndMarksTheApplication)
{
    std::vector<std::string> events;
    apptest::TestApp app;
    auto* music = new apptest::RecordingMusic(&events);
    app.musicInterface = music;
    // Starts from a volume above zero, so the zero below can only come from OnCrash.
    app.SetMusicVolume(0.6);
    app.OnCrash();
    EXPECT_TRUE(app.crashed);
    EXPECT_DOUBLE_EQ(music->volume, 0.0);
    // Detached first, because the application's destructor deletes the music it still holds and
    // the next line would then free it a second time.
    app.musicInterface = nullptr;
    delete music;
}
