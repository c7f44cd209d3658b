#pragma once
// The list of extra-puzzle sets: once its script "select_set" has run, one button per open set
// in two columns (up to the first locked set) and the quit button; hovering a set shows its
// number, name, grid size and puzzle count on the right.
#include "engine/script/InterpreterMenu.h"

#include <cstdint>
#include <string>
#include <vector>

class ButtonWidget;

class SelectSetMenu : public InterpreterMenu {
public:
    int32_t mode = 1;
    std::vector<ButtonWidget*> setButtons; // set i at i
    ButtonWidget* quitButton = nullptr;
    int32_t hoveredSet = -1;
    std::wstring setNumberText;
    std::wstring setNameText;
    std::wstring gridSizeText;
    std::wstring puzzleCountText;

    explicit SelectSetMenu(int mode);

    void OnAddedToManager(WidgetManager* manager) override;
    void OnScriptDone() override;
    void OnButtonEnter(int id) override;
    void OnButtonClick(int id) override;
    void Draw(Graphics* g) override;
    void DrawOnTop(Graphics* g) override;

private:
    bool buttonsAdded = false;

    int32_t SetOfButton(int id) const;
};
