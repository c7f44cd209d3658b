/*
 * Runs the script named after a finished set and supplies its commands for the puzzle buttons, the
 * map button and the opening book. The "use" command sets the image and icon offset that later
 * "add-button" commands read, so it has to come first. The screen is left through the script's
 * end, which leads to the credits, or through the "show-map" signal, which opens the map; the done
 * flag keeps the first from following the second.
 */
#include "game/menus/FinishedSetMenu.h"

#include "engine/GameApp.h"
#include "engine/content/ContentTables.h"
#include "engine/widgets/AnimationWidget.h"
#include "framework/Debug.h"
#include "game/GameScreens.h"
#include "game/data/GameTables.h"
#include "game/data/PuzzleLookup.h"
#include "game/grids/PuzzleIcon.h"
#include "graphics/Image.h"
#include "widgets/ButtonWidget.h"

namespace {

std::wstring ScriptName(int mode, int set)
{
    // An unknown set gives just "_finished" as the script name.
    const SetRecord* record = FindSetRecord(mode, set);
    return (record ? record->name : std::wstring()) + L"_finished";
}

} // namespace

FinishedSetMenu::FinishedSetMenu(int setMode, int setIndex)
    : InterpreterMenu(ScriptName(setMode, setIndex)), mode(setMode), set(setIndex)
{
    // After the last set there is no next record, and "next-set" is not set here.
    if (const SetRecord* next = FindSetRecord(mode, set + 1))
        SetVariable(L"next-set", next->name);
}

void FinishedSetMenu::OnAddedToManager(WidgetManager* manager)
{
    InterpreterMenu::OnAddedToManager(manager);
    // A missing or empty script would leave the screen with nothing to leave it by.
    if (this->manager && !done && StatementCount(block) == 0 && callStack.empty())
        OnScriptDone();
}

int FinishedSetMenu::HandleCommand(AnimationStatement& statement)
{
    const std::wstring& command = statement.command;
    if (command == L"use") {
        buttonImage = gImages[GetText(L"button") + L"Up"];
        centerX = GetInt(L"center-x");
        centerY = GetInt(L"center-y");
        return 2;
    }
    if (command == L"add-button") {
        AddPuzzleButton();
        return 2;
    }
    if (command == L"map-button") {
        mapButton = AddButton(GetInt(L"x"), 0, L"MapButton", L"", false);
        // The script's y is the button's middle, which is known only once the button has its
        // height: y 300 with a height of 40 puts the top at 280.
        mapButton->Move(mapButton->x, static_cast<float>(GetInt(L"y") - mapButton->height / 2));
        mapButton->mouseVisible = 0;
        return 2;
    }
    if (command == L"open-book") {
        int x = 0;
        int y = 0;
        if (mapButton) {
            mapButton->SetVisible(false);
            x = static_cast<int>(mapButton->x);
            y = static_cast<int>(mapButton->y);
        }
        book = new AnimationWidget(L"open_map_book", x, y, false);
        AddWidget(book);
        return 1;
    }
    return 0;
}

void FinishedSetMenu::AddPuzzleButton()
{
    // Script names count from 1 and the puzzle table from 0: with two buttons made, n is 3, puzzle
    // 2 is looked up and the objects become "button3" and "p3".
    const int32_t n = buttonCount + 1;
    const PuzzleRecord* puzzle = FindPuzzleRecord(mode, set, n - 1);
    if (!puzzle) {
        // There is no puzzle to show: the script asked for more buttons than the set has.
        DebugPrint(L"%s: no puzzle %d in set %d of mode %d\r\n", definition ? definition->name.c_str() : L"", n,
                   static_cast<int>(set), static_cast<int>(mode));
        return;
    }
    const int32_t x = GetInt(L"x");
    const int32_t y = GetInt(L"y");
    const int32_t w = buttonImage ? buttonImage->width : 0;
    const int32_t h = buttonImage ? buttonImage->height : 0;
    RegisterObject(L"button" + std::to_wstring(n), new DynamicWidget(x, y, buttonImage, 1.0f));
    // The icon's position is the button's middle plus the offset from "use": x 100, width 60 and
    // center-x 4 give 134.
    auto* icon = new PuzzleIcon(x + w / 2 + centerX, y + h / 2 + centerY, *puzzle, false);
    icon->zOrder = 1;
    RegisterObject(L"p" + std::to_wstring(n), icon);
    icons.push_back(icon);
    // Counted only after a puzzle was found, so a refused request leaves no gap in the numbering.
    buttonCount = n;
    SetVariableInt(L"puzzles", buttonCount);
}

void FinishedSetMenu::OnScriptDone()
{
    if (done)
        return;
    done = true;
    if (gGameApp && gGameScreens.credits)
        if (Menu* credits = gGameScreens.credits())
            gGameApp->AddDialog(credits);
    RemoveFromParent();
}

void FinishedSetMenu::OnAnimationSignal(int, const std::wstring& message)
{
    if (message != L"show-map")
        return;
    OpenGameScreen(gGameScreens.map, static_cast<Widget*>(mapButton), true);
    // Clearing the pointer keeps a repeated signal from removing the book twice.
    if (book) {
        book->RemoveFromParent();
        book = nullptr;
    }
    // The page stays below the map, which grows out of it and closes it when it leaves; its
    // script's end no longer leads to the credits.
    done = true;
}
