// The extra-set list: its buttons once the script is done (two columns, up to the first locked
// set), the texts of a hovered set drawn on top, and where its buttons lead.
#include "game/menus/SelectSetMenu.h"

#include "graphics/Graphics.h"
#include "sound/MusicInterface.h"
#include "tests/game/menus/FrontMenusFixture.h"
#include "tests/graphics/FixedWidthTestFont.h"
#include "tests/graphics/RecordingImage.h"
#include "widgets/PassiveWidget.h"

using namespace menustest;

namespace {

// Drives SelectSetMenu through the widget system and checks the state it leaves behind. Each test
// writes the unlock list before opening the menu, because the buttons are built from it. The menu
// then has to be ticked past its script before a button can be hovered or clicked, except where
// the script is removed. Hovering fills the menu's text fields, which DrawOnTop later paints,
// while clicks are judged by the entries they leave in the shared log.
class SelectSetMenuTest : public FrontMenusTest {
protected:
    void SetUp() override
    {
        FrontMenusTest::SetUp();
        gLocalizedTexts.Set(L"extra_set_number", L"Set %d");
        // Used when all grids of a set have one size, as in "11 x 11"; the next format is for a
        // set with mixed sizes.
        gLocalizedTexts.Set(L"extra_set_dim", L"%d x %d");
        gLocalizedTexts.Set(L"extra_set_dims", L"%d x %d to %d x %d");
        gLocalizedTexts.Set(L"extra_set_num_puzzles", L"%d puzzles");
        gLocalizedTexts.Set(L"extra_sets_quit", L"Back");
        gLocalizedTexts.Set(L"set_x1", L"Lanterns");
        // A pause of 3 keeps the buttons away at first; the four ticks used by the tests outlast
        // it.
        SetScript(L"select_set", {Statement(L"pause", {{L"time", L"3"}})});
    }

    // Opened and its script run to the end.
    SelectSetMenu* OpenDone()
    {
        SelectSetMenu* menu = Open(new SelectSetMenu(1));
        Tick(4);
        return menu;
    }
};

// Holding the centre rather than the left edge keeps the expectations independent of the button's
// width.
struct Place {
    int centreX;
    int y;
};

TEST_F(SelectSetMenuTest, SetButtonsInTwoColumnsUpToTheFirstLockedSet)
{
    struct Case {
        const char* name;
        std::vector<int> unlocks;
        std::vector<Place> places;
    };
    // Buttons fill row by row, 200 apart across and 60 down: index 2 goes back to the left column
    // at y 150 + 60 = 210. The content has three sets, so five unlock entries still give three
    // buttons, and a missing entry counts as locked.
    const Case cases[] = {
        {"third locked", {1, 2, 0}, {{150, 150}, {350, 150}}},
        {"odd count leaves the right column empty", {1, 1, 1}, {{150, 150}, {350, 150}, {150, 210}}},
        {"stops at the first locked set", {1, 0, 1}, {{150, 150}}},
        {"none open", {0, 1, 1}, {}},
        {"profile shorter than the content", {1}, {{150, 150}}},
        {"profile longer than the content", {1, 1, 1, 1, 1}, {{150, 150}, {350, 150}, {150, 210}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUnlocks(1, c.unlocks);
        SelectSetMenu* menu = Open(new SelectSetMenu(1));
        EXPECT_TRUE(menu->setButtons.empty());
        EXPECT_EQ(menu->quitButton, nullptr);
        Tick(4);
        // Must stop the test on a mismatch, since the loop below indexes setButtons by the
        // expected count.
        ASSERT_EQ(menu->setButtons.size(), c.places.size());
        for (size_t i = 0; i < c.places.size(); ++i) {
            ButtonWidget* button = menu->setButtons[i];
            EXPECT_EQ(button->x + button->width / 2, c.places[i].centreX);
            EXPECT_EQ(button->y, c.places[i].y);
            EXPECT_EQ(button->label, L"Set " + std::to_wstring(i + 1));
            EXPECT_EQ(button->parent, menu);
        }
        ASSERT_NE(menu->quitButton, nullptr);
        EXPECT_EQ(menu->quitButton->x + menu->quitButton->width / 2, 680);
        EXPECT_EQ(menu->quitButton->y, 500);
        EXPECT_EQ(menu->quitButton->label, L"Back");
        // Closes this case's menu so that the next case starts without it.
        menu->RemoveFromParent();
    }
}

TEST_F(SelectSetMenuTest, TheExtraPuzzlesMusicFadesInBehindTheTitleBackground)
{
    class FadingMusic : public MusicInterface {
    public:
        void FadeIn(int id, int, double, bool) override { fadedIn.push_back(id); }
        std::vector<int> fadedIn;
    };
    auto* music = new FadingMusic(); // the application's from here on
    app->musicInterface = music;
    gIntConstants.Set(L"extra_puzzles_music", 7);
    SetUnlocks(1, {1, 1, 1});
    SelectSetMenu* menu = OpenDone();
    // Comparing the whole list also proves that the fade was started just once.
    EXPECT_EQ(music->fadedIn, std::vector<int>{7});
    auto* background = dynamic_cast<PassiveWidget*>(menu->widgets.front());
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->image, gImages[L"TitleBackground"]);
    EXPECT_EQ(background->x, 0);
    EXPECT_EQ(background->y, 0);
}

TEST_F(SelectSetMenuTest, AMissingScriptStillGivesTheButtons)
{
    // With no script to wait for, the buttons must exist straight after opening, so there is no
    // Tick here.
    gAnimationDefinitions.Erase(L"select_set");
    SetUnlocks(1, {1, 1, 0});
    SelectSetMenu* menu = Open(new SelectSetMenu(1));
    EXPECT_EQ(menu->setButtons.size(), 2u);
    EXPECT_NE(menu->quitButton, nullptr);
}

TEST_F(SelectSetMenuTest, HoveringASetShowsItsTexts)
{
    SetUnlocks(1, {1, 1, 1});
    gPuzzles[1][2].clear(); // an empty set has no first puzzle to size the grid from
    // A set of grids of two sizes, the larger first: the range, from the smaller.
    gPuzzles[1][0].push_back(gPuzzles[1][0][0]);
    // The copy was appended before this change, so it keeps the 10 x 10 grid while the first
    // puzzle grows to 15 x 15. The range therefore can't be read off in list order.
    gPuzzles[1][0][0].solution = CellColumns(15, std::vector<int32_t>(15, 1));
    SelectSetMenu* menu = OpenDone();
    EXPECT_EQ(menu->hoveredSet, -1);
    struct Case {
        int set;
        const wchar_t* number;
        const wchar_t* name;
        const wchar_t* size;
        const wchar_t* count;
    };
    for (const Case& c : {Case{1, L"Set 2", L"Lanterns", L"11 x 11", L"2 puzzles"},
                          Case{0, L"Set 1", L"", L"10 x 10 to 15 x 15", L"3 puzzles"},
                          Case{2, L"Set 3", L"", L"0 x 0", L"0 puzzles"}}) {
        SCOPED_TRACE(c.set);
        Hover(menu->setButtons[c.set]);
        EXPECT_EQ(menu->hoveredSet, c.set);
        EXPECT_EQ(menu->setNumberText, c.number);
        EXPECT_EQ(menu->setNameText, c.name);
        EXPECT_EQ(menu->gridSizeText, c.size);
        EXPECT_EQ(menu->puzzleCountText, c.count);
    }
    Hover(menu->quitButton);
    // Leaving a set for another button doesn't clear it: the last hovered set, 2, stays.
    EXPECT_EQ(menu->hoveredSet, 2);
}

TEST_F(SelectSetMenuTest, TheHoveredSetsTextsAreDrawnOnTopCentredOnTheRight)
{
    auto* font = new graphicstest::FixedWidthTestFont();
    gFonts.Set(L"small", font); // freed by the application
    SetUnlocks(1, {1, 1, 1});
    SelectSetMenu* menu = OpenDone();
    graphicstest::RecordingImage target(800, 600);
    Graphics g(&target);
    menu->DrawOnTop(&g);
    // No set has been hovered yet, so hoveredSet is -1 and no text is drawn.
    EXPECT_TRUE(font->drawn.empty());

    Hover(menu->setButtons[1]);
    menu->DrawOnTop(&g);
    ASSERT_EQ(font->drawn.size(), 4u);
    const std::vector<std::wstring> texts = {L"Set 2", L"Lanterns", L"11 x 11", L"2 puzzles"};
    const int firstY = font->drawn[0].y;
    for (size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& line = font->drawn[i];
        EXPECT_EQ(line.text, texts[i]);
        EXPECT_EQ(line.x + font->StringWidth(line.text) / 2, 600);
        // Only the spacing is fixed: the fourth line lies 3 * 35 = 105 below the first, wherever
        // that one starts.
        EXPECT_EQ(line.y - firstY, 35 * static_cast<int>(i));
        EXPECT_EQ(line.colour, gColorWhite);
    }
}

TEST_F(SelectSetMenuTest, ButtonsLeadToTheSetsPuzzlesOrBack)
{
    SetUnlocks(1, {1, 1, 1});
    SelectSetMenu* menu = OpenDone();
    Click(menu->setButtons[1]);
    EXPECT_EQ(log, Log{"puzzle select 1 1 -1"});
    EXPECT_FALSE(IsOpen(menu));

    // Emptied so the next comparison sees the quit button's entry alone; the first click closed
    // the menu, hence a new one.
    log.clear();
    menu = OpenDone();
    Click(menu->quitButton);
    EXPECT_EQ(log, Log{"board main menu"});
    EXPECT_FALSE(IsOpen(menu));
}

} // namespace
