// The command line: splitting into pairs, the options, the texts for a wrong parameter,
// screensaver mode with its filter and error log, and the fatal-error box.
#include "tests/framework/AppTestSupport.h"
#include "tests/support/TestSupport.h"

#include "platform/win32/CommandLine.h"
#include "platform/win32/Debug.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/Messages.h"
#include "platform/win32/Time.h"
#include "platform/win32/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <string>
#include <utility>
#include <vector>

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Records the pairs instead of acting on them.
class SplitApp : public apptest::TestApp {
public:
    Pairs pairs;
    // Replaces the handling of options, so a word such as "data", which the application rejects as
    // a wrong parameter, can be recorded here.
    void OnCommandLineParam(const std::string& name, const std::string& value) override
    {
        pairs.emplace_back(name, value);
    }
};

// Collects the message boxes a test causes, so none waits for a user. There is a single hook, so
// only one installed object can be in use at a time.
struct Boxes {
    std::vector<std::string> captions;
    std::vector<std::string> texts;
    void Install()
    {
        // The hook holds a pointer to this object, which must therefore stay where it is after
        // Install. The two lists grow together: captions[i] belongs to texts[i].
        platform::SetMessageBoxHook([this](const std::string& caption, const std::string& text, UINT) {
            captions.push_back(caption);
            texts.push_back(text);
            return 0;
        });
    }
    // Takes the hook away before the lists it writes to are gone.
    ~Boxes() { platform::SetMessageBoxHook(nullptr); }
};

} // namespace

TEST(CommandLine, SplitsIntoNamesAndValues)
{
    // A name ends at the first = or :, whichever comes earlier, and the rest is the value. Outside
    // screensaver mode a space ends the parameter, so "/p 1234" gives two pairs; in that mode the
    // word after the space becomes the value and there is one pair. Quotes hold spaces together
    // and are not part of the result.
    struct Case {
        const char* text;
        bool screensaver;
        Pairs pairs;
    };
    const Case cases[] = {
        {"-changedir=data", false, {{"-changedir", "data"}}},
        // Only the first separator separates: the drive's colon stays in the value.
        {"-changedir=D:\\games", false, {{"-changedir", "D:\\games"}}},
        {"-changedir:D:\\a=b", false, {{"-changedir", "D:\\a=b"}}},
        {"-changedir data", false, {{"-changedir", ""}, {"data", ""}}},
        {"-changedir \"data\"", false, {{"-changedir", ""}, {"data", ""}}},
        {"\"-changedir=my games\"", false, {{"-changedir", "my games"}}},
        {"-changedir=\"my games\" -crash", false, {{"-changedir", "my games"}, {"-crash", ""}}},
        {"-screensaver  -changedir=x ", false, {{"-screensaver", ""}, {"-changedir", "x"}}},
        {"", false, {}},
        {"/p 1234", true, {{"/p", "1234"}}},
        {"/P:1234", true, {{"/P", "1234"}}},
        {"/c:1234", true, {{"/c", "1234"}}},
        {"/s", true, {{"/s", ""}}},
        {"/p 1234", false, {{"/p", ""}, {"1234", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SplitApp app;
        // Has to be set before the split, because the mode decides what a space means.
        app.isScreenSaver = c.screensaver;
        app.SplitCommandLine(c.text);
        EXPECT_EQ(app.pairs, c.pairs);
    }
}

TEST(CommandLine, SkipsTheProgramName)
{
    // The program's path is dropped as a whole even when it contains a space, so "game/ovelindra"
    // does not turn up as a parameter. A space inside a later argument likewise stays in its
    // value.
    struct Case {
        std::vector<std::string> args;
        Pairs pairs;
    };
    const Case cases[] = {
        {{"/opt/game/ovelindra"}, {}},
        {{"/opt/my game/ovelindra"}, {}},
        {{"/opt/my game/ovelindra", "-changedir=../content"}, {{"-changedir", "../content"}}},
        {{"ovelindra", "-changedir=a b"}, {{"-changedir", "a b"}}},
    };
    for (const Case& c : cases) {
        // Names the case by its first real argument, or by the program when there is none.
        SCOPED_TRACE(c.args.size() > 1 ? c.args[1] : c.args[0]);
        platform::SetCommandLineArgs(c.args);
        SplitApp app;
        app.ParseCommandLine();
        EXPECT_TRUE(app.commandLineParsed);
        EXPECT_EQ(app.pairs, c.pairs);
    }
    // The arguments belong to the whole process, so they are emptied for the tests that follow.
    platform::SetCommandLineArgs({});
}

TEST(CommandLine, OptionsChangeTheApplication)
{
    apptest::TestApp app;
    // Each option acts at once on the fields of the application. The steps build on each other:
    // the two unknown parameters below are harmless because -screensaver came before them, while
    // without it a wrong parameter ends the process.
    app.OnCommandLineParam("-changedir", "../content");
    EXPECT_EQ(app.programFolder, "../content");
    EXPECT_FALSE(app.isScreenSaver);
    app.OnCommandLineParam("-screensaver", "");
    EXPECT_TRUE(app.isScreenSaver);
    // In screensaver mode the system's own arguments are ignored.
    app.OnCommandLineParam("/s", "");
    app.OnCommandLineParam("-whatever", "");
    EXPECT_FALSE(app.shuttingDown);
}

TEST(CommandLine, ScreensaverConfigurationAndPreviewEndTheProgram)
{
    // Letter case does not matter, and the value may be empty for the configuration. The preview
    // shows no box but keeps the window handle it is given as decimal text, so "1234" becomes the
    // handle 1234.
    struct Case {
        const char* name;
        const char* value;
        size_t boxes;
        HWND parent;
    };
    const Case cases[] = {
        {"/c", "1234", 1, nullptr},
        {"/C", "", 1, nullptr},
        {"/p", "1234", 0, reinterpret_cast<HWND>(static_cast<intptr_t>(1234))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Boxes boxes;
        boxes.Install();
        apptest::TestApp app;
        // Sets the mode directly; without it the splitter and the option handling follow the rules
        // for ordinary parameters.
        app.isScreenSaver = 1;
        app.OnCommandLineParam(c.name, c.value);
        EXPECT_TRUE(app.shuttingDown);
        EXPECT_EQ(app.previewParent, c.parent);
        // This has to stop the test on a mismatch, since the first box is read next.
        ASSERT_EQ(boxes.texts.size(), c.boxes);
        if (c.boxes) {
            EXPECT_EQ(boxes.texts[0], "N/A");
            EXPECT_EQ(boxes.captions[0], "");
        }
    }
}

TEST(CommandLineDeathTest, WrongParameterShowsItsBoxAndFails)
{
    // In this style the child process starts the test program afresh and runs just this test, so
    // it does not inherit threads or changed state from earlier tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // No box hook is installed here, so the caption and the text can be looked for in the child's
    // error output. The exit code 1 marks the failure for whoever started the program.
    EXPECT_EXIT(
        {
            apptest::TestApp app;
            app.OnCommandLineParam("-changedirr", "x");
        },
        ::testing::ExitedWithCode(1), "FATAL ERROR.*Invalid command line parameter: -changedirr");
    // The second word of "-changedir data" is a parameter of its own.
    EXPECT_EXIT(
        {
            apptest::TestApp app;
            app.SplitCommandLine("-changedir data");
        },
        ::testing::ExitedWithCode(1), "Invalid command line parameter: data");
}

TEST(CommandLineDeathTest, CrashOptionHandsOverToTheCrashPath)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The version is set before the option is handled, because handling it ends the process.
    // Finding "v9" in the output shows that the report takes the version from the application
    // object.
    EXPECT_EXIT(
        {
            apptest::TestApp app;
            app.productVersion = "v9";
            app.OnCommandLineParam("-crash", "");
        },
        ::testing::ExitedWithCode(1), "Product: Test\r\nVersion: v9\r\n");
}

TEST(ScreensaverLog, ErrorsGoToTheFileInsteadOfABox)
{
    // Installed to prove the opposite of its usual use: the list of boxes must still be empty
    // after three messages.
    Boxes boxes;
    boxes.Install();
    // The old line must be gone afterwards, otherwise four lines would be counted below. This
    // depends on no earlier write to the log in the same process, because later writes append.
    ovltest::WriteFile("ScrError.txt", "left over from an earlier run\n");
    apptest::TestApp app;
    app.isScreenSaver = 1;
    // The explicit string types pick the narrow and the wide overload, and both must end up in the
    // same file.
    app.ShowFatalError(std::string("first failure"));
    app.ShowFatalError(std::wstring(L"second failure"));
    EXPECT_EQ(app.ShowMessageBox("third", "caption"), IDOK);
    EXPECT_TRUE(boxes.texts.empty());

    std::string log = ovltest::ReadFile("ScrError.txt");
    // The first write of the process replaces the old file; each line is text, time, tick.
    std::vector<std::string> lines;
    size_t start = 0;
    // Cuts the log at each newline. A last line without its newline would not be counted, so the
    // check for three lines also proves that every entry is ended.
    for (size_t end; (end = log.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(log.substr(start, end - start));
    ASSERT_EQ(lines.size(), 3u);
    const char* texts[] = {"first failure", "second failure", "third"};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(lines[i]);
        std::string text = texts[i];
        // The text and one space must come first. This stops on a mismatch because the offsets
        // below are counted from there.
        ASSERT_EQ(lines[i].compare(0, text.size() + 1, text + " "), 0);
        std::string rest = lines[i].substr(text.size() + 1);
        // The time takes eight characters, as in 12:34:56, with colons at 2 and 5. The space at 8
        // puts the tick count at 9, so at least ten characters are needed.
        ASSERT_GT(rest.size(), 9u);
        EXPECT_EQ(rest[2], ':');
        EXPECT_EQ(rest[5], ':');
        EXPECT_EQ(rest[8], ' ');
        EXPECT_NE(rest.find_first_of("0123456789", 9), std::string::npos);
    }
}

TEST(FatalError, ShowsItsBoxOrWritesItOutWhileShuttingDown)
{
    Boxes boxes;
    boxes.Install();
    std::vector<std::string> debug;
    // Captures the local list by reference, so the hook is removed again before the function ends.
    platform::SetDebugOutputHook([&](const char* text) { debug.push_back(text); });
    {
        // Lives in a scope of its own, so the application is destroyed while both hooks are still
        // in place.
        apptest::TestApp app;
        app.ShowFatalError(std::string("narrow"));
        app.ShowFatalError(std::wstring(L"wide \u00e9"));
        ASSERT_EQ(boxes.texts.size(), 2u);
        EXPECT_EQ(boxes.captions[0], "FATAL ERROR");
        // The wide text reaches the box in its narrow form with the accented letter intact.
        EXPECT_EQ(boxes.texts[1], "wide \u00e9");
        // The hook answers 0, yet the caller gets IDOK, so the result is not simply the hook's
        // answer. A caption passed in is used as it is.
        EXPECT_EQ(app.ShowMessageBox("stats", "Perf Results"), IDOK);
        EXPECT_EQ(boxes.captions[2], "Perf Results");

        // From here on a fatal error goes to the debug output instead of a box. The count
        // therefore stays at the three boxes shown before.
        app.Shutdown();
        app.ShowFatalError(std::wstring(L"late failure"));
        EXPECT_EQ(boxes.texts.size(), 3u); // no box while shutting down
    }
    platform::SetDebugOutputHook(nullptr);
    bool written = false;
    // Other debug lines may have been recorded as well, so one line containing the text is enough.
    for (const std::string& line : debug)
        written = written || line.find("late failure") != std::string::npos;
    EXPECT_TRUE(written);
}

TEST(ScreensaverFilter, SmallMovesKeepItRunningTheFourthEndsIt)
{
    // Fixes the time, so the outcome does not depend on how fast the test runs.
    platform::UseManualClock(1000000);
    apptest::TestApp app;
    app.isScreenSaver = 1;
    // An invented handle; the filter is given it both as the main window and as the target of the
    // messages, so that it regards them as its own.
    HWND window = reinterpret_cast<HWND>(static_cast<intptr_t>(0x5000));
    app.mainWindow = window;
    // Any value other than 0 will do, so that the 0 expected below must have been written by the
    // filter.
    LRESULT result = 7;

    // False means the filter leaves the message to the normal handling.
    EXPECT_FALSE(app.ScreensaverFilter(window, WM_CREATE, 0, 0, &result));
    // A move to where the cursor already is does not count.
    POINT cursor = {0, 0};
    // The real cursor position is the starting point, so the first move below has no distance and
    // leaves the count at zero.
    GetCursorPos(&cursor);
    EXPECT_TRUE(app.ScreensaverFilter(window, WM_MOUSEMOVE, 0, MAKELPARAM(cursor.x, cursor.y), &result));
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        result = 7;
        // Each move differs from the last by one pixel and counts once. After these three, the
        // next real move is the fourth and ends the screensaver.
        EXPECT_TRUE(app.ScreensaverFilter(window, WM_MOUSEMOVE, 0, MAKELPARAM(cursor.x + i, cursor.y), &result));
        EXPECT_EQ(result, 0);
    }
    // Task switching and the system's own screensaver are refused meanwhile.
    EXPECT_TRUE(app.ScreensaverFilter(window, WM_SYSCOMMAND, SC_NEXTWINDOW, 0, &result));
    EXPECT_TRUE(app.ScreensaverFilter(window, WM_SYSCOMMAND, SC_SCREENSAVE, 0, &result));
    // Another window's messages never end it.
    HWND other = reinterpret_cast<HWND>(static_cast<intptr_t>(0x6000));
    // Sent before the fourth move on purpose: a key to the main window would end the screensaver
    // at this point.
    EXPECT_FALSE(app.ScreensaverFilter(other, WM_KEYDOWN, 'A', 0, &result));
    EXPECT_TRUE(app.ScreensaverFilter(window, WM_MOUSEMOVE, 0, MAKELPARAM(cursor.x + 9, cursor.y), &result) ==
                false);
    // Once closing, the filter lets everything pass.
    EXPECT_FALSE(app.ScreensaverFilter(window, WM_MOUSEMOVE, 0, MAKELPARAM(cursor.x + 20, cursor.y), &result));
    // The same command was refused above; that it passes now shows that the closing state is set.
    EXPECT_FALSE(app.ScreensaverFilter(window, WM_SYSCOMMAND, SC_NEXTWINDOW, 0, &result));
    platform::UseRealClock();
    // The count of moves and the closing state outlive the application object, so a later test
    // would otherwise begin with a filter that passes everything.
    ResetScreensaverFilterState();
}

TEST(ScreensaverFilter, KeysAndClicksEndItButWakingTheMonitorDoesNot)
{
    // Each case sends one message and then checks two separate things: whether the filter kept
    // that message, and whether the screensaver is closing afterwards. A message that ends it is
    // passed on, not kept.
    struct Case {
        const char* name;
        UINT message;
        WPARAM wParam;
        // Sets the tick of the last monitor power event to the current time. As the clock stands
        // still, no time lies between the two, and a deactivation is then taken as a side effect
        // of the monitor waking.
        bool afterMonitorPower;
        // A parent window marks the preview, which turns the rules round: keys are swallowed, and
        // the close command, refused in full-screen mode, is what ends it.
        bool preview;
        bool handled; // the filter keeps the message
        bool closes;
    };
    const Case cases[] = {
        {"a key closes", WM_KEYDOWN, 'A', false, false, false, true},
        {"a click closes", WM_LBUTTONDOWN, 0, false, false, false, true},
        {"deactivation closes", WM_ACTIVATEAPP, 0, false, false, false, true},
        {"deactivation as the monitor wakes does not", WM_ACTIVATEAPP, 0, true, false, false, false},
        {"a key as the monitor wakes still closes", WM_KEYDOWN, 'A', true, false, false, true},
        {"activation does not close", WM_ACTIVATEAPP, 1, false, false, false, false},
        {"a key in the preview is ignored", WM_KEYDOWN, 'A', false, true, true, false},
        {"the close command is refused outside the preview", WM_SYSCOMMAND, SC_CLOSE, false, false, true, false},
        {"the close command ends the preview", WM_SYSCOMMAND, SC_CLOSE, false, true, false, true},
    };
    // The child reports through its exit code: 0 when both results are as expected, 2 when the
    // message was handled differently, 4 when the closing state differs, and 6 for both. The
    // closing state is read by sending SC_SCREENSAVE, which is refused while the screensaver runs
    // and passed once it is closing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The filter's state lives for the process: each case runs in a child of its own.
        EXPECT_EXIT(
            {
                platform::UseManualClock(1000000);
                apptest::TestApp app;
                app.isScreenSaver = 1;
                HWND window = reinterpret_cast<HWND>(static_cast<intptr_t>(0x5000));
                app.mainWindow = window;
                if (c.preview)
                    app.previewParent = reinterpret_cast<HWND>(static_cast<intptr_t>(1234));
                if (c.afterMonitorPower)
                    gLastMonitorPowerTick = GetTickCount();
                LRESULT result = 7;
                bool handled = app.ScreensaverFilter(window, c.message, c.wParam, 0, &result);
                // Once closing, the filter passes even what it refuses otherwise.
                bool closing = !app.ScreensaverFilter(window, WM_SYSCOMMAND, SC_SCREENSAVE, 0, &result);
                std::exit((handled == c.handled ? 0 : 2) + (closing == c.closes ? 0 : 4));
            },
            ::testing::ExitedWithCode(0), "");
    }
}
