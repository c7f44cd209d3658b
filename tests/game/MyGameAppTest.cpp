// The game's application: its loading on the loading thread, its buttons, the hidden codes
// typed into a menu, and the profiles saved (or not) when it is deleted.
#include "game/MyGameApp.h"

#include "engine/Menu.h"
#include "engine/menus/TitleScreen.h"
#include "framework/StringUtils.h"
#include "game/data/GameStats.h"
#include "game/data/MyLocalization.h"
#include "game/data/SetStats.h"
#include "graphics/Image.h"
#include "graphics/fonts/Font.h"
#include "tests/game/GameAppFixture.h"
#include "tests/graphics/FixedWidthTestFont.h"
#include "widgets/ButtonWidget.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Every character is 7 pixels wide; the height tells the fonts apart.
Font* FixedFont(int32_t lineHeight) { return new graphicstest::FixedWidthTestFont(7, 10, 2, lineHeight); }

// Leaving the tree renames the first player, so the saved file shows whether the menus went
// before the save.
class RenamingMenu : public Menu {
public:
    RenamingMenu() : Menu(nullptr, false, false) {}
    ~RenamingMenu() override { ProfileManager::RenameProfile(0, L"closed"); }
};

class MyGameAppTest : public gametest::GameAppTest<> {
protected:
    void TearDown() override
    {
        GameAppTest::TearDown();
        std::error_code ignored;
        std::filesystem::remove_all("images", ignored);
    }

    // The fixture's puzzles (main sets "north" with two puzzles and "south" with one, extra set
    // "extra1" with one), loaded, with the player "ann" selected.
    void LoadGameWithPlayer()
    {
        UseFixture("puzzles.xml");
        UseFixture("sets.xml");
        UseFixture("game.xml");
        PuzzleStats puzzles;
        GameStats rules;
        SetStats sets;
        ProfileManager profiles;
        ProfileManager::CreateProfile(L"ann");
        app->loadingDone = true;
    }

    // Typed into a menu after other characters: only the last eight count.
    void Type(const std::wstring& code)
    {
        Menu menu(nullptr, false, false);
        for (wchar_t c : L"zz" + code)
            menu.OnKeyChar(c);
    }

};

// Unlock and completion of every set of the current profile, mode by mode.
std::string Progress()
{
    std::string text;
    for (const auto& mode : gCurrentProfileState->progress) {
        text += "|";
        for (const SetProgress& set : mode) {
            text += " " + std::to_string(set.unlock) + ":";
            for (const PuzzleProgress& puzzle : set.puzzles)
                text += puzzle.completed ? "c" : "-";
        }
    }
    return text;
}

} // namespace

TEST_F(MyGameAppTest, LoadsTheGamesDataInSixStepsAfterTheEngines)
{
    UseFixture("puzzles.xml");
    UseFixture("sets.xml");
    UseFixture("game.xml");
    WriteProperties("assets.xml", "<assets><game><image name=\"ArtTiles\" path=\"images\" cols=\"8\" rows=\"4\"/>"
                                  "</game></assets>");
    WriteProperties("constants.xml", "<constants><int tag=\"shades\" value=\"2\"/></constants>");
    WriteProperties("localization.xml", "<localization><id tag=\"paused\" value=\"Paused\"/>"
                                        "<set name=\"north\"><puzzle>Cup</puzzle><puzzle>Bell</puzzle></set>"
                                        "</localization>");
    ASSERT_TRUE(ovltest::WriteFile("images/ArtTiles.png",
                                   ovltest::ReadFile(ovltest::SourcePath("tests/fixtures/engine/content/images/Pic.png"))));
    ASSERT_TRUE(ovltest::WriteFile(ProfilesPath(), "<profiles selected=\"1\"><profile name=\"a\"/><profile name=\"b\"/>"
                                                   "</profiles>"));
    app->showLogo = false;
    app->Init();
    ASSERT_FALSE(app->shuttingDown);
    // The game's six, the one game-group picture, and the engine's own step.
    EXPECT_EQ(app->loadingStepsTotal, 8);
    ASSERT_NE(app->titleScreen, nullptr);

    app->StartLoadingThread();
    app->WaitForLoadingThread();
    app->RunUpdateTick();
    EXPECT_EQ(app->loadingStepsDone, 8);
    EXPECT_DOUBLE_EQ(app->GetLoadingProgress(), 1.0);
    EXPECT_TRUE(app->loadingDone);

    // Each loader has filled its table; the art sheet was there for the puzzles' check.
    EXPECT_EQ(gPuzzles[0].size(), 2u);
    EXPECT_EQ(gPuzzles[0][0].size(), 2u) << debug;
    EXPECT_EQ(gPuzzles[1].size(), 1u);
    EXPECT_EQ(gGridStats.size(), 2u);
    EXPECT_EQ(gSets[0].size(), 2u);
    EXPECT_EQ(gProfiles.size(), 8u);
    EXPECT_EQ(gPuzzleNames[L"north"].puzzleNames, (std::vector<std::wstring>{L"Cup", L"Bell"}));
    EXPECT_EQ(gLocalizedTexts[L"paused"], L"Paused");
    ASSERT_EQ(gArtShadeImages.size(), 2u);
    EXPECT_EQ(gArtShadeImages[0], gImages[L"ArtTiles"]);
    // The profiles come from the application's folder, and the stored player is its player.
    EXPECT_EQ(ProfileManager::GetProfilesPath(), app->GetProfilesFolder() + "profiles.xml");
    EXPECT_EQ(gSelectedProfile, 1);
    EXPECT_EQ(app->playerName, L"b");
    EXPECT_TRUE(host.playerName.empty());

    // The shade copies go with the display they were made for, the sheet with the content.
    app.reset();
    EXPECT_TRUE(gArtShadeImages.empty());
}

TEST_F(MyGameAppTest, ButtonsAreTheGamesStyle)
{
    const char* imageNames[] = {"ButtonUp", "ButtonOver", "ButtonDown", "ButtonDisabled"};
    std::vector<Image*> images;
    for (const char* name : imageNames) {
        auto* image = new Image(); // freed with the application's content
        image->Create(100, 40);
        gImages[StringToWString(name)] = image;
        images.push_back(image);
    }
    gFonts[L"button"] = FixedFont(11);
    gFonts[L"button_over"] = FixedFont(12);
    gFonts[L"button_down"] = FixedFont(13);
    gIntConstants[L"button-text-offset"] = 4;
    gLocalizedTexts[L"play"] = L"Play";

    std::unique_ptr<ButtonWidget> button(app->CreateButton(400, 300, L"play"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->label, L"Play");
    EXPECT_EQ(button->normalImage, images[0]);
    EXPECT_EQ(button->overImage, images[1]);
    EXPECT_EQ(button->downImage, images[2]);
    EXPECT_EQ(button->disabledImage, images[3]);
    for (int state = 0; state < 3; ++state) {
        ASSERT_NE(button->stateFonts[state], nullptr) << state;
        EXPECT_EQ(button->stateFonts[state]->GetHeight(), 11 + state) << state;
    }
    EXPECT_EQ(button->labelOffsetY, 4);
    EXPECT_TRUE(button->pixelHitTest);
    EXPECT_EQ(button->x, 350);
    EXPECT_EQ(button->y, 300);
    EXPECT_EQ(button->width, 100);

    std::unique_ptr<ButtonWidget> text(app->CreateTextButton(400, 300, L"play"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->label, L"Play");
    EXPECT_EQ(text->normalImage, nullptr);
    EXPECT_EQ(text->overImage, nullptr);
    EXPECT_EQ(text->downImage, nullptr);
    EXPECT_EQ(text->disabledImage, nullptr);
    EXPECT_FALSE(text->pixelHitTest);
    EXPECT_EQ(text->labelOffsetY, 0);
    EXPECT_LT(text->labelWrapWidth, 0);
    // Sized to the label in the normal font, centred on x.
    EXPECT_EQ(text->width, 28);
    EXPECT_EQ(text->height, 11);
    EXPECT_EQ(text->x, 386);
    EXPECT_EQ(text->y, 300);
    EXPECT_EQ(text->stateFonts[1]->GetHeight(), 12);
}

TEST_F(MyGameAppTest, UnlockCodesOpenEverySetTheProfileAndTheContentBothHave)
{
    LoadGameWithPlayer();
    gCurrentProfileState->progress[0][0].puzzles[1].bestTime = 42;
    EXPECT_EQ(Progress(), "| 1:-- 0:-| 0:-");

    Type(L"QELMIRTA"); // case counts
    EXPECT_EQ(Progress(), "| 1:-- 0:-| 0:-");
    EXPECT_FALSE(ovltest::FileExists(ProfilesPath()));

    Type(L"qelmirta");
    EXPECT_EQ(Progress(), "| 2:-- 1:-| 1:-");
    Type(L"wobrenti");
    EXPECT_EQ(Progress(), "| 2:cc 1:c| 1:c");
    EXPECT_EQ(gCurrentProfileState->progress[0][0].puzzles[1].bestTime, 42);

    // Saved at once: a new start reads it back.
    ProfileManager::ClearProfiles();
    { ProfileManager again; }
    ASSERT_NE(gCurrentProfileState, nullptr);
    EXPECT_EQ(Progress(), "| 2:cc 1:c| 1:c");
}

TEST_F(MyGameAppTest, UnlockCodesOnAProfileShorterThanTheSets)
{
    LoadGameWithPlayer();
    // sets.xml lists a set that puzzles.xml lacks, and the profile holds only the first main set.
    gSets[0].push_back(SetRecord());
    gSets[1].push_back(SetRecord());
    gCurrentProfileState->progress[0].resize(1);
    Type(L"wobrenti");
    EXPECT_EQ(Progress(), "| 2:cc| 1:c");
    Type(L"qelmirta");
    EXPECT_EQ(Progress(), "| 2:cc| 1:c");
}

TEST_F(MyGameAppTest, SaveCodeSavesTheProfilesThoughTheSystemSoundIsMissing)
{
    LoadGameWithPlayer();
    gCurrentProfileState->madeMistake = true;
    Type(L"pandelyx");
    ASSERT_TRUE(ovltest::FileExists(ProfilesPath()));
    ProfileManager::ClearProfiles();
    { ProfileManager again; }
    ASSERT_NE(gCurrentProfileState, nullptr);
    EXPECT_EQ(gProfiles[0].name, L"ann");
    EXPECT_TRUE(gCurrentProfileState->madeMistake);
    EXPECT_FALSE(app->shuttingDown);
}

TEST_F(MyGameAppTest, QuitCodeEndsTheProgramAndNothingIsSavedAfterIt)
{
    LoadGameWithPlayer();
    Type(L"pandelyx");
    const std::string before = ovltest::ReadFile(ProfilesPath());
    ASSERT_FALSE(before.empty());

    gCurrentProfileState->madeMistake = true;
    Type(L"hostrima");
    EXPECT_TRUE(app->shuttingDown);
    EXPECT_FALSE(app->saveOnExit);
    EXPECT_FALSE(ProfileManager::IsSavingEnabled());
    Type(L"qelmirta"); // a save after the code writes nothing either
    app.reset();
    EXPECT_EQ(ovltest::ReadFile(ProfilesPath()), before);
}

TEST_F(MyGameAppTest, ReloadCodeReplacesTheTextsAndThePuzzleNames)
{
    LoadGameWithPlayer();
    WriteProperties("localization.xml", "<localization><id tag=\"paused\" value=\"Paused\"/>"
                                        "<set name=\"north\"><puzzle>Cup</puzzle></set></localization>");
    { MyLocalization texts; }
    gLocalizedTexts[L"stale"] = L"left over";
    WriteProperties("localization.xml", "<localization><id tag=\"paused\" value=\"Resting\"/>"
                                        "<set name=\"north\"><puzzle>Mug</puzzle><puzzle>Bell</puzzle></set>"
                                        "</localization>");
    Type(L"jevquand");
    EXPECT_EQ(gLocalizedTexts[L"paused"], L"Resting");
    EXPECT_FALSE(gLocalizedTexts.Contains(L"stale"));
    EXPECT_EQ(gPuzzleNames[L"north"].puzzleNames, (std::vector<std::wstring>{L"Mug", L"Bell"}));
    EXPECT_EQ(GetPuzzleName(L"north", 0), L"Mug");
}

TEST_F(MyGameAppTest, CodesDoNothingWithoutAProfileOrBeforeLoadingIsDone)
{
    struct Case {
        const char* name;
        bool selected;
        bool loaded;
    };
    const Case cases[] = {{"no profile selected", false, true}, {"loading not done", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadGameWithPlayer();
        if (!c.selected)
            ProfileManager::SelectProfile(-1);
        app->loadingDone = c.loaded;
        gLocalizedTexts[L"kept"] = L"yes";
        for (const wchar_t* code : {L"qelmirta", L"wobrenti", L"pandelyx", L"jevquand", L"hostrima"})
            Type(code);
        EXPECT_FALSE(ovltest::FileExists(ProfilesPath()));
        EXPECT_TRUE(gLocalizedTexts.Contains(L"kept"));
        EXPECT_FALSE(app->shuttingDown);
        EXPECT_TRUE(app->saveOnExit);
        EXPECT_TRUE(ProfileManager::IsSavingEnabled());
        ProfileManager::SelectProfile(0);
        EXPECT_EQ(Progress(), "| 1:-- 0:-| 0:-");
        Reset();
    }
}

TEST_F(MyGameAppTest, ProfilesAreSavedAtExitAfterTheMenusAndThenCleared)
{
    struct Case {
        const char* name;
        bool screenSaver;
        bool quitCode;
        bool saved;
    };
    const Case cases[] = {
        {"a normal end", false, false, true},
        {"in screensaver mode", true, false, false},
        {"after the quit code", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!app)
            MakeApp();
        LoadGameWithPlayer();
        app->isScreenSaver = c.screenSaver;
        if (c.quitCode)
            Type(L"hostrima");
        // The application's host serves the profiles while it exists.
        ProfileManager::SelectProfile(0);
        EXPECT_EQ(app->playerName, L"ann");
        app->AddDialog(new RenamingMenu());

        app.reset();
        EXPECT_TRUE(gProfiles.empty());
        EXPECT_EQ(gSelectedProfile, -1);
        EXPECT_EQ(gCurrentProfileState, nullptr);
        ProfileHost* left = GetProfileHost();
        SetProfileHost(nullptr);
        EXPECT_EQ(left, GetProfileHost()); // the default host is back

        SetProfileHost(&host);
        ASSERT_EQ(ovltest::FileExists(ProfilesPath()), c.saved);
        if (c.saved) {
            { ProfileManager again; }
            EXPECT_EQ(gProfiles[0].name, L"closed");
        }
        std::error_code ignored;
        std::filesystem::remove(ProfilesPath(), ignored);
        Reset();
    }
}
