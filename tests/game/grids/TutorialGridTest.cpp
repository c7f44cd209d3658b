// The tutorial grid on fixture scripts: the question and free play, the cells each tool may
// play, refused lines, the line rule of "reveal-mode", openings along rows, columns and
// diagonals, the waits of "do-tiles" and "ok", flash groups, blinking clues, links, hints,
// and what leaves with the grid.
#include "game/grids/TutorialGrid.h"

#include "engine/GameApp.h"
#include "engine/menus/TitleScreen.h"
#include "game/GameScreens.h"
#include "game/menus/ConfirmTutorialMenu.h"
#include "game/menus/TextboxPopup.h"
#include "sound/MusicInterface.h"
#include "tests/engine/ContentTablesReset.h"
#include "tests/game/grids/PlayGridFixture.h"
#include "tests/graphics/FixedWidthTestFont.h"
#include "tests/graphics/RecordingImage.h"
#include "widgets/ButtonWidget.h"
#include "widgets/HyperlinkWidget.h"
#include "widgets/PassiveWidget.h"

#include <algorithm>
#include <set>

using gametest::BlankImage;
using gametest::SolidImage;
using gridtest::CellCentre;
using gridtest::EventLog;
using gridtest::FromRows;
using gridtest::Statement;
using gridtest::DragLine;

namespace {

using Script = std::vector<AnimationStatement>;
using Attributes = std::map<std::wstring, std::wstring>;

// Buttons are plain pictures labelled with their key.
class TutorialTestApp : public GameApp {
public:
    // The 800 by 600 given here is relied on further down: the recording images have the same
    // size, and the script overlay is expected to cover exactly that area.
    TutorialTestApp() : GameApp("TutorialTest", "v0.1", 800, 600) { windowed = 1; }
    bool KeepCurrentDirectory(const char*) override { return true; }
    MusicInterface* CreateMusicInterface(HWND) override { return new MusicInterface(); }
    TitleScreen* CreateTitleScreen() override { return nullptr; }
    // The label is passed through untranslated, which is why the tests can compare a button's
    // label with a text key such as "tutorial_ok". The picture is looked up at the moment of the
    // call, so "AppButton" has to be in gImages before any menu with buttons opens.
    ButtonWidget* CreateButton(int centreX, int y, const std::wstring& label) override
    {
        return new ButtonWidget(label, centreX, y, gImages[L"AppButton"]);
    }
};

// The play screen: a menu.
class FakeScreen : public gridtest::RecordingPlayHost<Menu> {
public:
    FakeScreen() : RecordingPlayHost(nullptr, false, false) {}
};

// Columns: 4 | 1 1 | 1 1 1 | 1 1 | 4; rows: 5 | 1 1 | 1 1 1 | 2 2 | 1.
const std::vector<std::string> kRows = {"11111", "10001", "10101", "11011", "00100"};

// The cells as rows: '.' closed, 'b' open for the brush, 's' for the shovel.
std::vector<std::string> Opened(const TutorialGrid* grid)
{
    // The grid stores its cells column first, as cells[x][y], while the returned strings are rows,
    // so the indices swap on the way. A value of 0 leaves the dot; 1 becomes 'b' and whatever else
    // is set becomes 's'.
    const int n = grid->GetSize();
    std::vector<std::string> rows(n, std::string(n, '.'));
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y)
            if (int a = grid->cells[x][y].allowed)
                rows[y][x] = a == 1 ? 'b' : 's';
    return rows;
}

// Script coordinates count from 1, while the grid's own arrays and DragLine count from 0:
// Reveal(1, 1, 3, 1) opens (0, 0), (1, 0) and (2, 0). All five attributes are written even when
// left at their default, so an x2 or y2 of 0 reaches the grid as "0" and has to mean that the end
// equals the start on that axis.
AnimationStatement Reveal(int x1, int y1, int x2 = 0, int y2 = 0, int group = 0, const wchar_t* command = L"reveal")
{
    return Statement(command, {{L"x1", std::to_wstring(x1)},
                               {L"y1", std::to_wstring(y1)},
                               {L"x2", std::to_wstring(x2)},
                               {L"y2", std::to_wstring(y2)},
                               {L"group", std::to_wstring(group)}});
}

// Takes the same attributes as Reveal and differs only in the command, which opens the cells for
// the shovel (allowed 2) instead of the brush (allowed 1).
AnimationStatement Mark(int x1, int y1, int x2 = 0, int y2 = 0, int group = 0)
{
    return Reveal(x1, y1, x2, y2, group, L"mark");
}

// The key has to be in gLocalizedTexts and the font "menu" in gFonts, both filled by SetUp. The
// position matters to the tests, since the popup is expected to open where its text was placed.
AnimationStatement Popup(const std::wstring& key, int x = 100, int y = 50)
{
    return Statement(L"popup", {{L"text", key}, {L"font", L"menu"}, {L"x", std::to_wstring(x)}, {L"y", std::to_wstring(y)}});
}

// Holds an application, a play screen and the global tables that a tutorial grid reads. The usual
// path is Follow, which installs a script, makes the grid and clicks "confirm"; a test then plays
// lines with DragLine and asks Waiting where the script stands. Screen and profile are plain
// members that globals or the widget manager point to, so TearDown has to unhook them again.
class TutorialGridTest : public ::testing::Test {
protected:
    static constexpr int kCell = gridtest::kFixtureCell;

    void SetUp() override
    {
        // Kept because one test empties the table and fills it with the real screens; TearDown
        // puts this copy back so that later tests see the table as it was.
        savedScreens = gGameScreens;
        // The application comes first because its widget manager has to exist before the screen
        // can be added to it.
        app = std::make_unique<TutorialTestApp>();
        app->widgetManager->AddWidget(&screen);
        gImages.Set(L"Grid5", BlankImage(5 * kCell + 12, 5 * kCell + 12));
        // Two separate pictures of equal size: Flashing tells a brush cell from a shovel cell by
        // which image was drawn, not by its pixels, so one shared picture would make the two
        // indistinguishable.
        gImages.Set(L"Grid5Highlight", BlankImage(kCell, kCell));
        gImages.Set(L"Grid5HighlightX", BlankImage(kCell, kCell));
        // A sheet of 20 columns and 12 rows with cells of 20 by 20 pixels. ClueVariant divides the
        // source y by the same 20 to find the row, so the cell height here and that divisor have
        // to change together.
        gImages.Set(L"GridNumbers", BlankImage(20 * 20, 12 * 20, 20, 12));
        gImages.Set(L"Dialog", BlankImage(300, 200));
        gImages.Set(L"CloseButtonUp", SolidImage(20, 20));
        gImages.Set(L"AppButton", SolidImage(60, 20));
        gIntConstants.Set(L"close-x", 280);
        gIntConstants.Set(L"close-y", 10);
        gIntConstants.Set(L"confirm_button_y", 150);
        gFonts.Set(L"menu", new graphicstest::FixedWidthTestFont()); // freed by the application
        gLocalizedTexts.Set(L"confirm_tutorial_title", L"Guide?");
        gLocalizedTexts.Set(L"confirm_tutorial_text", L"Follow the guide?");
        gLocalizedTexts.Set(L"tut_hello", L"Hello there");
        gLocalizedTexts.Set(L"tut_link", L"What now?");
        gridtest::SetFixtureTileScripts();
        gGridStats[5] = GridStats{4, 1, 10};
        profile.madeMistake = true;
        // The global points straight at a member of this fixture, so it must be cleared before the
        // fixture is destroyed.
        gCurrentProfileState = &profile;
    }

    void TearDown() override
    {
        // The order matters. The screen gives up its widgets while the application still exists,
        // then leaves the widget manager, because it is a member of the fixture and must not
        // remain in a manager that is about to be destroyed. The tables are cleared only after the
        // application has gone.
        screen.RemoveAllWidgets(true, true);
        app->widgetManager->RemoveWidget(&screen);
        app.reset();
        gCurrentProfileState = nullptr;
        ClearGameTables();
        enginetest::ClearContentTables();
        // A seed of 1 is the state in which the C library's generator starts, so random draws made
        // by one test do not carry over into the next.
        std::srand(1);
        gGameScreens = savedScreens;
    }

    // A tutorial grid over the rows as puzzle (0, 0, 0), on the play screen, not yet asked.
    TutorialGrid* MakeGrid(const std::vector<std::string>& rows = kRows)
    {
        // The puzzle is put in place before the constructor runs, since the grid is given nothing
        // but the indices (0, 0, 0) to find it by. The host is set before the grid joins the
        // screen.
        gridtest::SetFixturePuzzle(rows);
        auto* grid = new TutorialGrid(0, 0, 0);
        grid->host = &screen;
        screen.AddWidget(grid);
        return grid;
    }

    template <typename T> T* OpenMenuOf() { return gametest::FindOpenMenu<T>(app.get()); }

    // The serial is read from the menu itself, so a closed menu can be asked about only while its
    // object still exists. Comparing the pointers also makes sure that the dialog found under the
    // serial is this one and not another.
    bool IsOpen(Menu* menu) { return menu && app->GetDialog(menu->serial) == menu; }

    void Click(Widget* w) { gametest::ClickMiddle(app->widgetManager, w); }

    // The grid asked, and the tutorial followed, with the script as "tutorial-1".
    TutorialGrid* Follow(const Script& script, const std::vector<std::string>& rows = kRows)
    {
        // The script goes in before the grid is made, so it is there whenever the grid looks it
        // up. The click on "confirm" runs the statements at once: when this returns, the script
        // already stands at its first wait, or has ended if nothing made it wait.
        gAnimationDefinitions.Set(L"tutorial-1", AnimationDefinition{L"tutorial-1", script});
        TutorialGrid* grid = MakeGrid(rows);
        grid->OnPlayStart();
        ConfirmTutorialMenu* ask = OpenMenuOf<ConfirmTutorialMenu>();
        // EXPECT rather than ASSERT, because googletest's ASSERT macros return without a value and
        // cannot be used in a function that returns one. The null check below therefore has to
        // guard the click by itself.
        EXPECT_NE(ask, nullptr);
        if (ask && ask->confirmButton)
            Click(ask->confirmButton);
        return grid;
    }

    // A flash group lasts 100 updates in these tests, so Steps(100) moves the flashing on by one
    // group.
    void Steps(int count) { gridtest::RunUpdates(app->widgetManager, count); }

    // The statement the script stands at, and whether it waits there for the grid.
    static std::string Waiting(const TutorialGrid* grid)
    {
        // The number is the statement's index in the script, counted from 0: in {Reveal, do-tiles}
        // the wait reads "waits at do-tiles #1". No current statement gives "end", which covers a
        // script that has finished as well as one that has not been started because the question
        // is still open.
        const AnimationStatement* s = grid->CurrentStatement();
        if (!s)
            return "end";
        const std::string at = WStringToString(s->command) + " #" + std::to_string(grid->position);
        return grid->waitState == TutorialGrid::kWaitTutorial ? "waits at " + at : "at " + at;
    }

    // The cells the on-top draw shows with a cell picture (flashing, or the line's), as
    // "x,y brush" or "x,y shovel", once per draw.
    std::multiset<std::string> Flashing(TutorialGrid* grid)
    {
        // The batch is flushed before the recorded calls are read, so that draws still held back
        // are counted too. Dividing the position by the cell size drops the part within a cell and
        // leaves the column and row. The result is a multiset so that a cell drawn twice shows up
        // as two entries instead of being merged into one.
        graphicstest::RecordingImage dest(800, 600);
        Graphics g(&dest);
        grid->DrawOnTop(&g);
        g.FlushBatch();
        std::multiset<std::string> out;
        for (const auto& call : dest.calls) {
            const bool brush = call.src == grid->highlightImage;
            if (!brush && call.src != grid->holeHighlightImage)
                continue;
            out.insert(std::to_string(static_cast<int>(call.x) / kCell) + "," +
                       std::to_string(static_cast<int>(call.y) / kCell) + (brush ? " brush" : " shovel"));
        }
        return out;
    }

    // The variant row of "GridNumbers" a clue is drawn with: 0 plain, 1 highlighted, 2 satisfied.
    int ClueVariant(TutorialGrid* grid, int kind, int line, int index, bool underMouse = false)
    {
        // Only the row of the source rectangle matters, so the clue is drawn at (0, 0). Kind 0 is
        // a column's clue and kind 1 a row's; line and index count from 0. The first call using
        // the number sheet decides, for instance a source y of 20 gives 1, and -1 means that no
        // number was drawn at all.
        graphicstest::RecordingImage dest(800, 600);
        Graphics g(&dest);
        grid->DrawClueNumber(&g, 0, 0, kind, line, index, underMouse);
        g.FlushBatch();
        for (const auto& call : dest.calls)
            if (call.src == grid->numberImage)
                return static_cast<int>(call.source.y) / 20;
        return -1;
    }

    // Declared ahead of the application and the screen, and filled at the very start of SetUp, so
    // it holds the table as the test found it.
    GameScreens savedScreens;
    std::unique_ptr<TutorialTestApp> app;
    FakeScreen screen;
    ProfileState profile;
};

// Each answer is given on a fresh grid through a real click. The confirm case matters most: the
// dialog closes after "yes" just as it does after "no", and if that close were taken as an answer
// too, freePlay would be true and the script would not be standing at its wait.
TEST_F(TutorialGridTest, TheQuestionIsAskedWhenPlayBeginsAndAnsweredOnce)
{
    gAnimationDefinitions.Set(L"tutorial-1",
                              AnimationDefinition{L"tutorial-1", {Reveal(1, 1), Statement(L"do-tiles")}});
    struct Case {
        const char* what;
        const char* button; // "confirm", "cancel" or "close"
        bool freePlay;
        std::string script;
    } cases[] = {
        {"yes starts the script, and its close is no second answer", "confirm", false, "waits at do-tiles #1"},
        {"no leaves the puzzle to free play", "cancel", true, "end"},
        {"the close button answers no", "close", true, "end"},
    };
    for (const Case& c : cases) {
        TutorialGrid* grid = MakeGrid();
        EXPECT_EQ(grid->scriptName, L"tutorial-1");
        EXPECT_TRUE(grid->disabled) << "disabled until play begins";
        EXPECT_EQ(Waiting(grid), "end") << "the script waits for the answer";
        grid->OnPlayStart();
        EXPECT_FALSE(grid->disabled) << c.what;
        EXPECT_FALSE(screen.pauseWhenInactive) << "the screen plays on under the tutorial's dialogs";
        auto* ask = OpenMenuOf<ConfirmTutorialMenu>();
        ASSERT_NE(ask, nullptr) << c.what;
        EXPECT_EQ(ask->tutorial, grid);
        EXPECT_EQ(ask->title, L"Guide?");
        EXPECT_EQ(ask->text, L"Follow the guide?");
        ASSERT_NE(ask->confirmButton, nullptr);
        EXPECT_EQ(ask->confirmButton->label, L"confirm_tutorial_confirm");
        EXPECT_EQ(ask->cancelButton->label, L"confirm_tutorial_cancel");
        const std::string button = c.button;
        Click(button == "confirm" ? ask->confirmButton : button == "cancel" ? ask->cancelButton : ask->closeButton);
        EXPECT_FALSE(IsOpen(ask)) << c.what;
        EXPECT_EQ(grid->freePlay, c.freePlay) << c.what;
        EXPECT_EQ(screen.pauseWhenInactive, c.freePlay) << c.what;
        EXPECT_EQ(Waiting(grid), c.script) << c.what;
        grid->RemoveFromParent();
        // The "yes" case leaves this false. Without the reset the next round would begin with
        // false, and the check after OnPlayStart would pass even if the grid did not touch the
        // flag.
        screen.SetPauseWhenInactive(true);
    }
}

// Covers the three ways into free play: refusing the guide, reaching the end of the script, and
// following a guide that has no statements.
TEST_F(TutorialGridTest, DecliningOrTheScriptsEndMakesEveryCellPlayable)
{
    // Declined: any line plays at once, and nothing flashes.
    TutorialGrid* declined = MakeGrid();
    declined->OnPlayStart();
    Click(OpenMenuOf<ConfirmTutorialMenu>()->cancelButton);
    DragLine(declined, 0, 0, 4, 0);
    // The puzzle has 5 + 2 + 3 + 4 + 1 = 15 solid cells, and the top row takes five of them.
    EXPECT_EQ(declined->remainingSolid, 15 - 5);
    EXPECT_TRUE(Flashing(declined).empty());
    EXPECT_EQ(screen.log, EventLog{});
    declined->RemoveFromParent();

    // Followed: closed cells are refused until the script has ended.
    TutorialGrid* grid = Follow({Reveal(1, 1), Statement(L"do-tiles")});
    // The cell (2, 0) is solid, so only its being closed can stop it. Playing (0, 0) next uses up
    // the single open cell, which ends the wait and with it the script, and the very same line on
    // (2, 0) is then accepted.
    DragLine(grid, 2, 0, 2, 0);
    EXPECT_EQ(grid->revealed[2][0], 0);
    DragLine(grid, 0, 0, 0, 0);
    EXPECT_EQ(Waiting(grid), "end");
    EXPECT_TRUE(grid->freePlay);
    EXPECT_TRUE(screen.pauseWhenInactive);
    DragLine(grid, 2, 0, 2, 0);
    EXPECT_EQ(grid->revealed[2][0], 1);
    grid->RemoveFromParent();

    // A tutorial without statements is free play as soon as it is followed.
    gAnimationDefinitions.Erase(L"tutorial-1");
    TutorialGrid* empty = MakeGrid();
    empty->OnPlayStart();
    Click(OpenMenuOf<ConfirmTutorialMenu>()->confirmButton);
    EXPECT_TRUE(empty->freePlay);
}

// The dialog outlives its grid here, and clicking it must not call into the deleted object.
TEST_F(TutorialGridTest, AnAnswerAfterTheGridIsGoneReachesNothing)
{
    TutorialGrid* grid = MakeGrid();
    grid->OnPlayStart();
    auto* ask = OpenMenuOf<ConfirmTutorialMenu>();
    // Cleared so that taking the grid off the screen does not hand it over for deletion as well;
    // the delete below is then the only one, and the grid is certainly gone before the click.
    grid->deleteWhenRemoved = 0;
    grid->RemoveFromParent();
    delete grid;
    Click(ask->cancelButton);
    EXPECT_FALSE(IsOpen(ask));
}

// CanApplyAction is more than a question: when it says yes it also uses the cell up, closing it,
// clearing its flash groups and lowering openCount by one. When it says no, all three must stay as
// they were. The action of the line and the requested action are set separately, because a cell
// that is open for the requested tool is still refused if the line was started with the other one.
TEST_F(TutorialGridTest, EachCellMayBePlayedOnlyWithItsTool)
{
    struct Case {
        const char* what;
        int allowed;
        bool freePlay;
        int action, requested;
        bool applies;
    } cases[] = {
        {"brush on a brush cell", 1, false, 1, 1, true},
        {"shovel on a shovel cell", 2, false, 2, 2, true},
        {"shovel on a brush cell", 1, false, 2, 2, false},
        {"brush on a shovel cell", 2, false, 1, 1, false},
        {"a closed cell", 0, false, 1, 1, false},
        {"not the action of the line", 1, false, 2, 1, false},
        {"a closed cell in free play", 0, true, 1, 1, true},
        {"free play keeps the line's action", 0, true, 2, 1, false},
    };
    TutorialGrid* grid = MakeGrid();
    for (const Case& c : cases) {
        // The cell is written directly for each case, since an accepted case has closed it. The 5
        // is a mask with bits 0 and 2 set, that is groups 0 and 2, so a call that cleared just one
        // of them would be noticed.
        grid->cells[2][2] = TutorialCell{c.allowed, 5};
        grid->openCount = 1;
        grid->freePlay = c.freePlay;
        grid->action = c.action;
        EXPECT_EQ(grid->CanApplyAction(2, 2, c.requested), c.applies) << c.what;
        EXPECT_EQ(grid->openCount, c.applies ? 0 : 1) << c.what;
        EXPECT_EQ(grid->cells[2][2].allowed, c.applies ? 0 : c.allowed) << c.what;
        EXPECT_EQ(grid->cells[2][2].flashGroups, c.applies ? 0 : 5) << c.what;
    }
    // Free play counts below 0.
    grid->openCount = 0;
    // Free play does not look at whether the cell is open, yet it still lowers the counter, so
    // openCount may be negative once the script is over. Code that asks whether cells are left
    // must not take "not 0" to mean "some left".
    grid->freePlay = true;
    grid->action = 1;
    EXPECT_TRUE(grid->CanApplyAction(3, 3, 1));
    EXPECT_EQ(grid->openCount, -1);
}

// A line is accepted or refused as a whole, before any of its cells is played. Closed cells give
// the notice "blank_tile" and cells open for the other tool give "incorrect_tile". A click value
// of 1 plays the brush and -1 the shovel.
TEST_F(TutorialGridTest, ALineTouchingACellNotOpenForItsToolIsRefusedWithoutAMistake)
{
    // Brush: the top row's first three cells; shovel: the hole at (1, 1).
    const Script script = {Reveal(1, 1, 3, 1), Mark(2, 2), Statement(L"do-tiles")};
    struct Case {
        const char* what;
        int x0, y0, x1, y1, clicks;
        const char* notice;
    } cases[] = {
        {"brushing past the open cells onto closed ones", 0, 0, 4, 0, 1, "notice blank_tile menu"},
        {"brushing a closed cell", 4, 4, 4, 4, 1, "notice blank_tile menu"},
        {"brushing the shovel's cell", 1, 1, 1, 1, 1, "notice incorrect_tile menu"},
        {"digging a brush cell", 0, 0, 0, 0, -1, "notice incorrect_tile menu"},
        {"digging from the shovel's cell into closed ones", 1, 1, 1, 3, -1, "notice blank_tile menu"},
    };
    for (const Case& c : cases) {
        TutorialGrid* grid = Follow(script);
        // The log belongs to the screen and outlives each grid, so it would still hold the notice
        // of the case before.
        screen.log.clear();
        DragLine(grid, c.x0, c.y0, c.x1, c.y1, c.clicks);
        EXPECT_EQ(screen.log, EventLog{c.notice}) << c.what;
        // In the first case the line also covers three cells that are properly open. They too must
        // stay unrevealed, and openCount must stay at 3 + 1 = 4.
        EXPECT_EQ(grid->revealed, CellColumns(5, std::vector<int32_t>(5, 0))) << c.what;
        EXPECT_EQ(grid->mistakes, 0) << c.what;
        EXPECT_EQ(grid->openCount, 4) << c.what;
        EXPECT_EQ(Waiting(grid), "waits at do-tiles #2") << c.what;
        grid->RemoveFromParent();
    }

    // Revealed cells pass: a line over a played cell and open ones is accepted.
    screen.log.clear();
    TutorialGrid* grid = Follow(script);
    // The count goes from 4 to 3 with the first cell. The second line crosses that cell again, but
    // only (1, 0) and (2, 0) are counted, leaving 1; the shovel then takes the last one. Were the
    // played cell treated as closed, the second line would be refused, since its opening was used
    // up.
    DragLine(grid, 0, 0, 0, 0);
    DragLine(grid, 0, 0, 2, 0);
    DragLine(grid, 1, 1, 1, 1, -1);
    EXPECT_EQ(screen.log, EventLog{});
    EXPECT_EQ(grid->mistakes, 0);
    EXPECT_EQ(grid->openCount, 0);
    EXPECT_EQ(Waiting(grid), "end");
}

// In this mode a line has to cover as many cells as are open. Four cells against five open ones do
// nothing and give no notice, while all five pass, even when drawn from right to left. The same
// script then switches back to "any", where one of two open cells may be played alone.
TEST_F(TutorialGridTest, WithRevealModeAllALineShorterThanTheOpenCellsDoesNothing)
{
    TutorialGrid* grid = Follow({Statement(L"set", {{L"reveal-mode", L"all"}}), Reveal(1, 1, 5, 1),
                                 Statement(L"do-tiles"), Statement(L"set", {{L"reveal-mode", L"any"}}), Reveal(1, 4, 2, 4),
                                 Statement(L"do-tiles")});
    EXPECT_TRUE(grid->revealAll);
    DragLine(grid, 0, 0, 3, 0);
    EXPECT_EQ(screen.log, EventLog{}) << "refused silently";
    EXPECT_EQ(grid->revealed[0][0], 0);
    EXPECT_EQ(grid->openCount, 5);
    DragLine(grid, 4, 0, 0, 0);
    EXPECT_EQ(grid->remainingSolid, 15 - 5);
    EXPECT_FALSE(grid->revealAll);
    EXPECT_EQ(Waiting(grid), "waits at do-tiles #5");
    DragLine(grid, 0, 3, 0, 3);
    EXPECT_EQ(grid->revealed[0][3], 1) << "a short line again";
}

// The expected numbers follow from the group. A cell's mask is 1 shifted left by the group, and
// flashPeriod is the highest group used plus one, but 2 if nothing higher was used. Group 4 gives
// mask 16 and period 5. Opening one cell in groups 0 and 2 gives 1 + 4 = 5 and period 3, with the
// later tool in force and the cell counted once. Groups outside 0 to 31 are brought to the nearest
// end, so 40 becomes bit 31.
TEST_F(TutorialGridTest, OpeningsRunAlongARowAColumnOrADiagonal)
{
    struct Case {
        const char* what;
        Script script;
        std::vector<std::string> opened;
        int openCount, flashPeriod;
        int flashGroups; // of the first opened cell
    } cases[] = {
        {"down the second column in group 1", {Reveal(2, 1, 2, 3, 1)},
         {".b...", ".b...", ".b...", ".....", "....."}, 3, 2, 2},
        {"a diagonal down to the right", {Reveal(1, 1, 3, 3)}, {"b....", ".b...", "..b..", ".....", "....."}, 3, 2, 1},
        {"a diagonal down to the left, for the shovel", {Mark(5, 1, 3, 3)},
         {"....s", "...s.", "..s..", ".....", "....."}, 3, 2, 1},
        {"a row to the left; the second row defaults to the first", {Reveal(4, 5, 2)},
         {".....", ".....", ".....", ".....", ".bbb."}, 3, 2, 1},
        {"one cell in group 4", {Reveal(3, 3, 0, 0, 4)}, {".....", ".....", "..b..", ".....", "....."}, 1, 5, 16},
        {"reopened for the other tool: counted once, in both groups", {Reveal(1, 1, 0, 0, 0), Mark(1, 1, 0, 0, 2)},
         {"s....", ".....", ".....", ".....", "....."}, 1, 3, 5},
        // Out-of-range values from the script.
        {"a column of 0 is ignored", {Reveal(0, 1)}, {".....", ".....", ".....", ".....", "....."}, 0, 2, 0},
        {"an end past the grid is ignored", {Reveal(1, 1, 6, 1)}, {".....", ".....", ".....", ".....", "....."}, 0, 2,
         0},
        {"a negative row is ignored", {Mark(2, -3)}, {".....", ".....", ".....", ".....", "....."}, 0, 2, 0},
        {"group 40 is the last of the 32", {Reveal(1, 1, 0, 0, 40)}, {"b....", ".....", ".....", ".....", "....."}, 1,
         32, static_cast<int>(1u << 31)},
        {"a negative group is the first", {Reveal(1, 1, 0, 0, -2)}, {"b....", ".....", ".....", ".....", "....."}, 1, 2,
         1},
    };
    for (Case& c : cases) {
        // Without a wait at its end the script would run straight through to free play with the
        // cells still open. Where the opening was ignored, nothing is open and this wait is passed
        // at once, which does not disturb the values checked.
        c.script.push_back(Statement(L"do-tiles"));
        TutorialGrid* grid = Follow(c.script);
        EXPECT_EQ(Opened(grid), c.opened) << c.what;
        EXPECT_EQ(grid->openCount, c.openCount) << c.what;
        EXPECT_EQ(grid->flashPeriod, c.flashPeriod) << c.what;
        int groups = 0;
        // Both loops stop at the first mask that is not 0, searching column by column. A result of
        // 0 means that no cell was put into any group.
        for (int x = 0; x < 5 && !groups; ++x)
            for (int y = 0; y < 5 && !groups; ++y)
                groups = grid->cells[x][y].flashGroups;
        EXPECT_EQ(groups, c.flashGroups) << c.what;
        grid->RemoveFromParent();
    }
}

// The wait looks at openCount rather than at the number of lines drawn, so two short lines end it
// just as one long line would. Opening does not ask whether a cell is solid: (4, 4) is a hole in
// this puzzle and is still opened for the brush.
TEST_F(TutorialGridTest, DoTilesWaitsUntilEveryOpenCellIsPlayed)
{
    TutorialGrid* grid = Follow({Reveal(1, 1, 3, 1), Statement(L"do-tiles"), Mark(2, 2), Statement(L"do-tiles"),
                                 Statement(L"clear-tiles"), Statement(L"do-tiles"), Reveal(5, 5), Statement(L"do-tiles")});
    EXPECT_EQ(Waiting(grid), "waits at do-tiles #1");
    DragLine(grid, 0, 0, 1, 0);
    EXPECT_EQ(grid->openCount, 1);
    EXPECT_EQ(Waiting(grid), "waits at do-tiles #1") << "one cell is still open";
    DragLine(grid, 2, 0, 2, 0);
    EXPECT_EQ(Waiting(grid), "waits at do-tiles #3");
    EXPECT_EQ(Opened(grid)[1], ".s...");
    // Cleared before it is played: with nothing left to play the wait goes on at once.
    grid->Execute(true);
    EXPECT_EQ(Opened(grid), (std::vector<std::string>{".....", ".....", ".....", ".....", "....b"}));
    EXPECT_EQ(grid->openCount, 1);
    EXPECT_EQ(Waiting(grid), "waits at do-tiles #7");
}

// The timer runs from 0 up to flashPeriod times 100, and the group shown is the timer divided by
// 100. With groups 0, 1 and 2 in use, the period is 3: updates 0 to 99 show group 0, update 100
// switches to group 1, update 250 lies in group 2, and at 300 the timer is back at 0.
// "reset-timer" gives the steps their fixed starting point.
TEST_F(TutorialGridTest, FlashGroupsTakeTurnsOneASecond)
{
    TutorialGrid* grid = Follow({Reveal(1, 1), Reveal(5, 5), Reveal(2, 1, 0, 0, 1), Mark(2, 2, 0, 0, 2),
                                 Reveal(3, 1, 0, 0, 2), Statement(L"reset-timer"), Statement(L"do-tiles"),
                                 Statement(L"popup", {{L"text", L"tut_hello"}, {L"font", L"menu"}, {L"id", L"note"}}),
                                 Statement(L"flash", {{L"id", L"note"}}), Statement(L"do-tiles")});
    EXPECT_EQ(grid->flashPeriod, 3);
    EXPECT_EQ(grid->flashTimer, 0);
    using Cells = std::multiset<std::string>;
    struct Step {
        int updates; // since the last step
        Cells flashing;
    } steps[] = {
        {0, {"0,0 brush", "4,4 brush"}},
        {99, {"0,0 brush", "4,4 brush"}},
        {1, {"1,0 brush"}},
        {150, {"1,1 shovel", "2,0 brush"}},
        {50, {"0,0 brush", "4,4 brush"}}, // the cycle starts again
    };
    int total = 0;
    for (const Step& step : steps) {
        Steps(step.updates);
        total += step.updates;
        EXPECT_EQ(Flashing(grid), step.flashing) << "after " << total << " updates";
    }

    // The cells of the line being drawn show the line instead: once, not twice.
    grid->OnMouseEnter();
    grid->OnMouseDown(CellCentre(0), CellCentre(0), 1);
    EXPECT_EQ(Flashing(grid), (Cells{"0,0 brush", "4,4 brush"}));
    grid->OnMouseRelease(CellCentre(0), CellCentre(0));

    // A flashing object keeps in step with the cells.
    grid->flashTimer = 237;
    DragLine(grid, 1, 0, 2, 0);
    DragLine(grid, 4, 4, 4, 4);
    DragLine(grid, 1, 1, 1, 1, -1);
    ASSERT_NE(grid->popupText, nullptr);
    EXPECT_EQ(grid->popupText->flashPeriod, 2 * 50);
    EXPECT_EQ(grid->popupText->flashCounter, 37);

    // The count is at least 1 and at most 32: the timer runs on either way.
    struct Count {
        const wchar_t* given;
        int period;
    } counts[] = {{L"0", 1}, {L"-5", 1}, {L"4", 4}, {L"99", 32}};
    // A period of 0 or less would leave the timer no range to run in, and there are 32 groups in a
    // mask, so the given count is held between 1 and 32. The two updates show that the timer stays
    // inside its range even at the smallest period.
    for (const Count& c : counts) {
        TutorialGrid* other =
            Follow({Reveal(1, 1), Statement(L"set-flash-groups", {{L"count", c.given}}), Statement(L"do-tiles")});
        EXPECT_EQ(other->flashPeriod, c.period) << WStringToString(c.given);
        Steps(2);
        EXPECT_GE(other->flashTimer, 0);
        EXPECT_LT(other->flashTimer, c.period * 100);
        other->RemoveFromParent();
    }
}

// A highlighted clue shows steadily while cells are open and blinks once openCount is 0. It is
// then lit in the first 50 updates of each hundred and plain in the other 50, so 149 is lit and
// 150 is not. The clue under the mouse stays highlighted throughout.
TEST_F(TutorialGridTest, HighlightedCluesBlinkWhileNothingIsLeftToPlay)
{
    // The third column's clues (1 1 1) and the second clue of the second row (1 1).
    TutorialGrid* grid = Follow({Statement(L"highlight", {{L"col", L"3"}}),
                                 Statement(L"highlight", {{L"row", L"2"}, {L"position", L"2"}}),
                                 Statement(L"highlight", {{L"col", L"9"}}), Reveal(1, 1), Statement(L"do-tiles"),
                                 Statement(L"unhighlight", {{L"col", L"3"}, {L"position", L"1"}}), Reveal(5, 5),
                                 Statement(L"do-tiles")});
    struct Case {
        const char* what;
        int kind, line, index;
        bool underMouse;
        int atOpen, blinkOn, blinkOff; // variants: cells open; nothing open, first and second half
    } cases[] = {
        {"a clue of the highlighted column", 0, 2, 0, false, 1, 1, 0},
        {"its last clue", 0, 2, 2, false, 1, 1, 0},
        {"the highlighted position of the row", 1, 1, 1, false, 1, 1, 0},
        {"the other clue of that row", 1, 1, 0, false, 0, 0, 0},
        {"a clue under the mouse never blinks", 1, 1, 0, true, 1, 1, 1},
        {"another column", 0, 1, 0, false, 0, 0, 0},
    };
    // The script counts columns from 1 and the grid from 0, so column 9 would have been stored
    // under 8.
    EXPECT_EQ(grid->highlightedClues[0].count(8), 0u) << "a column past the grid is ignored";
    for (const Case& c : cases) {
        // 70 lies in the second half of the hundred, where a blinking clue would be plain; a
        // highlight seen here proves that the clue is steady while a cell is open.
        grid->flashTimer = 70;
        EXPECT_EQ(ClueVariant(grid, c.kind, c.line, c.index, c.underMouse), c.atOpen) << c.what;
    }
    grid->openCount = 0; // as after the last cell, before the script moves on
    for (const Case& c : cases) {
        grid->flashTimer = 149;
        EXPECT_EQ(ClueVariant(grid, c.kind, c.line, c.index, c.underMouse), c.blinkOn) << c.what;
        grid->flashTimer = 150;
        EXPECT_EQ(ClueVariant(grid, c.kind, c.line, c.index, c.underMouse), c.blinkOff) << c.what;
    }
    // Put back to match the one cell that is really open. The line played further down lowers the
    // count to 0, and that is what ends the wait.
    grid->openCount = 1;

    // The half second redraws, so the blink is seen on a still screen.
    grid->flashTimer = 48;
    // The first update brings the timer to 49. The dirty mark is then wiped, so that the next
    // update, the one reaching 50, has to be the one that sets it again.
    Steps(1);
    app->widgetManager->dirty = 0;
    Steps(1);
    EXPECT_EQ(grid->flashTimer, 50);
    EXPECT_TRUE(app->widgetManager->dirty);

    DragLine(grid, 0, 0, 0, 0);
    EXPECT_EQ(Waiting(grid), "waits at do-tiles #7");
    grid->flashTimer = 70;
    EXPECT_EQ(ClueVariant(grid, 0, 2, 0), 0) << "unhighlighted";
    // Only the first clue of the column was unhighlighted. The second is steady at 70 because the
    // script has opened (4, 4) by now.
    EXPECT_EQ(ClueVariant(grid, 0, 2, 1), 1);
}

// The popup borrows its picture and position from a hidden text widget in the overlay, and the two
// have to go away together. The button exists from the start but stays disabled until the script
// reaches its "ok" statement, so the player cannot dismiss the text before doing what it asks.
TEST_F(TutorialGridTest, ThePopupsOkResumesTheScript)
{
    TutorialGrid* grid = Follow({Popup(L"tut_hello"), Reveal(1, 1), Statement(L"do-tiles"), Statement(L"ok"),
                                 Reveal(5, 5), Statement(L"do-tiles")});
    TextboxPopup* popup = grid->popup;
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(IsOpen(popup));
    DynamicWidget* text = grid->popupText;
    ASSERT_NE(text, nullptr);
    EXPECT_FALSE(text->visible);
    EXPECT_EQ(text->parent, grid->GetOverlay());
    EXPECT_EQ(popup->background, text->image);
    EXPECT_EQ(popup->x, text->x);
    EXPECT_EQ(popup->y, text->y);
    EXPECT_EQ(popup->height, text->image->height);
    EXPECT_EQ(popup->zOrder, 2) << "raised";
    ButtonWidget* ok = popup->okButton;
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->label, L"tutorial_ok");
    EXPECT_EQ(static_cast<int>(ok->x) + ok->width / 2, popup->width / 2);
    EXPECT_EQ(static_cast<int>(ok->y), popup->height - 80);
    EXPECT_TRUE(ok->disabled);

    // A click on the disabled button does nothing.
    Click(ok);
    EXPECT_TRUE(IsOpen(popup));
    // Playing the cell moves on to "ok", which enables the button and waits for it.
    DragLine(grid, 0, 0, 0, 0);
    EXPECT_EQ(Waiting(grid), "waits at ok #3");
    EXPECT_FALSE(ok->disabled);
    Click(ok);
    EXPECT_FALSE(IsOpen(popup));
    // Closing has to clear the text as well as the popup: the widget leaves the overlay and both
    // of the grid's pointers become null. This happens in the same click that lets the script run
    // on to its next wait.
    EXPECT_EQ(text->parent, nullptr);
    EXPECT_EQ(grid->popup, nullptr);
    EXPECT_EQ(grid->popupText, nullptr);
    EXPECT_EQ(Waiting(grid), "waits at do-tiles #5");
}

// Each wait ends only for its own reason. Playing the last open cell lowers openCount to 0 but
// does not move a script that waits for the ok; after the click, the "do-tiles" at index 3 finds
// nothing open and is passed, so the script stops at index 5.
TEST_F(TutorialGridTest, AWaitForOkIsNotSkippedAndAStrayOkDoesNotStop)
{
    // Cells played while the script waits for the ok: only the ok moves it on, and the wait
    // for those cells after it then has nothing to wait for.
    TutorialGrid* grid = Follow({Reveal(1, 1), Popup(L"tut_hello"), Statement(L"ok"), Statement(L"do-tiles"),
                                 Reveal(5, 5), Statement(L"do-tiles")});
    DragLine(grid, 0, 0, 0, 0);
    EXPECT_EQ(Waiting(grid), "waits at ok #2");
    Click(grid->popup->okButton);
    EXPECT_EQ(Waiting(grid), "waits at do-tiles #5");
    grid->RemoveFromParent();

    // "ok" with no popup goes on; a second popup closes the first, and its ok still resumes.
    grid = Follow({Statement(L"ok"), Popup(L"tut_hello"), Popup(L"tut_link", 300, 300), Statement(L"ok"),
                   Reveal(1, 1), Statement(L"do-tiles")});
    // The "ok" at index 0 had no popup to wait for. Had it waited, the script would still be
    // standing there, with no button that could move it on.
    EXPECT_EQ(Waiting(grid), "waits at ok #3");
    auto* second = grid->popup;
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->x, 300) << "placed by its own text";
    // Counted on the application's menu stack, because the grid keeps a pointer to the latest
    // popup only and would not show that an earlier one had stayed open.
    int popups = 0;
    for (Menu* menu : app->menuStack)
        popups += dynamic_cast<TextboxPopup*>(menu) != nullptr;
    EXPECT_EQ(popups, 1);
    Click(second->okButton);
    EXPECT_EQ(Waiting(grid), "waits at do-tiles #5");
}

// Links are kept by id. Adding a second one under "help" replaces the first and takes its widget
// out of the overlay, while removing the unknown id "none" changes nothing and lets the script go
// on.
TEST_F(TutorialGridTest, LinksOpenTheirNotices)
{
    auto link = [](const wchar_t* id, const wchar_t* popupText, const wchar_t* y) {
        return Statement(L"add-link", {{L"text", L"tut_link"},
                                       {L"font", L"menu"},
                                       {L"font-over", L"menu"},
                                       {L"width", L"300"},
                                       {L"x", L"400"},
                                       {L"y", y},
                                       {L"popup-text", popupText},
                                       {L"id", id}});
    };
    TutorialGrid* grid = Follow({link(L"help", L"first_help", L"500"), link(L"help", L"clue_help", L"520"),
                                 link(L"more", L"more_help", L"560"), Reveal(1, 1), Statement(L"do-tiles"),
                                 Statement(L"remove-link", {{L"id", L"help"}}),
                                 Statement(L"remove-link", {{L"id", L"none"}}), Reveal(5, 5),
                                 Statement(L"do-tiles")});
    ASSERT_EQ(grid->links.size(), 2u);
    HyperlinkWidget* help = grid->links[L"help"].link;
    EXPECT_EQ(help->label, L"What now?");
    EXPECT_EQ(help->parent, grid->GetOverlay());
    EXPECT_EQ(help->listener, grid);
    // The y of 520 belongs to the second of the two links with this id, so the entry in the map is
    // the newer one.
    EXPECT_EQ(help->y, 520);
    EXPECT_EQ(static_cast<int>(help->x) + help->width / 2, 400) << "centred on x";
    int inOverlay = 0;
    for (Widget* w : grid->GetOverlay()->widgets)
        inOverlay += dynamic_cast<HyperlinkWidget*>(w) != nullptr;
    EXPECT_EQ(inOverlay, 2) << "the first link under the same id is gone";

    Click(help);
    Click(grid->links[L"more"].link);
    EXPECT_EQ(screen.log, (EventLog{"notice clue_help menu", "notice more_help menu"}));

    DragLine(grid, 0, 0, 0, 0);
    EXPECT_EQ(Waiting(grid), "waits at do-tiles #8");
    EXPECT_EQ(grid->links.count(L"help"), 0u);
    // The widget is reached through the pointer taken earlier, as the map no longer has an entry
    // for it. Dropping the entry alone would leave the link on the screen and clickable.
    EXPECT_EQ(help->parent, nullptr);
    EXPECT_EQ(grid->links.size(), 1u);
}

TEST_F(TutorialGridTest, AHintRevealsOnlyACellOpenForTheBrush)
{
    // Solid: (0, 0) open for the brush, (1, 0) for the shovel, (2, 0) closed. A hint takes all
    // three; the brush cell is the last open one, so its arrival ends the wait too, whether the
    // trail flies or lands at once.
    for (bool flies : {true, false}) {
        screen.hasHud = flies;
        TutorialGrid* grid =
            Follow({Reveal(1, 1), Mark(2, 2), Statement(L"do-tiles"), Reveal(5, 5), Statement(L"do-tiles")},
                   {"11100", "00000", "00000", "00000", "00000"});
        // Digging (1, 1) first leaves the brush cell (0, 0) as the only open one, so the hint's
        // arrival there has to be what brings openCount to 0 and ends the wait.
        DragLine(grid, 1, 1, 1, 1, -1);
        EXPECT_EQ(grid->openCount, 1);
        // Three cells are asked for and the puzzle has exactly three solid ones, so all of them
        // are chosen. The two that are not open for the brush are dropped on arrival:
        // remainingSolid goes from 3 to 2, and hintReveals must still end up empty.
        grid->RevealHint(600, 200, 3);
        // The same 29 updates are run in both rounds, so the checks below hold for a hint that
        // flies and for one that lands at once.
        Steps(5 + 2 * 11 + 2);
        EXPECT_EQ(grid->revealed[0][0], 1) << "open for the brush";
        EXPECT_EQ(grid->revealed[1][0], 0) << "closed";
        EXPECT_EQ(grid->revealed[2][0], 0) << "closed";
        EXPECT_TRUE(grid->hintReveals.empty());
        EXPECT_EQ(grid->remainingSolid, 2);
        EXPECT_EQ(Waiting(grid), "waits at do-tiles #4") << (flies ? "flying" : "landed at once");
        grid->RemoveFromParent();
    }
}

// The overlay is a widget of the screen and not a child of the grid, so it does not vanish with
// the grid by itself. Removing the grid has to take it down, close the popup, detach the link and
// break the button's listener pointer, or those widgets could still call a grid that is gone.
TEST_F(TutorialGridTest, TheOverlayHoldsTheScriptsWidgetsAndLeavesWithTheGrid)
{
    TutorialGrid* grid = Follow({Popup(L"tut_hello"),
                                 Statement(L"add-link", {{L"text", L"tut_link"}, {L"font", L"menu"}, {L"id", L"l"}}),
                                 Statement(L"do-tiles")});
    PassiveWidget* overlay = grid->GetOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->parent, &screen);
    EXPECT_EQ(overlay->image, nullptr);
    EXPECT_FALSE(overlay->mouseVisible);
    EXPECT_EQ(overlay->priority, 1);
    EXPECT_EQ(overlay->zOrder, 1);
    EXPECT_EQ(overlay->width, 800);
    EXPECT_EQ(overlay->height, 600);
    EXPECT_EQ(grid->hostContainer, overlay);
    // These pointers are taken while the grid still has them; after the removal its popup is null
    // and its map of links is empty, so the widgets could no longer be reached through it.
    TextboxPopup* popup = grid->popup;
    ButtonWidget* ok = popup->okButton;
    HyperlinkWidget* link = grid->links[L"l"].link;

    grid->RemoveFromParent();
    EXPECT_EQ(overlay->parent, nullptr);
    EXPECT_FALSE(IsOpen(popup)) << "the popup would keep the grid as its listener";
    EXPECT_EQ(ok->listener, nullptr);
    EXPECT_EQ(link->parent, nullptr);
    EXPECT_TRUE(grid->links.empty());
    EXPECT_EQ(grid->popup, nullptr);
    EXPECT_EQ(grid->GetOverlay(), nullptr);
    // With the overlay gone, the grid is its own container again instead of keeping a pointer to
    // the removed widget.
    EXPECT_EQ(grid->hostContainer, grid);
}

// Checks the link between the game's table of screens and this class: the maker returns a
// PlayTileGrid, and only the cast shows that a TutorialGrid was built.
TEST_F(TutorialGridTest, TheTutorialPuzzlesAreMadeAsTutorialGrids)
{
    // Emptied first, so that a maker found below can only have come from InstallGameScreens.
    // TearDown restores the table saved in SetUp.
    gGameScreens = GameScreens{};
    InstallGameScreens();
    ASSERT_TRUE(gGameScreens.tutorialGrid);
    PuzzleRecord record;
    record.solution = FromRows(kRows);
    // The set holds three records so that index 2 is a valid puzzle. Script names count from 1,
    // hence "tutorial-3" for that index.
    gPuzzles[0] = {PuzzleSet{record, record, record}};
    // This grid is never added to a screen, so no parent would free it and the test owns it
    // through the unique_ptr.
    std::unique_ptr<PlayTileGrid> grid(gGameScreens.tutorialGrid(0, 0, 2));
    auto* tutorial = dynamic_cast<TutorialGrid*>(grid.get());
    ASSERT_NE(tutorial, nullptr);
    EXPECT_EQ(tutorial->scriptName, L"tutorial-3");
}

} // namespace
