// The window procedure and the deferred-input queue: what is queued and what is merged away,
// and what each queued message does when the loop hands it out: mouse positions mapped into
// the game's space with their click codes, capture per button, the wheel in notches, keys,
// the global key combinations, the mouse-leave and web-address checks of the timer, and the
// clipboard.
#include "tests/framework/AppTestSupport.h"

#include "platform/d3d9/TestControls.h"
#include "platform/win32/Clipboard.h"
#include "platform/win32/Keys.h"
#include "platform/win32/Messages.h"
#include "platform/win32/Shell.h"
#include "platform/win32/Time.h"
#include "platform/win32/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using Events = std::vector<std::string>;

// The tests push window messages straight into ZarnAppBase's window procedure, then check either
// the queue it left behind or what happened once that queue was dispatched. InputApp counts close
// requests and logs web-address outcomes, while InputTest owns a fresh app, a real window and a
// focused probe widget that writes its events into a shared log. Send only runs the window
// procedure, whereas Deliver also drains the queue. Take empties the log, so a test calls it
// between steps to see nothing but the next step's events.
class InputApp : public apptest::TestApp {
public:
    int closeRequests = 0;
    std::vector<std::string> urlOutcomes;
    void CloseRequestHook() override { ++closeRequests; }
    void OnUrlOpened(const std::string& url) override
    {
        urlOutcomes.push_back("opened " + url);
        // The base handler still runs after the note is taken, so its own effects on the app stay
        // part of what is tested.
        ZarnAppBase::OnUrlOpened(url);
    }
    void OnUrlOpenFailed(const std::string& url) override
    {
        urlOutcomes.push_back("failed " + url);
        ZarnAppBase::OnUrlOpenFailed(url);
    }
};

class InputTest : public ::testing::Test {
protected:
    // One test also calls this and TearDown by hand for each of its cases, so the pair has to
    // leave a complete fresh fixture every time.
    void SetUp() override
    {
        platform::d3d9::ResetTestControls();
        app = std::make_unique<InputApp>();
        app->width = 800;
        app->height = 600;
        frame = std::make_unique<apptest::FrameProbe>(app.get(), &events);
        probe = frame->probe.get();
        apptest::RegisterAppWindowClasses();
        // The outer size leaves 2 pixels across and 29 down for the frame around the 800 x 600
        // game.
        app->mainWindow = CreateWindowExW(0, L"MainWindow", L"input", WS_POPUP | WS_CAPTION, 0, 0, 802, 629, nullptr,
                                          nullptr, nullptr, nullptr);
        app->messageQueue.clear(); // what the window's creation queued
        // Key events go to the focused widget, so without this the keyboard tests would find an
        // empty log.
        app->widgetManager->SetFocus(probe);
    }
    void TearDown() override
    {
        // The probe frame was built on the app's pointer and goes before the app does.
        frame.reset();
        app.reset();
        // A test's hook may hold a reference to one of its local variables, so it must not stay
        // installed beyond the test.
        platform::SetShellOpenHook(nullptr);
        platform::d3d9::ResetTestControls();
        platform::UseRealClock();
    }

    // Calls the window procedure directly and synchronously. The result is what the system would
    // be told, and anything deferred is still waiting in messageQueue afterwards.
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        return ZarnAppBase::WindowProc(app->mainWindow, message, wParam, lParam);
    }
    // Sends the message and dispatches everything queued.
    void Deliver(UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        Send(message, wParam, lParam);
        DispatchAll();
    }
    // Stops at the first false, which means an empty queue or a dispatched close. Nothing is lost
    // after a close, since no message is queued behind one.
    void DispatchAll()
    {
        while (app->DispatchQueuedMessage()) {
        }
    }
    std::vector<UINT> Queued() const
    {
        std::vector<UINT> messages;
        for (const QueuedMessage& m : app->messageQueue)
            messages.push_back(m.message);
        return messages;
    }
    Events Take()
    {
        // Swapping empties the log but keeps the vector itself in place, because the probe holds
        // its address.
        Events taken;
        taken.swap(events);
        return taken;
    }
    // The window holding the mouse capture; the capture is left as it was.
    HWND Capture()
    {
        // SetCapture returns the previous holder. If that was the main window, taking the capture
        // again changed nothing; otherwise the capture just taken is given back.
        HWND held = SetCapture(app->mainWindow);
        if (held != app->mainWindow)
            ReleaseCapture();
        return held;
    }

    // Declared before the app and the probe frame, so it is destroyed after them and outlives
    // whatever still logs into it.
    Events events;
    std::unique_ptr<InputApp> app;
    std::unique_ptr<apptest::FrameProbe> frame;
    apptest::ProbeWidget* probe = nullptr;
};

} // namespace

// Uses Send without dispatching, so the cases show the merging rules alone. A timer is compared
// with the last entry only, a colour or display change with the whole queue, and a close blocks
// everything after it.
TEST_F(InputTest, QueueMergesWhatWouldOnlyRepeat)
{
    struct Case {
        const char* name;
        std::vector<UINT> sent;
        std::vector<UINT> queued;
    };
    const Case cases[] = {
        {"nothing is queued behind a close", {WM_KEYDOWN, WM_CLOSE, WM_MOUSEMOVE, WM_TIMER, WM_CLOSE},
         {WM_KEYDOWN, WM_CLOSE}},
        {"a timer behind a timer is dropped", {WM_TIMER, WM_TIMER, WM_TIMER}, {WM_TIMER}},
        {"a timer behind other input is kept", {WM_TIMER, WM_KEYDOWN, WM_TIMER}, {WM_TIMER, WM_KEYDOWN, WM_TIMER}},
        {"one colour or display change anywhere in the queue",
         {WM_SYSCOLORCHANGE, WM_KEYDOWN, WM_DISPLAYCHANGE, WM_SYSCOLORCHANGE},
         {WM_SYSCOLORCHANGE, WM_KEYDOWN}},
        {"a display change first keeps out a colour change", {WM_DISPLAYCHANGE, WM_SYSCOLORCHANGE}, {WM_DISPLAYCHANGE}},
        {"the middle double click is not queued", {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK, WM_MBUTTONUP},
         {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONUP}},
        {"answered at once, never queued", {WM_PAINT, WM_ERASEBKGND, WM_SETCURSOR, WM_SYSCHAR, WM_ENABLE}, {}},
        {"input and state messages wait",
         {WM_MOVE, WM_SIZE, WM_ACTIVATEAPP, WM_KEYUP, WM_CHAR, WM_SYSKEYDOWN, WM_SYSKEYUP, WM_LBUTTONDBLCLK,
          WM_RBUTTONDBLCLK, WM_MOUSEWHEEL},
         {WM_MOVE, WM_SIZE, WM_ACTIVATEAPP, WM_KEYUP, WM_CHAR, WM_SYSKEYDOWN, WM_SYSKEYUP, WM_LBUTTONDBLCLK,
          WM_RBUTTONDBLCLK, WM_MOUSEWHEEL}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app->messageQueue.clear();
        // WM_ACTIVATEAPP gets 1, because 0 means losing the activation and would clear app->active
        // at once.
        for (UINT m : c.sent)
            Send(m, m == WM_ACTIVATEAPP ? 1 : 0);
        EXPECT_EQ(Queued(), c.queued);
    }
}

TEST_F(InputTest, CloseIsARequestHandledWhenTheQueueReachesIt)
{
    EXPECT_EQ(Send(WM_CLOSE), 0);
    EXPECT_EQ(Send(WM_CLOSE), 0);
    EXPECT_EQ(app->closeRequests, 2); // the hook sees every request, queued or not
    EXPECT_EQ(Queued(), std::vector<UINT>({WM_CLOSE}));
    EXPECT_FALSE(app->shuttingDown);
    // Dispatching the close is what sets shuttingDown, and the false it returns ends a dispatch
    // loop.
    EXPECT_FALSE(app->DispatchQueuedMessage());
    EXPECT_TRUE(app->shuttingDown);

    // Alt+F4 arrives as a close request through the default handling of the key.
    app->messageQueue.clear();
    app->shuttingDown = 0;
    // Bit 29 of lParam says Alt is held. The key is queued first, then the default handling turns
    // it into a close command that comes back to this window as WM_CLOSE, hence the order below.
    Send(WM_SYSKEYDOWN, VK_F4, 1 << 29);
    EXPECT_EQ(Queued(), std::vector<UINT>({WM_SYSKEYDOWN, WM_CLOSE}));
}

TEST_F(InputTest, SystemKeysOpenNoMenuAndAltEnterDoesNotBeep)
{
    EXPECT_EQ(Send(WM_SYSKEYDOWN, VK_MENU, 1 << 29), 0);
    EXPECT_EQ(Send(WM_SYSCHAR, 13), 0);
    EXPECT_EQ(Send(WM_SYSCHAR, ' '), 0);
    EXPECT_TRUE(app->IsSysCharHandled('\r'));
    EXPECT_FALSE(app->IsSysCharHandled('x'));
    EXPECT_FALSE(app->IsSysCharHandled(-5));
    // 1 tells the system the background is already erased, and for WM_SETCURSOR that the cursor
    // has been dealt with.
    EXPECT_EQ(Send(WM_ERASEBKGND), 1);
    EXPECT_EQ(Send(WM_SETCURSOR), 1);
    // Monitor power-off is refused until loading has finished, and noted either way.
    gLastMonitorPowerTick = 0;
    platform::UseManualClock(5000);
    EXPECT_EQ(Send(WM_SYSCOMMAND, SC_MONITORPOWER), 0);
    EXPECT_EQ(gLastMonitorPowerTick, 5000u);
    // The tick is a global that outlives the app, so it is put back for later tests.
    gLastMonitorPowerTick = 0;
    // Activation is known at once, before the queue gets there.
    Send(WM_ACTIVATEAPP, 0);
    EXPECT_FALSE(app->active);
    Send(WM_ENABLE, 0);
    EXPECT_TRUE(app->disabled);
    EXPECT_EQ(Send(WM_QUERYOPEN), 0); // a disabled window stays minimized
}

TEST_F(InputTest, MouseMessagesReachTheWidgetsMappedWithTheirClickCodes)
{
    // The game is presented at 1000 x 750 from x 100 in the window.
    app->widgetManager->SetMouseRects(Rect(0, 0, 800, 600), Rect(100, 0, 1000, 750));
    // The last number in an event is the click code: 1 and 2 for a left press and double click, -1
    // and -2 for the right button. The middle button gives 0 when pressed and 3 when released.
    struct Case {
        const char* name;
        UINT message;
        Events seen;
    };
    const Case cases[] = {
        {"move", WM_MOUSEMOVE, {"Move 400,300"}},
        {"left press", WM_LBUTTONDOWN, {"Down 400,300 1"}},
        {"left release", WM_LBUTTONUP, {"Up 400,300 1"}},
        {"left double click", WM_LBUTTONDBLCLK, {"Down 400,300 2"}},
        {"left release", WM_LBUTTONUP, {"Up 400,300 1"}},
        {"right press", WM_RBUTTONDOWN, {"Down 400,300 -1"}},
        {"right release", WM_RBUTTONUP, {"Up 400,300 -1"}},
        {"right double click", WM_RBUTTONDBLCLK, {"Down 400,300 -2"}},
        {"right release", WM_RBUTTONUP, {"Up 400,300 -1"}},
        {"middle press", WM_MBUTTONDOWN, {"Down 400,300 0"}},
        {"middle release (the manager's release code)", WM_MBUTTONUP, {"Up 400,300 3"}},
    };
    // A different point from the one the cases use (it maps to 408,300), so the first case is a
    // real move. Whatever entering the window logs is discarded.
    Deliver(WM_MOUSEMOVE, 0, MAKELPARAM(610, 375));
    EXPECT_TRUE(app->mouseInWindow); // the first mouse message brings the mouse in
    Take();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An arbitrary mark: lastInputTime must be copied from the last timer tick, not read from
        // the clock.
        app->lastTimerTick = 777;
        // Window to game: x is (600 - 100) * 800 / 1000 = 400 and y is 375 * 600 / 750 = 300.
        Deliver(c.message, 0, MAKELPARAM(600, 375));
        Events seen = Take();
        if (c.message != WM_MOUSEMOVE) // every button message moves the mouse there first
            std::erase(seen, std::string("Move 400,300"));
        EXPECT_EQ(seen, c.seen);
        EXPECT_EQ(app->lastInputTime, 777u);
    }

    // Signed coordinates: a drag outside the window's left and top edges.
    Deliver(WM_LBUTTONDOWN, 0, MAKELPARAM(600, 375));
    Take();
    // The casts keep the low 16 bits, as the system packs them; read back unsigned, -50 would be
    // 65486. Mapped, x is (-50 - 100) * 0.8 = -120 and y is -75 * 0.8 = -60.
    Deliver(WM_MOUSEMOVE, 0, MAKELPARAM(static_cast<WORD>(-50), static_cast<WORD>(-75)));
    EXPECT_EQ(app->widgetManager->mouseX, -120);
    EXPECT_EQ(app->widgetManager->mouseY, -60);
    Deliver(WM_LBUTTONUP, 0, MAKELPARAM(600, 375));

    // A crashed application takes no mouse input.
    Take();
    app->crashed = 1;
    Deliver(WM_LBUTTONDOWN, 0, MAKELPARAM(600, 375));
    EXPECT_TRUE(Take().empty());
}

TEST_F(InputTest, MiddleDoubleClickGivesOnlyItsFirstPress)
{
    Deliver(WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
    Take();
    // All four are sent before any is dispatched. The double click is never queued, which leaves
    // press, release, release; the last release has no press before it and reaches no widget.
    for (UINT m : {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK, WM_MBUTTONUP})
        Send(m, 0, MAKELPARAM(10, 10));
    DispatchAll();
    Events seen = Take();
    std::erase(seen, std::string("Move 10,10"));
    EXPECT_EQ(seen, Events({"Down 10,10 0", "Up 10,10 3"}));
}

TEST_F(InputTest, CaptureIsReleasedOnlyWhenNoOtherButtonIsHeld)
{
    struct Step {
        UINT message;
        bool captured;
    };
    // Releasing left keeps the capture because right is held, and releasing right keeps it because
    // middle is held. Only the middle release, with nothing else down, gives it up. The last two
    // steps show a single button on its own.
    const Step steps[] = {
        {WM_LBUTTONDOWN, true}, {WM_RBUTTONDOWN, true}, {WM_LBUTTONUP, true},  {WM_MBUTTONDOWN, true},
        {WM_RBUTTONUP, true},   {WM_MBUTTONUP, false},  {WM_RBUTTONDOWN, true}, {WM_RBUTTONUP, false},
    };
    ASSERT_EQ(Capture(), nullptr);
    int i = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE("step " + std::to_string(i++));
        Deliver(s.message, 0, MAKELPARAM(20, 20));
        EXPECT_EQ(Capture(), s.captured ? app->mainWindow : nullptr);
    }
    EXPECT_EQ(app->widgetManager->pressedButtons, 0);
}

TEST_F(InputTest, WheelTurnsInWholeNotchesWithinASignedByte)
{
    struct Case {
        const char* name;
        short delta;
        int steps;
    };
    // Steps are delta / 120 cut toward zero, then limited to 127 either way: 24000 gives 200,
    // which as a signed byte would turn into -56. The half notch still sends an event, and its
    // remainder is not kept: 60 carried into 300 would have made 3 steps, not 2.
    const Case cases[] = {
        {"one notch", 120, 1},
        {"one notch back", -120, -1},
        {"half a notch of a precise wheel", 60, 0},
        {"two and a half notches", 300, 2},
        {"a burst of 200 notches does not reverse", 24000, 127},
        {"the largest delta", 32767, 127},
        {"the largest delta back", -32768, -127},
    };
    Deliver(WM_MOUSEMOVE, 0, MAKELPARAM(10, 10)); // the probe is under the mouse
    Take();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The delta travels in the high word of wParam; the low word, for held keys and buttons,
        // stays 0.
        Deliver(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(c.delta)), MAKELPARAM(10, 10));
        EXPECT_EQ(Take(), Events({"Wheel " + std::to_string(c.steps)}));
    }
}

TEST_F(InputTest, KeysAndCharactersReachTheFocusedWidget)
{
    app->lastTimerTick = 4242;
    Deliver(WM_KEYDOWN, 'A');
    Deliver(WM_CHAR, 'a');
    Deliver(WM_KEYUP, 'A');
    // Keys pressed with Alt arrive as system-key messages, yet the widgets get the same KeyDown
    // and KeyUp as for plain keys.
    Deliver(WM_SYSKEYDOWN, 'X', 1 << 29);
    Deliver(WM_SYSKEYUP, 'X', 1 << 29);
    Deliver(WM_CHAR, 0x263A); // a character beyond the code page
    // 0x263A is 9786, so the character arrives whole; cut to a byte it would be 58.
    EXPECT_EQ(Take(), Events({"KeyDown 65", "Char 97", "KeyUp 65", "KeyDown 88", "KeyUp 88", "Char 9786"}));
    EXPECT_EQ(app->lastInputTime, 4242u);
}

TEST_F(InputTest, AltCSwitchesCustomCursorsAndCtrlAltDTheDebugKeys)
{
    // No press of the Alt key is sent first, so the system-key message alone is enough for this
    // combination.
    Deliver(WM_SYSKEYDOWN, 'C', 1 << 29);
    EXPECT_TRUE(app->customCursors);
    Deliver(WM_SYSKEYDOWN, 'C', 1 << 29);
    EXPECT_FALSE(app->customCursors);
    Deliver(WM_KEYDOWN, 'C'); // without Alt only the widgets see it
    EXPECT_FALSE(app->customCursors);
    EXPECT_EQ(Take(), Events({"KeyDown 67", "KeyDown 67", "KeyDown 67"}));

    Deliver(WM_KEYDOWN, 'D');
    EXPECT_FALSE(app->debugKeysEnabled); // D alone
    // Ctrl and Alt are pressed and never released, so both later D presses count as the
    // combination. Those arrive as plain key messages with no flags, so the held keys must be
    // remembered from here.
    Deliver(WM_KEYDOWN, VK_CONTROL);
    Deliver(WM_SYSKEYDOWN, VK_MENU, 1 << 29);
    Take();
    Deliver(WM_KEYDOWN, 'D');
    EXPECT_TRUE(app->debugKeysEnabled);
    Deliver(WM_KEYDOWN, 'D');
    EXPECT_FALSE(app->debugKeysEnabled);
    // The 'D' itself goes on to the widgets each time.
    EXPECT_EQ(Take(), Events({"KeyDown 68", "KeyDown 68"}));
}

TEST_F(InputTest, AltEnterSwitchesTheDisplayUnlessFullScreenIsForced)
{
    app->d3dInterface = new D3DInterface(app.get());
    // Puts Alt into the key table, so that finding it clear after the switch proves the table was
    // reset.
    Deliver(WM_SYSKEYDOWN, VK_MENU, 1 << 29);
    Take();
    HWND before = app->mainWindow;
    Deliver(WM_SYSKEYDOWN, VK_RETURN, 1 << 29);
    EXPECT_EQ(app->windowed, 0);
    EXPECT_EQ(app->isWindowedNow, 0);
    EXPECT_NE(app->mainWindow, before); // made again, with the device
    EXPECT_TRUE(app->d3dInterface->ready);
    EXPECT_FALSE(app->d3dInterface->isWindowed);
    EXPECT_FALSE(app->widgetManager->keyDown[VK_MENU]); // the key table starts over
    Events seen = Take();
    // Counts one event instead of comparing the whole log, since remaking the window and device
    // may log others.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "KeyDown 13"), 0); // no widget sees the Enter

    Deliver(WM_SYSKEYDOWN, VK_RETURN, 1 << 29);
    EXPECT_EQ(app->windowed, 1);
    EXPECT_EQ(app->isWindowedNow, 1);
    EXPECT_TRUE(app->d3dInterface->isWindowed);

    app->forceFullscreen = 1;
    // Read again, because the two switches above may have replaced the window. An unchanged handle
    // afterwards shows that no switch took place.
    before = app->mainWindow;
    Deliver(WM_SYSKEYDOWN, VK_RETURN, 1 << 29);
    EXPECT_EQ(app->mainWindow, before);
    seen = Take();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "KeyDown 13"), 1); // a plain Enter for the widgets
}

TEST_F(InputTest, TimerNoticesTheMouseLeavingTheWindow)
{
    ASSERT_EQ(apptest::AttachWindowedDevice(app.get()), RESULT_OK);
    app->inMainLoop = 1;
    app->messageQueue.clear();
    // The client area starts at the desktop's origin, where the pump's mouse rests.
    RECT frameRect = {0, 0, 0, 0};
    // For an empty client area at 0,0 this gives a negative left and top, the thickness of the
    // frame. A window moved there has its client corner exactly at the desktop's origin.
    AdjustWindowRect(&frameRect, WS_CAPTION, FALSE);
    MoveWindow(app->mainWindow, frameRect.left, frameRect.top, 802, 629, FALSE);
    ShowWindow(app->mainWindow, SW_SHOW);
    // Moving and showing the window queue messages of their own; they are dropped so that only the
    // test's are dispatched.
    app->messageQueue.clear();
    Deliver(WM_MOUSEMOVE, 0, MAKELPARAM(0, 0));
    ASSERT_TRUE(app->mouseInWindow);
    Take();

    Deliver(WM_TIMER, 100);
    EXPECT_TRUE(app->mouseInWindow);
    EXPECT_TRUE(Take().empty());

    // The window moves away from under a resting mouse and no mouse message is sent, so only the
    // timer can notice.
    MoveWindow(app->mainWindow, 200, 200, 802, 629, FALSE);
    app->messageQueue.clear();
    Deliver(WM_TIMER, 100);
    EXPECT_FALSE(app->mouseInWindow);
    EXPECT_EQ(Take(), Events({"Leave"}));
    EXPECT_EQ(app->widgetManager->overWidget, nullptr);

    // Outside the main loop the timer checks nothing.
    MoveWindow(app->mainWindow, frameRect.left, frameRect.top, 802, 629, FALSE);
    app->messageQueue.clear();
    // The mouse is over the window again, yet the flag stays false until the same timer message
    // arrives with inMainLoop set.
    app->inMainLoop = 0;
    Deliver(WM_TIMER, 100);
    EXPECT_FALSE(app->mouseInWindow);
    app->inMainLoop = 1;
    Deliver(WM_TIMER, 100);
    EXPECT_TRUE(app->mouseInWindow);
}

TEST_F(InputTest, WebAddressOutcomeIsDecidedByTheTimer)
{
    struct Case {
        const char* name;
        bool active;
        uint32_t gapAt;       // a stop of the timer this long after opening (0: none)
        uint32_t decidedAfter; // the first timer tick after this decides
        const char* outcome;
    };
    const Case cases[] = {
        {"still in front after 12 s: failed", true, 0, 12000, "failed http://a.example/"},
        {"in the background after 8 s: opened", false, 0, 8000, "opened http://a.example/"},
        // A second without timer messages (a modal loop) at 7 s: five more seconds of ticks.
        {"a gap delays the decision", false, 7000, 13010, "opened http://a.example/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the SetUp that gtest or the previous case ran, so each case has its own app. The
        // manual clock is set only afterwards, because TearDown returns to the real one.
        TearDown();
        SetUp();
        platform::UseManualClock(100000);
        int opens = 0;
        platform::SetShellOpenHook([&opens](const std::string&) {
            ++opens;
            return true;
        });
        app->inMainLoop = 1;
        app->lastTimerTick = GetTickCount();
        // The last resume is put a minute back, so the five-second wait after a gap does not hold
        // up the cases without one.
        app->timerResumeTick = GetTickCount() - 60000;
        ASSERT_TRUE(app->OpenURL("http://a.example/", false));
        // Still reports success while the first address is pending, but the hook is not called
        // again.
        EXPECT_TRUE(app->OpenURL("http://a.example/", false)); // a second click opens nothing more
        EXPECT_EQ(opens, 1);
        app->active = c.active;
        uint32_t elapsed = 0;
        // The 20 s limit ends the loop if no decision is ever made; the outcome check then fails
        // instead of the test hanging.
        while (app->urlPending && elapsed < 20000) {
            // The jump goes from 7000 to 8000 and the next tick, at 8010, sees the gap. Five
            // seconds from there is 13010, and since that must be exceeded, the decision falls on
            // the tick at 13020.
            if (c.gapAt && elapsed == c.gapAt) {
                platform::AdvanceManualClock(1000);
                elapsed += 1000;
            }
            platform::AdvanceManualClock(10);
            elapsed += 10;
            Deliver(WM_TIMER, 100);
        }
        EXPECT_EQ(app->urlOutcomes, std::vector<std::string>({c.outcome}));
        // Ticks are 10 ms apart, so these two bounds allow exactly one tick: 12010, 8010 or 13020.
        EXPECT_GT(elapsed, c.decidedAfter);
        EXPECT_LE(elapsed, c.decidedAfter + 10);
    }
}

TEST_F(InputTest, LosingTheActivationWhileAnAddressOpensCountsAsOpened)
{
    platform::SetShellOpenHook([](const std::string&) { return true; });
    app->mainThreadId = GetCurrentThreadId();
    ASSERT_TRUE(app->OpenURL("https://b.example/page", true));
    // Neither the clock nor a timer message is involved: losing the activation settles the pending
    // address at once, without the 8 s wait.
    Deliver(WM_ACTIVATEAPP, 0);
    EXPECT_EQ(app->urlOutcomes, std::vector<std::string>({"opened https://b.example/page"}));
    EXPECT_FALSE(app->urlPending);
    EXPECT_TRUE(app->shuttingDown); // asked to end once the browser had it

    // An address the opener refuses fails at once.
    app->urlOutcomes.clear();
    // With no hook in place, the refusal is the opener's own.
    platform::SetShellOpenHook(nullptr);
    EXPECT_FALSE(app->OpenURL("file:///etc/passwd", false));
    EXPECT_EQ(app->urlOutcomes, std::vector<std::string>({"failed file:///etc/passwd"}));
    EXPECT_FALSE(app->urlPending);
}

TEST_F(InputTest, ClipboardRoundTrip)
{
    // Covers UTF-8 sequences of one to four bytes, an empty text, and a line break that must come
    // back unchanged.
    const std::string texts[] = {"plain", "", "h\xc3\xa9llo \xe2\x9c\x93 \xf0\x9f\x8e\xb2", "two\r\nlines"};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        app->CopyToClipboard(text);
        EXPECT_EQ(app->GetClipboard(), text);
        if (text.empty())
            continue;
        // The wide form is there too, for programs that read it.
        ASSERT_TRUE(OpenClipboard(app->mainWindow));
        // The handle stays the clipboard's property: it is locked for reading and unlocked, never
        // freed.
        HANDLE wide = GetClipboardData(CF_UNICODETEXT);
        ASSERT_NE(wide, nullptr);
        const wchar_t* chars = static_cast<const wchar_t*>(GlobalLock(wide));
        ASSERT_NE(chars, nullptr);
        std::wstring expected;
        for (size_t i = 0; i < text.size();) {
            // Decode just enough UTF-8 for these texts.
            unsigned char b = static_cast<unsigned char>(text[i]);
            int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
            // Keeps the payload bits of the lead byte; each following byte then adds six. For
            // 0xE2, n is 3 and the mask 0x0F leaves 2; with 0x9C and 0x93 that becomes 0x2713.
            uint32_t cp = n == 1 ? b : b & (0xFF >> (n + 1));
            for (int k = 1; k < n; ++k)
                cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
            expected.push_back(static_cast<wchar_t>(cp));
            i += static_cast<size_t>(n);
        }
        EXPECT_EQ(std::wstring(chars), expected);
        GlobalUnlock(wide);
        CloseClipboard();
    }
}
