/*
 * Writes small XML files, constructs the readers PuzzleStats, GameStats and SetStats on them, and
 * checks what ends up in the shared globals such as gPuzzles, gSets and gGridStats. Constructing a
 * reader is what runs it, so files, images, constants and music numbers have to be in place before
 * the declaration of the reader that uses them. GameStats comes after PuzzleStats, because it also
 * drops puzzles already loaded whose grid size has no rules. Refusals show up twice, as a count in
 * the reader's refused member and as text in debug, and the tests compare both with what was kept.
 */
#include "game/data/GameStats.h"
#include "game/data/PuzzleStats.h"
#include "game/data/SetStats.h"
#include "graphics/Image.h"
#include "tests/game/data/GameDataFixture.h"

#include <memory>

using gamedatatest::GameDataTest;

namespace {

// A puzzles.xml of one main set holding the given puzzle elements.
std::string OneSet(const std::string& puzzles)
{
    // The text is inserted as it stands, so a caller can pass a broken element. The closing tags
    // still follow it, which is why cases needing a file that simply stops write their own outer
    // elements.
    return "<game><mode><set>" + puzzles + "</set></mode></game>";
}

// A diagonal of five rows by five columns, which passes the grid checks; the refusal cases below
// each spoil one aspect of it or of the art.
const char* kSquare5 = "<grid>10000 01000 00100 00010 00001</grid>";
// Each cel takes two characters, so a row of five cels is a word of ten. The letter pairs on the
// diagonal run from AA, value 0, to AE, value 4.
const char* kArt5 = "<art>AA00000000 00AB000000 0000AC0000 000000AD00 00000000AE</art>";

} // namespace

TEST_F(GameDataTest, ReadsPuzzlesSetsAndGridRules)
{
    UseFixture("puzzles.xml");
    UseFixture("sets.xml");
    UseFixture("game.xml");
    // Set before SetStats is constructed, since track names are turned into numbers while sets.xml
    // is read. A value other than 0 keeps this known track distinct from an unknown one.
    gMusic[L"theme_b"] = 7;
    PuzzleStats puzzles;
    GameStats rules;
    SetStats sets;

    EXPECT_TRUE(gPuzzleFileLoaded);
    EXPECT_EQ(puzzles.refused + rules.refused, 0) << debug;
    // The first index is the mode, the second the set and the third the puzzle. These sizes use
    // ASSERT, which leaves the test on failure, because the indexing below would otherwise run
    // past the end.
    ASSERT_EQ(gPuzzles[0].size(), 2u);
    ASSERT_EQ(gPuzzles[0][0].size(), 2u);
    ASSERT_EQ(gPuzzles[1].size(), 1u);
    const PuzzleRecord& cup = gPuzzles[0][0][0];
    EXPECT_EQ(cup.name, L"cup");
    EXPECT_EQ(cup.difficulty, 2);
    EXPECT_EQ(cup.steps, 14);
    EXPECT_TRUE(cup.tested);
    // Rows given over two lines: the reader delivers the line break as one space.
    EXPECT_EQ(cup.solution[0], (std::vector<int32_t>{1, 0, 0, 0, 1}));
    EXPECT_EQ(cup.solution[2], (std::vector<int32_t>{0, 0, 1, 0, 0}));
    EXPECT_EQ(cup.art[0], (std::vector<int32_t>{0, -1, -1, -1, 28}));
    EXPECT_EQ(cup.art[4], (std::vector<int32_t>{1, -1, -1, -1, 29}));
    const PuzzleRecord& bell = gPuzzles[0][0][1];
    EXPECT_EQ(bell.difficulty, 3);
    EXPECT_EQ(bell.steps, 0);
    EXPECT_FALSE(bell.tested);
    const PuzzleRecord& key = gPuzzles[0][1][0];
    EXPECT_TRUE(key.tested);
    // A negative step count is kept as it is, and the puzzle still counts as tested; bell above,
    // with 0 steps, does not.
    EXPECT_EQ(key.steps, -2);
    EXPECT_EQ(key.difficulty, 0); // missing: 0, not the fresh record's 1
    const PuzzleRecord& ring = gPuzzles[1][0][0];
    ASSERT_EQ(ring.solution.size(), 10u);
    EXPECT_EQ(ring.solution[5], (std::vector<int32_t>{1, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(ring.art[9][1], 19);

    ASSERT_EQ(gSets[0].size(), 2u);
    ASSERT_EQ(gSets[1].size(), 1u);
    EXPECT_EQ(gSets[0][0].name, L"north");
    EXPECT_EQ(gSets[0][0].x, 120);
    EXPECT_EQ(gSets[0][0].y, 26);
    EXPECT_EQ(gSets[0][1].x, -30);
    EXPECT_EQ(gSets[0][0].music, (std::vector<int32_t>{0, 7})); // an unknown track is entered as 0
    EXPECT_TRUE(gMusic.Contains(L"theme_a"));
    EXPECT_TRUE(gSets[0][1].music.empty());
    EXPECT_EQ(gSets[1][0].name, L"extra1");
    EXPECT_EQ(gSets[1][0].music, (std::vector<int32_t>{7}));

    ASSERT_EQ(gGridStats.size(), 2u);
    EXPECT_EQ(gGridStats[5].hints, 5);
    EXPECT_EQ(gGridStats[5].hintReward, 1);
    EXPECT_EQ(gGridStats[5].mistakes, 3);
    // A later entry of a size replaces the earlier one.
    EXPECT_EQ(gGridStats[10].hints, 9);
    EXPECT_EQ(gGridStats[10].hintReward, 3);
    EXPECT_EQ(gGridStats[10].mistakes, 5);
}

TEST_F(GameDataTest, MissingAndDamagedFiles)
{
    {
        // No data file has been written yet. The readers can go out of scope at once because their
        // results are held in globals, which are checked after the block.
        PuzzleStats puzzles;
        GameStats rules;
        SetStats sets;
    }
    EXPECT_FALSE(gPuzzleFileLoaded);
    EXPECT_TRUE(gPuzzles[0].empty() && gSets[0].empty() && gGridStats.empty());

    // What came before the fault stays; the file does not count as loaded.
    WriteProperties("puzzles.xml", OneSet(std::string("<puzzle name=\"a\">") + kSquare5 + kArt5 + "</puzzle><puzzle"));
    // The second puzzle tag is never closed and runs into the closing set tag added by OneSet, so
    // the XML breaks there. Puzzle "a" had already ended and remains the only one in its set.
    PuzzleStats puzzles;
    EXPECT_FALSE(gPuzzleFileLoaded);
    ASSERT_EQ(gPuzzles[0].size(), 1u);
    EXPECT_EQ(gPuzzles[0][0].size(), 1u);
}

TEST_F(GameDataTest, UnplayablePuzzlesAreRefusedWithADebugLine)
{
    // A 10-cell sheet with two shades: art values up to 19 fit.
    std::unique_ptr<Image> sheet(new Image());
    sheet->Create(50, 20);
    sheet->numCols = 5;
    sheet->numRows = 2;
    // The unique_ptr keeps ownership and gImages gets just the raw pointer, so the sheet has to
    // outlive every read made in the loop below.
    gImages[L"ArtTiles"] = sheet.get();
    // 10 cells times 2 shades give 20 values, 0 to 19. Counting the second letter from A as 0, AT
    // is 19 and is kept, while AU is 20 and is refused.
    gIntConstants[L"shades"] = 2;

    // Each refused puzzle is expected to give the reason named here even where other parts
    // disagree too: without a grid, the five rows of art do not match either, yet the line looked
    // for is the one about 0 columns.
    struct Case {
        const char* name;
        std::string puzzle;
        const char* line; // part of the debug line, or null for a puzzle that is kept
    } cases[] = {
        {"a sound puzzle", std::string(kSquare5) + kArt5, nullptr},
        {"the last cel of the sheet",
         std::string(kSquare5) + "<art>AT00000000 00AB000000 0000AC0000 000000AD00 00000000AE</art>", nullptr},
        {"grid of 4", "<grid>1000 0100 0010 0001</grid><art>AA000000 00AA0000 0000AA00 000000AA</art>",
         "a grid of 4 columns"},
        {"no grid", kArt5, "a grid of 0 columns"},
        {"ragged rows", std::string("<grid>10000 01000 00100 00010 0000</grid>") + kArt5, "not square"},
        {"more rows than columns", std::string("<grid>10000 01000 00100 00010 00001 11111</grid>") + kArt5,
         "not square"},
        {"a '2' in the grid", std::string("<grid>10000 01000 00120 00010 00001</grid>") + kArt5,
         "other than '0' and '1'"},
        {"art of four rows", std::string(kSquare5) + "<art>AA00000000 00AB000000 0000AC0000 000000AD00</art>",
         "art of another size"},
        {"no art", kSquare5, "art of another size"},
        {"odd art word", std::string(kSquare5) + "<art>AA00000000 00AB00000 0000AC0000 000000AD00 00000000AE</art>",
         "odd length"},
        {"a cel past the sheet", std::string(kSquare5) + "<art>AU00000000 00AB000000 0000AC0000 000000AD00 00000000AE</art>",
         "past the end of the sheet"},
    };
    for (const Case& c : cases) {
        Reset();
        // Every case names its puzzle "p", so a line left from an earlier case could satisfy the
        // searches below.
        debug.clear();
        // Sheet and shade count are entered again after Reset and before the reader is
        // constructed, as the range check on art values depends on both.
        gImages[L"ArtTiles"] = sheet.get();
        gIntConstants[L"shades"] = 2;
        // A sound puzzle follows the one under test, to show that a refusal removes that puzzle
        // alone and reading goes on. "next" then moves up to index 0.
        WriteProperties("puzzles.xml", OneSet("<puzzle name=\"p\">" + c.puzzle + "</puzzle><puzzle name=\"next\">" +
                                              kSquare5 + kArt5 + "</puzzle>"));
        PuzzleStats puzzles;
        ASSERT_EQ(gPuzzles[0].size(), 1u) << c.name;
        const PuzzleSet& set = gPuzzles[0][0];
        // The null check also protects the search further down, as std::string::find must not be
        // given a null pointer.
        if (!c.line) {
            EXPECT_EQ(set.size(), 2u) << c.name << ": " << debug;
            EXPECT_EQ(puzzles.refused, 0) << c.name;
            continue;
        }
        ASSERT_EQ(set.size(), 1u) << c.name;
        EXPECT_EQ(set[0].name, L"next") << c.name;
        EXPECT_EQ(puzzles.refused, 1) << c.name;
        EXPECT_NE(debug.find("'p'"), std::string::npos) << c.name << ": " << debug;
        EXPECT_NE(debug.find(c.line), std::string::npos) << c.name << ": " << debug;
    }
}

TEST_F(GameDataTest, PuzzlesThatNeverEndAreCheckedOnceTheFileIsRead)
{
    const std::string sound = std::string("<puzzle name=\"sound\">") + kSquare5 + kArt5 + "</puzzle>";
    // The first two files stop without closing tags, so no end tag ever triggers a check of "cut".
    // With two rows of five columns it is refused; with complete rows and art it is kept. In the
    // nested case "outer" has two rows before "sound" opens, and the three rows and art after it
    // neither complete "outer" nor spoil "sound".
    struct Case {
        const char* name;
        std::string file;
        std::vector<std::wstring> kept;
        const char* refusedName; // in the debug line, or null
    } cases[] = {
        {"cut inside a puzzle's rows", "<game><mode><set>" + sound + "<puzzle name=\"cut\"><grid>10000 01000</grid>",
         {L"sound"}, "'cut'"},
        {"cut after a whole puzzle's art", "<game><mode><set>" + sound + "<puzzle name=\"cut\">" + kSquare5 + kArt5,
         {L"sound", L"cut"}, nullptr},
        {"a puzzle inside a puzzle",
         OneSet("<puzzle name=\"outer\"><grid>10000 01000</grid>" + sound + "<grid>00100 00010 00001</grid>" + kArt5 +
                "</puzzle>"),
         {L"sound"}, "'outer'"},
    };
    for (const Case& c : cases) {
        Reset();
        debug.clear();
        WriteProperties("puzzles.xml", c.file);
        PuzzleStats puzzles;
        ASSERT_EQ(gPuzzles[0].size(), 1u) << c.name;
        std::vector<std::wstring> kept;
        for (const PuzzleRecord& puzzle : gPuzzles[0][0]) {
            kept.push_back(puzzle.name);
            // Validating again whatever was kept shows that no unfinished puzzle slipped through
            // under an expected name.
            EXPECT_EQ(ValidatePuzzle(puzzle), L"") << c.name;
        }
        EXPECT_EQ(kept, c.kept) << c.name;
        EXPECT_EQ(puzzles.refused, c.refusedName ? 1 : 0) << c.name;
        if (c.refusedName) {
            EXPECT_NE(debug.find(c.refusedName), std::string::npos) << c.name << ": " << debug;
        }
    }
}

TEST_F(GameDataTest, GridRulesBelowOneAndSizesWithoutRulesAreRefused)
{
    const std::string square10 = "<grid>" + std::string(10, '1');
    std::string rows10, art10;
    // Builds ten words separated by single spaces, with none in front of the first. An art row has
    // 20 characters because each of its ten cels takes two, and a sheet of nothing but 00 cels
    // still matches the grid in size.
    for (int i = 0; i < 10; ++i) {
        rows10 += std::string(i ? " " : "") + std::string(10, '1');
        art10 += std::string(i ? " " : "") + std::string(20, '0');
    }
    WriteProperties("puzzles.xml",
                    OneSet(std::string("<puzzle name=\"five\">") + kSquare5 + kArt5 + "</puzzle><puzzle name=\"ten\"><grid>" +
                           rows10 + "</grid><art>" + art10 + "</art></puzzle><puzzle name=\"five again\">" + kSquare5 +
                           kArt5 + "</puzzle>"));
    WriteProperties("game.xml", "<game><grid size=\"5\" hints=\"5\" hint-reward=\"1\" mistakes=\"3\"/>"
                                "<grid size=\"10\" hints=\"8\" hint-reward=\"2\" mistakes=\"0\"/>"
                                "<grid size=\"15\" hints=\"8\" mistakes=\"2\"/>"
                                "<grid size=\"5\" hints=\"-1\" hint-reward=\"1\" mistakes=\"3\"/></game>");
    PuzzleStats puzzles;
    // All three puzzles are sound in themselves, so "ten" is still present here. It goes only when
    // GameStats finds no accepted rules for its size.
    ASSERT_EQ(gPuzzles[0][0].size(), 3u);
    GameStats rules;
    // The entries refused are size 10 for mistakes of 0, size 15 for its absent hint-reward and
    // the second size 5 for hints of -1. The puzzle is "ten", left without rules by the first of
    // these.
    EXPECT_EQ(rules.refused, 4); // three entries, one puzzle
    ASSERT_EQ(gGridStats.size(), 1u);
    EXPECT_EQ(gGridStats[5].hints, 5); // a refused entry does not replace a sound one
    ASSERT_EQ(gPuzzles[0][0].size(), 2u);
    EXPECT_EQ(gPuzzles[0][0][0].name, L"five");
    // "five again" moves from index 2 to 1 once "ten" is removed, so the order of the remaining
    // puzzles is preserved.
    EXPECT_EQ(gPuzzles[0][0][1].name, L"five again");
    EXPECT_NE(debug.find("grid size 10 refused"), std::string::npos) << debug;
    EXPECT_NE(debug.find("'ten' (mode 0, set 0) refused: no rules for grid size 10"), std::string::npos) << debug;
}

TEST_F(GameDataTest, ElementsWithoutTheirParentAreIgnored)
{
    const std::string puzzle = std::string("<puzzle name=\"p\">") + kSquare5 + kArt5 + "</puzzle>";
    WriteProperties("puzzles.xml", "<game>" + puzzle +                       // before any mode
                                       "<set/>" +                            // before any mode
                                       "<mode>" + puzzle +                   // before any set
                                       "<set>" + puzzle + "</set></mode>"   // kept
                                       "<mode><set>" + puzzle + puzzle + "</set></mode>"
                                       "<mode><set>" + puzzle + "</set></mode>" // a third mode
                                       "</game>");
    WriteProperties("sets.xml", "<sets><music name=\"theme_a\"/><set name=\"early\"/>"
                                "<mode><music name=\"theme_a\"/><set name=\"a\"><music name=\"theme_b\"/></set></mode>"
                                "<mode><set name=\"b\"/></mode>"
                                "<mode><set name=\"c\"><music name=\"theme_a\"/></set></mode></sets>");
    // The two tracks get different numbers so that the check on set "a" can tell them apart: the
    // theme_a element before that set must leave no 3 in its list, which holds just the 4 of
    // theme_b.
    gMusic[L"theme_a"] = 3;
    gMusic[L"theme_b"] = 4;
    PuzzleStats puzzles;
    SetStats sets;
    ASSERT_EQ(gPuzzles[0].size(), 1u);
    EXPECT_EQ(gPuzzles[0][0].size(), 1u);
    // One set with two puzzles is the content of the second mode alone. Had the third mode been
    // added to it, there would be two sets here.
    ASSERT_EQ(gPuzzles[1].size(), 1u);
    EXPECT_EQ(gPuzzles[1][0].size(), 2u);
    ASSERT_EQ(gSets[0].size(), 1u);
    EXPECT_EQ(gSets[0][0].name, L"a");
    EXPECT_EQ(gSets[0][0].music, (std::vector<int32_t>{4}));
    ASSERT_EQ(gSets[1].size(), 1u);
    EXPECT_EQ(gSets[1][0].name, L"b");
}

TEST_F(GameDataTest, ASecondGridElementContinuesTheSolution)
{
    WriteProperties("puzzles.xml", OneSet("<puzzle name=\"p\"><grid>10000 01000</grid><grid>00100 00010 00001</grid>" +
                                          std::string(kArt5) + "</puzzle>"));
    PuzzleStats puzzles;
    ASSERT_EQ(gPuzzles[0][0].size(), 1u) << debug;
    // Row 4 is the last row of the second grid element, after two rows from the first and two more
    // from the second. Starting afresh at the second element would leave three rows of five
    // columns, which is not square.
    EXPECT_EQ(gPuzzles[0][0][0].solution[4], (std::vector<int32_t>{0, 0, 0, 0, 1}));
}

TEST_F(GameDataTest, PuzzleNamesPastTheListAreEmpty)
{
    gPuzzleNames[L"north"] = SetNames{L"north", {L"Cup", L"Bell"}};
    // The list has two names, so 0 and 1 are the valid indexes. The calls below try the first
    // index past the end, one before the start, and a set that has no entry in gPuzzleNames.
    EXPECT_EQ(GetPuzzleName(L"north", 1), L"Bell");
    EXPECT_EQ(GetPuzzleName(L"north", 2), L"");
    EXPECT_EQ(GetPuzzleName(L"north", -1), L"");
    EXPECT_EQ(GetPuzzleName(L"south", 0), L"");
}
