#pragma once
// The puzzle selection of one set: its script ("<set>_select", or "default_select" for a set
// the mode does not have) lays out the puzzle buttons through the commands below, and the
// menu fills each from the puzzle data and the current profile's progress. Hovering an open
// puzzle shows its preview with its label, size and, once solved, its best time and name. A
// click leaves for the level intro or the play screen, the set list or the main menu, or,
// through the map book's animation, the map.
#include "engine/script/InterpreterMenu.h"

#include <cstdint>
#include <string>
#include <vector>

class ButtonWidget;
class PuzzleSelectButton;
class SmallArtGrid;
struct SetProgress;

class PuzzleSelectMenu : public InterpreterMenu {
public:
    struct Entry {
        int32_t gridSize = 0;
        std::wstring label;
        std::wstring name; // solved puzzles only
        PuzzleSelectButton* button = nullptr;
        SmallArtGrid* preview = nullptr; // open puzzles only
        int32_t bestTime = -1;           // seconds; -1 while unsolved
    };

    int32_t mode = 0;
    int32_t set = 0;
    int32_t hovered = -1;
    std::wstring buttonImage;
    int32_t labelCentreX = 0, labelCentreY = 0;
    int32_t previewX = 0, previewY = 0;
    int32_t openPuzzles = 0;
    int32_t highlighted = -1;
    SetProgress* progress = nullptr; // the current profile's, or null for a set it does not have
    std::vector<Entry> entries;
    ButtonWidget* mapButton = nullptr;
    ButtonWidget* quitButton = nullptr;

    // highlightedPuzzle: the puzzle whose icon shows as new, or -1.
    PuzzleSelectMenu(int mode, int set, int highlightedPuzzle);

    void Draw(Graphics* g) override;
    void DrawOnTop(Graphics* g) override;
    int HandleCommand(AnimationStatement& statement) override;
    void OnButtonEnter(int id) override;
    void OnButtonClick(int id) override;
    void OnAnimationSignal(int hostId, const std::wstring& message) override;

private:
    void AddPuzzleButton(int x, int y);
    void AddMapButton(int x, int y);
    void OpenPuzzle(int puzzle);
};
