// The rules of play: presses per button and tool, the drag line, applying a line cell by cell,
// mistakes and their limit, found cells, the clues' satisfied flags, hints and trails.
#include "tests/game/grids/PlayGridFixture.h"

#include "game/widgets/HintMeter.h"
#include "game/widgets/MistakeMeter.h"

#include <tuple>

using namespace gridtest;

namespace {

// The tests call a grid's mouse handlers and rule methods directly, then read its state back: the
// action, the line's ends, revealed cells, counts and cell animations. A press picks the action, a
// drag moves the line's end and a release applies the line; hints and trails finish later, when
// Steps runs the updates. profile, screen and gGridStats outlive a single grid, so tests that
// build several reset them in between. The rows read as [y][x] while the grid's tables are [x][y];
// kRows holds 3 + 0 + 3 + 4 + 1 = 11 solid cells, the 11 in the expectations below.
const std::vector<std::string> kRows = {"11100", "00000", "10101", "11011", "00001"};

// A cell without an animation gives "none", which keeps a skipped cell apart from one that starts
// at once with delay "0".
std::string Delay(AnimationWidget* cell)
{
    return cell ? WStringToString(cell->variables[L"delay"]) : "none";
}

using PlayTileGridTest = PlayGridTest;

TEST_F(PlayTileGridTest, APressChoosesTheActionFromTheButtonAndTheTool)
{
    struct Case {
        const char* what;
        // The sign stands for the button: positive is left, negative right, zero middle.
        int clicks;
        bool shovel, toggle, single;
        // 1 brushes, 2 digs, 0 means the press started nothing.
        int action;
        bool cycled;
    } cases[] = {
        {"left with the brush", 1, false, false, false, 1, false},
        {"left with the shovel", 1, true, false, false, 2, false},
        {"right digs", -1, false, false, false, 2, false},
        {"right in toggle mode cycles the tool", -1, false, true, false, 0, true},
        {"right with the brush only", -1, false, false, true, 0, false},
        {"right in toggle mode with the brush only", -1, false, true, true, 0, true},
        {"middle digs", 0, false, false, false, 2, false},
        {"middle with the brush only", 0, false, false, true, 0, false},
    };
    for (const Case& c : cases) {
        PlayTileGrid* grid = MakeGrid(kRows);
        grid->shovelSelected = c.shovel;
        profile.toggleMode = c.toggle;
        grid->singleTool = c.single;
        // Without this, a "cycle tool" left by an earlier case would count for the next one.
        screen.log.clear();
        grid->OnMouseDown(Centre(3), Centre(2), c.clicks);
        EXPECT_EQ(grid->action, c.action) << c.what;
        // The emptiness check comes first because back() on an empty log is undefined.
        EXPECT_EQ(!screen.log.empty() && screen.log.back() == "cycle tool", c.cycled) << c.what;
        // The line's ends move to the pressed cell even when the press yields no action, as in the
        // cases with the brush only.
        EXPECT_EQ(grid->lineStart, (CellPoint{3, 2})) << c.what;
        EXPECT_EQ(grid->lineEnd, (CellPoint{3, 2})) << c.what;
        grid->RemoveFromParent();
    }

    // No action on a disabled grid, outside it, or at the mistake limit.
    PlayTileGrid* grid = MakeGrid(kRows);
    grid->SetDisabled(true);
    grid->OnMouseDown(Centre(0), Centre(0), 1);
    EXPECT_EQ(grid->action, 0);
    // Enabled again so that the next refusal can come only from the position, left of the grid at
    // x = -3.
    grid->SetDisabled(false);
    grid->OnMouseDown(-3, 10, 1);
    EXPECT_EQ(grid->action, 0);
    // Set by hand, not reached through play, so the grid has not been disabled on the way and the
    // limit itself must refuse the press.
    grid->mistakes = grid->mistakeLimit;
    grid->OnMouseDown(Centre(0), Centre(0), 1);
    EXPECT_EQ(grid->action, 0);
}

TEST_F(PlayTileGridTest, ASecondButtonDuringADragCancelsTheLine)
{
    PlayTileGrid* grid = MakeGrid(kRows);
    grid->OnMouseDown(Centre(0), Centre(0), 1);
    grid->OnMouseDrag(Centre(2), Centre(0));
    // The opposite button arrives while the left one still holds a line of three cells.
    grid->OnMouseDown(Centre(2), Centre(0), -1);
    EXPECT_EQ(grid->action, 0);
    // The release still comes after a cancel and must find no action to apply: the three solid
    // cells of row 0 stay hidden and the count stays at 11.
    grid->OnMouseRelease(Centre(2), Centre(0));
    EXPECT_EQ(grid->remainingSolid, 11);
    EXPECT_EQ(grid->revealed, CellColumns(5, std::vector<int32_t>(5, 0)));
}

TEST_F(PlayTileGridTest, TheDragLineFollowsTheLongerAxisAndTiesGoToTheColumn)
{
    struct Case {
        const char* what;
        int px, py; // the dragged point
        // Lines start at (2, 2), so the point at (5, 4) is 3 across and 2 down and the end keeps
        // row 2. At (4, 4) both distances are 2 and the end keeps column 2.
        CellPoint end;
    } cases[] = {
        {"three across, two down: the row", Centre(5), Centre(4), {5, 2}},
        {"two and two: the column", Centre(4), Centre(4), {2, 4}},
        {"one across, three up: the column", Centre(3), Centre(-1) + 0, {2, 0}},
        {"outside to the right: clamped to the border", 5000, Centre(2), {9, 2}},
        {"outside above: clamped", Centre(2), -400, {2, 0}},
    };
    // Ten cells a side put the border at index 9, far enough out for both axes to be told apart.
    PlayTileGrid* grid = MakeGrid(std::vector<std::string>(10, "0000000000"));
    for (const Case& c : cases) {
        grid->OnMouseDown(Centre(2), Centre(2), 1);
        grid->OnMouseDrag(c.px, c.py);
        EXPECT_EQ(grid->lineStart, (CellPoint{2, 2})) << c.what;
        EXPECT_EQ(grid->lineEnd, c.end) << c.what;
        // Drops the line without a release, which would apply it, so the next case's press starts
        // a new one.
        grid->action = 0;
    }
}

TEST_F(PlayTileGridTest, ALineAppliesItsHiddenCellsElevenUpdatesApart)
{
    // High enough that the four mistakes made below never stop a line.
    gGridStats[5].mistakes = 10;
    PlayTileGrid* grid = MakeGrid(kRows);
    // Written straight into the table, so this solid cell is not taken off remainingSolid.
    grid->revealed[1][3] = 1; // already revealed: skipped without a gap
    Line(grid, 0, 3, 4, 3); // row 3: 1 1 0 1 1, brushed
    // After the release lineStart rests on the last cell of the line, not on the pressed one.
    EXPECT_EQ(grid->lineStart, (CellPoint{4, 3}));
    EXPECT_EQ(grid->action, 0);
    EXPECT_EQ(Delay(grid->cellAnimations[0][3]), "0");
    EXPECT_EQ(Delay(grid->cellAnimations[1][3]), "none");
    // The skipped cell used up no step, so this one waits 11 updates and not 22.
    EXPECT_EQ(Delay(grid->cellAnimations[2][3]), "11");
    EXPECT_EQ(Delay(grid->cellAnimations[3][3]), "22");
    EXPECT_EQ(Delay(grid->cellAnimations[4][3]), "33");
    // Cells 0, 3 and 4 were found here; cell 1 was opened by hand and is still in the count.
    EXPECT_EQ(grid->remainingSolid, 11 - 3);
    EXPECT_EQ(grid->mistakes, 1); // the hole at (2, 3)
    EXPECT_EQ(grid->cellAnimations[2][3]->definition->name, L"tile_invalid_hole");
    EXPECT_EQ(grid->cellAnimations[3][3]->definition->name, L"tile_solid");

    // Right to left, digging: the step runs backwards; a dug solid cell still counts as found.
    Line(grid, 4, 2, 0, 2, -1); // row 2: 1 0 1 0 1
    EXPECT_EQ(Delay(grid->cellAnimations[4][2]), "0");
    // Five hidden cells, with cell 4 first: cell 0 is the fifth and waits 4 * 11 = 44.
    EXPECT_EQ(Delay(grid->cellAnimations[0][2]), "44");
    EXPECT_EQ(grid->cellAnimations[3][2]->definition->name, L"tile_hole");
    EXPECT_EQ(grid->cellAnimations[2][2]->definition->name, L"tile_invalid_solid");
    // The three solid cells of row 2 lower the count as if brushed, and each is a mistake too: 1 +
    // 3 = 4.
    EXPECT_EQ(grid->remainingSolid, 11 - 6);
    EXPECT_EQ(grid->mistakes, 4);
}

TEST_F(PlayTileGridTest, TheLimitStopsTheLineAndTheGridAndOnlyTheFirstMistakeOfAProfileIsNoticed)
{
    gGridStats[5].mistakes = 2;
    PlayTileGrid* grid = MakeGrid(kRows);
    Line(grid, 0, 1, 4, 1); // row 1 is all holes: the second reaches the limit
    EXPECT_EQ(grid->mistakes, 2);
    EXPECT_EQ(grid->revealed[1][1], 1);
    // Cells past the one that reached the limit stay hidden, although the line covered them.
    EXPECT_EQ(grid->revealed[2][1], 0);
    EXPECT_EQ(grid->revealed[4][1], 0);
    EXPECT_TRUE(grid->disabled);
    // The notice comes from the first mistake, at (0, 1), and the stop from the second, at (1, 1).
    EXPECT_EQ(screen.log, (EventLog{"notice mistake menu", "stop input"}));
    EXPECT_TRUE(profile.madeMistake);
    grid->RemoveFromParent();

    // A later puzzle of the same profile: no notice; the limit never shows it either.
    screen.log.clear();
    // The line has three holes, so the limit is reached again, this time with madeMistake already
    // set.
    gGridStats[5].mistakes = 3;
    grid = MakeGrid(kRows);
    Line(grid, 0, 1, 2, 1);
    EXPECT_EQ(screen.log, (EventLog{"stop input"}));

    screen.log.clear();
    profile.madeMistake = false;
    // With a limit of 1 the first mistake is also the last, and reaching the limit takes
    // precedence over the notice.
    gGridStats[5].mistakes = 1;
    grid = MakeGrid(kRows);
    Line(grid, 0, 1, 0, 1);
    EXPECT_EQ(screen.log, (EventLog{"stop input"}));
    // The flag goes with the notice: as none was shown, it stays clear.
    EXPECT_FALSE(profile.madeMistake);
}

TEST_F(PlayTileGridTest, TheLastSolidCellStopsTheLine)
{
    PlayTileGrid* grid = MakeGrid({"00000", "00000", "01000", "00000", "00000"});
    Line(grid, 1, 0, 1, 4, -1); // digging down column 1: a hole, then the only solid cell
    // Digging the solid cell is a mistake and finds it at the same time, so the count reaches 0
    // with one mistake made. The holes dug above it are correct.
    EXPECT_EQ(grid->remainingSolid, 0);
    EXPECT_EQ(grid->mistakes, 1);
    EXPECT_EQ(grid->revealed[1][2], 1);
    EXPECT_EQ(grid->revealed[1][3], 0);
    EXPECT_TRUE(grid->disabled);
    // The solving cell is also the profile's first mistake, below the limit, so its notice
    // precedes the stop.
    EXPECT_EQ(screen.log, (EventLog{"notice mistake menu", "stop input"}));
}

TEST_F(PlayTileGridTest, ACluesLightsUpOnceItsRunIsEnclosedFromARevealedEnd)
{
    // Column 0 of ten: 3 1 (cells 0-2 and 5).
    std::vector<std::string> rows(10, "0000000000");
    for (int y : {0, 1, 2, 5})
        rows[y][0] = '1';
    PlayTileGrid* grid = MakeGrid(rows);
    // Reads the flags afresh at each call, in clue order: the 3 first, then the 1.
    auto satisfied = [&] {
        std::vector<bool> out;
        for (const Clue& c : grid->columnClues[0])
            out.push_back(c.satisfied);
        return out;
    };
    struct Step {
        const char* what;
        // Steps build on each other: cells opened in one stay open in the next.
        std::vector<int> cells; // revealed in this step
        std::vector<bool> expected;
    } steps[] = {
        {"top cells, run still open", {0, 1, 2}, {false, false}},
        {"the hole after the 3", {3}, {true, false}},
        {"the bottom holes", {9, 8, 7}, {true, false}},
        {"up to the hole below the 1", {6}, {true, false}},
        {"the 1 enclosed from the bottom", {5}, {true, true}},
    };
    for (const Step& step : steps) {
        // Opening cells in the table leaves UpdateClues as the one thing that can change a flag.
        for (int y : step.cells)
            grid->revealed[0][y] = 1;
        // One call with the step's last cell must judge the whole of column 0, not just that
        // cell's surroundings. By the last step the solid cells 0, 1, 2 and 5 are all open while
        // cell 4 is still hidden.
        grid->UpdateClues(0, step.cells.back());
        EXPECT_EQ(satisfied(), step.expected) << step.what;
    }

    // Every solid cell of a line revealed lights all its clues at once, holes hidden or not.
    PlayTileGrid* other = MakeGrid({"10000", "10000", "00000", "10000", "00000"});
    // Column 0 has the clues 2 and 1; its holes at 2 and 4 stay hidden.
    other->revealed[0][0] = other->revealed[0][1] = other->revealed[0][3] = 1;
    other->UpdateClues(0, 3);
    EXPECT_TRUE(other->columnClues[0][0].satisfied);
    EXPECT_TRUE(other->columnClues[0][1].satisfied);
    // The same call covers the row through the cell: row 3 has one solid cell, and it is open.
    EXPECT_TRUE(other->rowClues[3][0].satisfied);
}

TEST_F(PlayTileGridTest, CorrectCellsAndMistakesSendTrailsThatRaiseTheJarsOnArrival)
{
    auto* hints = new HintMeter(400, 300, 5, false);
    auto* mistakeJar = new MistakeMeter(5, hints);
    screen.AddWidget(hints);
    screen.AddWidget(mistakeJar);
    PlayTileGrid* grid = MakeGrid(kRows);
    // Must precede the line, since trails are sent to these jars as cells are applied.
    grid->SetTrailTargets(hints, mistakeJar);
    Line(grid, 0, 0, 3, 0); // 1 1 1 0: three trails to the hint jar; the hole's trail is empty
    EXPECT_EQ(grid->hintTrails.size(), 3u);
    EXPECT_TRUE(grid->mistakeTrails.empty()); // its empty script arrived at once
    // The jar has already risen by one step for the hole, while the hint jar waits for its three
    // trails.
    EXPECT_EQ(mistakeJar->target, mistakeJar->step);
    EXPECT_EQ(mistakeJar->shown, 1);
    EXPECT_EQ(hints->target, 0);
    // The trail's data: from the cell's centre on the screen to the top middle of the jar.
    const int id = *grid->hintTrails.begin();
    AnimationWidget* trail = nullptr;
    for (Widget* w : screen.widgets)
        if (w->serial == id)
            trail = dynamic_cast<AnimationWidget*>(w);
    ASSERT_NE(trail, nullptr);
    // 209 is the left edge of a grid of five and 15 is half a cell of 30: the centre of cell (0,
    // 0).
    EXPECT_EQ(trail->variables[L"source-x"], std::to_wstring(209 + 15));
    EXPECT_EQ(trail->variables[L"target-x"], std::to_wstring(static_cast<int>(hints->x) + hints->width / 2));
    EXPECT_EQ(trail->variables[L"target-y"], std::to_wstring(static_cast<int>(hints->y)));
    // Each leaves with its cell's delay, and the hole's mistake took the fourth place.
    std::vector<std::wstring> delays;
    for (Widget* w : screen.widgets)
        if (grid->hintTrails.count(w->serial))
            delays.push_back(dynamic_cast<AnimationWidget*>(w)->variables[L"delay"]);
    EXPECT_EQ(delays, (std::vector<std::wstring>{L"0", L"11", L"22"}));
    EXPECT_EQ(Delay(grid->cellAnimations[3][0]), "33");
    Steps(6);
    EXPECT_TRUE(grid->hintTrails.empty());
    EXPECT_EQ(hints->target, 3 * hints->step);

    // Without a HUD layer a trail cannot fly: it lands at once.
    screen.hasHud = false;
    // A solid cell: its step is added during the release, with no updates run.
    Line(grid, 0, 3, 0, 3);
    EXPECT_TRUE(grid->hintTrails.empty());
    EXPECT_EQ(hints->target, 4 * hints->step);
}

TEST_F(PlayTileGridTest, HintsChooseShuffledHiddenCellsThatRevealWhenTheirTrailsLand)
{
    PlayTileGrid* grid = MakeGrid(kRows);
    Line(grid, 0, 0, 0, 0); // the player found this one
    // Seeded right before the call, so nothing else draws from rand in between.
    std::srand(7);
    grid->RevealHint(600, 200, 4);
    std::vector<CellPoint> first;
    for (const auto& [id, cell] : grid->hintReveals)
        first.push_back(cell);
    ASSERT_EQ(first.size(), 4u);
    for (const CellPoint& c : first) {
        // A chosen cell is marked 3 in the solution. Hints pick among cells that still hold 1,
        // which keeps two hints from choosing the same one.
        EXPECT_EQ(grid->solution[c.x][c.y], 3);
        EXPECT_EQ(grid->revealed[c.x][c.y], 0) << "not revealed before the trail lands";
    }
    // The same seed of the runtime's rand gives the same choice.
    const CellColumns chosen = grid->solution;
    PlayTileGrid* again = MakeGrid(kRows);
    // The same cell has to be found first: the shuffle repeats only over the same candidates.
    Line(again, 0, 0, 0, 0);
    std::srand(7);
    again->RevealHint(600, 200, 4);
    EXPECT_EQ(again->solution, chosen);

    // More than remain: only the six left; a second hint never takes a chosen cell.
    grid->RevealHint(600, 200, 50);
    // 11 solid cells less 1 found and 4 chosen leave 6, so the request for 50 adds 6 to the 4
    // under way.
    EXPECT_EQ(grid->hintReveals.size(), 10u);
    for (int x = 0; x < 5; ++x) {
        for (int y = 0; y < 5; ++y) {
            if (!grid->revealed[x][y]) {
                EXPECT_NE(grid->solution[x][y], 1) << x << "," << y;
            }
        }
    }
    grid->RevealHint(600, 200, 3);
    EXPECT_EQ(grid->hintReveals.size(), 10u);

    // The player reveals one hint cell before its trail lands: no second count.
    const CellPoint taken = first[0];
    grid->OnMouseDown(Centre(taken.x), Centre(taken.y), 1);
    grid->OnMouseRelease(Centre(taken.x), Centre(taken.y));
    // The mark 3 still counts as solid for the player: brushing it lowers the count and is no
    // mistake.
    EXPECT_EQ(grid->remainingSolid, 11 - 1 - 1);
    // Six updates for the trails, as elsewhere in these tests, and 11 more for each of the ten
    // chosen cells: 116.
    Steps(6 + 11 * 10);
    EXPECT_TRUE(grid->hintReveals.empty());
    // The trail to the cell the player took lands as well but must not count it again, or this
    // would end at -1.
    EXPECT_EQ(grid->remainingSolid, 0);
    EXPECT_EQ(grid->mistakes, 0);
    EXPECT_EQ(grid->cellAnimations[first[1].x][first[1].y]->definition->name, L"tile_solid");
    // One stop, from the solved grid. The second grid was given four hints after its one found
    // cell, so six of its cells are still missing.
    EXPECT_EQ(screen.log, (EventLog{"stop input"}));
}

TEST_F(PlayTileGridTest, AHintThatSolvesThePuzzleDuringADragEndsTheLine)
{
    // The limit of 3 would be reached by brushing the row's holes: a lost puzzle after the solve.
    PlayTileGrid* grid = MakeGrid({"00000", "00000", "01000", "00000", "00000"});
    grid->OnMouseDown(Centre(0), Centre(0), 1);
    grid->OnMouseDrag(Centre(4), Centre(0));
    grid->RevealHint(600, 200, 1);
    Steps(6); // the trail lands on the only solid cell while the button is held
    ASSERT_EQ(grid->remainingSolid, 0);
    EXPECT_TRUE(grid->disabled);
    // Solving clears the action while the button is still down, so the later release has no line
    // to apply.
    EXPECT_EQ(grid->action, 0);
    grid->OnMouseRelease(Centre(4), Centre(0));
    EXPECT_EQ(grid->mistakes, 0);
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(grid->revealed[x][0], 0) << x;
    EXPECT_EQ(screen.log, (EventLog{"stop input"}));

    // A line held over a grid that play ended meanwhile applies nothing either.
    PlayTileGrid* ended = MakeGrid(kRows);
    ended->OnMouseDown(Centre(0), Centre(0), 1);
    ended->OnMouseDrag(Centre(0), Centre(4));
    // Column 0 would have given cells of both kinds, so an unchanged table proves that the release
    // did nothing.
    ended->SetDisabled(true);
    ended->OnMouseRelease(Centre(0), Centre(4));
    EXPECT_EQ(ended->revealed, CellColumns(5, std::vector<int32_t>(5, 0)));
    EXPECT_EQ(ended->action, 0);
}

TEST_F(PlayTileGridTest, TheGridIsLostOnlyOnceTheLastMistakeHasFilledTheJar)
{
    // Gives the trail a pause of 3, so it stays in flight long enough to observe; without a
    // definition it would land at once.
    gAnimationDefinitions.Set(L"incorrectly_revealed_hole",
                              AnimationDefinition{L"incorrectly_revealed_hole", {Statement(L"pause", {{L"time", L"3"}})}});
    gGridStats[5].mistakes = 1;
    auto* hints = new HintMeter(400, 300, 5, false);
    auto* mistakeJar = new MistakeMeter(5, hints);
    screen.AddWidget(hints);
    screen.AddWidget(mistakeJar);
    PlayTileGrid* grid = MakeGrid(kRows);
    EXPECT_FALSE(grid->IsLost()) << "no mistake yet";
    grid->SetTrailTargets(hints, mistakeJar);
    Line(grid, 0, 1, 0, 1);
    EXPECT_EQ(grid->mistakes, 1);
    EXPECT_FALSE(grid->IsLost()) << "the trail is in flight";
    // The pause and one more update for the trail to finish.
    Steps(4);
    EXPECT_TRUE(grid->mistakeTrails.empty());
    EXPECT_FALSE(grid->IsLost()) << "the jar is filling";
    // Long enough to fill the jar even from empty to full.
    Steps(mistakeJar->fillSpeed * mistakeJar->full + 1);
    EXPECT_TRUE(grid->IsLost());
    // With the jar gone the answer can come only from what the grid remembered.
    grid->SetTrailTargets(nullptr, nullptr);
    EXPECT_TRUE(grid->IsLost()) << "latched";

    PlayTileGrid* noJar = MakeGrid(kRows);
    // The limit of 1 still applies, so this grid has used up its mistakes too.
    Line(noJar, 0, 1, 0, 1);
    EXPECT_FALSE(noJar->IsLost()) << "never lost without a mistake jar";
}

TEST_F(PlayTileGridTest, AGridOverAPuzzleTheTablesDoNotHoldIsEmptyAndTakesNoInput)
{
    SetFixturePuzzle(kRows);
    // Mode, set and puzzle: each case moves one index away from the fixture's puzzle at 0, 0, 0.
    // The first element names its type so that the plain braces after it convert.
    for (auto [mode, set, puzzle] : {std::tuple{0, 1, 0}, {0, 0, 1}, {1, 0, 0}, {0, -1, 0}}) {
        auto* grid = new PlayTileGrid(mode, set, puzzle);
        grid->host = &screen;
        screen.AddWidget(grid);
        // Enabled on purpose: input must be refused because the grid is empty, not because it is
        // disabled.
        grid->SetDisabled(false);
        EXPECT_EQ(grid->GetSize(), 0);
        EXPECT_EQ(grid->remainingSolid, 0);
        DragLine(grid, 0, 0, 2, 0);
        EXPECT_EQ(grid->action, 0);
        EXPECT_EQ(grid->mistakes, 0);
        grid->RemoveFromParent();
    }
}

TEST_F(PlayTileGridTest, TheCursorFollowsTheActionAndTheTool)
{
    PlayTileGrid* grid = MakeGrid(kRows);
    auto* brush = new AnimationWidget(L"brush", 0, 0, true);
    auto* shovel = new AnimationWidget(L"shovel", 0, 0, true);
    screen.AddWidget(brush);
    screen.AddWidget(shovel);
    // The order matters: index 0 is the brush and 1 the shovel, as the cases' cursor column
    // assumes.
    grid->cursorWidgets = {brush, shovel};
    app->customCursors = 1;
    struct Case {
        const char* what;
        bool over, shovelTool;
        int action;
        int cursor; // 0 brush, 1 shovel, -1 none
    } cases[] = {
        {"over, idle, brush", true, false, 0, 0},
        {"over, idle, shovel", true, true, 0, 1},
        {"over, digging with the brush selected", true, false, 2, 1},
        {"over, brushing with the shovel selected", true, true, 1, 0},
        {"not over", false, true, 0, -1},
    };
    for (const Case& c : cases) {
        grid->mouseOver = c.over;
        grid->shovelSelected = c.shovelTool;
        grid->action = c.action;
        grid->UpdateCursor();
        // An action in progress outranks the selected tool, and the tool decides only while the
        // action is 0.
        EXPECT_EQ(grid->ChosenCursor(), c.cursor < 0 ? nullptr : grid->cursorWidgets[c.cursor]) << c.what;
        // The application's number is 11 whenever either widget is chosen and 0 when none is.
        EXPECT_EQ(app->cursorNumber, c.cursor < 0 ? 0 : 11) << c.what;
    }
    app->customCursors = 0;
    // The last case left the mouse outside; back over the grid, only the switched-off setting can
    // explain a missing cursor.
    grid->mouseOver = true;
    grid->UpdateCursor();
    EXPECT_EQ(grid->ChosenCursor(), nullptr) << "custom cursors off";
    EXPECT_EQ(app->cursorNumber, 0);
}

} // namespace
