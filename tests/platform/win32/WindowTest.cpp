#include "platform/win32/Messages.h"
#include "platform/win32/Time.h"
#include "platform/win32/Video.h"
#include "platform/win32/Window.h"
#include "platform/win32/WindowBridge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Seen {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// One log for all windows, in order of arrival. Tests clear it just before the step they check,
// because creating and showing windows adds entries too.
std::vector<Seen> gSeen;
std::vector<HWND> gCreated; // destroyed after each test, so broadcasts reach only its own
// Holds the creation parameter seen in WM_CREATE. It starts at -1 because 0 is a real outcome: a
// window created with a null parameter stores 0.
LONG_PTR gUserDataInCreate = -1;

// Window procedure of both test classes. WM_PAINT stays out of the log, so checks on its exact
// size or order don't depend on when a window is painted.
LRESULT RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_PAINT)
        gSeen.push_back({window, message, wParam, lParam});
    if (message == WM_CREATE) {
        gCreated.push_back(window);
        // For WM_CREATE, lParam points to a CREATESTRUCTW whose lpCreateParams is the last
        // argument of CreateWindowExW. The value is copied out here because the structure is only
        // good during the message.
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        gUserDataInCreate = reinterpret_cast<LONG_PTR>(create->lpCreateParams);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

struct WindowTest : ::testing::Test {
    void SetUp() override
    {
        WNDCLASSW wc = {};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = RecordingProc;
        wc.lpszClassName = L"MainWindow";
        ASSERT_NE(RegisterClassW(&wc), 0);
        WNDCLASSW invisible = {};
        invisible.lpfnWndProc = RecordingProc;
        invisible.lpszClassName = L"InvisWindow";
        ASSERT_NE(RegisterClassW(&invisible), 0);
    }

    // The order matters. Windows go first, since Win32 won't unregister a class that still has
    // windows; Pump then drains what is left in the queue; gSeen is cleared last because both
    // steps can add to it. Windows that a test has already destroyed are harmless here:
    // DestroyWindow just returns FALSE for them.
    void TearDown() override
    {
        for (HWND window : gCreated)
            DestroyWindow(window);
        gCreated.clear();
        Pump();
        UnregisterClassW(L"MainWindow", nullptr);
        UnregisterClassW(L"InvisWindow", nullptr);
        gSeen.clear();
        gUserDataInCreate = -1;
    }

    // Dispatches until the queue is empty. There is no TranslateMessage, so key messages produce
    // no WM_CHAR.
    static void Pump()
    {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
    }

    // Counts over all windows, not just the one under test; tests that care which window got a
    // message look at Seen::window as well.
    static size_t Count(UINT message)
    {
        size_t n = 0;
        for (const Seen& s : gSeen)
            n += s.message == message;
        return n;
    }
};

const DWORD kWindowed = WS_POPUP | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

TEST_F(WindowTest, CreateSendsCreateFromInsideAndDestroySendsDestroy)
{
    int marker = 0;
    // The class was registered as MainWindow, so the lower-case name also checks that class names
    // match regardless of case.
    HWND window = CreateWindowExW(0, L"mainwindow", L"Title", kWindowed, 64, 64, 300, 200, nullptr, nullptr,
                                  nullptr, &marker);
    ASSERT_NE(window, nullptr);
    ASSERT_FALSE(gSeen.empty());
    EXPECT_EQ(gSeen[0].message, static_cast<UINT>(WM_CREATE));
    EXPECT_EQ(gSeen[0].window, window);
    EXPECT_EQ(gUserDataInCreate, reinterpret_cast<LONG_PTR>(&marker));
    EXPECT_NE(platform::SDLWindowFromHWND(window), nullptr);

    // SetWindowLongPtrW returns the previous value, which is 0 for a window whose user data was
    // never set. The creation parameter is thus not stored there by itself.
    EXPECT_EQ(SetWindowLongPtrW(window, GWL_USERDATA, reinterpret_cast<LONG_PTR>(&marker)), 0);
    EXPECT_EQ(GetWindowLongPtrW(window, GWL_USERDATA), reinterpret_cast<LONG_PTR>(&marker));

    // A window without a visible style has no SDL window, but is a window all the same.
    HWND invisible = CreateWindowExW(0, L"InvisWindow", L"Title", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(invisible, nullptr);
    EXPECT_EQ(platform::SDLWindowFromHWND(invisible), nullptr);

    gSeen.clear();
    EXPECT_TRUE(DestroyWindow(window));
    // The size is checked over both windows: destroying one that was never shown sends its
    // WM_DESTROY and nothing else, neither to it nor to the invisible window.
    ASSERT_EQ(gSeen.size(), 1u);
    EXPECT_EQ(gSeen[0].message, static_cast<UINT>(WM_DESTROY));
    // A destroyed handle stays harmless to use: a second destroy and the size query return FALSE,
    // and the lookups give null and 0.
    EXPECT_FALSE(DestroyWindow(window));
    EXPECT_EQ(platform::SDLWindowFromHWND(window), nullptr);
    int w = 0;
    int h = 0;
    EXPECT_FALSE(platform::GetWindowClientSize(window, &w, &h));
    EXPECT_EQ(GetWindowLongPtrW(window, GWL_USERDATA), 0);

    EXPECT_EQ(CreateWindowExW(0, L"NoSuchClass", L"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(WindowTest, StoredPositionDoesNotCreep)
{
    RECT outer = {0, 0, 800, 600};
    ASSERT_TRUE(AdjustWindowRect(&outer, kWindowed, FALSE));
    int w = outer.right - outer.left;
    int h = outer.bottom - outer.top;
    EXPECT_GT(w, 800);
    EXPECT_GT(h, 600);

    // Created at a stored position, moved, re-created at what the placement reported: each
    // placement is the position the window was made at.
    int x = 120;
    int y = 90;
    for (int round = 0; round < 3; ++round) {
        // Each round creates the window at the position the last one reported, as a program does
        // that saves its placement between runs. If the report were the client origin instead of
        // the outer corner, the window would drift by the frame on every round.
        HWND window = CreateWindowExW(0, L"MainWindow", L"", kWindowed, x, y, w, h, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        ShowWindow(window, SW_SHOWNORMAL);
        Pump();
        WINDOWPLACEMENT placement = {};
        placement.length = sizeof(placement);
        ASSERT_TRUE(GetWindowPlacement(window, &placement));
        EXPECT_EQ(placement.showCmd, static_cast<UINT>(SW_SHOWNORMAL));
        EXPECT_EQ(placement.rcNormalPosition.left, x);
        EXPECT_EQ(placement.rcNormalPosition.top, y);
        EXPECT_EQ(placement.rcNormalPosition.right - placement.rcNormalPosition.left, w);
        RECT client;
        ASSERT_TRUE(GetClientRect(window, &client));
        EXPECT_EQ(client.right, 800);
        EXPECT_EQ(client.bottom, 600);
        int pw = 0;
        int ph = 0;
        ASSERT_TRUE(platform::GetWindowClientSize(window, &pw, &ph));
        EXPECT_EQ(pw, 800);
        EXPECT_EQ(ph, 600);

        // The client origin on the screen is the outer position plus the frame.
        POINT origin = {0, 0};
        ASSERT_TRUE(ClientToScreen(window, &origin));
        // outer was adjusted from {0, 0, 800, 600}, so its left and top are minus the frame's
        // thickness, and subtracting them adds the frame. With a 4-pixel border, left would be -4
        // and the client area would start at 120 + 4 = 124.
        EXPECT_EQ(origin.x, x - outer.left);
        EXPECT_EQ(origin.y, y - outer.top);
        POINT back = origin;
        ASSERT_TRUE(ScreenToClient(window, &back));
        EXPECT_EQ(back.x, 0);
        EXPECT_EQ(back.y, 0);

        gSeen.clear();
        // SWP_NOSIZE makes the zero width and height be ignored. The one WM_MOVE is counted
        // without a Pump, so it has to come from inside the call.
        ASSERT_TRUE(SetWindowPos(window, nullptr, x + 10, y + 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
        ASSERT_EQ(Count(WM_MOVE), 1u);
        EXPECT_EQ(Count(WM_SIZE), 0u);
        ASSERT_TRUE(GetWindowPlacement(window, &placement));
        x = placement.rcNormalPosition.left;
        y = placement.rcNormalPosition.top;
        // Round 0 goes from 120 to 130, round 1 from 130 to 140 and round 2 from 140 to 150. Any
        // creep would add up and break the later rounds.
        EXPECT_EQ(x, 130 + 10 * round);
        DestroyWindow(window);
    }
}

TEST_F(WindowTest, ShowMinimiseRestoreAndActivation)
{
    HWND window = CreateWindowExW(0, L"MainWindow", L"", kWindowed, 10, 10, 300, 200, nullptr, nullptr, nullptr, nullptr);
    HWND invisible = CreateWindowExW(0, L"InvisWindow", L"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(window && invisible);
    EXPECT_EQ(GetActiveWindow(), nullptr); // made hidden
    gSeen.clear();

    struct Step {
        int command;
        HWND active;
        UINT showCmd;
        std::vector<std::pair<UINT, WPARAM>> messages; // sent to the main window
    };
    // The steps build on each other, so their order can't change: SW_RESTORE needs the minimised
    // window before it, and SW_SHOWNOACTIVATE the hidden one. Where both messages come, WM_SIZE is
    // ahead of WM_ACTIVATEAPP. Hiding leaves showCmd at SW_SHOWNORMAL, and the last step activates
    // a window that is already visible.
    const Step steps[] = {
        {SW_SHOW, window, SW_SHOWNORMAL, {{WM_ACTIVATEAPP, TRUE}}},
        {SW_MINIMIZE, nullptr, SW_SHOWMINIMIZED, {{WM_SIZE, SIZE_MINIMIZED}, {WM_ACTIVATEAPP, FALSE}}},
        {SW_RESTORE, window, SW_SHOWNORMAL, {{WM_SIZE, SIZE_RESTORED}, {WM_ACTIVATEAPP, TRUE}}},
        {SW_HIDE, nullptr, SW_SHOWNORMAL, {{WM_ACTIVATEAPP, FALSE}}},
        {SW_SHOWNOACTIVATE, nullptr, SW_SHOWNORMAL, {}},
        {SW_SHOWNORMAL, window, SW_SHOWNORMAL, {{WM_ACTIVATEAPP, TRUE}}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.command);
        gSeen.clear();
        ShowWindow(window, step.command);
        EXPECT_EQ(GetActiveWindow(), step.active);
        WINDOWPLACEMENT placement = {};
        placement.length = sizeof(placement);
        ASSERT_TRUE(GetWindowPlacement(window, &placement));
        EXPECT_EQ(placement.showCmd, step.showCmd);
        std::vector<std::pair<UINT, WPARAM>> got;
        for (const Seen& s : gSeen)
            if (s.window == window)
                got.push_back({s.message, s.wParam});
        EXPECT_EQ(got, step.messages);
        // Activation news reaches every top-level window, the invisible one too.
        size_t activations = 0;
        for (const Seen& s : gSeen)
            activations += s.window == invisible && s.message == WM_ACTIVATEAPP;
        size_t expected = 0;
        for (auto& m : step.messages)
            expected += m.first == WM_ACTIVATEAPP;
        EXPECT_EQ(activations, expected);
    }

    // SetForegroundWindow after a hide activates again.
    ShowWindow(window, SW_HIDE);
    // Shown but not active, so the activation checked next can only come from SetForegroundWindow.
    ShowWindow(window, SW_SHOWNOACTIVATE);
    EXPECT_TRUE(SetForegroundWindow(window));
    EXPECT_EQ(GetActiveWindow(), window);
}

TEST_F(WindowTest, FullScreenPopupCoversTheDesktopAndIsActive)
{
    // Asks for 800x600, yet the client area has to come out at the size of the display.
    HWND window = CreateWindowExW(WS_EX_TOPMOST, L"MainWindow", L"", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr,
                                  nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(GetActiveWindow(), window);
    platform::DisplayInfo display = platform::GetDisplayInfo();
    RECT client;
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right, display.width);
    EXPECT_EQ(client.bottom, display.height);
    RECT rect = {0, 0, 800, 600};
    // A popup without a caption has no frame, so the rectangle comes back unchanged.
    ASSERT_TRUE(AdjustWindowRect(&rect, WS_POPUP | WS_VISIBLE, FALSE));
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.right, 800);
    POINT inside = {5, 5};
    EXPECT_EQ(WindowFromPoint(inside), window);
    POINT outside = {display.width + 5, 5};
    EXPECT_EQ(WindowFromPoint(outside), nullptr);
}

TEST_F(WindowTest, TimersOnTheManualClock)
{
    platform::UseManualClock(1000);
    HWND window = CreateWindowExW(0, L"InvisWindow", L"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(SetTimer(window, 100, 10, nullptr), 100u);
    gSeen.clear();

    struct Step {
        uint64_t advance;
        size_t timers; // WM_TIMER messages the pump then gives
    };
    // Time since SetTimer runs 0, 9, 10, 10, 20, 75, 84, 85. The message at 75 is late and starts
    // a new period there, so the next is due at 85 and not at 80.
    const Step steps[] = {
        {0, 0},
        {9, 0},
        {1, 1},  // due after one period
        {0, 0},  // only once per period
        {10, 1},
        {55, 1}, // several periods missed: still one message
        {9, 0},  // and the next period counts from then
        {1, 1},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        platform::AdvanceManualClock(steps[i].advance);
        gSeen.clear();
        Pump();
        EXPECT_EQ(Count(WM_TIMER), steps[i].timers);
        for (const Seen& s : gSeen)
            if (s.message == WM_TIMER) {
                EXPECT_EQ(s.wParam, 100u);
                EXPECT_EQ(s.window, window);
            }
    }

    // Setting the same id again restarts it; a second id runs beside it.
    EXPECT_EQ(SetTimer(window, 100, 50, nullptr), 100u);
    EXPECT_EQ(SetTimer(window, 7, 20, nullptr), 7u);
    // 20 ms is one full period of timer 7 but short of the new 50 ms of timer 100. Had the old 10
    // ms period survived, a second WM_TIMER would be counted.
    platform::AdvanceManualClock(20);
    gSeen.clear();
    Pump();
    ASSERT_EQ(Count(WM_TIMER), 1u);
    EXPECT_EQ(gSeen.back().wParam, 7u);

    // The timer dies with its window.
    DestroyWindow(window);
    // Longer than both periods, 50 and 20, so silence shows that both timers are gone.
    platform::AdvanceManualClock(100);
    gSeen.clear();
    Pump();
    EXPECT_EQ(Count(WM_TIMER), 0u);
    // TearDown doesn't touch the clock, so the test puts the real one back itself.
    platform::UseRealClock();
}

TEST_F(WindowTest, PostedMessagesAndBroadcast)
{
    HWND a = CreateWindowExW(0, L"InvisWindow", L"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    HWND b = CreateWindowExW(0, L"InvisWindow", L"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    gSeen.clear();
    EXPECT_TRUE(PostMessageA(a, WM_USER + 1, 11, 22));
    // A broadcast queues one copy for each top-level window, so the queue now holds a's WM_USER +
    // 1, a's WM_USER + 2 and b's WM_USER + 2.
    EXPECT_TRUE(PostMessageA(HWND_BROADCAST, WM_USER + 2, 0, 0));
    EXPECT_FALSE(PostMessageA(reinterpret_cast<HWND>(0x1234), WM_USER, 0, 0));

    // Filters by window and range leave the rest queued.
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, b, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 2));
    // The range skips the older WM_USER + 1 and takes the first match, a's copy of the broadcast.
    // The peek for b used PM_NOREMOVE, so b's copy is still queued and Pump delivers exactly two
    // messages.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_USER + 2, WM_USER + 2, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, a);
    Pump();
    ASSERT_EQ(gSeen.size(), 2u);
    EXPECT_EQ(gSeen[0].window, a);
    EXPECT_EQ(gSeen[0].message, static_cast<UINT>(WM_USER + 1));
    EXPECT_EQ(gSeen[0].wParam, 11u);
    EXPECT_EQ(gSeen[0].lParam, 22);
    EXPECT_EQ(gSeen[1].window, b);

    // Messages still queued for a destroyed window are dropped.
    PostMessageA(a, WM_USER + 3, 0, 0);
    DestroyWindow(a);
    gSeen.clear();
    Pump();
    EXPECT_EQ(Count(WM_USER + 3), 0u);
}

TEST_F(WindowTest, RegisteredMessagesByName)
{
    UINT notify = RegisterWindowMessageW(L"ProductNotify");
    // Win32 keeps 0xC000 to 0xFFFF for registered messages, away from WM_USER and the system's own
    // numbers. One name gives one number whatever its case, and an empty or null name gives 0,
    // which stands for failure.
    EXPECT_GE(notify, 0xC000u);
    EXPECT_LE(notify, 0xFFFFu);
    EXPECT_EQ(RegisterWindowMessageW(L"PRODUCTNOTIFY"), notify);
    UINT other = RegisterWindowMessageW(L"OtherNotify");
    EXPECT_NE(other, notify);
    EXPECT_EQ(RegisterWindowMessageW(L""), 0u);
    EXPECT_EQ(RegisterWindowMessageW(nullptr), 0u);
}

} // namespace
