/*
 * Feeds made-up SDL events and real signals into the event pump and checks the Windows messages
 * that come out. The fixture creates a real window for most tests; its builders fill SDL events
 * with that window's id, Push queues them, and Pump runs an ordinary message loop that ends in
 * RecordingProc. That procedure stores messages in gReceived, which ExpectMessages compares in
 * order. The recorded list, the pass-on flag, the pointer source and the session-end state are
 * global, so TearDown puts them back for the next test.
 */
#include "platform/win32/EventPump.h"
#include "platform/win32/Keys.h"
#include "platform/win32/Messages.h"
#include "platform/win32/SystemInfo.h"
#include "platform/win32/Time.h"
#include "platform/win32/Window.h"
#include "platform/win32/WindowBridge.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

struct Received {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Filled by RecordingProc and cleared at the end of SetUp, so a test sees only the messages it
// caused.
std::vector<Received> gReceived;
// When false, RecordingProc answers 0 and the default procedure does not run. That keeps its
// follow-up messages out of the list and lets the window survive WM_CLOSE.
bool gPassToDefault = true;

// The desktop's pointer as a test sets it, in screen coordinates.
POINT gDesktopPointer = {0, 0};
// Stands in for the real desktop reading once it is given to SetPointerQuery; true reports that
// the position was read.
bool ReadTestPointer(int* x, int* y)
{
    *x = gDesktopPointer.x;
    *y = gDesktopPointer.y;
    return true;
}

LRESULT RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Painting and cursor messages are left out of the list, because they would disturb
    // comparisons that count each message. They are still passed on.
    if (message != WM_PAINT && message != WM_SETCURSOR)
        gReceived.push_back({window, message, wParam, lParam});
    return gPassToDefault ? DefWindowProcW(window, message, wParam, lParam) : 0;
}

struct EventPumpTest : ::testing::Test {
    HWND window = nullptr;
    Uint32 windowId = 0;

    void SetUp() override
    {
        WNDCLASSW wc = {};
        // A window class without this style gets a second plain press instead of a double-click
        // message.
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = RecordingProc;
        wc.lpszClassName = L"MainWindow";
        ASSERT_NE(RegisterClassW(&wc), 0);
        // 320 x 240 is the client area. AdjustWindowRect adds the frame around it, so a later
        // WM_SIZE can be expected to report exactly 320 x 240.
        RECT outer = {0, 0, 320, 240};
        AdjustWindowRect(&outer, WS_POPUP | WS_CAPTION | WS_SYSMENU, FALSE);
        window = CreateWindowExW(0, L"MainWindow", L"Test", WS_POPUP | WS_CAPTION | WS_SYSMENU, 100, 50,
                                 outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr, nullptr,
                                 nullptr);
        ASSERT_NE(window, nullptr);
        SDL_Window* sdl = platform::SDLWindowFromHWND(window);
        ASSERT_NE(sdl, nullptr);
        // SDL events name their window by this id, not by a handle, so each builder below writes
        // it into its event.
        windowId = SDL_GetWindowID(sdl);
        ShowWindow(window, SW_SHOW);
        // Delivers what creating and showing the window caused, before the list is cleared.
        Pump();
        gReceived.clear();
    }

    void TearDown() override
    {
        // TearDown also runs when an ASSERT ended SetUp early, and then there may be no window.
        if (window)
            DestroyWindow(window);
        // Lets the messages of the destruction arrive while the class still exists.
        Pump();
        UnregisterClassW(L"MainWindow", nullptr);
        gReceived.clear();
        gPassToDefault = true;
        platform::SetPointerQuery(nullptr);
        platform::ResetSessionEnd();
    }

    // Runs until the queue is empty, so when it returns the pushed events have been translated and
    // dispatched. TranslateMessage has to come before the dispatch, as in any Windows message
    // loop.
    void Pump()
    {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }

    // SDL returns 1 only when the event was queued; 0 means that a filter dropped it.
    void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

    // The position is in client coordinates. clicks is SDL's count of presses in a row, 2 for the
    // second press of a double click.
    SDL_Event Button(bool down, Uint8 button, int x, int y, Uint8 clicks = 1)
    {
        SDL_Event e = {};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = windowId;
        e.button.button = button;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = clicks;
        e.button.x = x;
        e.button.y = y;
        return e;
    }

    // mod is the modifier state the event itself carries. It does not follow from earlier Key
    // calls, so a test has to pass it with each key.
    SDL_Event Key(bool down, SDL_Keycode sym, Uint16 mod = KMOD_NONE, bool repeat = false)
    {
        SDL_Event e = {};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = windowId;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat ? 1 : 0;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        return e;
    }

    SDL_Event Text(const char* utf8)
    {
        SDL_Event e = {};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = windowId;
        // The event starts zeroed and the copy leaves out the last byte, so the text stays
        // terminated even when it is cut.
        std::strncpy(e.text.text, utf8, sizeof(e.text.text) - 1);
        return e;
    }

    // data1 and data2 depend on the event; for a move they are the new x and y.
    SDL_Event WindowEvent(Uint8 what, int data1 = 0, int data2 = 0)
    {
        SDL_Event e = {};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = windowId;
        e.window.event = what;
        e.window.data1 = data1;
        e.window.data2 = data2;
        return e;
    }
};

// A message as a test expects it; lParam is compared only when checkL is set.
struct Expected {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool checkL;
};

void ExpectMessages(const std::vector<Expected>& expected, const char* what)
{
    SCOPED_TRACE(what);
    // The sizes must match before the loop, which indexes both lists by the same i.
    ASSERT_EQ(gReceived.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(gReceived[i].message, expected[i].message);
        EXPECT_EQ(gReceived[i].wParam, expected[i].wParam);
        if (expected[i].checkL) {
            EXPECT_EQ(gReceived[i].lParam, expected[i].lParam);
        }
    }
}

// Packs x into the low and y into the high 16 bits: Pt(10, 20) is 0x0014000A.
LPARAM Pt(int x, int y) { return MAKELPARAM(x, y); }

TEST_F(EventPumpTest, ClicksAndDoubleClicksOfEachButton)
{
    struct Case {
        const char* name;
        Uint8 button;
        UINT down, up, dbl;
        // Expected in wParam while the button is down. A release carries 0, because no button is
        // held any more.
        WPARAM mk;
    };
    const Case cases[] = {
        {"left", SDL_BUTTON_LEFT, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, MK_LBUTTON},
        {"right", SDL_BUTTON_RIGHT, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, MK_RBUTTON},
        {"middle", SDL_BUTTON_MIDDLE, WM_MBUTTONDOWN, WM_MBUTTONUP, 0x209, MK_MBUTTON},
    };
    for (const Case& c : cases) {
        gReceived.clear();
        Push(Button(true, c.button, 10, 20, 1));
        Push(Button(false, c.button, 10, 20, 1));
        Push(Button(true, c.button, 11, 21, 2)); // the second press of a double click
        Push(Button(false, c.button, 11, 21, 2));
        Push(Button(true, c.button, 12, 22, 3)); // a third press starts over
        Push(Button(false, c.button, 12, 22, 3));
        Pump();
        // Click counts 1, 2 and 3 give down, double click and down again, each followed by a plain
        // release.
        ExpectMessages({{c.down, c.mk, Pt(10, 20), true},
                        {c.up, 0, Pt(10, 20), true},
                        {c.dbl, c.mk, Pt(11, 21), true},
                        {c.up, 0, Pt(11, 21), true},
                        {c.down, c.mk, Pt(12, 22), true},
                        {c.up, 0, Pt(12, 22), true}},
                       c.name);
    }
}

TEST_F(EventPumpTest, CaptureKeepsMovesAndReleasesComingWithSignedCoordinates)
{
    // With the capture set, the window still gets the move to (-5, -7) and the release at (400,
    // -30), both outside its 320 x 240 client area.
    SetCapture(window);
    SDL_Event move = {};
    move.type = SDL_MOUSEMOTION;
    move.motion.windowID = windowId;
    move.motion.x = -5;
    move.motion.y = -7;
    Push(Button(true, SDL_BUTTON_LEFT, 3, 4));
    Push(move);
    Push(Button(false, SDL_BUTTON_LEFT, 400, -30));
    Pump();
    ReleaseCapture();
    ASSERT_EQ(gReceived.size(), 3u);
    EXPECT_EQ(gReceived[1].message, static_cast<UINT>(WM_MOUSEMOVE));
    // The move must report the button pressed one event earlier.
    EXPECT_EQ(gReceived[1].wParam, static_cast<WPARAM>(MK_LBUTTON));
    // The coordinate has to be read as a signed 16-bit value: -5 is stored as 0xFFFB, which would
    // be 65531 unsigned.
    EXPECT_EQ(GET_X_LPARAM(gReceived[1].lParam), -5);
    EXPECT_EQ(GET_Y_LPARAM(gReceived[1].lParam), -7);
    EXPECT_EQ(gReceived[2].message, static_cast<UINT>(WM_LBUTTONUP));
    EXPECT_EQ(GET_X_LPARAM(gReceived[2].lParam), 400);
    EXPECT_EQ(GET_Y_LPARAM(gReceived[2].lParam), -30);

    // The pump's mouse state answers GetCursorPos and ScreenToClient (the cursor thread's calls).
    POINT cursor;
    ASSERT_TRUE(GetCursorPos(&cursor));
    ASSERT_TRUE(ScreenToClient(window, &cursor));
    EXPECT_EQ(cursor.x, 400);
    EXPECT_EQ(cursor.y, -30);
}

TEST_F(EventPumpTest, ADesktopPointerReadingThatDidNotMoveLeavesTheEventsPosition)
{
    // The screen position of the client area's corner. Adding it turns a client position into the
    // screen coordinates that the desktop pointer uses.
    POINT origin = {0, 0};
    ASSERT_TRUE(ClientToScreen(window, &origin));
    platform::SetPointerQuery(ReadTestPointer);
    // The pump reads the desktop at most every 8 ms.
    auto pumpLater = [this] {
        // 10 ms is longer than the 8 ms limit, so the next pump does read the desktop again.
        SDL_Delay(10);
        Pump();
    };
    // Where the cursor thread draws: GetCursorPos in the window's client coordinates.
    auto drawnAt = [this] {
        POINT p = {0, 0};
        EXPECT_TRUE(GetCursorPos(&p));
        EXPECT_TRUE(ScreenToClient(window, &p));
        return std::pair{static_cast<int>(p.x), static_cast<int>(p.y)};
    };
    // Less the origin, this is (-40, 10) in client coordinates, the value expected below.
    gDesktopPointer = {origin.x - 40, origin.y + 10}; // outside the window: only the desktop knows
    pumpLater();
    EXPECT_EQ(drawnAt(), (std::pair{-40, 10}));

    // An absolute motion into the window; the desktop's reading stays at the old place.
    SDL_Event move = {};
    move.type = SDL_MOUSEMOTION;
    move.motion.windowID = windowId;
    move.motion.x = 120;
    move.motion.y = 90;
    // The event says (120, 90) while the desktop still reports (-40, 10). The unchanged reading
    // must not pull the pointer back, neither in this pump nor in a later one.
    Push(move);
    pumpLater();
    EXPECT_EQ(drawnAt(), (std::pair{120, 90}));
    pumpLater();
    EXPECT_EQ(drawnAt(), (std::pair{120, 90})) << "a later pump with the same reading";

    // A reading that moved is taken.
    gDesktopPointer = {origin.x + 7, origin.y + 9};
    pumpLater();
    EXPECT_EQ(drawnAt(), (std::pair{7, 9}));
}

TEST_F(EventPumpTest, WheelInUnitsOf120)
{
    struct Case {
        // Whole wheel steps; precise holds the same movement with fractions. Rows with precise at
        // 0 rely on y, so -2 gives -240, while y = 0 with 0.5 gives 60. A flipped direction turns
        // the sign, so 1 becomes -120.
        int y;
        float precise;
        Uint32 direction;
        short delta;
    };
    const Case cases[] = {
        {1, 0.0f, SDL_MOUSEWHEEL_NORMAL, 120},
        {-2, 0.0f, SDL_MOUSEWHEEL_NORMAL, -240},
        {0, 0.5f, SDL_MOUSEWHEEL_NORMAL, 60},
        {1, 1.0f, SDL_MOUSEWHEEL_FLIPPED, -120},
    };
    for (const Case& c : cases) {
        SDL_Event e = {};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.windowID = windowId;
        e.wheel.y = c.y;
        e.wheel.preciseY = c.precise;
        e.wheel.direction = c.direction;
        Push(e);
    }
    Pump();
    ASSERT_EQ(gReceived.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(gReceived[i].message, static_cast<UINT>(WM_MOUSEWHEEL));
        // The distance is the signed high word of wParam, so the macro is needed to get negative
        // values back.
        EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(gReceived[i].wParam), cases[i].delta) << i;
    }
}

TEST_F(EventPumpTest, KeysCharactersAndControlCodes)
{
    gPassToDefault = false;
    Push(Key(true, SDLK_a));
    // For letters the character comes from SDL's text event, not from the key. That is why the
    // pressed 5 further down gives WM_KEYDOWN without a WM_CHAR.
    Push(Text("a"));
    Push(Key(false, SDLK_a));
    Push(Key(true, SDLK_a, KMOD_LSHIFT, true)); // a repeat
    // One text event can hold several characters. These six bytes of UTF-8 must give three WM_CHAR
    // messages: 'A', 0xE9 and 0x20AC.
    Push(Text("A\xC3\xA9\xE2\x82\xAC")); // "Aé€"
    Push(Key(true, SDLK_5));
    Push(Key(true, SDLK_F5));
    Push(Key(true, SDLK_LEFT));
    Push(Key(true, SDLK_HOME));
    Push(Key(true, SDLK_DELETE));
    // Return, Backspace, Tab and Escape have no text event, yet each must give a WM_CHAR with its
    // control code: 13, 8, 9 and 27.
    Push(Key(true, SDLK_RETURN));
    Push(Key(true, SDLK_BACKSPACE));
    Push(Key(true, SDLK_TAB));
    Push(Key(true, SDLK_ESCAPE));
    Push(Key(true, SDLK_LCTRL, KMOD_LCTRL));
    // With Ctrl held, a letter gives its place in the alphabet as the character: C is 3 and Z is
    // 26, even with Shift.
    Push(Key(true, SDLK_c, KMOD_LCTRL));
    Push(Key(true, SDLK_z, KMOD_LCTRL | KMOD_LSHIFT));
    Push(Key(false, SDLK_LCTRL));
    Push(Key(true, SDLK_LSHIFT, KMOD_LSHIFT));
    Pump();
    // In lParam the low word is the repeat count, bit 30 says the key was down before and bit 31
    // marks a release. A release is therefore 0xC0000001, and a repeated press is bit 30 plus 1.
    ExpectMessages({{WM_KEYDOWN, 'A', 1, true},
                    {WM_CHAR, 'a', 0, false},
                    {WM_KEYUP, 'A', static_cast<LPARAM>(0xC0000001u), true},
                    {WM_KEYDOWN, 'A', (1 << 30) | 1, true},
                    {WM_CHAR, 'A', 0, false},
                    {WM_CHAR, 0xE9, 0, false},
                    {WM_CHAR, 0x20AC, 0, false},
                    {WM_KEYDOWN, '5', 0, false},
                    {WM_KEYDOWN, VK_F5, 0, false},
                    {WM_KEYDOWN, VK_LEFT, 0, false},
                    {WM_KEYDOWN, VK_HOME, 0, false},
                    {WM_KEYDOWN, VK_DELETE, 0, false},
                    {WM_KEYDOWN, VK_RETURN, 0, false},
                    {WM_CHAR, 13, 0, false},
                    {WM_KEYDOWN, VK_BACK, 0, false},
                    {WM_CHAR, 8, 0, false},
                    {WM_KEYDOWN, VK_TAB, 0, false},
                    {WM_CHAR, 9, 0, false},
                    {WM_KEYDOWN, VK_ESCAPE, 0, false},
                    {WM_CHAR, 27, 0, false},
                    {WM_KEYDOWN, VK_CONTROL, 0, false},
                    {WM_KEYDOWN, 'C', 0, false},
                    {WM_CHAR, 3, 0, false},
                    {WM_KEYDOWN, 'Z', 0, false},
                    {WM_CHAR, 26, 0, false},
                    {WM_KEYUP, VK_CONTROL, 0, false},
                    {WM_KEYDOWN, VK_SHIFT, 0, false}},
                   "keys");
}

TEST_F(EventPumpTest, AltCombinationsAreSystemKeys)
{
    gPassToDefault = false;
    Push(Key(true, SDLK_LALT, KMOD_LALT));
    Push(Key(true, SDLK_x, KMOD_LALT));
    Push(Text("x")); // already given as WM_SYSCHAR
    Push(Key(false, SDLK_x, KMOD_LALT));
    // Return has no text event, but with Alt its character 13 must still come, as WM_SYSCHAR
    // instead of WM_CHAR.
    Push(Key(true, SDLK_RETURN, KMOD_LALT));
    Push(Key(false, SDLK_LALT));
    // Ctrl+Alt+D is a plain key, as on the platform.
    Push(Key(true, SDLK_LCTRL, KMOD_LCTRL));
    Push(Key(true, SDLK_LALT, KMOD_LCTRL | KMOD_LALT));
    Push(Key(true, SDLK_d, KMOD_LCTRL | KMOD_LALT));
    Pump();
    // Bit 29 of lParam says that Alt is held, so a first press carries 0x20000001.
    const LPARAM alt = 1 << 29;
    ExpectMessages({{WM_SYSKEYDOWN, VK_MENU, alt | 1, true},
                    {WM_SYSKEYDOWN, 'X', alt | 1, true},
                    {WM_SYSCHAR, 'x', 0, false},
                    {WM_SYSKEYUP, 'X', 0, false},
                    {WM_SYSKEYDOWN, VK_RETURN, 0, false},
                    {WM_SYSCHAR, 13, 0, false},
                    {WM_SYSKEYUP, VK_MENU, 0, false},
                    {WM_KEYDOWN, VK_CONTROL, 0, false},
                    {WM_KEYDOWN, VK_MENU, 0, false},
                    {WM_KEYDOWN, 'D', 0, false}},
                   "alt");
}

TEST_F(EventPumpTest, AltF4BecomesCloseThroughTheDefaultProcedure)
{
    // gPassToDefault is still true here, and the test depends on it: each later message in the
    // chain comes from the default procedure answering the one before. Entry 0 is the Alt key
    // itself, so the checks start at entry 1.
    Push(Key(true, SDLK_LALT, KMOD_LALT));
    Push(Key(true, SDLK_F4, KMOD_LALT));
    Pump();
    // DefWindowProc closes (and so destroys) the window of this procedure.
    ASSERT_GE(gReceived.size(), 4u);
    EXPECT_EQ(gReceived[1].message, static_cast<UINT>(WM_SYSKEYDOWN));
    EXPECT_EQ(gReceived[1].wParam, static_cast<WPARAM>(VK_F4));
    EXPECT_EQ(gReceived[2].message, static_cast<UINT>(WM_SYSCOMMAND));
    EXPECT_EQ(gReceived[2].wParam, static_cast<WPARAM>(SC_CLOSE));
    EXPECT_EQ(gReceived[3].message, static_cast<UINT>(WM_CLOSE));
    // Taken from the end of the list, because other messages may come between WM_CLOSE and
    // WM_DESTROY.
    EXPECT_EQ(gReceived.back().message, static_cast<UINT>(WM_DESTROY));
    EXPECT_EQ(platform::SDLWindowFromHWND(window), nullptr);
}

TEST_F(EventPumpTest, FocusMinimiseRestoreMoveAndClose)
{
    EXPECT_EQ(GetActiveWindow(), window); // shown under the dummy driver
    // WM_CLOSE must not reach the default procedure, since the window is still needed for the
    // placement check below.
    gPassToDefault = false;
    Push(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    Push(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    Push(WindowEvent(SDL_WINDOWEVENT_MINIMIZED));
    Push(WindowEvent(SDL_WINDOWEVENT_MINIMIZED)); // no change, no message
    Push(WindowEvent(SDL_WINDOWEVENT_RESTORED));
    Push(WindowEvent(SDL_WINDOWEVENT_MOVED, 300, 200));
    Push(WindowEvent(SDL_WINDOWEVENT_CLOSE));
    Pump();
    // Seven events give six messages, because the second minimise changes nothing. The restore
    // reports the client size from SetUp, 320 x 240.
    ExpectMessages({{WM_ACTIVATEAPP, FALSE, 0, false},
                    {WM_ACTIVATEAPP, TRUE, 0, false},
                    {WM_SIZE, SIZE_MINIMIZED, 0, true},
                    {WM_SIZE, SIZE_RESTORED, Pt(320, 240), true},
                    {WM_MOVE, 0, Pt(300, 200), true},
                    {WM_CLOSE, 0, 0, false}},
                   "window events");
    EXPECT_EQ(GetActiveWindow(), window);
    // The position stored from WM_MOVE is the outer frame the window is created at.
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof(placement);
    ASSERT_TRUE(GetWindowPlacement(window, &placement));
    RECT frame = {0, 0, 0, 0};
    AdjustWindowRect(&frame, WS_POPUP | WS_CAPTION | WS_SYSMENU, FALSE);
    // The move event gives the client area's position, while the placement is that of the outer
    // frame. Adjusting an empty rectangle yields just the offsets between the two.
    EXPECT_EQ(placement.rcNormalPosition.left, 300 + frame.left);
    EXPECT_EQ(placement.rcNormalPosition.top, 200 + frame.top);
    EXPECT_EQ(placement.showCmd, static_cast<UINT>(SW_SHOWNORMAL));
}

TEST(EventPumpSignalTest, ASecondSignalEndsAtOnce)
{
    // Before the pump took the first (the program no longer answers), or after (it is slow to
    // go, say waiting for its loader).
    for (bool taken : {false, true}) {
        SCOPED_TRACE(taken ? "after the first was taken" : "before the first was taken");
        // A child process takes the signals, so ending by one does not end the test program.
        pid_t pid = fork();
        if (pid == 0) {
            platform::InstallSessionEndHandler();
            raise(SIGINT);
            if (taken)
                platform::PumpEvents();
            raise(SIGHUP);
            // Reached only if the second signal did not end the child. The exit is then a normal
            // one and WIFSIGNALED fails in the parent. _exit also skips the exit handlers and
            // buffered output copied from the parent.
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status));
        // SIGHUP, not SIGINT, proves that the first signal was held for the pump and the second
        // one ended the process.
        EXPECT_EQ(WTERMSIG(status), SIGHUP);
    }
}

TEST_F(EventPumpTest, SessionEndDisplayChangeAndExposure)
{
    gPassToDefault = false;
    // SIGTERM (the session ending) arrives as WM_ENDSESSION instead of ending the process.
    // So do Ctrl+C in the terminal (SIGINT) and a closed terminal (SIGHUP).
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        gReceived.clear();
        // Without this the next signal in the loop would count as a second one, which ends the
        // process at once, as the test above shows.
        platform::ResetSessionEnd(); // each one a first signal
        // raise returns only after the handler has run, so the pump that follows can already see
        // the signal.
        ASSERT_EQ(raise(sig), 0);
        Pump();
        ExpectMessages({{WM_ENDSESSION, TRUE, 0, false}}, strsignal(sig));
    }

    gReceived.clear();
    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    Push(quit);
    SDL_Event display = {};
    display.type = SDL_DISPLAYEVENT;
    display.display.event = SDL_DISPLAYEVENT_CONNECTED;
    Push(display);
    Pump();
    int w = GetSystemMetrics(SM_CXSCREEN);
    int h = GetSystemMetrics(SM_CYSCREEN);
    // SDL's quit event must look just like a session end. The display message carries 32 bits per
    // pixel in wParam and the screen size in lParam.
    ExpectMessages({{WM_ENDSESSION, TRUE, 0, false}, {WM_DISPLAYCHANGE, 32, Pt(w, h), true}}, "quit and display");

    // An exposed window is painted once, when nothing else waits.
    Push(WindowEvent(SDL_WINDOWEVENT_EXPOSED));
    MSG msg;
    size_t paints = 0;
    // Paint messages are counted straight from the queue, since RecordingProc does not record
    // them. Nothing is dispatched, so the loop ends only because the pump stops offering WM_PAINT
    // by itself.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        paints += msg.message == WM_PAINT;
    EXPECT_EQ(paints, 1u);
}

TEST_F(EventPumpTest, InputUpdatesTheLastInputTime)
{
    // A clock set by hand makes the result exact: 5000 + 1234 = 6234, the time at which the key is
    // pumped.
    platform::UseManualClock(5000);
    LASTINPUTINFO before = {sizeof(before), 0};
    ASSERT_TRUE(GetLastInputInfo(&before));
    platform::AdvanceManualClock(1234);
    Push(Key(true, SDLK_SPACE));
    Pump();
    LASTINPUTINFO after = {sizeof(after), 0};
    ASSERT_TRUE(GetLastInputInfo(&after));
    EXPECT_EQ(after.dwTime, 6234u);
    // The first field must hold the structure's own size; 4 does not match, so the call is
    // refused.
    LASTINPUTINFO wrongSize = {4, 0};
    EXPECT_FALSE(GetLastInputInfo(&wrongSize));
}

} // namespace
