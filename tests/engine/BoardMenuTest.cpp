// The board's play time and its log line, and a menu's size and place from its background.
#include "engine/Board.h"
#include "engine/Menu.h"

#include "framework/Debug.h"
#include "framework/PlayTime.h"
#include "graphics/Image.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/support/TestSupport.h"
#include "widgets/WidgetManager.h"

#include <cstdio>

using namespace enginetest;

namespace {

// A board with a play time the test can set and switch off. With `counting` false, GetPlayTime()
// returns null, which stands for a board that keeps no time.
class CountingBoard : public Board {
public:
    // The tests make boards on the stack, so the widget manager must not delete them when they are
    // removed.
    CountingBoard() { deleteWhenRemoved = 0; }
    void ShowMainMenu() override {}
    void ShowSelectionMenu() override {}
    PlayTime* GetPlayTime() override { return counting ? &time : nullptr; }
    PlayTime time;
    bool counting = true;
};

class BoardMenuTest : public AppContentTest {
protected:
    void TearDown() override
    {
        // The log file is switched off only after the application is gone, and for each test, so
        // that it doesn't stay on for later ones.
        AppContentTest::TearDown();
        DisableLogFile();
    }
};

// The log is UTF-16LE; its text here is ASCII.
std::string ReadLog()
{
    const std::string bytes = ovltest::ReadFile(gLogFilePath);
    std::string text;
    // Takes the low byte of each two-byte unit, which is the whole character for ASCII.
    for (size_t i = 0; i < bytes.size(); i += 2)
        text += bytes[i];
    return text;
}

} // namespace

TEST_F(BoardMenuTest, PlayTimeRollsMinutesAndHours)
{
    CountingBoard board;
    EXPECT_EQ(board.width, 800);
    EXPECT_EQ(board.height, 600);
    // Each update adds a hundredth of a second, so 6000 of them make one minute and the count
    // starts again at 0.
    for (int i = 0; i < 6000; ++i)
        board.UpdateUnpaused();
    EXPECT_EQ(board.time.minutes, 1);
    EXPECT_EQ(board.time.centiseconds, 0);
    // `centiseconds` includes the seconds and runs from 0 to 5999. One more update carries through
    // both fields: 0:59 with 5999 becomes 1:00 with 0.
    board.time.minutes = 59;
    board.time.centiseconds = 5999;
    board.UpdateUnpaused();
    EXPECT_EQ(board.time.hours, 1);
    EXPECT_EQ(board.time.minutes, 0);
    EXPECT_EQ(board.time.centiseconds, 0);
    board.counting = false;
    board.UpdateUnpaused(); // nothing to count into
}

TEST_F(BoardMenuTest, LeavingTheManagerLogsThePlayTimeWhenThereIsOne)
{
    EnableLogFile(true, "EngineTest");
    std::remove(gLogFilePath.c_str()); // only this test's lines
    for (const bool counting : {true, false}) {
        CountingBoard board;
        board.counting = counting;
        board.time.hours = 1;
        board.time.minutes = 2;
        // 345 hundredths are 3.45 seconds, logged as 03 with the fraction dropped.
        board.time.centiseconds = 345;
        // Adding and removing the board is what triggers the log line; nothing here calls for it
        // directly.
        app->widgetManager->AddWidget(&board);
        app->widgetManager->RemoveWidget(&board);
    }
    const std::string log = ReadLog();
    const size_t at = log.find("] Total play time: 1:02:03\r\n");
    EXPECT_NE(at, std::string::npos) << log;
    EXPECT_EQ(log.find("Total play time", log.find("Total play time") + 1), std::string::npos); // the second board logged nothing
}

TEST_F(BoardMenuTest, MenusTakeTheirPlaceFromTheirBackground)
{
    Image background(false);
    background.Create(300, 200);
    struct Case {
        const char* shows;
        Image* image;
        bool raised, centred;
        Rect expected;
        int32_t priority;
    };
    // On the 800 by 600 screen a centred 300 by 200 background starts at (800 - 300) / 2 = 250 and
    // (600 - 200) / 2 = 200.
    const Case cases[] = {
        {"no background covers the screen", nullptr, false, true, Rect(0, 0, 800, 600), 1},
        {"centred background", &background, false, true, Rect(250, 200, 300, 200), 1},
        {"background at the origin", &background, false, false, Rect(0, 0, 300, 200), 1},
        {"raised", nullptr, true, false, Rect(0, 0, 800, 600), 2},
    };
    for (const Case& c : cases) {
        Menu menu(c.image, c.raised, c.centred);
        EXPECT_EQ(Rect(static_cast<int>(menu.x), static_cast<int>(menu.y), menu.width, menu.height), c.expected)
            << c.shows;
        EXPECT_EQ(menu.priority, c.priority) << c.shows;
        // Only the raised menu gets a z-order of 2; the others stay at 0.
        EXPECT_EQ(menu.zOrder, c.priority == 2 ? 2 : 0) << c.shows;
        EXPECT_EQ(menu.pauseOwner, &menu) << c.shows;
    }
}
