#pragma once
// The screen on which one puzzle is played. It runs the set's play script, then builds the HUD
// and the grid and runs "play_intro" with its own commands, counts the time while playing, and
// ends play: a solved puzzle reveals its picture, is recorded in the current profile with what
// it unlocks, and opens the level-complete panel; a lost one lets the mistake jar explode and
// opens the fail panel once the last flying tile is gone. The panels and the tutorial grid come
// from gGameScreens. Main thread only.
//
// Sources: PlayPuzzleMenu.cpp (states, input, script commands, end of play, recording),
// PlayPuzzleMenuHud.cpp (the HUD, hints, pictures of widgets and the time text).
#include "engine/script/InterpreterMenu.h"
#include "game/grids/PlayGridHost.h"
#include "game/menus/PuzzleSelectOpener.h"

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

class AnimationWidget;
class DynamicWidget;
class HintIcon;
class HintMeter;
class Icon;
class MistakeMeter;
class PassiveWidget;
class PlayArtGrid;
class PlayTileGrid;

struct ToolRecord {
    Icon* button = nullptr;
    float x = 0; // the button's position less 11: where the outline goes
    float y = 0;
    std::wstring cursorName;
};

class PlayPuzzleMenu : public InterpreterMenu, public PlayGridHost, public PuzzleSelectOpener {
public:
    enum PlayState : int32_t { SetScript = 0, Intro = 1, Playing = 2, Revealing = 3, Exploding = 4, Done = 5 };
    // The script waits for the clue numbers to land (beyond the engine's wait states).
    static constexpr int32_t kWaitForNumbers = 13;

    PassiveWidget* hudLayer = nullptr; // receives the trails
    PlayTileGrid* grid = nullptr;
    PlayArtGrid* artGrid = nullptr; // owned once taken off the screen for the panel
    ButtonWidget* optionsButton = nullptr;
    int32_t mode = 0;
    int32_t set = 0;
    int32_t puzzle = 0;
    std::wstring label;
    int32_t labelX = 0;
    int32_t timer = 0; // updates spent playing
    int32_t playState = SetScript;
    std::vector<ToolRecord> tools;
    DynamicWidget* toolOutline = nullptr;
    int32_t currentTool = 0;
    bool* toggleMode = nullptr;
    bool firstCompletion = false;
    bool setFinished = false;
    int32_t hintsUsed = 0;
    HintMeter* hintMeter = nullptr;
    MistakeMeter* mistakeMeter = nullptr;
    std::vector<HintIcon*> hintSlots;
    std::vector<Widget*> hudWidgets;
    std::set<int32_t> debris;

    PlayPuzzleMenu(int mode, int set, int puzzle);

    // Replaced slots, in slot order.
    ~PlayPuzzleMenu() override;
    void RemoveWidget(Widget* w) override;
    void UpdateUnpaused() override;
    void Draw(Graphics* g) override;
    void DrawOnTopAt(Graphics* g, int layer) override;
    void OnGotFocus() override;
    void OnKeyChar(wchar_t c) override;
    void OnMouseDown(int x, int y, int clickCount) override;
    void OnAddedToManager(WidgetManager* manager) override;
    void OnButtonPress(int id) override;
    void OnButtonClick(int id) override;
    int HandleCommand(AnimationStatement& statement) override;
    void OnScriptDone() override;
    void OnScriptEmpty() override;

    // PlayGridHost.
    void StopInput() override;
    void CycleTool() override;
    void AwardHint() override;
    WidgetContainer* GetHudLayer() override;
    void AddDebris(Widget* piece) override;
    void ShowFailPanel() override;
    // Held back while a mouse button is down: a notice takes the mouse, which would end the
    // line being dragged where the pointer happens to be. Opened once every button is up.
    void OpenNotice(const std::wstring& keyPrefix, const std::wstring& fontName) override;

    // PuzzleSelectOpener: the options dialog's abandon.
    void OpenPuzzleSelect(int mode, int set) override;

    void FinishPuzzle();
    // The localized "time" text with the minutes and seconds of the timer.
    std::wstring TimeText() const;
    // The HUD widgets and the present hint icons.
    std::vector<Widget*> HudAndHints() const;

    // The script names of the set's play script: "<set>_play", or "default_play" past the
    // mode's sets.
    static std::wstring SetScriptName(int mode, int set);

private:
    void BuildHud();
    void MakeGrid();
    void SelectTool(size_t index);
    void RecordSolved();
    // Bare drawing of the widgets into a new screen-sized picture (optionally with the time
    // text), each then taken off the screen when asked.
    Image* PictureOf(const std::vector<Widget*>& widgets, bool withTime, bool remove);
    void FadeOutPicture(const std::vector<Widget*>& widgets, bool withTime, float speed);
    // The picture as a new script object at the statement's "x", "y" and "opacity" (1 when
    // empty), named by its "id".
    void AddPictureObject(Image* picture);
    // Forgets the HUD widgets once they left the screen in the end-of-play picture.
    void ForgetHud();
    void DrawTime(Graphics* g);

    void OpenHeldNotices();

    std::vector<std::pair<std::wstring, std::wstring>> heldNotices; // key prefix and font
    bool finishing = false;    // inside FinishPuzzle
    bool failPanelDue = false; // the explosion asked for the panel inside FinishPuzzle
};
