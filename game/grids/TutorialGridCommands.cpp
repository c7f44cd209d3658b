// The tutorial's script commands: popups and their ok, opening cells for a tool, waiting for
// them, flash groups, clue highlights, the line rule, flashing objects and links. Rows,
// columns and positions count from 1.
#include "game/grids/TutorialGrid.h"

#include "engine/content/ContentTables.h"
#include "engine/script/ScriptText.h"
#include "engine/widgets/DynamicWidget.h"
#include "game/menus/TextboxPopup.h"
#include "widgets/ButtonWidget.h"
#include "widgets/HyperlinkWidget.h"
#include "widgets/PassiveWidget.h"

#include <algorithm>

namespace {

constexpr int kGoOn = 2;
constexpr int kStay = 1;
constexpr int kNotMine = 0;

int Sign(int v) { return (v > 0) - (v < 0); }

} // namespace

int TutorialGrid::HandleCommand(AnimationStatement& statement)
{
    const std::wstring& c = statement.command;
    if (c == L"popup")
        return ShowPopup();
    if (c == L"ok")
        return WaitForOk();
    if (c == L"reveal")
        return OpenCells(1);
    if (c == L"mark")
        return OpenCells(2);
    if (c == L"do-tiles")
        return WaitForTiles();
    if (c == L"clear-tiles")
        return ClearTiles();
    if (c == L"set-flash-groups") {
        // At least one group, or the timer's modulo divides by 0; at most the bits of the set.
        flashPeriod = std::clamp(GetInt(L"count"), 1, kMaxFlashGroups);
        return kGoOn;
    }
    if (c == L"highlight" || c == L"unhighlight")
        return Highlight(c == L"highlight");
    if (c == L"set" && HasAttribute(L"reveal-mode")) {
        revealAll = GetText(L"reveal-mode") == L"all";
        return kGoOn;
    }
    if (c == L"flash") {
        if (DynamicWidget* object = FindObject(L"id"))
            object->Flash(50, 0, flashTimer % 100);
        return kGoOn;
    }
    if (c == L"reset-timer") {
        flashTimer = 0;
        return kGoOn;
    }
    if (c == L"add-link")
        return AddLink();
    if (c == L"remove-link") {
        RemoveLink(GetText(L"id"));
        return kGoOn;
    }
    return kNotMine;
}

int TutorialGrid::ShowPopup()
{
    // A popup left open would keep its ok button, and the script could not be resumed by it.
    ClosePopup();
    DynamicWidget* text = BuildText(*this, 0, 80);
    if (!text)
        return kGoOn;
    text->SetVisible(false);
    popupText = text;
    popupTextId = text->serial;
    popup = new TextboxPopup(static_cast<int>(text->x), static_cast<int>(text->y), text->image, this);
    popupId = popup->serial;
    Menu::Open(popup);
    return kGoOn;
}

int TutorialGrid::WaitForOk()
{
    // Without a popup (or its button) nothing could end the wait.
    if (!popup || !popup->okButton)
        return kGoOn;
    popup->okButton->SetDisabled(false);
    waitState = kWaitTutorial;
    return kStay;
}

int TutorialGrid::OpenCells(int32_t tool)
{
    const int32_t n = GetSize();
    const int32_t x1 = GetInt(L"x1");
    const int32_t y1 = GetInt(L"y1");
    int32_t x2 = GetInt(L"x2");
    int32_t y2 = GetInt(L"y2");
    if (x2 == 0)
        x2 = x1;
    if (y2 == 0)
        y2 = y1;
    auto inside = [n](int32_t v) { return v >= 1 && v <= n; };
    // Cells outside the grid do not exist: the whole opening is ignored.
    if (!inside(x1) || !inside(y1) || !inside(x2) || !inside(y2))
        return kGoOn;
    const int32_t group = std::clamp(GetInt(L"group"), 0, kMaxFlashGroups - 1);
    flashPeriod = std::max(flashPeriod, group + 1);
    int32_t x = x1, y = y1;
    for (;;) {
        TutorialCell& cell = cells[x - 1][y - 1];
        if (cell.allowed == 0)
            ++openCount;
        cell.allowed = tool;
        cell.flashGroups |= static_cast<int32_t>(1u << group);
        if (x == x2 && y == y2)
            break;
        x += Sign(x2 - x);
        y += Sign(y2 - y);
    }
    SetNeedsRedraw();
    return kGoOn;
}

int TutorialGrid::WaitForTiles()
{
    // Nothing left to play: no line would ever end the wait.
    if (openCount <= 0)
        return kGoOn;
    waitState = kWaitTutorial;
    return kStay;
}

int TutorialGrid::ClearTiles()
{
    for (auto& column : cells)
        std::fill(column.begin(), column.end(), TutorialCell{});
    openCount = 0;
    flashPeriod = 2;
    SetNeedsRedraw();
    return kGoOn;
}

int TutorialGrid::Highlight(bool on)
{
    const bool column = !GetText(L"col").empty();
    const int32_t kind = column ? 0 : 1;
    const int32_t line = (column ? GetInt(L"col") : GetInt(L"row")) - 1;
    if (line < 0 || line >= GetSize())
        return kGoOn;
    auto& flags = highlightedClues[kind][line];
    if (GetText(L"position").empty()) {
        const int32_t count = static_cast<int32_t>((column ? columnClues : rowClues)[line].size());
        for (int32_t k = 0; k < count; ++k)
            flags[k] = on;
    } else {
        flags[GetInt(L"position") - 1] = on;
    }
    SetNeedsRedraw();
    return kGoOn;
}

int TutorialGrid::AddLink()
{
    const std::wstring id = GetText(L"id");
    // A link under an id already in use would stay on screen with nothing to remove it.
    RemoveLink(id);
    if (!overlay)
        return kGoOn;
    auto* link = new HyperlinkWidget(this);
    link->label = GetLocalizedText(GetText(L"text"));
    link->SetFont(GetFont(L"font"));
    link->SetFontForState(GetFont(L"font-over"), 1);
    link->SizeToLabel(GetInt(L"x"), GetInt(L"y"), GetInt(L"width"));
    overlay->AddWidget(link);
    links[id] = TutorialLink{link, GetText(L"popup-text")};
    return kGoOn;
}
