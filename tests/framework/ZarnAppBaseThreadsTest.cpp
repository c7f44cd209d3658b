// The loading thread's progress and hand-over as the main thread sees them, the cursor
// thread's start and end, and a shutdown asked for from another thread.
#include "tests/framework/AppTestSupport.h"

#include "graphics/Image.h"
#include "platform/d3d9/TestControls.h"

#include "platform/win32/Debug.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/Messages.h"
#include "platform/win32/Threads.h"
#include "platform/win32/Time.h"
#include "platform/win32/Window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Waits in real time for a condition another thread makes true; false after five seconds.
template <typename Condition> bool WaitFor(Condition condition)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Loads in steps, each released by the test, so the main thread can look in between.
class LoadingApp : public apptest::TestApp {
public:
    std::atomic<int> released{0};
    std::atomic<int> bodies{0};
    std::atomic<int> loadingDoneCalls{0};
    std::atomic<DWORD> loaderThread{0};
    int steps = 2;

    void LoadingThreadBody() override
    {
        ++bodies;
        loaderThread = GetCurrentThreadId();
        for (int i = 0; i < steps; ++i) {
            if (!WaitFor([&] { return released.load() > i; }))
                return;
            ++loadingStepsDone;
        }
    }
    void OnLoadingDone() override
    {
        ZarnAppBase::OnLoadingDone();
        ++loadingDoneCalls;
    }
};

// Every box the application shows, with the thread that showed it.
struct ShownBoxes {
    struct Box {
        std::string caption;
        std::string text;
        DWORD thread;
    };
    std::mutex lock;
    std::vector<Box> boxes;
    ShownBoxes()
    {
        platform::SetMessageBoxHook([this](const std::string& caption, const std::string& text, UINT) {
            std::lock_guard<std::mutex> hold(lock);
            boxes.push_back({caption, text, GetCurrentThreadId()});
            return 0;
        });
    }
    ~ShownBoxes() { platform::SetMessageBoxHook(nullptr); }
    std::vector<Box> Seen()
    {
        std::lock_guard<std::mutex> hold(lock);
        return boxes;
    }
};

} // namespace

TEST(LoadingThread, ItsBoxesAreShownByTheMainThreadWhichPumpsWhileItWaits)
{
    // The loader fails, then asks the session to end through the window and looks whether the
    // waiting main thread took that in.
    class FailingApp : public apptest::TestApp {
    public:
        std::atomic<int> answer{0};
        std::atomic<bool> endTaken{false};
        void LoadingThreadBody() override
        {
            ShowFatalError(std::string("first failure"));
            ShowFatalError(std::wstring(L"second failure \u00e9"));
            answer = ShowMessageBox("a note", "Notice");
            PostMessageA(mainWindow, WM_ENDSESSION, TRUE, 0);
            endTaken = WaitFor([this] { return shuttingDown.load() != 0; });
            ShowFatalError(std::string("failure after the end"));
        }
    };
    ShownBoxes shown;
    std::vector<std::string> debug;
    platform::SetDebugOutputHook([&](const char* text) { debug.push_back(text); });
    {
        FailingApp app;
        app.mainThreadId = GetCurrentThreadId();
        apptest::RegisterAppWindowClasses();
        app.mainWindow = CreateWindowExW(0, L"MainWindow", L"loading", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr,
                                         nullptr, nullptr);
        ASSERT_NE(app.mainWindow, nullptr);
        app.StartLoadingThread();
        app.WaitForLoadingThread();
        EXPECT_TRUE(app.endTaken);
        EXPECT_EQ(app.answer, IDOK);
    }
    platform::SetDebugOutputHook(nullptr);

    const std::vector<ShownBoxes::Box> boxes = shown.Seen();
    ASSERT_EQ(boxes.size(), 3u);
    const char* texts[] = {"first failure", "second failure \u00e9", "a note"};
    const char* captions[] = {"FATAL ERROR", "FATAL ERROR", "Notice"};
    for (size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_EQ(boxes[i].text, texts[i]);
        EXPECT_EQ(boxes[i].caption, captions[i]);
        EXPECT_EQ(boxes[i].thread, GetCurrentThreadId()) << boxes[i].text;
    }
    // Once the program ends no box holds it up, but the text is not lost.
    bool written = false;
    for (const std::string& line : debug)
        written = written || line.find("failure after the end") != std::string::npos;
    EXPECT_TRUE(written);
}

TEST(MainLoop, ShowsTheBoxesOtherThreadsHandedOver)
{
    ShownBoxes shown;
    apptest::TestApp app;
    app.mainThreadId = GetCurrentThreadId();
    std::thread other([&] { app.ShowFatalError(std::string("from elsewhere")); });
    other.join();
    EXPECT_TRUE(shown.Seen().empty()); // the other thread did not wait for it
    app.loopState = 0;
    EXPECT_TRUE(app.RunLoopStep(nullptr));
    const std::vector<ShownBoxes::Box> boxes = shown.Seen();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "from elsewhere");
    EXPECT_EQ(boxes[0].thread, GetCurrentThreadId());
}

TEST(LoadingThread, MainThreadSeesProgressThenTakesOver)
{
    LoadingApp app;
    app.loadingStepsTotal = 2;
    EXPECT_DOUBLE_EQ(app.GetLoadingProgress(), 0.0); // not started

    app.StartLoadingThread();
    app.StartLoadingThread(); // a second start starts nothing
    EXPECT_TRUE(app.loadingThrottle);
    EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_ABOVE_NORMAL);
    EXPECT_DOUBLE_EQ(app.GetLoadingProgress(), 0.0);

    app.released = 1;
    ASSERT_TRUE(WaitFor([&] { return app.GetLoadingProgress() == 0.5; }));
    EXPECT_FALSE(app.loadingThreadDone);
    app.released = 2;
    // The bar can be full before the main thread has taken over.
    ASSERT_TRUE(WaitFor([&] { return app.loadingThreadDone.load() != 0; }));
    EXPECT_DOUBLE_EQ(app.GetLoadingProgress(), 1.0);
    EXPECT_FALSE(app.loaded);
    EXPECT_EQ(app.loadingDoneCalls, 0);
    EXPECT_NE(app.loaderThread.load(), GetCurrentThreadId());

    EXPECT_TRUE(app.RunUpdateTick());
    EXPECT_TRUE(app.loaded);
    EXPECT_FALSE(app.loadingThrottle);
    EXPECT_EQ(app.loadingDoneCalls, 1);
    EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_NORMAL);
    app.RunUpdateTick();
    EXPECT_EQ(app.loadingDoneCalls, 1); // once for the life of the program
    EXPECT_EQ(app.bodies, 1);
}

TEST(LoadingThread, NoTotalShowsAnEmptyBarUntilTheHandOver)
{
    LoadingApp app;
    app.steps = 0;
    app.StartLoadingThread();
    app.WaitForLoadingThread();
    EXPECT_TRUE(app.loadingThreadDone);
    EXPECT_DOUBLE_EQ(app.GetLoadingProgress(), 0.0);
    app.RunUpdateTick();
    EXPECT_DOUBLE_EQ(app.GetLoadingProgress(), 1.0);
}

std::atomic<bool> gSlowStarted{false};
std::atomic<bool> gSlowFinished{false};

TEST(LoadingThread, DestructorWaitsForTheLoader)
{
    // The loader touches nothing of the application: the derived part is gone by then.
    class SlowApp : public apptest::TestApp {
    public:
        void LoadingThreadBody() override
        {
            gSlowStarted = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            gSlowFinished = true;
        }
    };
    {
        SlowApp app;
        app.StartLoadingThread();
        // A derived part may not go while its loader runs; the base then waits itself.
        ASSERT_TRUE(WaitFor([] { return gSlowStarted.load(); }));
    }
    EXPECT_TRUE(gSlowFinished);
}

TEST(CursorThread, StartsOnceAndEndsWithShutdown)
{
    apptest::TestApp app;
    app.mainThreadId = GetCurrentThreadId();
    app.StartCursorThread();
    app.StartCursorThread();
    EXPECT_TRUE(app.cursorThreadRunning);
    app.Shutdown();
    EXPECT_FALSE(app.cursorThreadRunning);
}

TEST(CursorThread, MovesTheSoftwareCursorOnlyWhenTheMouseMoved)
{
    struct Case {
        const char* name;
        bool drawnElsewhere;
        uint64_t presents;
    };
    const Case cases[] = {
        {"drawn where the cursor is: no device call", false, 0},
        {"drawn elsewhere: the device follows once", true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        apptest::TestApp app;
        ASSERT_EQ(apptest::AttachWindowedDevice(&app), RESULT_OK);
        D3DInterface* device = app.d3dInterface;
        // The pump has seen no mouse here: the cursor is at the desktop's origin.
        POINT point = {0, 0};
        GetCursorPos(&point);
        ScreenToClient(app.mainWindow, &point);
        // A cursor image the layer draws: presents follow the mouse.
        Image cursor(false);
        const uint32_t pixels[4] = {0xFFFFFFFFu, 0xFF000000u, 0xFF000000u, 0xFFFFFFFFu};
        cursor.SetBits(pixels, 2, 2, false);
        device->cursorImage = &cursor;
        device->softwareCursor = 1;
        device->drawnCursorX = point.x + (c.drawnElsewhere ? 50 : 0);
        device->drawnCursorY = point.y + (c.drawnElsewhere ? 60 : 0);
        platform::d3d9::ResetStateCallCounts(device->device);

        auto presents = [device] {
            platform::d3d9::DeviceStateSnapshot state;
            platform::d3d9::GetDeviceState(device->device, &state);
            return state.calls.present;
        };
        app.StartCursorThread();
        if (c.presents > 0) {
            EXPECT_TRUE(WaitFor([&] { return presents() >= c.presents; }));
        }
        // Ten more passes: a cursor that stays put costs nothing.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        app.Shutdown();
        EXPECT_EQ(presents(), c.presents);
        EXPECT_EQ(device->drawnCursorX, point.x);
        EXPECT_EQ(device->drawnCursorY, point.y);
        device->cursorImage = nullptr;
    }
}

TEST(Shutdown, FromAnotherThreadIsOnlyARequest)
{
    class CountingApp : public apptest::TestApp {
    public:
        int shutdowns = 0;
        DWORD shutdownThread = 0;
        void BeforeShutdownHook() override
        {
            ++shutdowns;
            shutdownThread = GetCurrentThreadId();
        }
    };
    platform::UseManualClock(100000, true);
    {
        CountingApp app;
        app.mainThreadId = GetCurrentThreadId();
        std::thread other([&] { app.Shutdown(); });
        other.join();
        EXPECT_TRUE(app.shutdownRequested);
        EXPECT_FALSE(app.shuttingDown);
        EXPECT_EQ(app.shutdowns, 0);

        app.loopState = 1;
        app.RunTimingStep(true); // the main loop acts on the request
        EXPECT_TRUE(app.shuttingDown);
        EXPECT_TRUE(app.exitLoop);
        EXPECT_EQ(app.shutdowns, 1);
        EXPECT_EQ(app.shutdownThread, GetCurrentThreadId());
        app.Shutdown();
        EXPECT_EQ(app.shutdowns, 1);
        // The loop ends: its next step refuses to run.
        EXPECT_FALSE(app.RunLoopStep(nullptr));
    }
    platform::UseRealClock();
}
