/*
 * Checks how message boxes are answered when nobody can press a button: without a display, through
 * a hook, and when the named display cannot be reached. The environment variables are set before
 * the box is asked for, as they select the case. The text must reach stderr in each case, and the
 * answer must be a button that the box really has.
 */
#include "platform/win32/MessageBox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

TEST(MessageBoxTest, HeadlessAnswersTheDefaultButtonAtOnce)
{
    // CTest runs without a display; the box must not wait for anyone.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    struct Case {
        UINT type;
        int expected;
    };
    const Case cases[] = {
        {MB_OK, IDOK},
        {MB_OK | MB_ICONERROR, IDOK},
        {MB_OK | MB_ICONINFORMATION, IDOK},
        {MB_RETRYCANCEL, IDCANCEL},
        {MB_RETRYCANCEL | MB_ICONERROR, IDCANCEL},
    };
    // Stderr is captured anew for each box, so the text of an earlier one cannot satisfy the
    // search.
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(MessageBoxA(nullptr, "Something failed", "FATAL ERROR", c.type), c.expected);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("FATAL ERROR"), std::string::npos);
        EXPECT_NE(err.find("Something failed"), std::string::npos);
    }
}

TEST(MessageBoxTest, HookSeesTheBoxAndChoosesTheButton)
{
    // Even with a display the hook keeps the box off the screen.
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("DISPLAY", ":12345", 1);
    struct Seen {
        std::string caption;
        std::string text;
        UINT type;
    };
    std::vector<Seen> seen;
    // The hook captures this by reference, so changing it between calls changes the next answer.
    int answer = IDRETRY;
    platform::SetMessageBoxHook([&](const std::string& caption, const std::string& text, UINT type) {
        seen.push_back({caption, text, type});
        return answer;
    });
    testing::internal::CaptureStderr();
    // The wide text reaches the hook as UTF-8: U+00E9 becomes C3 A9 and U+4E2D becomes E4 B8 AD,
    // as compared below.
    EXPECT_EQ(MessageBoxW(nullptr, L"Verbindung fehlgeschlagen \u00e9\u4e2d", L"Connection Failed",
                          MB_RETRYCANCEL),
              IDRETRY);
    answer = 0; // the default
    EXPECT_EQ(MessageBoxA(nullptr, "N/A", "", MB_ICONINFORMATION), IDOK);
    answer = IDRETRY; // not a button of an OK box
    EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", MB_OK), IDOK);
    answer = IDOK; // not a button of a Retry/Cancel box
    EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", MB_RETRYCANCEL), IDCANCEL);
    // Null caption and text arrive at the hook as empty strings. The answer is still IDOK, which
    // this box does have.
    EXPECT_EQ(MessageBoxA(nullptr, nullptr, nullptr, MB_OK), IDOK);
    std::string err = testing::internal::GetCapturedStderr();
    // The hook refers to local variables, so it has to be removed before they go out of scope.
    platform::SetMessageBoxHook(nullptr);

    // Five calls, five entries: the hook is asked even when its answer is then replaced by the
    // default.
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0].caption, "Connection Failed");
    EXPECT_EQ(seen[0].text, "Verbindung fehlgeschlagen \xC3\xA9\xE4\xB8\xAD");
    EXPECT_EQ(seen[0].type, MB_RETRYCANCEL);
    EXPECT_EQ(seen[1].caption, "");
    EXPECT_EQ(seen[1].text, "N/A");
    EXPECT_EQ(seen[4].text, "");
    EXPECT_NE(err.find("Connection Failed"), std::string::npos);
}

TEST(MessageBoxDeathTest, ABoxThatCannotBeShownLeavesItsTextOnStderr)
{
    // A display is named, but there is none to show the box on.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child exits with 3 for IDOK, a code that a normal end would not give. The pattern wants
    // the caption in brackets, then the text, then the notice on the following line.
    EXPECT_EXIT(
        {
            setenv("SDL_VIDEODRIVER", "x11", 1);
            setenv("DISPLAY", ":1999", 1);
            int answer = MessageBoxA(nullptr, "The text of the box", "The caption", MB_OK | MB_ICONERROR);
            std::exit(answer == IDOK ? 3 : 4);
        },
        ::testing::ExitedWithCode(3), "\\[The caption\\] The text of the box\n\\(the message box could not be shown");
}

} // namespace
