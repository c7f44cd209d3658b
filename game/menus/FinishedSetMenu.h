#pragma once
// The screen after the last puzzle of a main set, driven by the set's "<set>_finished" script:
// its commands lay out the set's puzzle buttons with their icons and the map button, and open
// the book whose signal leads to the map with the next country's introduction. A script that
// runs to its end leads to the credits instead.
#include "engine/script/InterpreterMenu.h"

#include <cstdint>
#include <string>
#include <vector>

class AnimationWidget;
class ButtonWidget;
class Image;
class PuzzleIcon;

class FinishedSetMenu : public InterpreterMenu {
public:
    int32_t mode = 0;
    int32_t set = 0;
    int32_t buttonCount = 0;
    Image* buttonImage = nullptr; // belongs to the content tables
    int32_t centerX = 0;
    int32_t centerY = 0;
    std::vector<PuzzleIcon*> icons;
    ButtonWidget* mapButton = nullptr;
    AnimationWidget* book = nullptr; // the "open_map_book" overlay while it is shown

    FinishedSetMenu(int mode, int set);

    void OnAddedToManager(WidgetManager* manager) override;
    int HandleCommand(AnimationStatement& statement) override;
    void OnScriptDone() override;
    void OnAnimationSignal(int hostId, const std::wstring& message) override;

private:
    bool done = false;

    void AddPuzzleButton();
};
