// The main loop on the manual clock: steps per frame, the 200 ms cap, the forced draw, giving
// up vertical sync, the loading throttle, the present spacing while loading, the safe-delete
// depths, device recovery, and a still screen presenting nothing new.
#include "tests/framework/AppTestSupport.h"

#include "graphics/D3DInterface.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "platform/d3d9/TestControls.h"
#include "platform/win32/Messages.h"
#include "platform/win32/SystemInfo.h"
#include "platform/win32/Time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Records updates, frame fractions and presented frames in order.
class LoopApp : public apptest::TestApp {
public:
    std::string trace; // 'U' update, 'F' fraction, 'D' presented frame
    int presentCalls = 0;
    int loadingDoneCalls = 0;
    void OnLoadingDone() override { ++loadingDoneCalls; }
    int displayInits = 0;
    void PresentFrame() override
    {
        ++presentCalls;
        ZarnAppBase::PresentFrame();
    }
    void BeforeDisplayInitHook() override { ++displayInits; }
    void UpdateTick() override
    {
        ZarnAppBase::UpdateTick();
        trace += 'U';
    }
    void UpdateFraction(float updates) override
    {
        ZarnAppBase::UpdateFraction(updates);
        trace += 'F';
    }
    bool DrawFrame() override
    {
        bool presented = ZarnAppBase::DrawFrame();
        if (presented)
            trace += 'D';
        return presented;
    }
};

class LoopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::UseManualClock(100000, true);
        app = std::make_unique<LoopApp>();
        frame = std::make_unique<apptest::FrameProbe>(app.get());
        probe = frame->probe.get();
        app->ResetTiming();
    }
    void TearDown() override
    {
        frame.reset();
        app.reset();
        platform::UseRealClock();
    }

    // Runs loop steps for the given span of manual time; each step costs a millisecond.
    void RunFor(uint32_t milliseconds)
    {
        uint32_t end = timeGetTime() + milliseconds;
        while (static_cast<int32_t>(end - timeGetTime()) > 0) {
            app->RunLoopStep(nullptr);
            platform::AdvanceManualClock(1);
        }
    }

    // Runs loop steps that cost nothing: time passes only in the loop's own sleeps.
    void RunSteps(int count)
    {
        for (int i = 0; i < count; ++i)
            app->RunLoopStep(nullptr);
    }

    // The number of updates between consecutive presented frames.
    static std::vector<int> UpdatesPerFrame(const std::string& trace)
    {
        std::vector<int> counts;
        int n = 0;
        for (char c : trace) {
            if (c == 'U')
                ++n;
            else if (c == 'D') {
                counts.push_back(n);
                n = 0;
            }
        }
        return counts;
    }

    std::unique_ptr<LoopApp> app;
    std::unique_ptr<apptest::FrameProbe> frame;
    apptest::ProbeWidget* probe = nullptr; // the widget in the application's tree
};

} // namespace

TEST_F(LoopTest, TimerModeRunsOneHundredUpdatesPerSecond)
{
    struct Case {
        const char* name;
        int refresh;
        std::vector<int> pattern; // updates per frame, repeating
        float fraction;
    };
    const Case cases[] = {
        {"100 Hz: one update per frame", 100, {1}, 1.0f},
        {"60 Hz: 1, 2, 2 as the carry crosses 1.0", 60, {1, 2, 2}, 1000.0f / 600.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        app->refreshRate = c.refresh;
        int before = app->updateCount;
        RunFor(1000);
        EXPECT_NEAR(app->updateCount - before, 100, 2);
        EXPECT_FALSE(app->vsyncBroken);

        std::vector<int> perFrame = UpdatesPerFrame(app->trace);
        ASSERT_GT(perFrame.size(), 10u);
        // The first frame is drawn before any time has passed.
        for (size_t i = 1; i + 1 < perFrame.size(); ++i)
            EXPECT_EQ(perFrame[i], c.pattern[(i - 1) % c.pattern.size()]) << "frame " << i;
        for (float f : probe->fractions)
            EXPECT_FLOAT_EQ(f, c.fraction);
    }
}

TEST_F(LoopTest, StallIsCaughtUpForAtMostTwoHundredMilliseconds)
{
    struct Case {
        const char* name;
        bool loaded;
        double timeScale;
        int minBurst;
        int maxBurst;
    };
    const Case cases[] = {
        {"loading: the whole 200 ms cap back to back", false, 1.0, 19, 21},
        {"loaded: a frame after at most ten updates", true, 1.0, 9, 10},
        {"quarter speed: a frame after at most ceil(2.5) updates", true, 0.25, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        app->loaded = c.loaded;
        app->timeScale = c.timeScale;
        RunFor(100);
        app->trace.clear();
        platform::AdvanceManualClock(1000); // the window was dragged for a second
        RunSteps(200);
        std::vector<int> perFrame = UpdatesPerFrame(app->trace);
        ASSERT_FALSE(perFrame.empty());
        EXPECT_GE(perFrame[0], c.minBurst);
        EXPECT_LE(perFrame[0], c.maxBurst);
        for (int n : perFrame)
            EXPECT_LE(n, c.maxBurst);
    }
}

TEST_F(LoopTest, VerticalSyncIsGivenUpWhenPresentsDoNotWait)
{
    struct Case {
        const char* name;
        uint32_t presentCostMs;
        bool broken;
    };
    const Case cases[] = {
        {"presents return at once: given up", 0, true},
        {"presents wait for a 100 Hz display: kept", 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        app->isWindowedNow = 0; // full screen paces by vertical sync
        probe->drawCostMs = c.presentCostMs;
        // The first check compares with time 0 and is always slow; three fast ones follow.
        while (app->updateCount < 399) {
            app->RunLoopStep(nullptr);
            platform::AdvanceManualClock(1);
        }
        EXPECT_FALSE(app->vsyncBroken);
        while (app->updateCount < 400)
            app->RunLoopStep(nullptr);
        EXPECT_EQ(app->vsyncBroken != 0, c.broken);
        EXPECT_EQ(app->sleepCount, 0); // vertical-sync pacing never sleeps
    }
    // Given up for good: timer mode sleeps between frames.
    TearDown();
    SetUp();
    app->isWindowedNow = 0;
    app->vsyncBroken = 1;
    RunFor(200);
    EXPECT_GT(app->sleepCount, 0);
    EXPECT_NEAR(app->updateCount, 20, 2);
}

TEST_F(LoopTest, TimeScaleZeroRunsNothing)
{
    app->timeScale = 0.0;
    RunFor(200);
    EXPECT_EQ(app->updateCount, 0);
    EXPECT_EQ(app->drawCount, 0);
}

TEST(LoopThrottle, SleepsTwiceTheBusyTimeAtMostAQuarterSecond)
{
    struct Case {
        const char* name;
        uint32_t start;
        uint32_t end;
        int32_t slept;
        int32_t pause;
    };
    const Case cases[] = {
        {"5 ms of work: 10 ms of sleep", 1000, 1005, 0, 10},
        {"no work: a yield", 1000, 1000, 0, 0},
        {"a step that slept its whole time: no throttle", 1000, 1016, 16, -16},
        {"200 ms of work: capped at 250", 1000, 1200, 0, 250},
        {"a sleep that returned early: no 250 ms penalty", 1000, 1010, 16, -16},
        {"across the clock's wrap", 0xFFFFFFF0u, 4, 0, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ZarnAppBase::LoadingThrottlePause(c.start, c.end, c.slept), c.pause);
    }
}

TEST_F(LoopTest, LoadingThrottleGivesTheLoaderTime)
{
    struct Case {
        const char* name;
        bool throttle;
        int minDraws;
        int maxDraws;
    };
    // Frames cost 5 ms of drawing; throttled, each is followed by about 10 ms of sleep.
    const Case cases[] = {
        {"not loading: a frame every 10 ms", false, 90, 101},
        {"loading: the main thread sleeps twice its work", true, 30, 70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        app->loadingThrottle = c.throttle;
        probe->drawCostMs = 5;
        RunFor(1000);
        EXPECT_GE(app->drawCount, c.minDraws);
        EXPECT_LE(app->drawCount, c.maxDraws);
    }
}

TEST_F(LoopTest, FramesAreSpacedWhileTheLoaderRuns)
{
    app->loadingThreadStarted = 1; // as if the loader were running
    std::vector<uint32_t> presents;
    int lastCount = 0;
    uint32_t end = timeGetTime() + 1000;
    while (static_cast<int32_t>(end - timeGetTime()) > 0) {
        app->RunLoopStep(nullptr);
        if (app->drawCount != lastCount) {
            lastCount = app->drawCount;
            presents.push_back(timeGetTime());
        }
        platform::AdvanceManualClock(1);
    }
    // One present per 50 ms of schedule: a late present does not move the schedule.
    EXPECT_GE(presents.size(), 15u);
    EXPECT_LE(presents.size(), 21u);
    EXPECT_GE(presents.back() - presents.front(), 50u * (presents.size() - 1) - 10u);

    // Once loading has finished, every frame is presented again.
    app->loadingThreadDone = 1;
    int before = app->drawCount;
    RunFor(1000);
    EXPECT_GE(app->drawCount - before, 90);
}

// The stand-in's screensaver is never active: a fake one with a 5 s timeout (3 s of idleness).
TEST_F(LoopTest, IdlePauseKeepsPumpingHandsLoadingOverAndSleeps)
{
    platform::SetScreenSaverSettings(TRUE, 5);
    const GetLastInputInfoProc savedInputInfo = gGetLastInputInfo;
    gGetLastInputInfo = nullptr; // the loop keeps lastInputTime itself
    struct Restore {
        GetLastInputInfoProc inputInfo;
        LoopApp* app;
        ~Restore()
        {
            // The idle check's settings are read again at once, from the stand-in's defaults.
            platform::SetScreenSaverSettings(FALSE, 0);
            gGetLastInputInfo = inputInfo;
            platform::AdvanceManualClock(20000);
            app->CheckScreenSaverIdle(timeGetTime());
            gScreenSaverIdle = 0;
        }
    } restore{savedInputInfo, app.get()};

    // Past the idle check times earlier tests left behind, so the first frame checks.
    platform::AdvanceManualClock(20000);
    app->ResetTiming();
    app->lastInputTime = timeGetTime() - 10000;
    RunFor(50); // the first frame's idle check finds the user idle
    ASSERT_TRUE(gScreenSaverIdle);

    // Idle: the loader finishes and a message is queued. Steps cost nothing here, so a
    // loop that neither sleeps nor leaves its update state would never move the clock.
    app->trace.clear();
    app->loadingThreadDone = 1;
    app->messageQueue.push_back(QueuedMessage{app->mainWindow, WM_USER, 0, 0});
    const uint32_t start = timeGetTime();
    RunSteps(300);
    EXPECT_EQ(app->loadingDoneCalls, 1);
    EXPECT_TRUE(app->loaded);
    EXPECT_TRUE(app->messageQueue.empty());
    EXPECT_GE(timeGetTime() - start, 500u) << "the idle loop spins";
    EXPECT_EQ(app->trace.find('U'), std::string::npos) << app->trace;
    EXPECT_EQ(app->trace.find('D'), std::string::npos) << app->trace;

    // Input ends the pause at the next idle check: updates and frames come back.
    app->lastInputTime = timeGetTime();
    RunFor(1500);
    EXPECT_FALSE(gScreenSaverIdle);
    EXPECT_NE(app->trace.find('U'), std::string::npos);
    EXPECT_NE(app->trace.find('D'), std::string::npos);
}

TEST_F(LoopTest, NothingToDrawPresentsNothingUnlessForced)
{
    probe->redrawEachUpdate = false;
    app->widgetManager->dirty = 0;
    RunFor(100);
    EXPECT_EQ(app->drawCount, 0);
    EXPECT_TRUE(app->lastDrawNotPresented);
    app->forceRedraw = 1;
    RunFor(30);
    EXPECT_EQ(app->drawCount, 1);
    EXPECT_FALSE(app->forceRedraw);
    // At least one full redraw is asked for every second.
    int drawn = probe->draws;
    RunFor(1100);
    EXPECT_GT(probe->draws, drawn);
}

TEST_F(LoopTest, AStillScreenSleepsOutTheLastMillisecondOfAFrame)
{
    // Time passes only in the loop's own sleeps: a loop that spins through the last fraction of
    // a millisecond before a frame (16.67 ms at 60 Hz) never gets there.
    app->refreshRate = 60;
    probe->redrawEachUpdate = false;
    app->widgetManager->dirty = 0;
    const uint32_t start = timeGetTime();
    int steps = 0;
    while (timeGetTime() - start < 1000 && steps < 100000) {
        app->RunLoopStep(nullptr);
        ++steps;
    }
    EXPECT_GE(timeGetTime() - start, 1000u);
    EXPECT_GE(app->updateCount, 95); // about a hundred a second
    // A dozen steps a frame at most: the pumps, the updates, the draw attempt, the sleeps.
    EXPECT_LE(steps, 60 * 15) << steps << " steps";
}

TEST_F(LoopTest, MinimizedSkipsTheWidgetsButNotTheMusicFades)
{
    std::vector<std::string> events;
    auto* music = new apptest::RecordingMusic(&events);
    app->musicInterface = music;
    app->minimized = 1;
    app->UpdateTick();
    app->UpdateFraction(1.0f);
    EXPECT_EQ(probe->updates, 0);
    EXPECT_TRUE(probe->fractions.empty());
    EXPECT_EQ(music->updates, 1);
    app->minimized = 0;
    app->UpdateTick();
    EXPECT_EQ(probe->updates, 1);
    EXPECT_EQ(music->updates, 2);
    frame.reset();
    app.reset(); // deletes the music interface while its log still exists
}

// An object on the safe-delete list that notes when it goes.
struct Probe {
    explicit Probe(std::vector<std::string>* log, std::string n) : events(log), name(std::move(n)) {}
    virtual ~Probe() { events->push_back(name); }
    std::vector<std::string>* events;
    std::string name;
};

TEST_F(LoopTest, AnObjectQueuedTwiceIsDeletedOnce)
{
    std::vector<std::string> events;
    auto* probe = new Probe(&events, "twice");
    app->updateDepth = 1;
    app->QueueSafeDelete(probe);
    app->QueueSafeDelete(probe); // removed, added back and removed again before the list ran
    app->RunQueuedDeletes();
    EXPECT_EQ(events, std::vector<std::string>({"twice"}));
    EXPECT_TRUE(app->safeDeleteList.empty());
    app->updateDepth = 0;
}

// Queues another probe when it goes, as a widget queues its children.
struct ParentProbe : Probe {
    ParentProbe(std::vector<std::string>* log, ZarnAppBase* owner) : Probe(log, "parent"), app(owner) {}
    ~ParentProbe() override { app->QueueSafeDelete(new Probe(events, "child")); }
    ZarnAppBase* app;
};

TEST_F(LoopTest, WhatADeletedObjectQueuesGoesInTheSameRun)
{
    std::vector<std::string> events;
    app->updateDepth = 1;
    app->QueueSafeDelete(new ParentProbe(&events, app.get())); // the last entry of the list
    app->RunQueuedDeletes();
    EXPECT_EQ(events, std::vector<std::string>({"parent", "child"}));
    EXPECT_TRUE(app->safeDeleteList.empty());
    app->updateDepth = 0;
}

TEST_F(LoopTest, QueuedObjectsGoAtTheDepthTheyWereQueuedAt)
{
    std::vector<std::string> events;
    app->QueueSafeDelete(new Probe(&events, "queued during start-up"));

    // A handler inside a loop step queues one object, then runs a nested step that queues
    // another; the nested step may delete only its own.
    app->updateDepth = 1;
    app->QueueSafeDelete(new Probe(&events, "outer"));
    app->updateDepth = 2;
    app->QueueSafeDelete(new Probe(&events, "inner"));
    app->RunQueuedDeletes();
    EXPECT_EQ(events, std::vector<std::string>({"inner"}));

    app->updateDepth = 1;
    app->RunQueuedDeletes();
    EXPECT_EQ(events, std::vector<std::string>({"inner", "outer"}));

    // A full loop step runs at depth 1 and leaves the start-up object alone.
    app->updateDepth = 0;
    RunFor(50);
    EXPECT_EQ(events.size(), 2u);

    frame.reset();
    app.reset(); // the destructor's final pass
    EXPECT_EQ(events, std::vector<std::string>({"inner", "outer", "queued during start-up"}));
}

// The loop over a real device: its presents reach the device.
class DeviceLoopTest : public LoopTest {
protected:
    void SetUp() override
    {
        platform::d3d9::ResetTestControls();
        LoopTest::SetUp();
        ASSERT_EQ(apptest::AttachWindowedDevice(app.get()), RESULT_OK);
        app->displayInits = 0;
        gDeviceLost = 0;
    }
    void TearDown() override
    {
        LoopTest::TearDown();
        platform::d3d9::ResetTestControls();
        gDeviceLost = 0;
    }
    static void PresentsFail(bool fail) { platform::d3d9::FailNextPresents(fail ? 1000000 : 0); }
    // The number of the last frame the device presented, 0 before the first.
    uint64_t PresentedNumber(uint32_t* topLeft = nullptr)
    {
        platform::d3d9::PresentedFrame shown;
        if (!platform::d3d9::GetPresentedFrame(app->d3dInterface->device, &shown))
            return 0;
        if (topLeft && !shown.pixels.empty())
            *topLeft = shown.pixels[0];
        return shown.number;
    }
};

class RecoveryTest : public DeviceLoopTest {};

// Fills the screen with one colour, and asks for a redraw on every update when told to, as a
// script may that moves something nobody sees.
class PaintedWidget : public Widget {
public:
    uint32_t colour = 0xFF204060u;
    bool redrawEachUpdate = false;
    int draws = 0;
    void UpdateUnpaused() override
    {
        if (redrawEachUpdate)
            SetNeedsRedraw();
    }
    void Draw(Graphics* g) override
    {
        ++draws;
        g->SetColor(Color(static_cast<int>(colour >> 16 & 0xFF), static_cast<int>(colour >> 8 & 0xFF),
                          static_cast<int>(colour & 0xFF)));
        g->FillRect(0, 0, width, height);
    }
};

TEST_F(DeviceLoopTest, AStillScreenPresentsNoNewFramesAChangePresentsOne)
{
    probe->redrawEachUpdate = false;
    PaintedWidget painted; // over the probe
    painted.deleteWhenRemoved = 0;
    painted.Resize(0, 0, app->width, app->height);
    app->widgetManager->AddWidget(&painted);
    RunFor(200);
    uint32_t shown = 0;
    const uint64_t settled = PresentedNumber(&shown);
    ASSERT_GT(settled, 0u);
    EXPECT_EQ(shown & 0xFFFFFFu, 0x204060u);

    struct Case {
        const char* name;
        bool redrawEachUpdate;
        int maxDraws; // compositions over the three seconds
    };
    const Case cases[] = {
        {"nothing asks for a redraw: only the redraw once a second", false, 4},
        {"a redraw asked for on every update, the picture the same", true, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        painted.redrawEachUpdate = c.redrawEachUpdate;
        const int draws = painted.draws;
        const int32_t presented = app->drawCount;
        RunFor(3000);
        EXPECT_GT(painted.draws, draws); // composed again, and found unchanged
        EXPECT_LE(painted.draws - draws, c.maxDraws);
        EXPECT_EQ(app->drawCount, presented);
        EXPECT_EQ(PresentedNumber(), settled);
    }

    // A change is presented once, and then the screen is still again.
    painted.colour = 0xFF806040u;
    painted.SetNeedsRedraw();
    RunFor(1000);
    EXPECT_EQ(PresentedNumber(&shown), settled + 1);
    EXPECT_EQ(shown & 0xFFFFFFu, 0x806040u);

    // The painted cursor moved presents one frame, with the cursor over the screen.
    Image cursor(false);
    cursor.Create(4, 4);
    std::fill(cursor.GetBits(), cursor.GetBits() + 16, 0xFFFFFFFFu);
    cursor.BitsChanged();
    bool software = false;
    app->d3dInterface->SetCursorImage(&cursor, &software);
    ASSERT_TRUE(software);
    const uint64_t withCursor = PresentedNumber();
    app->d3dInterface->SetCursorPos(2, 2);
    EXPECT_EQ(PresentedNumber(&shown), withCursor + 1);
    EXPECT_EQ(shown & 0xFFFFFFu, 0xFFFFFFu);
    RunFor(1000);
    EXPECT_EQ(PresentedNumber(), withCursor + 1);
    app->d3dInterface->SetCursorImage(nullptr, nullptr);
    app->widgetManager->RemoveWidget(&painted);
}

TEST_F(RecoveryTest, LostDeviceIsRebuiltWhenAllowed)
{
    struct Case {
        const char* name;
        bool active;
        bool windowedNow;
        bool minimized;
        bool tooSoon;
        bool rebuilt;
    };
    const Case cases[] = {
        {"active: at once", true, true, false, false, true},
        {"background window, a second after the last try", false, true, false, false, true},
        {"background window, within a second of the last try", false, true, false, true, false},
        {"background full screen: never", false, false, false, false, false},
        {"minimized: never", true, true, true, false, false},
    };
    uint32_t offset = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // The time of the last attempt outlives the application: start each case later.
        offset += 10000;
        platform::AdvanceManualClock(offset);
        app->active = c.active;
        app->isWindowedNow = c.windowedNow;
        app->minimized = c.minimized;
        PresentsFail(true);
        if (c.tooSoon) {
            app->active = 1;
            app->PresentFrame(); // a rebuild attempt now
            app->active = 0;
            app->displayInits = 0;
        } else {
            platform::AdvanceManualClock(2000);
        }
        app->PresentFrame();
        EXPECT_EQ(gDeviceLost, 1);
        EXPECT_EQ(app->displayInits, c.rebuilt ? 1 : 0);
    }
}

TEST_F(RecoveryTest, FramesOnlyRetryThePresentUntilItSucceeds)
{
    PresentsFail(true);
    RunFor(50);
    EXPECT_EQ(gDeviceLost, 1);
    int draws = probe->draws;
    int presents = app->presentCalls;
    RunFor(50);
    EXPECT_EQ(probe->draws, draws); // the widgets are not drawn while the device is lost
    EXPECT_GT(app->presentCalls, presents);
    EXPECT_GT(app->displayInits, 0); // rebuilt, still failing

    PresentsFail(false);
    RunFor(50);
    EXPECT_EQ(gDeviceLost, 0);
    EXPECT_GT(probe->draws, draws);
    // The successful rebuild handed the new screen image to the widget manager.
    EXPECT_NE(app->widgetManager->screenImage, nullptr);
    EXPECT_EQ(app->widgetManager->screenImage, app->d3dInterface->GetScreenImage());
    EXPECT_EQ(app->refreshRate, static_cast<int32_t>(app->d3dInterface->displayRefresh));
}
