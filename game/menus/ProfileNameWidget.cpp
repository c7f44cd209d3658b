/*
 * Makes a button double as a one-line text field: label holds either the name or a prompt, and
 * isEmpty tells which. OnKeyChar edits the label and hands Return to the owner's FinishEdit, which
 * reads both.
 */
#include "game/menus/ProfileNameWidget.h"

#include "engine/content/ContentTables.h"
#include "game/menus/EnterNameMenu.h"
#include "game/menus/PlayerSelectMenu.h"

namespace {

constexpr wchar_t kBackspace = 8;
constexpr wchar_t kReturn = 13;

} // namespace

ProfileNameWidget::ProfileNameWidget(int centreX, int y, const std::wstring& name, PlayerSelectMenu* menu)
    : ButtonWidget(nullptr)
{
    isEmpty = name.empty();
    Setup(gImages[L"ProfileButtonUp"], isEmpty ? GetLocalizedText(L"no_profile") : name, centreX, y,
          gImages[L"ProfileButtonDown"], gImages[L"ProfileButtonOver"], nullptr);
    SetFont(gFonts[L"menu"]);
    labelOffsetX = labelOffsetY = 0;
    // Set up after Setup, which starts the button afresh.
    owner = menu;
    listener = menu;
}

void ProfileNameWidget::Select()
{
    // Both images change, so hovering does not undo the pressed look.
    normalImage = overImage = gImages[L"ProfileButtonDown"];
    if (isEmpty)
        label = GetLocalizedText(L"enter_name");
    SetNeedsRedraw();
}

void ProfileNameWidget::Deselect()
{
    normalImage = gImages[L"ProfileButtonUp"];
    overImage = gImages[L"ProfileButtonOver"];
    if (isEmpty)
        label = GetLocalizedText(L"no_profile");
    SetNeedsRedraw();
}

void ProfileNameWidget::Clear()
{
    isEmpty = true;
    Deselect();
}

void ProfileNameWidget::RemoveFromParent() { Deselect(); }

void ProfileNameWidget::OnKeyChar(wchar_t c)
{
    // The prompt is dropped before the character is checked and appended: on a free slot, A gives
    // the label A, and Backspace then brings the prompt back.
    if (isEmpty)
        label.clear();
    if (EnterNameMenu::IsNameCharAllowed(label, c)) {
        label += c;
        isEmpty = false;
    } else if (c == kBackspace) {
        if (!label.empty())
            label.pop_back();
        if (label.empty())
            isEmpty = true;
    } else if (c == kReturn) {
        if (owner)
            owner->FinishEdit();
    }
    // After Return on a free slot, FinishEdit has already set the no_profile text through
    // Deselect, so it is kept.
    if (label.empty())
        label = GetLocalizedText(L"enter_name");
    SetNeedsRedraw();
}
