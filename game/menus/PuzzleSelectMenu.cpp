/*
 * Builds a page of puzzle buttons from script commands and reacts to hovering and clicks on them.
 * The constructor fixes progress and openPuzzles before HandleCommand handles any command;
 * puzzle-pos and use store placement values that later add-button commands read. AddPuzzleButton
 * appends one Entry per button, locked or not, so an entry's index is also its puzzle number,
 * which the click handler passes to OpenPuzzle. Clicks leave the page through OpenGameScreen or
 * the board's main menu, except that in mode 0 the map button first plays an animation, whose
 * signal opens the map.
 */
#include "game/menus/PuzzleSelectMenu.h"

#include "engine/Board.h"
#include "engine/GameApp.h"
#include "engine/content/ContentTables.h"
#include "engine/widgets/AnimationWidget.h"
#include "framework/Color.h"
#include "framework/SafeFormat.h"
#include "game/GameScreens.h"
#include "game/data/PuzzleLookup.h"
#include "game/data/ProfileManager.h"
#include "game/data/ProfileRecord.h"
#include "game/data/PuzzleLabel.h"
#include "game/grids/PuzzleIcon.h"
#include "game/grids/SmallArtGrid.h"
#include "game/menus/PuzzleSelectButton.h"
#include "game/widgets/IntroAnimation.h"
#include "graphics/Graphics.h"
#include "graphics/fonts/Font.h"
#include "widgets/ButtonWidget.h"

#include <algorithm>

namespace {

std::wstring SelectScript(int mode, int set)
{
    const SetRecord* record = FindSetRecord(mode, set);
    return record ? record->name + L"_select" : L"default_select";
}

// A profile may hold fewer puzzles than the set; those past its end get a default record instead
// of a read out of range.
PuzzleProgress ProgressOf(const SetProgress* progress, int puzzle)
{
    if (!progress || static_cast<size_t>(puzzle) >= progress->puzzles.size())
        return PuzzleProgress{};
    return progress->puzzles[puzzle];
}

void DrawText(Graphics* g, Font* font, const std::wstring& text, int x, int y, int justification)
{
    if (!font)
        return;
    const int w = font->StringWidth(text);
    g->SetFont(font);
    g->SetColor(gColorWhite);
    // 0 centres the text on x, 1 ends it there and other values start it there: text 40 wide at x
    // 100 starts at 80, 60 or 100.
    g->DrawString(text, justification == 0 ? x - w / 2 : justification == 1 ? x - w : x, y);
}

} // namespace

PuzzleSelectMenu::PuzzleSelectMenu(int puzzleMode, int puzzleSet, int highlightedPuzzle)
    : InterpreterMenu(SelectScript(puzzleMode, puzzleSet)), mode(puzzleMode), set(puzzleSet),
      highlighted(highlightedPuzzle)
{
    if (gGameApp)
        gGameApp->CrossfadeMusic(GetIntConstant(L"puzzle_select_music"));
    openWithTransition = true;
    const PuzzleSet* puzzles = FindPuzzleSet(mode, set);
    progress = puzzles ? FindSetProgress(mode, set) : nullptr;
    // openPuzzles stays 0 here, so AddPuzzleButton makes disabled buttons and does not index
    // gPuzzles.
    if (!progress)
        return;
    // The cap makes i < openPuzzles also the bounds check for gPuzzles in AddPuzzleButton: 30
    // unlocked in a set of 25 gives 25.
    const int32_t count = static_cast<int32_t>(puzzles->size());
    // The stored count stays as read: a profile made with more puzzles keeps them open.
    openPuzzles = std::min(progress->unlock, count);
    if (!progress->introduced) {
        // Marked and saved before the intro plays, so leaving it early does not bring it back.
        progress->introduced = true;
        ProfileManager::SaveProfiles();
        AddWidget(new IntroAnimation(gSets[mode][set].name + L"_intro"));
    }
}

void PuzzleSelectMenu::Draw(Graphics*) { QueueOnTopDraw(0); }

void PuzzleSelectMenu::DrawOnTop(Graphics* g)
{
    if (hovered < 0 || static_cast<size_t>(hovered) >= entries.size() || !entries[hovered].preview)
        return;
    const Entry& entry = entries[hovered];
    const int x = static_cast<int>(entry.preview->x), y = static_cast<int>(entry.preview->y);
    const int w = entry.preview->width, h = entry.preview->height;
    Font* small = gFonts[L"small"];
    DrawText(g, small, SafeFormat(gLocalizedTexts[L"choose_puzzle_prefix"], {entry.label}), x, y - 8, -1);
    DrawText(g, small, SafeFormat(L"%dx%d", {entry.gridSize, entry.gridSize}), x + w, y - 8, 1);
    // Unsolved puzzles stop here, which keeps their name hidden. 125 seconds come out as 2:05.
    if (entry.bestTime < 0)
        return;
    DrawText(g, small, SafeFormat(L"%d:%02d", {entry.bestTime / 60, entry.bestTime % 60}), x + w / 2, y + h + 44, 0);
    DrawText(g, gFonts[L"medium_outline"], entry.name, x + w / 2, y + h + 24, 0);
}

int PuzzleSelectMenu::HandleCommand(AnimationStatement& statement)
{
    const std::wstring& command = statement.command;
    if (command == L"puzzle-pos") {
        previewX = GetInt(L"x");
        previewY = GetInt(L"y");
    } else if (command == L"use") {
        buttonImage = GetText(L"button");
        labelCentreX = GetInt(L"center-x");
        labelCentreY = GetInt(L"center-y");
    } else if (command == L"add-button") {
        AddPuzzleButton(GetInt(L"x"), GetInt(L"y"));
    } else if (command == L"map-button") {
        AddMapButton(GetInt(L"x"), GetInt(L"y"));
    } else if (command == L"quit-button") {
        if (gGameApp)
            quitButton = gGameApp->CreateButton(GetInt(L"x"), GetInt(L"y"), L"puzzle_select_quit");
        if (quitButton)
            AddWidget(quitButton);
    } else {
        return InterpreterMenu::HandleCommand(statement);
    }
    return 2;
}

void PuzzleSelectMenu::AddPuzzleButton(int x, int y)
{
    // The order of add-button commands numbers the puzzles: the third one gets puzzle 2.
    const int i = static_cast<int>(entries.size());
    Entry entry;
    entry.button = new PuzzleSelectButton(x, y, buttonImage);
    AddWidget(entry.button);
    if (i < openPuzzles) {
        const PuzzleRecord& record = gPuzzles[mode][set][i];
        const PuzzleProgress puzzle = ProgressOf(progress, i);
        entry.label = FormatPuzzleLabel(mode, set, i);
        entry.gridSize = static_cast<int32_t>(record.solution.size());
        entry.preview = new SmallArtGrid(previewX, previewY, record, puzzle.completed);
        AddWidget(entry.preview);
        // previewX is the preview's horizontal centre, and the width is known once it is built:
        // centre 600 and width 151 give 600 - 75 = 525 as the left edge.
        entry.preview->Move(entry.preview->x - static_cast<float>(entry.preview->width / 2), entry.preview->y);
        entry.preview->SetVisible(false);
        if (!puzzle.completed) {
            entry.button->labelOffsetX = labelCentreX;
            entry.button->labelOffsetY = labelCentreY;
            entry.button->label = gLocalizedTexts[L"unsolved_puzzle_preview"];
            entry.button->flashCounter = 0;
        } else {
            // The icon lies in the button's own coordinates, offset from its middle: width 60 and
            // labelCentreX 5 put it at 35.
            entry.button->AddWidget(new PuzzleIcon(entry.button->width / 2 + labelCentreX,
                                                   entry.button->height / 2 + labelCentreY, record, i == highlighted));
            entry.bestTime = puzzle.bestTime;
            entry.name = record.name;
        }
    } else {
        // With no preview, OnButtonEnter passes a locked puzzle over and the previous preview
        // stays.
        entry.button->SetDisabled(true);
    }
    entries.push_back(entry);
}

void PuzzleSelectMenu::AddMapButton(int x, int y)
{
    // A repeated map-button command is ignored, or the first button would stay on the page without
    // its click being recognised.
    if (mapButton)
        return;
    if (mode == 0) {
        mapButton = ButtonWidget::ButtonWidgetFromImages(x, y, L"MapButton", L"", false);
        // y is the vertical centre here: 300 with a height of 50 gives a top of 275.
        mapButton->Move(mapButton->x, static_cast<float>(y - mapButton->height / 2));
        mapButton->pixelHitTest = 1;
        // Without a second main set there is nowhere else to go on the map.
        const SetProgress* second = FindSetProgress(0, 1);
        // second is tested before it is read, as it can be null. The lock matters just on set 0;
        // from another set the button stays enabled.
        const bool secondLocked = !second || gSets[0].size() < 2 || second->unlock == 0;
        mapButton->SetDisabled(set == 0 && secondLocked);
    } else if (gGameApp) {
        mapButton = gGameApp->CreateButton(x, y, L"puzzle_select_set");
    }
    if (mapButton)
        AddWidget(mapButton);
}

void PuzzleSelectMenu::OnButtonEnter(int id)
{
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i].button || entries[i].button->serial != id)
            continue;
        if (static_cast<int>(i) == hovered || !entries[i].preview)
            return;
        // Hiding the old preview first leaves one visible at a time; hovered keeps its value when
        // the pointer moves off, so the preview stays.
        if (hovered >= 0 && entries[hovered].preview)
            entries[hovered].preview->SetVisible(false);
        hovered = static_cast<int32_t>(i);
        entries[i].preview->SetVisible(true);
        return;
    }
}

void PuzzleSelectMenu::OnButtonClick(int id)
{
    if (mapButton && id == mapButton->serial) {
        if (mode == 0) {
            mapButton->SetVisible(false);
            AddWidget(new AnimationWidget(L"open_map_book", static_cast<int>(mapButton->x),
                                          static_cast<int>(mapButton->y), false));
        } else {
            OpenGameScreen(gGameScreens.selectSet, mode);
            RemoveFromParent();
        }
        return;
    }
    if (quitButton && id == quitButton->serial) {
        if (gGameApp && gGameApp->board)
            gGameApp->board->ShowMainMenu();
        RemoveFromParent();
        return;
    }
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].button && entries[i].button->serial == id) {
            OpenPuzzle(static_cast<int>(i));
            return;
        }
}

void PuzzleSelectMenu::OpenPuzzle(int puzzle)
{
    const int maxSet = GetIntConstant(L"max_intro_set");
    const int maxPuzzle = GetIntConstant(L"max_intro_puzzle");
    // Sets and puzzles compare as a pair: limits of set 1 and puzzle 5 cover set 0 entirely and
    // puzzles 0 to 4 of set 1.
    const bool early = set < maxSet || (set == maxSet && puzzle < maxPuzzle);
    const bool tips = !(gCurrentProfileState && gCurrentProfileState->disableTips);
    if (mode == 0 && early && tips)
        OpenGameScreen(gGameScreens.levelIntro, mode, set, puzzle);
    else
        OpenGameScreen(gGameScreens.playPuzzle, mode, set, puzzle);
    RemoveFromParent();
}

void PuzzleSelectMenu::OnAnimationSignal(int, const std::wstring& message)
{
    if (message != L"show-map")
        return;
    // This page stays below the map, which closes it when it leaves for another screen.
    OpenGameScreen(gGameScreens.map, static_cast<Widget*>(mapButton), false);
}
