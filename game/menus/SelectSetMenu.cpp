/*
 * Lists the open sets of one mode as buttons and describes the hovered one. OnScriptDone builds
 * the buttons when the script ends, or OnAddedToManager calls it directly for an empty script. The
 * position of a button in setButtons is its set number, so SetOfButton turns an event's id into an
 * index for gPuzzles. Hovering prepares the four text lines, and Draw queues DrawOnTop to paint
 * them; they stay until another set is hovered.
 */
#include "game/menus/SelectSetMenu.h"

#include "engine/Board.h"
#include "engine/GameApp.h"
#include "engine/content/ContentTables.h"
#include "framework/Color.h"
#include "framework/SafeFormat.h"
#include "game/GameScreens.h"
#include "game/data/GameTables.h"
#include "game/data/ProfileRecord.h"
#include "game/data/PuzzleLookup.h"
#include "graphics/Graphics.h"
#include "widgets/ButtonWidget.h"
#include "widgets/PassiveWidget.h"

#include <algorithm>

namespace {

constexpr int kTextCentreX = 600;

bool ValidMode(int mode) { return mode >= 0 && mode < kModeCount; }

} // namespace

SelectSetMenu::SelectSetMenu(int setMode) : InterpreterMenu(L"select_set"), mode(setMode)
{
    if (gGameApp)
        gGameApp->CrossfadeMusic(GetIntConstant(L"extra_puzzles_music"));
    AddWidget(new PassiveWidget(0, 0, gImages[L"TitleBackground"], false));
}

void SelectSetMenu::OnAddedToManager(WidgetManager* manager)
{
    // The base call comes first, since the test below reads the manager, block and callStack it
    // leaves; this-> is needed because the parameter hides the member.
    InterpreterMenu::OnAddedToManager(manager);
    // A missing or empty script never runs to its end: it counts as done, or the screen would
    // have no buttons at all.
    if (this->manager && !buttonsAdded && StatementCount(block) == 0 && callStack.empty())
        OnScriptDone();
}

void SelectSetMenu::OnScriptDone()
{
    // Both the script's end and OnAddedToManager can lead here; a second pass would add the
    // buttons twice.
    if (buttonsAdded)
        return;
    buttonsAdded = true;
    const ProfileState* state = gCurrentProfileState;
    if (ValidMode(mode) && state && gGameApp) {
        // Profile and puzzle data can differ in length, so the shorter one limits the index. The
        // loop ends at the first locked set instead of skipping it, which keeps positions equal to
        // set numbers: unlock values 3, 1, 0, 2 give buttons for sets 0 and 1.
        const size_t count = std::min(state->progress[mode].size(), gPuzzles[mode].size());
        for (size_t i = 0; i < count && state->progress[mode][i].unlock >= 1; ++i) {
            // Sets fill row by row: i = 3 lands in column 1, row 1, at 350, 210.
            const int column = static_cast<int>(i % 2);
            const int row = static_cast<int>(i / 2);
            ButtonWidget* button = gGameApp->CreateButton(150 + 200 * column, 150 + 60 * row, L"extra_set_number");
            button->label = SafeFormat(GetLocalizedText(L"extra_set_number"), {static_cast<int>(i) + 1});
            AddWidget(button);
            setButtons.push_back(button);
        }
    }
    quitButton = AddAppButton(680, 500, L"extra_sets_quit");
}

void SelectSetMenu::OnButtonEnter(int id)
{
    const int32_t set = SetOfButton(id);
    if (set < 0)
        return;
    hoveredSet = set;
    const PuzzleSet& puzzles = gPuzzles[mode][set];
    // The grid sizes the set holds: its first puzzle's, and a range when others differ (an
    // empty set has no size at all).
    const int side = puzzles.empty() ? 0 : static_cast<int>(puzzles[0].solution.size());
    // Sizes 10, 15 and 10 give 10 and 15 and the range text; equal sizes, or 0 for an empty set,
    // give the single form.
    int smallest = side, largest = side;
    for (const PuzzleRecord& puzzle : puzzles) {
        smallest = std::min(smallest, static_cast<int>(puzzle.solution.size()));
        largest = std::max(largest, static_cast<int>(puzzle.solution.size()));
    }
    const SetRecord* record = FindSetRecord(mode, set);
    const std::wstring setName = record ? record->name : L"";
    setNumberText = SafeFormat(GetLocalizedText(L"extra_set_number"), {set + 1});
    setNameText = GetLocalizedText(L"set_" + setName);
    gridSizeText = smallest == largest
                       ? SafeFormat(GetLocalizedText(L"extra_set_dim"), {side, side})
                       : SafeFormat(GetLocalizedText(L"extra_set_dims"), {smallest, smallest, largest, largest});
    puzzleCountText = SafeFormat(GetLocalizedText(L"extra_set_num_puzzles"), {static_cast<int>(puzzles.size())});
    SetNeedsRedraw();
}

void SelectSetMenu::OnButtonClick(int id)
{
    if (quitButton && id == quitButton->serial) {
        RemoveFromParent();
        if (gGameApp && gGameApp->board)
            gGameApp->board->ShowMainMenu();
        return;
    }
    const int32_t set = SetOfButton(id);
    if (set < 0)
        return;
    RemoveFromParent();
    // The -1 means that no puzzle is highlighted.
    OpenGameScreen(gGameScreens.puzzleSelect, static_cast<int>(mode), static_cast<int>(set), -1);
}

void SelectSetMenu::Draw(Graphics* g)
{
    InterpreterMenu::Draw(g);
    if (hoveredSet >= 0)
        QueueOnTopDraw(0);
}

void SelectSetMenu::DrawOnTop(Graphics* g)
{
    if (hoveredSet < 0)
        return;
    g->SetFont(gFonts[L"small"]);
    g->SetColor(gColorWhite);
    struct Line {
        const std::wstring* text;
        int y;
    };
    for (const Line& line : {Line{&setNumberText, 215}, Line{&setNameText, 250}, Line{&gridSizeText, 285},
                             Line{&puzzleCountText, 320}})
        g->DrawTextAligned(*line.text, kTextCentreX, line.y, 0, 0, true, 0, -1);
}

int32_t SelectSetMenu::SetOfButton(int id) const
{
    for (size_t i = 0; i < setButtons.size(); ++i)
        if (setButtons[i]->serial == id)
            return static_cast<int32_t>(i);
    // Tells the callers that the id belongs to another button, such as quit.
    return -1;
}
