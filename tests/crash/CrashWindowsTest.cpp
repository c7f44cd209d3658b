// The crash windows run unseen here: each test's script clicks through them from the idle
// hook of the message loop.
#include "tests/crash/LocalServer.h"

#include "crash/CrashUpload.h"
#include "crash/CrashWindows.h"
#include "crash/HTTPTransfer.h"
#include "platform/win32/Forms.h"
#include "platform/win32/MessageBox.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The script captures its test's locals by reference, and TearDown empties it because those locals
// are gone by then.
std::function<void()> gScript;
void RunScript()
{
    // The hook stays installed for the whole test, with or without a script, and calling an empty
    // std::function would throw.
    if (gScript)
        gScript();
}

// Takes the first top-level window whose class name matches exactly. Null means that the window is
// not open yet or is already destroyed, which the tests use as a check of its own.
HWND FindWindowOfClass(const std::string& className)
{
    for (HWND window : forms::TopLevelWindows()) {
        forms::WindowInfo info;
        if (forms::DescribeWindow(window, &info) && info.className == className)
            return window;
    }
    return nullptr;
}

// The result points into info.controls, so it holds only while info lives and is not filled again.
// The text must match exactly; without a match the result is null.
const forms::ControlInfo* FindControl(const forms::WindowInfo& info, const std::string& text)
{
    for (const forms::ControlInfo& control : info.controls) {
        if (control.text == text)
            return &control;
    }
    return nullptr;
}

// Steps 0 and 1 of a script: "Send Report" in the crash window, then "Continue" in the
// details window. False when neither step was taken.
bool ClickOnToTheUpload(int* step)
{
    forms::WindowInfo info;
    // The step moves on only when the window could be described, so an idle call that comes too
    // early changes nothing and the next one tries again.
    if (*step == 0 && forms::DescribeWindow(FindWindowOfClass("SEHWindow"), &info)) {
        forms::ClickButton(FindControl(info, "Send Report")->handle);
        *step = 1;
        // One click per idle call: returning here lets the message loop act on the click before
        // the next step looks for the details window.
        return true;
    }
    if (*step == 1 && forms::DescribeWindow(FindWindowOfClass("SubmitInfoWindow"), &info)) {
        forms::ClickButton(FindControl(info, "Continue")->handle);
        *step = 2;
        return true;
    }
    return false;
}

// The crash code keeps its state in globals, so the fixture sets up the unseen mode before a test
// and clears what the test or the windows changed after it.
class CrashWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        ShowCrashWindowsWithoutDisplay(true);
        forms::SetIdleHook(&RunScript);
        // Cleared here so that a true value after ShowSEHWindow can only come from the run under
        // test.
        gCrashWindowDone = false;
        gProgressTicks = 0;
    }
    void TearDown() override
    {
        // A test that ends early may leave windows behind, and the next test would then find them
        // by their class name.
        for (HWND window : forms::TopLevelWindows())
            forms::DestroyWindow(window);
        forms::SetIdleHook(nullptr);
        gScript = nullptr;
        ShowCrashWindowsWithoutDisplay(false);
        platform::SetMessageBoxHook(nullptr);
        // The windows upload through this one global transfer, so a finished or aborted result
        // would otherwise carry over into the next test.
        gHTTPTransfer.Reset();
        gCrashWindowDone = false;
        gCrashUploadHost.clear();
        gCrashAppInfo = CrashAppInfo();
        gUserText.clear();
        gErrorTitle.clear();
        gErrorText.clear();
    }
};

TEST_F(CrashWindows, WithoutAServerOnlyCloseNowIsOffered)
{
    // Filled from inside the loop, because the window no longer exists when ShowSEHWindow returns.
    // The checks below read this copy.
    forms::WindowInfo seen;
    gScript = [&] {
        HWND window = FindWindowOfClass("SEHWindow");
        // A failed ASSERT leaves only the script, not the test, so the message loop keeps running.
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(forms::DescribeWindow(window, &seen));
        forms::ClickButton(FindControl(seen, "Close Now")->handle);
    };
    ShowSEHWindow("Exception: Access Violation\r\nline two\r\n", "Exception at 0002:00000234");

    EXPECT_TRUE(gCrashWindowDone);
    EXPECT_EQ(FindWindowOfClass("SEHWindow"), nullptr); // destroyed when the loop ends
    EXPECT_EQ(gErrorTitle, "Exception at 0002:00000234");
    EXPECT_EQ(gErrorText, "Exception: Access Violation\r\nline two\r\n");
    EXPECT_EQ(seen.caption, "Fatal Error!");
    EXPECT_TRUE(seen.visible);
    EXPECT_EQ(seen.x, 64);
    EXPECT_EQ(seen.y, 64);
    EXPECT_EQ(seen.width, 400);
    EXPECT_EQ(seen.height, 300);
    // Stops the test here when the count is wrong, as the lines below index the controls directly.
    ASSERT_EQ(seen.controls.size(), 3u);
    EXPECT_EQ(seen.controls[0].text, "An unexpected error has occured!");
    EXPECT_EQ(seen.controls[0].style, 0x50000804u);
    EXPECT_EQ(seen.controls[1].text, gErrorText);
    EXPECT_EQ(seen.controls[1].style, 0x50A00804u);
    EXPECT_EQ(seen.controls[1].y, 92);
    const forms::ControlInfo& close = seen.controls[2];
    EXPECT_EQ(close.text, "Close Now");
    // A single button spans the window: 400 less a margin of 8 on both sides gives 384, and 268 +
    // 24 = 292 leaves 8 below it in the height of 300.
    EXPECT_EQ(close.x, 8);
    EXPECT_EQ(close.y, 268);
    EXPECT_EQ(close.width, 384);
    EXPECT_EQ(close.height, 24);
    EXPECT_TRUE(close.hasFont);
}

TEST_F(CrashWindows, WithAServerButNoApplicationSendIsDisabledAndTheCloseBoxEnds)
{
    // A host is enough for the Send Report button to appear. gCrashAppInfo.present is still false
    // here, which leaves the button disabled.
    gCrashUploadHost = "127.0.0.1:9";
    forms::WindowInfo seen;
    gScript = [&] {
        HWND window = FindWindowOfClass("SEHWindow");
        ASSERT_TRUE(forms::DescribeWindow(window, &seen));
        // A click on the disabled button does nothing; the close box ends the loop.
        forms::ClickButton(FindControl(seen, "Send Report")->handle);
        forms::PostMessageA(window, WM_CLOSE, 0, 0);
    };
    ShowSEHWindow("report", "title");
    EXPECT_TRUE(gCrashWindowDone);
    EXPECT_EQ(FindWindowOfClass("SubmitInfoWindow"), nullptr);
    const forms::ControlInfo* send = FindControl(seen, "Send Report");
    ASSERT_NE(send, nullptr);
    EXPECT_FALSE(send->enabled);
    EXPECT_EQ(send->style, 0x58000001u);
    // Two buttons share the width of 384 with a gap of 8: the first covers 8 to 196, the second
    // starts at 204 and ends at 392, and each is (384 - 8) / 2 = 188 wide.
    EXPECT_EQ(send->x, 8);
    EXPECT_EQ(send->width, 188);
    const forms::ControlInfo* close = FindControl(seen, "Close Now");
    EXPECT_EQ(close->x, 204);
    EXPECT_EQ(close->width, 188);
}

TEST_F(CrashWindows, SendingGoesThroughDetailsAndProgressToTheServer)
{
    LocalServer server("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
    gCrashUploadHost = "http://127.0.0.1:" + std::to_string(server.Port()) + "/";
    // With both a host and an application present, Send Report is enabled.
    gCrashAppInfo.present = true;
    gCrashAppInfo.productName = "Ovelindra 3";
    gCrashAppInfo.productVersion = "v1.1";
    // Counts the windows passed so far, so that each idle call acts on the one window that is due
    // and no button is clicked twice.
    int step = 0;
    forms::WindowInfo details;
    forms::WindowInfo progress;
    bool crashWindowHidden = false;
    const std::string typed(9000, 'x');
    gScript = [&] {
        forms::WindowInfo info;
        if (step == 0) {
            ASSERT_TRUE(forms::DescribeWindow(FindWindowOfClass("SEHWindow"), &info));
            const forms::ControlInfo* send = FindControl(info, "Send Report");
            ASSERT_NE(send, nullptr);
            EXPECT_TRUE(send->enabled);
            forms::ClickButton(send->handle);
            step = 1;
        } else if (step == 1) {
            // The crash window still exists while the details window is open; it is only hidden,
            // which is what gets recorded here.
            ASSERT_TRUE(forms::DescribeWindow(FindWindowOfClass("SEHWindow"), &info));
            crashWindowHidden = !info.visible;
            HWND window = FindWindowOfClass("SubmitInfoWindow");
            ASSERT_TRUE(forms::DescribeWindow(window, &details));
            // What the user typed: longer than the window takes.
            forms::SetWindowTextA(details.controls[1].handle, typed.c_str());
            forms::ClickButton(FindControl(details, "Continue")->handle);
            step = 2;
        } else if (step == 2) {
            HWND window = FindWindowOfClass("SEHProgressWindow");
            // Described once, at first sight: empty controls mean that it has not been seen yet. A
            // later look could find dots added to the line, while the checks below expect the bare
            // "Please Wait".
            if (window && progress.controls.empty())
                forms::DescribeWindow(window, &progress);
        }
    };
    ShowSEHWindow("Exception: Access Violation\r\n", "Exception at 0002:00000234");

    EXPECT_TRUE(gCrashWindowDone);
    EXPECT_EQ(gHTTPTransfer.GetResult(), kTransferDone);
    EXPECT_TRUE(crashWindowHidden);
    EXPECT_EQ(details.caption, "Error Details");
    EXPECT_EQ(details.x, 80);
    ASSERT_EQ(details.controls.size(), 4u);
    EXPECT_EQ(details.controls[0].text,
              "Please help out by providing as much information as you can about this crash.");
    EXPECT_EQ(details.controls[1].style, 0x50A00004u);
    EXPECT_EQ(FindControl(details, "Abort")->x, 204);
    EXPECT_EQ(progress.caption, "Submitting Report");
    EXPECT_EQ(progress.width, 240);
    EXPECT_EQ(progress.height, 64);
    ASSERT_EQ(progress.controls.size(), 2u);
    EXPECT_EQ(progress.controls[0].text, "Please Wait");
    EXPECT_EQ(progress.controls[1].text, "Abort");
    // At most 8191 characters of the user's text go out.
    EXPECT_EQ(gUserText, std::string(8191, 'x'));
    const std::string received = server.Received();
    // The line break right after the 8191 characters makes this a check of the cut as well: with
    // all 9000 sent, the search would find nothing.
    EXPECT_NE(received.find("name=\"usertext\"\r\n\r\n" + std::string(8191, 'x') + "\r\n"), std::string::npos);
    EXPECT_NE(received.find("name=\"errortitle\"\r\n\r\nException at 0002:00000234\r\n"), std::string::npos);
}

TEST_F(CrashWindows, AFailedUploadAsksForARetryAndCancelEnds)
{
    // Nothing listens on this port, so each attempt fails to connect.
    gCrashUploadHost = "127.0.0.1:" + std::to_string(UnusedLocalPort());
    gCrashAppInfo.present = true;

    std::vector<std::string> boxes;
    int answer = IDRETRY;
    platform::SetMessageBoxHook([&](const std::string& caption, const std::string& text, UINT type) {
        boxes.push_back(caption + "|" + text + "|" + std::to_string(type));
        // The answer is taken before it is changed: the first box gets IDRETRY and the following
        // ones IDCANCEL, so the test ends after two boxes.
        const int given = answer;
        answer = IDCANCEL; // retry once, then give up
        return given;
    });
    int step = 0;
    gScript = [&] {
        // Once step is 2 this clicks nothing more, so the second attempt can only come from the
        // retry answer.
        ClickOnToTheUpload(&step);
    };
    ShowSEHWindow("report", "title");
    EXPECT_TRUE(gCrashWindowDone);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "Connection Failed|Failed to connect to server.|5");
    EXPECT_EQ(gHTTPTransfer.GetResult(), kTransferIdle); // reset before the box
}

TEST_F(CrashWindows, ProgressAbortAndTheLineOfDots)
{
    // One dot is added per tick and the line starts over at ten: 9 ticks show nine dots, 10 show
    // none, and 13 show 13 - 10 = 3.
    struct Case {
        int ticks;
        const char* line;
    } cases[] = {{0, "Please Wait"}, {3, "Please Wait . . ."}, {9, "Please Wait . . . . . . . . ."}, {10, "Please Wait"},
                 {13, "Please Wait . . ."}};
    for (const Case& c : cases)
        EXPECT_EQ(ProgressLineText(c.ticks), c.line) << c.ticks;

    // A server that never answers: the progress window's Abort ends the transfer and the loop.
    LocalServer silent("", 7, false);
    gCrashUploadHost = "127.0.0.1:" + std::to_string(silent.Port());
    gCrashAppInfo.present = true;
    int step = 0;
    gScript = [&] {
        forms::WindowInfo info;
        // A call that clicks returns true and ends the condition, so closing waits for a later
        // idle call. It also waits for kTransferRunning, so that the abort meets a transfer under
        // way.
        if (!ClickOnToTheUpload(&step) && step == 2 && gHTTPTransfer.GetResult() == kTransferRunning &&
                   forms::DescribeWindow(FindWindowOfClass("SEHProgressWindow"), &info)) {
            forms::PostMessageA(FindWindowOfClass("SEHProgressWindow"), WM_CLOSE, 0, 0);
            // Keeps WM_CLOSE from being posted a second time, and shows after the loop that this
            // branch was reached.
            step = 3;
        }
    };
    ShowSEHWindow("report", "title");
    EXPECT_EQ(step, 3);
    EXPECT_EQ(gHTTPTransfer.GetResult(), kTransferAborted);
}

} // namespace
