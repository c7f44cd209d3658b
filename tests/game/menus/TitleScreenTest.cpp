// The title screen and the name entry: the loading bar drawn from the progress, the play
// button once loading is complete, the way on to the name entry or to the board, the name
// filter, and the first profile made by Enter or the ok button.
#include "game/menus/EnterNameMenu.h"
#include "game/menus/MyTitleScreen.h"

#include "game/MyBoard.h"
#include "graphics/Graphics.h"
#include "tests/game/BundledContentFixture.h"
#include "tests/game/menus/FrontEndFixture.h"
#include "tests/graphics/RecordingImage.h"
#include "widgets/ButtonWidget.h"
#include "widgets/EditWidget.h"

using namespace frontendtest;

namespace {

class TitleScreenTest : public FrontEndTest {
protected:
    void TearDown() override
    {
        // No loading thread ran to be waited for.
        if (app)
            app->loadingThreadStarted = false;
        FrontEndTest::TearDown();
    }
    // The title screen as the application shows it after the distributor screens.
    MyTitleScreen* ShowTitle()
    {
        auto* title = dynamic_cast<MyTitleScreen*>(app->CreateTitleScreen());
        EXPECT_NE(title, nullptr);
        app->titleScreen = title;
        app->AddDialog(title);
        return title;
    }
    // Loading as far as done of total steps.
    void Progress(int done, int total)
    {
        app->loadingThreadStarted = true;
        app->loadingStepsTotal = total;
        app->loadingStepsDone = done;
    }
    // The pictures the screen draws of itself: "name x,y wxh" of the part drawn.
    std::vector<std::string> Drawn(Widget* w)
    {
        graphicstest::RecordingImage target(app->width, app->height);
        {
            Graphics g(&target);
            w->Draw(&g);
        }
        std::vector<std::string> drawn;
        for (const auto& call : target.calls)
            for (const wchar_t* name : {L"TitleBackground", L"GameLogo", L"Loadingbar_base", L"Loadingbar_Top"})
                if (call.src == gImages[name])
                    drawn.push_back(WStringToString(name) + " " + std::to_string(static_cast<int>(call.x)) + "," +
                                    std::to_string(static_cast<int>(call.y)) + " " +
                                    std::to_string(static_cast<int>(call.source.width)) + "x" +
                                    std::to_string(static_cast<int>(call.source.height)));
        return drawn;
    }
    EnterNameMenu* OpenNameEntry(MyTitleScreen* title)
    {
        title->LoadingComplete();
        Click(title->playButton);
        return OpenMenuOf<EnterNameMenu>();
    }
};

TEST_F(TitleScreenTest, LoadingBarFillsWithTheProgress)
{
    MyTitleScreen* title = ShowTitle();
    const std::vector<std::string> screen = {"TitleBackground 0,0 800x600", "GameLogo 300,130 200x100",
                                             "Loadingbar_base 200,450 400x20"};
    struct Case {
        int done, total;
        std::string top; // the part of the top picture drawn, if any
    };
    // The bar is 400 wide, centred on the screen; its top part is cut to whole pixels.
    const Case cases[] = {
        {0, 8, ""},
        {1, 8, "Loadingbar_Top 200,450 50x20"},
        {3, 7, "Loadingbar_Top 200,450 171x20"},
        {8, 8, "Loadingbar_Top 200,450 400x20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.done) + " of " + std::to_string(c.total));
        Progress(c.done, c.total);
        std::vector<std::string> expected = screen;
        if (!c.top.empty())
            expected.push_back(c.top);
        EXPECT_EQ(Drawn(title), expected);
    }
}

TEST_F(TitleScreenTest, PlayButtonTakesTheBarsPlaceWhenLoadingIsComplete)
{
    MyTitleScreen* title = ShowTitle();
    EXPECT_EQ(title->playButton, nullptr);
    Progress(8, 8);
    title->LoadingComplete();
    ASSERT_NE(title->playButton, nullptr);
    EXPECT_TRUE(title->HasChild(title->playButton));
    EXPECT_EQ(title->playButton->x, 400 - 80);
    EXPECT_EQ(title->playButton->y, 470);
    EXPECT_EQ(title->playButton->label, L"");
    EXPECT_EQ(Drawn(title), (std::vector<std::string>{"TitleBackground 0,0 800x600", "GameLogo 300,130 200x100"}));
}

TEST_F(TitleScreenTest, PlayAsksForANameOnlyWhenThereIsNoPlayer)
{
    struct Case {
        const char* name;
        std::wstring player;
        bool nameEntry;
    };
    const Case cases[] = {{"no player yet", L"", true}, {"a stored player", L"ann", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app->playerName = c.player;
        MyTitleScreen* title = ShowTitle();
        title->LoadingComplete();
        Click(title->playButton);
        EnterNameMenu* entry = OpenMenuOf<EnterNameMenu>();
        EXPECT_EQ(entry != nullptr, c.nameEntry);
        EXPECT_EQ(IsOpen(title), c.nameEntry);
        if (c.nameEntry) {
            EXPECT_EQ(entry->titleScreen, title);
            EXPECT_EQ(app->board, nullptr);
            EXPECT_TRUE(opened.empty());
            // Raised and centred over the title.
            EXPECT_EQ(entry->priority, 2);
            EXPECT_EQ(entry->x, 240);
            EXPECT_EQ(entry->y, 220);
            entry->RemoveFromParent();
            title->RemoveFromParent();
        } else {
            // The title screen done, the game's board opens the main menu.
            EXPECT_EQ(app->titleScreen, nullptr);
            ASSERT_NE(dynamic_cast<MyBoard*>(app->board), nullptr);
            EXPECT_EQ(app->board->manager, app->widgetManager);
            EXPECT_EQ(opened, std::vector<std::string>{"main menu"});
        }
    }
}

TEST_F(TitleScreenTest, NameFilter)
{
    struct Case {
        const wchar_t* text;
        uint32_t c;
        bool allowed;
    };
    const Case cases[] = {
        {L"", 'a', true},
        {L"", ' ', false},              // no leading space
        {L"a", ' ', true},              // a later one is fine
        {L"abcdefghi", 'j', true},      // the tenth
        {L"abcdefghij", 'k', false},    // the eleventh
        {L"", 31, false},               // control characters
        {L"", 8, false},
        {L"a", '"', false},
        {L"a", '\\', false},
        {L"a", '<', true},
        {L"a", '&', true},
        {L"a", '%', true},
        {L"a", 0xE9, true},
        {L"a", 0x1F600, true},          // written as a pair
        {L"a", 0xD800, false},          // lone surrogates cannot be written as UTF-16
        {L"a", 0xDFFF, false},
        {L"a", 0xFFFE, false},
        {L"a", 0xFFFF, false},
        {L"a", 0x110000, false},        // beyond UTF-16
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WStringToString(c.text) + " + " + std::to_string(c.c));
        EXPECT_EQ(EnterNameMenu::IsNameCharAllowed(c.text, static_cast<wchar_t>(c.c)), c.allowed);
    }
}

TEST_F(TitleScreenTest, NameEntryLayoutAndFocus)
{
    MyTitleScreen* title = ShowTitle();
    EnterNameMenu* entry = OpenNameEntry(title);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(app->widgetManager->focusWidget, entry->nameEdit);
    EXPECT_EQ(entry->nameEdit->x, 36);
    EXPECT_EQ(entry->nameEdit->y, 68);
    EXPECT_EQ(entry->nameEdit->width, 190);
    EXPECT_EQ(entry->nameEdit->height, 30);
    EXPECT_EQ(entry->okButton->x, 280 - 20);
    EXPECT_EQ(entry->okButton->y, 54);
    ASSERT_EQ(entry->nameEdit->colors.size(), 5u);
    EXPECT_EQ(entry->nameEdit->colors[0].alpha, 0);
    EXPECT_EQ(entry->nameEdit->colors[2], gColorWhite);

    auto* font = static_cast<graphicstest::FixedWidthTestFont*>(gFonts[L"menu"]);
    Image target(false);
    target.Create(entry->width, entry->height);
    {
        Graphics g(&target);
        entry->Draw(&g);
    }
    ASSERT_FALSE(font->drawn.empty());
    const auto& heading = font->drawn.back();
    EXPECT_EQ(heading.text, L"L-enter_name_menu");
    EXPECT_EQ(heading.x, 160 - 17 * 10 / 2);
    EXPECT_EQ(heading.y, 50);
}

TEST_F(TitleScreenTest, TypedNameIsFilteredAndLimited)
{
    EnterNameMenu* entry = OpenNameEntry(ShowTitle());
    ASSERT_NE(entry, nullptr);
    Type(L"  A\"n\\n <&>%xyz123");
    EXPECT_EQ(entry->nameEdit->text, L"Ann <&>%xy");
    // A paste is held to the same length.
    entry->nameEdit->SetText(L"", false);
    Type(L"Bo");
    app->CopyToClipboard("bbbbbbbbbbbbbbbb");
    Type(std::wstring(1, static_cast<wchar_t>(22))); // Ctrl+V
    EXPECT_EQ(entry->nameEdit->text, L"Bobbbbbbbb");
}

TEST_F(TitleScreenTest, EnterOrOkMakesTheFirstProfileAndLeavesForTheBoard)
{
    for (bool byEnter : {true, false}) {
        SCOPED_TRACE(byEnter ? "Enter" : "ok");
        if (!app) {
            MakeApp();
            MakeContent();
            ProfileManager profiles;
        }
        opened.clear();
        MyTitleScreen* title = ShowTitle();
        EnterNameMenu* entry = OpenNameEntry(title);
        ASSERT_NE(entry, nullptr);
        // Nothing happens while the name is empty.
        if (byEnter)
            PressKey(VK_RETURN);
        else
            Click(entry->okButton);
        EXPECT_TRUE(IsOpen(entry));
        EXPECT_EQ(gSelectedProfile, -1);

        Type(L"Ann");
        if (byEnter)
            PressKey(VK_RETURN);
        else
            Click(entry->okButton);
        EXPECT_FALSE(IsOpen(entry));
        EXPECT_FALSE(IsOpen(title));
        EXPECT_EQ(gProfiles[0].name, L"Ann");
        EXPECT_EQ(gSelectedProfile, 0);
        EXPECT_EQ(gCurrentProfileState, &gProfiles[0].state);
        EXPECT_EQ(app->playerName, L"Ann");
        EXPECT_NE(app->board, nullptr);
        EXPECT_EQ(opened, std::vector<std::string>{"main menu"});
        // Not saved: that waits for the next save.
        EXPECT_FALSE(ovltest::FileExists(ProfilesPath()));
        app.reset();
        std::error_code ignored;
        std::filesystem::remove(ProfilesPath(), ignored);
    }
}

} // namespace

namespace {

// The title screen with the bundled pictures. OVL_TITLE_PICTURE names a PNG file for the
// frame at half the loading, with ".play.png" added for the frame with the play button.
class TitleScreenContentTest : public gametest::BundledContentTest<FrontEndApp> {
protected:
    TitleScreenContentTest() { player.clear(); }
    void TearDown() override
    {
        if (app)
            app->loadingStepsDone = app->loadingStepsTotal;
        BundledContentTest::TearDown();
    }
    std::vector<uint32_t> FrameAt(int steps)
    {
        app->loadingStepsDone = steps;
        return Frame(1);
    }
};

TEST_F(TitleScreenContentTest, LoadingBarFillsInPlaceFromTheLeft)
{
    // Loaded but not yet handed over: the title screen still shows its bar.
    auto* title = dynamic_cast<MyTitleScreen*>(app->titleScreen);
    ASSERT_NE(title, nullptr);
    ASSERT_EQ(title->playButton, nullptr);
    Image* top = gImages[L"Loadingbar_Top"];
    ASSERT_NE(top, nullptr);
    const int total = app->loadingStepsTotal;
    ASSERT_GE(total, 2);
    const std::vector<uint32_t> empty = FrameAt(0), half = FrameAt(total / 2), full = FrameAt(total);
    const char* picture = std::getenv("OVL_TITLE_PICTURE");
    WritePicture(picture, half);

    const int left = (app->width - top->width) / 2;
    const int cut = left + static_cast<int>(static_cast<double>(total / 2) / total * top->width);
    bool filled = false;
    for (int y = 0; y < app->height; ++y)
        for (int x = 0; x < app->width; ++x) {
            const size_t at = static_cast<size_t>(y) * app->width + x;
            const bool inBar = x >= left && x < left + top->width && y >= 450 && y < 450 + top->height;
            if (!inBar) {
                ASSERT_EQ(empty[at], full[at]) << x << "," << y;
            }
            filled = filled || empty[at] != full[at];
            ASSERT_EQ(half[at], x < cut ? full[at] : empty[at]) << x << "," << y;
        }
    EXPECT_TRUE(filled);

    // Handed over, the play button takes the bar's place.
    app->RunUpdateTick();
    ASSERT_NE(title->playButton, nullptr);
    const std::vector<uint32_t> ready = Frame();
    if (picture)
        WritePicture((std::string(picture) + ".play.png").c_str(), ready);
    EXPECT_NE(ready, full);
}

} // namespace
