/*
 * Runs the whole load once against fixture files, then reads the bundled content without the
 * loader. LoadGameData fills the game's global tables in a fixed order and reports each step
 * through advanceStep, so a hook that logs the table sizes shows what was ready at each point.
 * Profiles come after puzzles because a profile's progress is sized from the puzzle sets already
 * read.
 */
#include "game/data/GameDataLoader.h"
#include "game/data/GameStats.h"
#include "game/data/SetStats.h"
#include "graphics/Image.h"
#include "tests/game/data/GameDataFixture.h"

#include <memory>
#include <string>
#include <vector>

using gamedatatest::GameDataTest;

TEST_F(GameDataTest, SixLoadingStepsInTheOrderTheDataNeeds)
{
    UseFixture("puzzles.xml");
    UseFixture("sets.xml");
    UseFixture("game.xml");
    ASSERT_TRUE(ovltest::WriteFile(ProfilesPath(), "<profiles selected=\"1\"><profile name=\"a\"/><profile name=\"b\"/>"
                                                   "</profiles>"));
    std::unique_ptr<Image> sheet(new Image());
    sheet->Create(32, 8);
    sheet->numCols = 8; // 16 cels in 2 shades: the fixture's art values up to 31 fit
    sheet->numRows = 2;
    // The table gets a plain pointer; the test keeps ownership, so the sheet has to outlive the
    // load.
    gImages[L"ArtTiles"] = sheet.get();
    gIntConstants[L"shades"] = 2;

    // What each step has filled when it is counted.
    std::vector<std::string> steps;
    GameDataLoadingHooks hooks;
    hooks.advanceStep = [&steps]() {
        steps.push_back(std::to_string(gPuzzles[0].size()) + " puzzles sets, " + std::to_string(gGridStats.size()) +
                        " rules, " + std::to_string(gSets[0].size()) + " sets, " + std::to_string(gProfiles.size()) +
                        " slots, " + std::to_string(gPuzzleNames.size()) + " names, " +
                        std::to_string(gArtShadeImages.size()) + " shades");
    };
    // Stands in for the text loader: the name it adds turns the next count from 0 to 1, which
    // shows that the hook ran before the fifth step was reported.
    hooks.loadLocalization = [&steps]() {
        steps.push_back("localization");
        gPuzzleNames[L"north"].name = L"north";
    };
    LoadGameData(hooks);
    EXPECT_EQ(steps, (std::vector<std::string>{
                         "2 puzzles sets, 0 rules, 0 sets, 0 slots, 0 names, 0 shades",
                         "2 puzzles sets, 2 rules, 0 sets, 0 slots, 0 names, 0 shades",
                         "2 puzzles sets, 2 rules, 2 sets, 0 slots, 0 names, 0 shades",
                         "2 puzzles sets, 2 rules, 2 sets, 8 slots, 0 names, 0 shades",
                         "localization",
                         "2 puzzles sets, 2 rules, 2 sets, 8 slots, 1 names, 0 shades",
                         "2 puzzles sets, 2 rules, 2 sets, 8 slots, 1 names, 2 shades",
                     }));
    // Seven entries are logged, one of them by the localization hook, which leaves six counted
    // steps.
    EXPECT_EQ(static_cast<int>(steps.size()) - 1, kGameDataLoadingSteps);
    EXPECT_EQ(gPuzzles[0][0].size(), 2u) << debug;
    // The stored profile is selected, its state sized from the puzzles read first.
    ASSERT_NE(gCurrentProfileState, nullptr);
    // The file holds two players and selects index 1; free slots make up the eight counted above.
    EXPECT_EQ(gProfiles[1].name, L"b");
    EXPECT_EQ(host.playerName, L"b");
    ASSERT_EQ(gCurrentProfileState->progress[0].size(), 2u);
    EXPECT_EQ(gCurrentProfileState->progress[0][0].puzzles.size(), 2u);
    EXPECT_EQ(gCurrentProfileState->progress[1][0].puzzles.size(), 1u);
}

// The bundled content: every puzzle is playable and the two files list the same sets.
TEST_F(GameDataTest, NoBundledPuzzleIsRefused)
{
    for (const char* name : {"puzzles.xml", "game.xml", "sets.xml"}) {
        const std::string path = ovltest::SourcePath(std::string("content/properties/") + name);
        if (!ovltest::FileExists(path))
            GTEST_SKIP() << "no bundled " << name << " yet";
        WriteProperties(name, ovltest::ReadFile(path));
    }
    // The constructors read the files into the global tables, so the checks below look at the
    // globals and take just the refused counts from the objects.
    PuzzleStats puzzles;
    GameStats rules;
    SetStats sets;
    EXPECT_TRUE(gPuzzleFileLoaded);
    EXPECT_EQ(puzzles.refused + rules.refused, 0) << debug;
    for (int mode = 0; mode < kModeCount; ++mode) {
        // Two empty tables would pass the size comparison below as 0 == 0, so emptiness is ruled
        // out first.
        EXPECT_FALSE(gPuzzles[static_cast<size_t>(mode)].empty()) << mode;
        EXPECT_EQ(gPuzzles[static_cast<size_t>(mode)].size(), gSets[static_cast<size_t>(mode)].size()) << mode;
    }
}
