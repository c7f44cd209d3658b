/*
 * Checks that reading localization.xml sorts its content into two global tables: puzzle names go
 * to gPuzzleNames under the set element around them, other texts to gLocalizedTexts. The reader
 * does its work in the constructor, so a temporary object is enough and the tables outlive it.
 * GetPuzzleName then finds a name by set and index.
 */
#include "game/data/MyLocalization.h"
#include "tests/game/data/GameDataFixture.h"

#include <string>
#include <vector>

using gamedatatest::GameDataTest;

namespace {

class LocalizationFileTest : public GameDataTest {
protected:
    void TearDown() override
    {
        // Cleared on top of what the base teardown resets, so these texts do not reach a later
        // test.
        gLocalizedTexts.Clear();
        GameDataTest::TearDown();
    }
};

} // namespace

TEST_F(LocalizationFileTest, PuzzleNamesGoToTheirSetAndEveryOtherTextToTheEngine)
{
    WriteProperties("localization.xml",
                    "<localization>"
                    "<id tag=\"paused\" value=\"Paused\"/>"
                    "<puzzle>Stray</puzzle>" // before any set: no set to hold it
                    "<set name=\"north\"><puzzle>Owl</puzzle><puzzle>Snow[br]Fox</puzzle></set>"
                    "<credits>Made[br]by us</credits>"
                    "<set name=\"south\"><puzzle>Crab</puzzle></set>"
                    "<set name=\"quiet\"/>"
                    "<set name=\"north\"><puzzle>Elk</puzzle></set>"
                    "</localization>");
    { MyLocalization texts; }

    // Four set elements give three entries, since the second north continues the first. The count
    // comes before the subscripts below because a subscript adds a missing key.
    ASSERT_EQ(gPuzzleNames.size(), 3u);
    for (const auto& [key, names] : gPuzzleNames)
        EXPECT_EQ(names.name, key);
    EXPECT_EQ(gPuzzleNames[L"north"].puzzleNames, (std::vector<std::wstring>{L"Owl", L"Snow\nFox", L"Elk"}));
    EXPECT_EQ(gPuzzleNames[L"south"].puzzleNames, (std::vector<std::wstring>{L"Crab"}));
    EXPECT_TRUE(gPuzzleNames[L"quiet"].puzzleNames.empty());

    struct Case {
        const wchar_t* set;
        int puzzle;
        const wchar_t* name;
    };
    // north holds three names at 0 to 2, so 3 is the first index past its end. That index, a set
    // without names and an unknown set all give an empty name.
    const Case cases[] = {
        {L"north", 0, L"Owl"}, {L"north", 1, L"Snow\nFox"}, {L"north", 3, L""}, {L"south", 0, L"Crab"},
        {L"south", 1, L""},    {L"quiet", 0, L""},          {L"west", 0, L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetPuzzleName(c.set, c.puzzle), c.name) << c.set << " " << c.puzzle;

    EXPECT_EQ(gLocalizedTexts[L"paused"], L"Paused");
    EXPECT_EQ(gLocalizedTexts[L"credits"], L"Made\nby us");
    // The stray name went nowhere: not under the element's name, not under the empty one.
    EXPECT_FALSE(gLocalizedTexts.Contains(L"puzzle"));
    EXPECT_FALSE(gLocalizedTexts.Contains(L""));
    EXPECT_FALSE(gLocalizedTexts.Contains(L"set"));
}
