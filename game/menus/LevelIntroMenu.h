#pragma once
// The introduction shown before an early puzzle of the main game: the script
// "intro-<set>-<puzzle>" (both from 1) explains the puzzle and offers a box that switches such
// screens off. Its "ok" request, or a puzzle without an introduction, leads to the play screen.
#include "engine/script/InterpreterMenu.h"
#include "widgets/CheckboxListener.h"

#include <cstdint>

class Checkbox;

class LevelIntroMenu : public InterpreterMenu, public CheckboxListener {
public:
    int32_t mode = 0;
    int32_t set = 0;
    int32_t puzzle = 0;
    bool goToPlay = false;
    Checkbox* tipsCheckbox = nullptr;

    LevelIntroMenu(int mode, int set, int puzzle);

    int HandleCommand(AnimationStatement& statement) override;
    void OnScriptEmpty() override;
    void CustomRequest(const std::wstring& action, const std::wstring& parameter, int object) override;
    void OnCheckboxChanged(int id, bool isChecked) override;
    void OnAddedToManager(WidgetManager* manager) override;
    void OnRemovedFromManager(WidgetManager* manager) override;
};
