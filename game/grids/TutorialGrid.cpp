// The tutorial grid's life on the play screen (the overlay, the question, free play), the
// narrowed rules of play, the flashing cells and blinking clues, and its buttons.
#include "game/grids/TutorialGrid.h"

#include "engine/Menu.h"
#include "engine/widgets/DynamicWidget.h"
#include "framework/ZarnAppBase.h"
#include "game/grids/PlayGridHost.h"
#include "game/menus/ConfirmTutorialMenu.h"
#include "game/menus/TextboxPopup.h"
#include "graphics/Graphics.h"
#include "widgets/ButtonWidget.h"
#include "widgets/HyperlinkWidget.h"
#include "widgets/PassiveWidget.h"

#include <algorithm>
#include <utility>

namespace {

std::wstring TutorialScriptName(int puzzle) { return L"tutorial-" + std::to_wstring(puzzle + 1); }

} // namespace

TutorialGrid::TutorialGrid(int mode, int set, int puzzle)
    : Animation<PlayTileGrid, int, int, int>(TutorialScriptName(puzzle), mode, set, puzzle),
      scriptName(TutorialScriptName(puzzle))
{
    // Prepared, not started: only a yes to the question starts it.
    SkipToEnd();
    const int32_t n = GetSize();
    cells.assign(n, std::vector<TutorialCell>(n));
    flashPeriod = 2;
}

TutorialGrid::~TutorialGrid()
{
    // The script's objects go while the overlay that holds them is still there.
    Stop(true);
    RemoveOverlay();
}

void TutorialGrid::UpdateUnpaused()
{
    PlayTileGrid::UpdateUnpaused();
    ResumeAfterHint();
    flashTimer = (flashTimer + 1) % (flashPeriod * 100);
    // The cells change group on the second, and the highlighted clues blink on the half second.
    if (flashTimer % 50 == 0)
        SetNeedsRedraw();
}

void TutorialGrid::Draw(Graphics* g)
{
    // The base asks for the on-top draw itself while it shows the line highlight.
    const bool requested = ShowsLineHighlight();
    PlayTileGrid::Draw(g);
    if (!requested)
        QueueOnTopDraw(0);
}

void TutorialGrid::DrawOnTop(Graphics* g)
{
    PlayTileGrid::DrawOnTop(g);
    if (openCount == 0 || flashTimer < 0 || cellSize <= 0)
        return;
    const int32_t group = flashTimer / 100;
    if (group >= kMaxFlashGroups)
        return;
    const int32_t bit = static_cast<int32_t>(1u << group);
    // The cells of the line being drawn show the line highlight instead.
    const bool drawing = action != 0 && (mouseOver || isDown);
    const int32_t left = std::min(lineStart.x, lineEnd.x), right = std::max(lineStart.x, lineEnd.x);
    const int32_t top = std::min(lineStart.y, lineEnd.y), bottom = std::max(lineStart.y, lineEnd.y);
    const int32_t n = GetSize();
    for (int32_t x = 0; x < n; ++x) {
        for (int32_t y = 0; y < n; ++y) {
            const TutorialCell& cell = cells[x][y];
            if (cell.allowed == 0 || (cell.flashGroups & bit) == 0)
                continue;
            if (drawing && x >= left && x <= right && y >= top && y <= bottom)
                continue;
            if (Image* image = cell.allowed == 1 ? highlightImage : holeHighlightImage)
                g->DrawImage(image, x * cellSize, y * cellSize);
        }
    }
}

void TutorialGrid::OnAnimationComplete(int id)
{
    // Both bases listen: the script waits for its animations, the grid for its trails.
    Animation<PlayTileGrid, int, int, int>::OnAnimationComplete(id);
    PlayTileGrid::OnAnimationComplete(id);
    ResumeAfterHint();
}

void TutorialGrid::OnRemovedFromManager(WidgetManager* m)
{
    RemoveOverlay();
    Animation<PlayTileGrid, int, int, int>::OnRemovedFromManager(m);
}

void TutorialGrid::OnAddedToContainer(WidgetContainer* newParent)
{
    Animation<PlayTileGrid, int, int, int>::OnAddedToContainer(newParent);
    MakeOverlay(newParent);
}

void TutorialGrid::OnRemovedFromContainer(WidgetContainer* oldParent)
{
    Animation<PlayTileGrid, int, int, int>::OnRemovedFromContainer(oldParent);
    // Also outside any manager: the overlay must not outlive its place beside the grid.
    RemoveOverlay();
}

void TutorialGrid::MakeOverlay(WidgetContainer* newParent)
{
    RemoveOverlay();
    if (!newParent)
        return;
    overlay = new PassiveWidget(0, 0, nullptr, false);
    overlay->Resize(0, 0, gZarnApp ? gZarnApp->width : 800, gZarnApp ? gZarnApp->height : 600);
    overlay->priority = 1;
    overlay->zOrder = 1;
    hostContainer = overlay;
    newParent->AddWidget(overlay);
}

void TutorialGrid::RemoveOverlay()
{
    ClosePopup();
    while (!links.empty())
        RemoveLink(links.begin()->first);
    PassiveWidget* gone = std::exchange(overlay, nullptr);
    if (!gone)
        return;
    // Nothing the script makes later may land in a removed overlay.
    if (hostContainer == gone)
        hostContainer = this;
    for (WidgetContainer*& layer : layerStack)
        if (layer == gone)
            layer = this;
    if (gone->parent)
        gone->RemoveFromParent();
}

void TutorialGrid::ClosePopup()
{
    // The popup is a dialog of its own and may have been closed with the other menus: it is
    // touched only while it is still registered.
    if (popup && gZarnApp && gZarnApp->GetDialog(popupId) == popup) {
        if (popup->okButton)
            popup->okButton->listener = nullptr;
        popup->RemoveFromParent();
    }
    popup = nullptr;
    popupId = 0;
    // The text is a script object: touched only while the script still holds it.
    auto text = objectsById.find(popupTextId);
    if (popupText && text != objectsById.end() && text->second.first == popupText)
        popupText->RemoveFromParent();
    popupText = nullptr;
    popupTextId = 0;
}

void TutorialGrid::RemoveLink(const std::wstring& id)
{
    auto it = links.find(id);
    if (it == links.end())
        return;
    HyperlinkWidget* link = it->second.link;
    links.erase(it);
    if (link && link->parent)
        link->RemoveFromParent();
}

void TutorialGrid::SetScreenPausesWhenCovered(bool on)
{
    if (auto* screen = dynamic_cast<Menu*>(parent))
        screen->SetPauseWhenInactive(on);
}

void TutorialGrid::OpenNotice(const std::wstring& keyPrefix)
{
    if (host)
        host->OpenNotice(keyPrefix, L"menu");
}

void TutorialGrid::ResumeWaitingAt(const wchar_t* command)
{
    if (waitState != kWaitTutorial)
        return;
    const AnimationStatement* s = CurrentStatement();
    if (s && s->command == command)
        Execute(true);
}

void TutorialGrid::ResumeAfterHint()
{
    if (!std::exchange(hintTookLastCell, false))
        return;
    if (openCount == 0)
        ResumeWaitingAt(L"do-tiles");
}

void TutorialGrid::OnPlayStart()
{
    freePlay = false;
    SetDisabled(false);
    SetScreenPausesWhenCovered(false);
    Menu::Open(new ConfirmTutorialMenu(this));
}

void TutorialGrid::OnScriptDone()
{
    freePlay = true;
    SetScreenPausesWhenCovered(true);
}

void TutorialGrid::OnScriptEmpty() { OnScriptDone(); }

bool TutorialGrid::CanApplyAction(int x, int y, int requested)
{
    if ((action & requested) == 0)
        return false;
    TutorialCell& cell = cells[x][y];
    if (!freePlay && (cell.allowed & requested) == 0)
        return false;
    cell = TutorialCell{};
    --openCount;
    // Only a hint's arrival opens cells outside a line; the line's end hook sees to the rest.
    if (!inLine && !freePlay && openCount == 0)
        hintTookLastCell = true;
    return true;
}

void TutorialGrid::OnLineStart(int startX, int startY, int endX, int endY, int stepX, int stepY)
{
    inLine = true;
    lineDone = false;
    int32_t count = 0;
    int x = startX, y = startY;
    for (;;) {
        ++count;
        const TutorialCell& cell = cells[x][y];
        if (!freePlay && !IsRevealed(x, y) && (action & cell.allowed) == 0) {
            action = 0;
            OpenNotice(cell.allowed != 0 ? L"incorrect_tile" : L"blank_tile");
            return;
        }
        if ((x == endX && y == endY) || (stepX == 0 && stepY == 0))
            break;
        x += stepX;
        y += stepY;
    }
    if (revealAll && count < openCount) {
        action = 0;
        return;
    }
    lineDone = openCount > 0;
}

void TutorialGrid::OnLineEnd()
{
    inLine = false;
    if (lineDone && openCount == 0)
        ResumeWaitingAt(L"do-tiles");
}

void TutorialGrid::DrawClueNumber(Graphics* g, int x, int y, int kind, int line, int index, bool highlighted)
{
    bool marked = false;
    if (auto k = highlightedClues.find(kind); k != highlightedClues.end())
        if (auto l = k->second.find(line); l != k->second.end())
            if (auto i = l->second.find(index); i != l->second.end())
                marked = i->second;
    // With nothing to play, the marked clues blink: plain in the second half of each second.
    if (marked && openCount == 0 && flashTimer % 100 >= 50)
        marked = false;
    PlayTileGrid::DrawClueNumber(g, x, y, kind, line, index, highlighted || marked);
}

void TutorialGrid::OnButtonClick(int id)
{
    if (popup && popup->okButton && popup->okButton->serial == id) {
        ClosePopup();
        ResumeWaitingAt(L"ok");
        return;
    }
    for (const auto& [name, entry] : links) {
        if (entry.link && entry.link->serial == id) {
            OpenNotice(entry.popupText);
            return;
        }
    }
}
