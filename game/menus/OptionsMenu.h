#pragma once
// The options dialog: music and sound volume and mouse speed change at once, as do the
// current profile's tips and tool-toggling options; full screen, stretching and custom
// cursors are applied when the dialog is left, however it is left. Opened while playing it
// also offers to abandon the puzzle, through the opener the play screen's owner gives it.
#include "engine/menus/DialogMenu.h"
#include "widgets/CheckboxListener.h"
#include "widgets/SliderListener.h"

#include <cstdint>
#include <string>

class Checkbox;
class PuzzleSelectOpener;
class Slider;

class OptionsMenu : public DialogMenu, public SliderListener, public CheckboxListener {
public:
    // The contexts the dialog is opened in.
    static constexpr const wchar_t* kMainMenu = L"main-menu";
    static constexpr const wchar_t* kPlaying = L"playing";

    int32_t mode = 0; // of the puzzle being played; 0 and 0 from the main menu
    int32_t set = 0;
    Slider* musicSlider = nullptr;
    Slider* soundSlider = nullptr;
    Slider* mouseSpeedSlider = nullptr; // shown only while the full-screen box is checked
    Checkbox* fullScreenBox = nullptr;
    Checkbox* customCursorsBox = nullptr;
    Checkbox* disableTipsBox = nullptr;
    Checkbox* toggleModeBox = nullptr;
    Checkbox* stretchBox = nullptr; // disabled when stretching would change nothing
    ButtonWidget* quitButton = nullptr; // only while playing
    ButtonWidget* returnButton = nullptr;
    PuzzleSelectOpener* opener = nullptr; // not owned; handed to the abandon confirmation

    OptionsMenu(const std::wstring& context, int mode, int set, PuzzleSelectOpener* opener = nullptr);
    ~OptionsMenu() override;

    void Draw(Graphics* g) override;
    void Close() override;
    void OnButtonClick(int id) override;
    void OnSliderChanged(int id, double value) override;
    void OnSliderReleased(int id, double value) override;
    void OnCheckboxChanged(int id, bool isChecked) override;

    // The slider position of a mouse speed (1 to 20) and back.
    static double MouseSpeedToValue(int speed);
    static int ValueToMouseSpeed(double value);

private:
    bool soundDragged = false; // the sound thumb moved since the last release

    Slider* AddSlider(int y, double value);
    Checkbox* AddCheckbox(int y, bool checked);
    void ShowFullScreenOptions(bool fullScreen);
    void ApplyDisplaySettings();
    void DrawLabel(Graphics* g, Checkbox* box, const wchar_t* key);
};
