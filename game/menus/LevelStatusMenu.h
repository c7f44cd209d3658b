#pragma once
// The base of the panels shown when a puzzle ends: its script shows the puzzle's texts from
// the variables below and adds the two buttons ("add-button" with the id "ok" or "quit").
// A click on either closes every open menu, the play screen included, while the derived
// panel opens the next screen.
#include "engine/script/InterpreterMenu.h"

#include <cstdint>
#include <string>

class ButtonWidget;

class LevelStatusMenu : public InterpreterMenu {
public:
    int32_t mode = 0;
    int32_t set = 0;
    int32_t puzzle = 0;
    ButtonWidget* okButton = nullptr;
    ButtonWidget* quitButton = nullptr;

    // Sets "puzzle_name", "puzzle_id", "puzzle_difficulty", "puzzle_dim", "puzzle_time",
    // "puzzle_mistakes" and "puzzle_hints".
    LevelStatusMenu(const std::wstring& scriptName, int mode, int set, int puzzle, int seconds, int mistakes,
                    int hintsUsed);

    int HandleCommand(AnimationStatement& statement) override;
    void OnButtonClick(int id) override;

    // Added after the inherited operations.
    virtual void OnContinue() = 0;
    virtual void OnQuit() = 0;
};
