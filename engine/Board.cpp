/*
 * Ties the board to the widget manager's calls: joining the manager opens the start menu, each
 * unpaused update advances the play time, and leaving logs the total. SetPaused raises or lowers
 * the board among its siblings and asks for a redraw; Draw paints nothing unless the flag it set
 * is up.
 */
#include "engine/Board.h"

#include "engine/content/ContentTables.h"
#include "framework/Debug.h"
#include "framework/PlayTime.h"
#include "framework/StringUtils.h"
#include "framework/ZarnAppBase.h"
#include "graphics/Graphics.h"

#include <climits>

Board::Board()
{
    // With no application object yet, 800 by 600 stands in for its size.
    Resize(0, 0, gZarnApp ? gZarnApp->width : 800, gZarnApp ? gZarnApp->height : 600);
}

void Board::ShowStartMenu() { ShowMainMenu(); }

void Board::SetPaused(bool value)
{
    paused = value;
    // Above every menu while paused, behind them all otherwise.
    priority = zOrder = value ? INT_MAX : 0;
    // A board outside the tree has no siblings to reorder; only its fields change.
    if (parent) {
        if (value)
            parent->BringToFront(this);
        else
            parent->BringToBack(this);
    }
    SetNeedsRedraw();
}

void Board::UpdateUnpaused()
{
    if (PlayTime* time = GetPlayTime())
        time->Advance();
}

void Board::Draw(Graphics* g)
{
    if (!paused)
        return;
    g->SetColor(Color(0, 0, 0, 128));
    g->FillRect(0, 0, width, height);
    Font* font = gFonts[L"large"];
    if (!font)
        return; // without the font there is only the veil
    g->SetFont(font);
    g->SetColor(gColorWhite);
    g->DrawTextAligned(GetLocalizedText(L"paused"), width / 2, height / 2, 0, 0, true, 0, -1);
}

void Board::OnAddedToManager(WidgetManager* widgetManager)
{
    Widget::OnAddedToManager(widgetManager);
    ShowStartMenu();
}

void Board::OnRemovedFromManager(WidgetManager* widgetManager)
{
    // The division drops the fraction: 4215 centiseconds print as 42.
    if (PlayTime* time = GetPlayTime())
        LogLine(WStrFormat(L"Total play time: %d:%02d:%02d", time->hours, time->minutes, time->centiseconds / 100),
                true);
    Widget::OnRemovedFromManager(widgetManager);
}
