/*
 * Builds a dialog of sliders and checkboxes from the current settings and writes the player's
 * changes back. Volumes, mouse speed, tips and toggle mode are stored as they change. Full screen,
 * stretching and cursors are read from their boxes when the dialog closes or the player chooses to
 * quit the puzzle. The callbacks tell the controls apart by serial, and the slider and checkbox
 * members are used without null tests because the constructor makes all of them.
 */
#include "game/menus/OptionsMenu.h"

#include "engine/GameApp.h"
#include "engine/content/ContentTables.h"
#include "engine/menus/NoticeMenu.h"
#include "framework/Color.h"
#include "game/data/ProfileRecord.h"
#include "game/menus/ConfirmPuzzleSelectMenu.h"
#include "graphics/D3DInterface.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "widgets/ButtonWidget.h"
#include "widgets/Checkbox.h"
#include "widgets/Slider.h"

namespace {

constexpr int kMusicY = 152, kSoundY = 188, kMouseSpeedY = 224;
constexpr int kToggleY = 271, kTipsY = 304, kCursorsY = 337, kFullScreenY = 370, kStretchY = 403;
constexpr int kButtonY = 430;
constexpr int kCheckboxLeft = 40; // the boxes' left edge, left of the sliders'
constexpr int kSliderBias = 10;
constexpr int kQuitButtonOffset = 100;
constexpr int kMaxMouseSpeed = 20;

// A missing image counts as 0 wide, so the layout still works without it; ImageHeight does the
// same.
int ImageWidth(const wchar_t* name)
{
    Image* image = gImages[name];
    return image ? image->width : 0;
}

int ImageHeight(const wchar_t* name)
{
    Image* image = gImages[name];
    return image ? image->height : 0;
}

// Stretching a full screen of the desktop's own shape changes nothing. Without a display the
// shapes are unknown and the choice stays open.
bool StretchMatters()
{
    D3DInterface* display = gGameApp ? gGameApp->d3dInterface : nullptr;
    return !display || !(display->requestedAspect == display->desktopAspect);
}

void DrawIcon(Graphics* g, const wchar_t* name, const Slider* slider)
{
    if (Image* icon = gImages[name])
        g->DrawImage(icon, static_cast<int32_t>(slider->x) - 20, static_cast<int32_t>(slider->y) - 6);
}

} // namespace

OptionsMenu::OptionsMenu(const std::wstring& context, int puzzleMode, int puzzleSet, PuzzleSelectOpener* selectOpener)
    : DialogMenu(gLocalizedTexts[L"options_title"], nullptr), mode(puzzleMode), set(puzzleSet), opener(selectOpener)
{
    const int c = width / 2;
    // Without an application the volumes start at 0 and the mouse speed at 1, which is also the
    // left end of its slider.
    musicSlider = AddSlider(kMusicY, gGameApp ? gGameApp->GetMusicVolume() : 0.0);
    soundSlider = AddSlider(kSoundY, gGameApp ? gGameApp->GetSfxVolume() : 0.0);
    mouseSpeedSlider = AddSlider(kMouseSpeedY, MouseSpeedToValue(gGameApp ? gGameApp->GetMouseSpeed() : 1));

    ProfileState* profile = gCurrentProfileState;
    toggleModeBox = AddCheckbox(kToggleY, profile && profile->toggleMode);
    disableTipsBox = AddCheckbox(kTipsY, profile && profile->disableTips);
    customCursorsBox = AddCheckbox(kCursorsY, gGameApp && gGameApp->customCursors);
    // The application stores windowed, the box shows the opposite; ApplyDisplaySettings turns it
    // round again.
    fullScreenBox = AddCheckbox(kFullScreenY, gGameApp && !gGameApp->windowed);
    stretchBox = AddCheckbox(kStretchY, gGameApp && gGameApp->stretchFullscreen);
    // Must come before ShowFullScreenOptions, which reads the disabled state to keep the box
    // hidden.
    stretchBox->SetDisabled(!StretchMatters());
    ShowFullScreenOptions(fullScreenBox->isChecked);

    // In the other contexts quitButton stays null, which OnButtonClick allows for, and the single
    // button sits in the middle. With a centre of 400 the two buttons are placed at 300 and 500.
    if (context == kPlaying) {
        quitButton = AddAppButton(c - kQuitButtonOffset, kButtonY, L"options_quit_game");
        returnButton = AddAppButton(c + kQuitButtonOffset, kButtonY, L"options_return_to_game");
    } else {
        returnButton = AddAppButton(c, kButtonY, L"options_close");
    }
}

OptionsMenu::~OptionsMenu() = default;

// Spreads the speeds 1 to 20 evenly over 0 to 1: speed 1 gives 0, speed 20 gives 1 and speed 10
// gives 9/19, about 0.47.
double OptionsMenu::MouseSpeedToValue(int speed) { return (speed - 1) / static_cast<double>(kMaxMouseSpeed - 1); }

// The 1.5 is the lowest speed plus the half step. 0 gives 1, 1 gives 20, and 0.5 gives 9.5 + 1.5 =
// 11. Speeds from MouseSpeedToValue come back unchanged.
int OptionsMenu::ValueToMouseSpeed(double value)
{
    // The slider holds 0 to 1; the half step rounds to the nearest speed.
    return static_cast<int>(value * (kMaxMouseSpeed - 1) + 1.5);
}

Slider* OptionsMenu::AddSlider(int y, double value)
{
    auto* slider = new Slider(gImages[L"Slider"], gImages[L"Slider_Thumb"], this);
    const int trackWidth = ImageWidth(L"Slider");
    // In a dialog 800 wide, a track of 300 starts at 400 - 150 + 10 = 260. The height is the
    // thumb's, not the track's.
    slider->Resize(static_cast<float>(width / 2 - trackWidth / 2 + kSliderBias), static_cast<float>(y), trackWidth,
                   ImageHeight(L"Slider_Thumb"));
    slider->SetValue(value);
    AddWidget(slider);
    return slider;
}

Checkbox* OptionsMenu::AddCheckbox(int y, bool checked)
{
    auto* box = new Checkbox(gImages[L"Checkbox"], gImages[L"Checkbox_hover"], gImages[L"Checkbox_checked"],
                             gImages[L"Checkbox_Checked_hover"], this);
    // Uses the slider's formula so that both columns move together: the same numbers give 260 - 40
    // = 220.
    const int x = width / 2 - ImageWidth(L"Slider") / 2 + kSliderBias - kCheckboxLeft;
    box->Resize(static_cast<float>(x), static_cast<float>(y), ImageWidth(L"Checkbox"), ImageHeight(L"Checkbox"));
    box->SetChecked(checked, false);
    AddWidget(box);
    return box;
}

void OptionsMenu::ShowFullScreenOptions(bool fullScreen)
{
    // Both controls matter only in full screen. A stretch box disabled for equal shapes stays
    // hidden even then.
    mouseSpeedSlider->SetVisible(fullScreen);
    stretchBox->SetVisible(fullScreen && !stretchBox->disabled);
}

void OptionsMenu::DrawLabel(Graphics* g, Checkbox* box, const wchar_t* key)
{
    // Each label uses the full-screen box's width, so the texts line up: a box at 220 with a width
    // of 30 puts its text at 255.
    g->DrawString(gLocalizedTexts[key], static_cast<int32_t>(box->x) + fullScreenBox->width + 5,
                  static_cast<int32_t>(box->y) + 22);
}

void OptionsMenu::Draw(Graphics* g)
{
    DialogMenu::Draw(g);
    DrawIcon(g, L"IconMusicVolume", musicSlider);
    DrawIcon(g, L"IconSoundVolume", soundSlider);
    // The icon is drawn by the dialog, not by the slider, so it has to be left out by hand when
    // the slider is hidden. The stretch label below needs the same test.
    if (mouseSpeedSlider->visible)
        DrawIcon(g, L"IconMouseSpeed", mouseSpeedSlider);
    // Without the font the icons are still drawn and only the labels are missing.
    Font* font = gFonts[L"menu"];
    if (!font)
        return;
    g->SetFont(font);
    g->SetColor(gColorWhite);
    DrawLabel(g, toggleModeBox, L"toggle_mode");
    DrawLabel(g, disableTipsBox, L"disable_tips");
    DrawLabel(g, customCursorsBox, L"custom_cursors");
    DrawLabel(g, fullScreenBox, L"full_screen");
    if (stretchBox->visible)
        DrawLabel(g, stretchBox, L"stretch_screen");
}

void OptionsMenu::ApplyDisplaySettings()
{
    if (!gGameApp)
        return;
    gGameApp->SetScreenMode(!fullScreenBox->isChecked, false);
    gGameApp->SetStretchFullscreen(stretchBox->isChecked);
    gGameApp->SetCustomCursors(customCursorsBox->isChecked);
}

void OptionsMenu::Close()
{
    // Already on its way out (closed by the return button, or with the marked menus).
    if (!manager || state == kFadingOut)
        return;
    // The test above lets this run once per closing, even if Close is called again during the
    // fade.
    ApplyDisplaySettings();
    DialogMenu::Close();
}

void OptionsMenu::OnButtonClick(int id)
{
    // The close button ends in Close.
    DialogMenu::OnButtonClick(id);
    if (returnButton && id == returnButton->serial) {
        Close();
    } else if (quitButton && id == quitButton->serial) {
        // Applied before the confirmation opens. This dialog is not closed here but passed along,
        // and a later Close applies the settings again.
        ApplyDisplaySettings();
        Menu::Open(new ConfirmPuzzleSelectMenu(mode, set, this, opener));
    }
}

void OptionsMenu::OnSliderChanged(int id, double value)
{
    if (!gGameApp)
        return;
    if (id == musicSlider->serial) {
        gGameApp->SetMusicVolume(value);
    } else if (id == soundSlider->serial) {
        gGameApp->SetSfxVolume(value);
        // Kept until the release, where OnSliderReleased needs to know whether the thumb was
        // dragged.
        if (soundSlider->dragging)
            soundDragged = true;
    } else if (id == mouseSpeedSlider->serial) {
        gGameApp->SetMouseSpeed(ValueToMouseSpeed(value));
    }
}

// Ends a change of the mouse speed or the sound volume; the music slider needs nothing here. A
// mouse speed slider let go at 0.5 has stored speed 11, so its thumb moves to 10/19, about 0.53.
void OptionsMenu::OnSliderReleased(int id, double)
{
    if (!gGameApp)
        return;
    // The thumb snaps to the stored step.
    if (id == mouseSpeedSlider->serial)
        mouseSpeedSlider->SetValue(MouseSpeedToValue(gGameApp->GetMouseSpeed()));
    // A click on the track lets the player hear the new volume, once; a drag stays quiet. The
    // slider reports every mouse-up as an undragged change, so the change alone cannot tell.
    if (id == soundSlider->serial) {
        if (!soundDragged)
            gGameApp->PlaySoundEffect(gSounds[L"Beep"]);
        // Cleared on every release of this slider, so a click after a drag is heard again.
        soundDragged = false;
    }
}

// The stretch and cursor boxes have no branch because ApplyDisplaySettings reads them later.
// Without a profile the tips and toggle choices are not stored.
void OptionsMenu::OnCheckboxChanged(int id, bool isChecked)
{
    ProfileState* profile = gCurrentProfileState;
    if (id == fullScreenBox->serial) {
        ShowFullScreenOptions(isChecked);
        // A game forced into full screen refuses the change: a notice opens and the box is checked
        // again.
        if (!isChecked && gGameApp && gGameApp->forceFullscreen) {
            Menu::Open(new NoticeMenu(L"no_windowed_mode", nullptr, L"menu"));
            fullScreenBox->SetChecked(true, true);
        }
    } else if (id == disableTipsBox->serial) {
        if (profile)
            profile->disableTips = isChecked;
    } else if (id == toggleModeBox->serial) {
        if (profile)
            profile->toggleMode = isChecked;
    }
}
