// The options dialog: its layout from the settings and the profile, the sliders' settings (the
// mouse speed's steps and the thumb snapping back, the "Beep" of a track click), the boxes
// that change the profile at once, the display settings applied only when the dialog is
// left, the forced full screen, and abandoning the puzzle through the confirmation.
#include "game/menus/OptionsMenu.h"

#include "engine/content/ContentTables.h"
#include "engine/menus/NoticeMenu.h"
#include "framework/StringUtils.h"
#include "game/MyGameApp.h"
#include "game/menus/ConfirmPuzzleSelectMenu.h"
#include "game/menus/PuzzleSelectOpener.h"
#include "graphics/D3DInterface.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "tests/game/BundledContentFixture.h"
#include "tests/game/GameAppFixture.h"
#include "tests/graphics/FixedWidthTestFont.h"
#include "tests/graphics/RecordingImage.h"
#include "widgets/ButtonWidget.h"
#include "widgets/Checkbox.h"
#include "widgets/Slider.h"
#include "widgets/WidgetManager.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// Stays in the test's folder and notes the screen modes asked for and the sounds played.
class OptionsTestApp : public gametest::QuietGameApp {
public:
    void SetScreenMode(bool wantWindowed, bool) override
    {
        screenModes.push_back(wantWindowed);
        windowed = wantWindowed;
    }
    void PlaySoundEffect(int soundId) override { sounds.push_back(soundId); }
    std::vector<bool> screenModes; // windowed, per call
    std::vector<int> sounds;
};

class RecordingOpener : public PuzzleSelectOpener {
public:
    void OpenPuzzleSelect(int mode, int set) override
    {
        opened.push_back(std::to_string(mode) + ":" + std::to_string(set));
        // The options dialog is on the close list by now.
        closeListSize = gGameApp->closeList.size();
    }
    std::vector<std::string> opened;
    size_t closeListSize = 0;
};

using gametest::SolidImage;

constexpr int kBeep = 7;

class OptionsMenuTest : public gametest::GameAppTest<OptionsTestApp> {
protected:
    // A 500 x 480 dialog, centred on the 800 x 600 screen at (150, 60); a 200-pixel track, so
    // the sliders start at 250 - 100 + 10 = 160 and the boxes at 120.
    static constexpr int kSliderX = 160, kBoxX = 120;

    void SetUp() override
    {
        GameAppTest::SetUp();
        ProfileManager profiles;
        ProfileManager::CreateProfile(L"ann");
        gImages.Set(L"Dialog", SolidImage(500, 480));
        gImages.Set(L"Slider", SolidImage(200, 12));
        gImages.Set(L"Slider_Thumb", SolidImage(20, 24));
        gImages.Set(L"Checkbox", SolidImage(30, 28));
        gImages.Set(L"IconMusicVolume", SolidImage(16, 16));
        gImages.Set(L"IconSoundVolume", SolidImage(16, 16));
        gImages.Set(L"IconMouseSpeed", SolidImage(16, 16));
        gImages.Set(L"ButtonUp", SolidImage(80, 30));
        gImages.Set(L"CloseButtonUp", SolidImage(20, 20));
        gSounds.Set(L"Beep", kBeep);
        gametest::SetKeyTexts({L"toggle_mode", L"disable_tips", L"custom_cursors", L"full_screen", L"stretch_screen",
                               L"options_close", L"options_quit_game", L"options_return_to_game",
                               L"quit_to_puzzleselect_confirm", L"quit_to_puzzleselect_cancel", L"notice_button"});
        gRealConstants.Set(L"dialog_fade_speed", 0.5f);
        font = new graphicstest::FixedWidthTestFont();
        gFonts.Set(L"menu", font); // freed by the application
        app->musicVolume = 0.25;
        app->sfxVolume = 0.5;
        app->mouseSpeed = 11;
        app->windowed = 0;
        app->customCursors = 1;
        app->stretchFullscreen = 0;
        gCurrentProfileState->toggleMode = true;
    }
    OptionsMenu* Open(const std::wstring& context, int mode = 0, int set = 0)
    {
        return GameAppTest::Open(new OptionsMenu(context, mode, set, &opener));
    }

    // Mouse actions at points of the dialog.
    void Press(Widget* dialog, int x, int y)
    {
        const int px = static_cast<int>(dialog->x) + x, py = static_cast<int>(dialog->y) + y;
        app->widgetManager->MouseMove(px, py);
        app->widgetManager->MouseDown(px, py, 1);
    }
    void DragTo(Widget* dialog, int x, int y)
    {
        app->widgetManager->MouseDrag(static_cast<int>(dialog->x) + x, static_cast<int>(dialog->y) + y);
    }
    void Release(Widget* dialog, int x, int y)
    {
        app->widgetManager->MouseUp(static_cast<int>(dialog->x) + x, static_cast<int>(dialog->y) + y, 1);
    }
    void Click(Widget* dialog, int x, int y)
    {
        Press(dialog, x, y);
        Release(dialog, x, y);
    }
    void ClickCentre(Widget* dialog, Widget* w)
    {
        Click(dialog, static_cast<int>(w->x) + w->width / 2, static_cast<int>(w->y) + w->height / 2);
    }

    // Fixed updates and frames, enough for a cross-fade between dialogs.
    void Tick(int count = 4) { GameAppTest::Tick(count); }

    RecordingOpener opener;
    graphicstest::FixedWidthTestFont* font = nullptr;
};

TEST_F(OptionsMenuTest, LaysOutTheControlsFromTheSettingsAndTheProfile)
{
    OptionsMenu* menu = Open(OptionsMenu::kMainMenu);
    ASSERT_EQ(menu->x, 150);
    struct SliderCase {
        Slider* slider;
        int y;
        double value;
    };
    for (const SliderCase& c : {SliderCase{menu->musicSlider, 152, 0.25}, SliderCase{menu->soundSlider, 188, 0.5},
                                SliderCase{menu->mouseSpeedSlider, 224, 10.0 / 19}}) {
        SCOPED_TRACE(c.y);
        EXPECT_EQ(c.slider->x, kSliderX);
        EXPECT_EQ(c.slider->y, c.y);
        EXPECT_EQ(c.slider->width, 200);
        EXPECT_EQ(c.slider->height, 24);
        EXPECT_DOUBLE_EQ(c.slider->value, c.value);
    }
    struct BoxCase {
        Checkbox* box;
        int y;
        bool checked;
    };
    for (const BoxCase& c : {BoxCase{menu->toggleModeBox, 271, true}, BoxCase{menu->disableTipsBox, 304, false},
                             BoxCase{menu->customCursorsBox, 337, true}, BoxCase{menu->fullScreenBox, 370, true},
                             BoxCase{menu->stretchBox, 403, false}}) {
        SCOPED_TRACE(c.y);
        EXPECT_EQ(c.box->x, kBoxX);
        EXPECT_EQ(c.box->y, c.y);
        EXPECT_EQ(c.box->width, 30);
        EXPECT_EQ(c.box->isChecked != 0, c.checked);
    }
    EXPECT_TRUE(menu->mouseSpeedSlider->visible);
    EXPECT_TRUE(menu->stretchBox->visible);
}

TEST_F(OptionsMenuTest, ButtonsDependOnTheContext)
{
    struct Case {
        const wchar_t* context;
        std::vector<std::string> buttons; // "label at centre x, y"
        bool quit;
    };
    const Case cases[] = {
        {OptionsMenu::kMainMenu, {"L-options_close 250,430"}, false},
        {OptionsMenu::kPlaying, {"L-options_quit_game 150,430", "L-options_return_to_game 350,430"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WStringToString(c.context));
        OptionsMenu menu(c.context, 1, 2, nullptr);
        std::vector<std::string> buttons;
        for (ButtonWidget* b : {menu.quitButton, menu.returnButton})
            if (b)
                buttons.push_back(WStringToString(b->label) + " " + std::to_string(static_cast<int>(b->x) + b->width / 2) +
                                  "," + std::to_string(static_cast<int>(b->y)));
        EXPECT_EQ(buttons, c.buttons);
        EXPECT_EQ(menu.quitButton != nullptr, c.quit);
    }
}

TEST_F(OptionsMenuTest, MouseSpeedStepsAndTheThumbSnapsBack)
{
    struct Case {
        double value;
        int speed;
    };
    for (const Case& c : {Case{0.0, 1}, Case{0.5, 11}, Case{1.0, 20}, Case{0.02, 1}, Case{0.03, 2}}) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(OptionsMenu::ValueToMouseSpeed(c.value), c.speed);
        EXPECT_DOUBLE_EQ(OptionsMenu::MouseSpeedToValue(c.speed), (c.speed - 1) / 19.0);
    }

    // Dragging the thumb: the room is 200 - 20 pixels, so the thumb's left edge at 94 is a
    // value of 94 / 180 = 0.522, speed 11; released, it sits at 10 / 19 = 0.526.
    OptionsMenu* menu = Open(OptionsMenu::kMainMenu);
    app->mouseSpeed = 1;
    menu->mouseSpeedSlider->SetValue(0);
    const int y = 224 + 12;
    Press(menu, kSliderX + 5, y);
    DragTo(menu, kSliderX + 5 + 94, y);
    EXPECT_EQ(app->GetMouseSpeed(), 11);
    EXPECT_DOUBLE_EQ(menu->mouseSpeedSlider->value, 94.0 / 180);
    Release(menu, kSliderX + 5 + 94, y);
    EXPECT_EQ(app->GetMouseSpeed(), 11);
    EXPECT_DOUBLE_EQ(menu->mouseSpeedSlider->value, 10.0 / 19);
}

TEST_F(OptionsMenuTest, VolumesChangeAtOnceAndATrackClickBeeps)
{
    OptionsMenu* menu = Open(OptionsMenu::kMainMenu);
    // A click on the music track at 50 of 200 pixels.
    Click(menu, kSliderX + 50, 152 + 12);
    EXPECT_DOUBLE_EQ(app->GetMusicVolume(), 0.25);
    Click(menu, kSliderX + 150, 152 + 12);
    EXPECT_DOUBLE_EQ(app->GetMusicVolume(), 0.75);
    EXPECT_TRUE(app->sounds.empty());

    // Dragging the sound thumb (at 0.5: 90 pixels in) is heard nowhere while it moves.
    Press(menu, kSliderX + 95, 188 + 12);
    DragTo(menu, kSliderX + 95 + 36, 188 + 12);
    DragTo(menu, kSliderX + 95 + 54, 188 + 12);
    EXPECT_DOUBLE_EQ(app->GetSfxVolume(), 0.8);
    Release(menu, kSliderX + 95 + 54, 188 + 12);
    EXPECT_TRUE(app->sounds.empty());

    // A click on the sound track beeps once at the new volume, and so does the next.
    Click(menu, kSliderX + 20, 188 + 12);
    EXPECT_DOUBLE_EQ(app->GetSfxVolume(), 0.1);
    EXPECT_EQ(app->sounds, std::vector<int>{kBeep});
    Click(menu, kSliderX + 150, 188 + 12);
    EXPECT_DOUBLE_EQ(app->GetSfxVolume(), 0.75);
    EXPECT_EQ(app->sounds, (std::vector<int>{kBeep, kBeep}));

    // Pressing the thumb (now 135 pixels in) and letting go where it is stays quiet too.
    Click(menu, kSliderX + 140, 188 + 12);
    EXPECT_EQ(app->sounds.size(), 2u);
}

TEST_F(OptionsMenuTest, TipsAndToggleChangeTheProfileAtOnce)
{
    OptionsMenu* menu = Open(OptionsMenu::kPlaying, 1, 2);
    ClickCentre(menu, menu->disableTipsBox);
    ClickCentre(menu, menu->toggleModeBox);
    EXPECT_TRUE(gCurrentProfileState->disableTips);
    EXPECT_FALSE(gCurrentProfileState->toggleMode);
    // Neither the profile nor the display waits for the dialog to be left.
    EXPECT_TRUE(app->screenModes.empty());

    // Without a profile the boxes still toggle.
    gCurrentProfileState = nullptr;
    ClickCentre(menu, menu->disableTipsBox);
    EXPECT_FALSE(menu->disableTipsBox->isChecked);
}

TEST_F(OptionsMenuTest, GoingWindowedHidesTheFullScreenOptionsAtOnceAndAppliesOnLeaving)
{
    OptionsMenu* menu = Open(OptionsMenu::kMainMenu);
    ClickCentre(menu, menu->fullScreenBox);
    ClickCentre(menu, menu->customCursorsBox);
    EXPECT_FALSE(menu->mouseSpeedSlider->visible);
    EXPECT_FALSE(menu->stretchBox->visible);
    EXPECT_TRUE(app->screenModes.empty());
    EXPECT_EQ(app->customCursors, 1);

    // Drawn now: two icons, the labels without the stretch one.
    graphicstest::RecordingImage target(800, 600);
    Graphics g(&target);
    font->drawn.clear();
    menu->Draw(&g);
    std::vector<std::string> icons;
    for (const auto& call : target.calls)
        for (const wchar_t* name : {L"IconMusicVolume", L"IconSoundVolume", L"IconMouseSpeed"})
            if (call.src == gImages[name])
                icons.push_back(WStringToString(name) + " " + std::to_string(static_cast<int>(call.x)) + "," +
                                std::to_string(static_cast<int>(call.y)));
    EXPECT_EQ(icons, (std::vector<std::string>{"IconMusicVolume 140,146", "IconSoundVolume 140,182"}));
    std::vector<std::string> labels;
    for (const auto& d : font->drawn)
        if (d.text.rfind(L"L-", 0) == 0)
            labels.push_back(std::to_string(d.x) + "," + std::to_string(d.y) + " " + WStringToString(d.text));
    EXPECT_EQ(labels, (std::vector<std::string>{"155,293 L-toggle_mode", "155,326 L-disable_tips",
                                                "155,359 L-custom_cursors", "155,392 L-full_screen"}));

    // Leaving applies the three display settings, once.
    ClickCentre(menu, menu->returnButton);
    EXPECT_EQ(app->screenModes, std::vector<bool>{true});
    EXPECT_EQ(app->customCursors, 0);
    EXPECT_FALSE(menu->manager);
}

TEST_F(OptionsMenuTest, TheCloseButtonAppliesTheDisplaySettingsToo)
{
    OptionsMenu* menu = Open(OptionsMenu::kMainMenu);
    ClickCentre(menu, menu->stretchBox);
    EXPECT_EQ(app->stretchFullscreen, 0);
    ClickCentre(menu, menu->closeButton);
    EXPECT_EQ(app->stretchFullscreen, 1);
    EXPECT_EQ(app->screenModes, std::vector<bool>{false});
    EXPECT_FALSE(menu->manager);
}

TEST_F(OptionsMenuTest, StretchingIsOfferedOnlyWhenTheShapesDiffer)
{
    app->d3dInterface = new D3DInterface(app.get()); // deleted by the application
    app->d3dInterface->requestedAspect = Ratio(4, 3);
    for (const Ratio& desktop : {Ratio(4, 3), Ratio(16, 9)}) {
        SCOPED_TRACE(desktop.numerator);
        app->d3dInterface->desktopAspect = desktop;
        OptionsMenu menu(OptionsMenu::kMainMenu, 0, 0, nullptr);
        const bool differs = desktop.numerator == 16;
        EXPECT_EQ(menu.stretchBox->disabled == 0, differs);
        EXPECT_EQ(menu.stretchBox->visible != 0, differs);
        // Hidden with the full screen, and not shown again by it while disabled.
        menu.fullScreenBox->SetChecked(false, true);
        EXPECT_FALSE(menu.stretchBox->visible);
        menu.fullScreenBox->SetChecked(true, true);
        EXPECT_EQ(menu.stretchBox->visible != 0, differs);
    }
}

TEST_F(OptionsMenuTest, ForcedFullScreenShowsTheNoticeAndKeepsTheBoxChecked)
{
    app->forceFullscreen = 1;
    gLocalizedTexts.Set(L"no_windowed_mode_text", L"Window refused");
    OptionsMenu* menu = Open(OptionsMenu::kMainMenu);
    ClickCentre(menu, menu->fullScreenBox);
    EXPECT_TRUE(menu->fullScreenBox->isChecked);
    EXPECT_TRUE(menu->mouseSpeedSlider->visible);
    EXPECT_TRUE(menu->stretchBox->visible);
    NoticeMenu* notice = OpenMenuOf<NoticeMenu>();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->fontName, L"menu");
    EXPECT_EQ(notice->menuListener, nullptr);
    EXPECT_EQ(notice->text, L"Window refused");
    // Its close leaves the options as they were.
    ClickCentre(notice, notice->noticeButton);
    EXPECT_FALSE(notice->manager);
    EXPECT_TRUE(menu->manager);
    EXPECT_TRUE(menu->fullScreenBox->isChecked);
}

TEST_F(OptionsMenuTest, QuitAbandonsThePuzzleThroughTheConfirmation)
{
    OptionsMenu* menu = Open(OptionsMenu::kPlaying, 1, 2);
    ClickCentre(menu, menu->disableTipsBox);
    ClickCentre(menu, menu->fullScreenBox);
    ClickCentre(menu, menu->quitButton);
    // The display settings are applied on the way to the confirmation.
    EXPECT_EQ(app->screenModes, std::vector<bool>{true});
    ConfirmPuzzleSelectMenu* confirm = OpenMenuOf<ConfirmPuzzleSelectMenu>();
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->GetParentDialog(), menu);
    EXPECT_EQ(confirm->mode, 1);
    EXPECT_EQ(confirm->set, 2);
    EXPECT_TRUE(opener.opened.empty());

    Tick();
    ClickCentre(confirm, confirm->confirmButton);
    EXPECT_EQ(opener.opened, std::vector<std::string>{"1:2"});
    EXPECT_GE(opener.closeListSize, 2u);
    EXPECT_TRUE(app->menuStack.empty());
    EXPECT_FALSE(menu->manager);
    EXPECT_FALSE(confirm->manager);
    // The tips box was not undone by leaving this way, and the display was set only once.
    EXPECT_TRUE(gCurrentProfileState->disableTips);
    EXPECT_EQ(app->screenModes, std::vector<bool>{true});
}

TEST_F(OptionsMenuTest, CancellingTheConfirmationKeepsThePuzzle)
{
    OptionsMenu* menu = Open(OptionsMenu::kPlaying, 0, 1);
    ClickCentre(menu, menu->quitButton);
    ConfirmPuzzleSelectMenu* confirm = OpenMenuOf<ConfirmPuzzleSelectMenu>();
    ASSERT_NE(confirm, nullptr);
    Tick();
    ClickCentre(confirm, confirm->cancelButton);
    Tick();
    EXPECT_TRUE(opener.opened.empty());
    EXPECT_FALSE(confirm->manager);
    EXPECT_TRUE(menu->manager);
    // Applied by the quit button, and not again by the answer.
    EXPECT_EQ(app->screenModes, std::vector<bool>{false});
}

} // namespace

namespace {

// The dialog on the bundled content.
using OptionsMenuContentTest = gametest::BundledContentTest<OptionsTestApp>;

TEST_F(OptionsMenuContentTest, GoingWindowedLeavesOnlyTheFullScreenRowsChanged)
{
    app->windowed = 0;
    auto* menu = new OptionsMenu(OptionsMenu::kPlaying, 0, 0, nullptr);
    Menu::Open(menu);
    Unpause();
    menu->SetActive(true);
    ASSERT_FALSE(menu->IsPaused());
    ASSERT_NE(gImages[L"Slider"], nullptr);
    ASSERT_GT(menu->musicSlider->width, 0);
    const std::vector<uint32_t> full = Frame();
    ASSERT_TRUE(menu->manager);
    WritePictureIfAsked(full);

    menu->fullScreenBox->SetChecked(false, true);
    const std::vector<uint32_t> windowed = Frame();
    EXPECT_TRUE(Differs(full, windowed, menu, menu->mouseSpeedSlider));
    EXPECT_TRUE(Differs(full, windowed, menu, menu->fullScreenBox));
    EXPECT_FALSE(Differs(full, windowed, menu, menu->musicSlider));
    EXPECT_FALSE(Differs(full, windowed, menu, menu->toggleModeBox));
}

} // namespace
