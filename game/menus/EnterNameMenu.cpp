/*
 * Takes the first player's name in an edit field and creates a profile from it. The field reports
 * keys and characters to this menu, which filters them and treats Return like a click on ok. Both
 * ways end in OnButtonClick, which creates the profile, removes the menu and then finishes the
 * title screen.
 */
#include "game/menus/EnterNameMenu.h"

#include "engine/content/ContentTables.h"
#include "engine/menus/TitleScreen.h"
#include "game/data/ProfileManager.h"
#include "graphics/Graphics.h"
#include "widgets/ButtonWidget.h"
#include "widgets/EditWidget.h"
#include "widgets/WidgetManager.h"

namespace {

constexpr int kReturn = 13;

} // namespace

EnterNameMenu::EnterNameMenu(TitleScreen* screen) : Menu(gImages[L"EnterName"], true, true), titleScreen(screen)
{
    nameEdit = new EditWidget(this);
    nameEdit->SetFont(gFonts[L"menu"], nullptr);
    nameEdit->SetColor(0, Color(0, 0, 0, 0));
    nameEdit->SetColor(1, Color(0, 0, 0, 0));
    nameEdit->SetColor(2, gColorWhite);
    nameEdit->SetColor(3, gColorConstants[L"enter_name_highlight"]);
    nameEdit->SetColor(4, gColorWhite);
    nameEdit->Resize(36, 68, 190, 30);
    // The filter sees the text before a paste; the field's own limit keeps a pasted name short.
    nameEdit->maxChars = static_cast<int32_t>(kMaxNameLength);
    nameEdit->SetVisible(true);
    AddWidget(nameEdit);
    okButton = AddButton(280, 54, L"EnterNameOk", L"", false);
    okButton->listener = this;
}

bool EnterNameMenu::IsNameCharAllowed(const std::wstring& text, wchar_t c)
{
    return IsProfileNameCharAllowed(text, c);
}

void EnterNameMenu::Draw(Graphics* g)
{
    Menu::Draw(g);
    if (Font* font = gFonts[L"menu"]) {
        g->SetFont(font);
        g->SetColor(gColorWhite);
        g->DrawTextAligned(GetLocalizedText(L"enter_name_menu"), width / 2, 50, 0, 0, true, 0, -1);
    }
}

void EnterNameMenu::OnAddedToManager(WidgetManager* widgetManager)
{
    Menu::OnAddedToManager(widgetManager);
    // The field gets the focus only if the menu is still in a manager and not about to be removed
    // after the base's call.
    if (manager && !removeRequested)
        manager->SetFocus(nameEdit);
}

void EnterNameMenu::OnButtonClick(int id)
{
    if (id != okButton->serial || nameEdit->text.empty())
        return;
    ProfileManager::CreateProfile(nameEdit->text);
    // Copied first, so that no member is read once the menu has been removed.
    TitleScreen* screen = titleScreen;
    RemoveFromParent();
    if (screen)
        screen->Finish();
}

bool EnterNameMenu::AllowKey(int id, int virtualKey)
{
    // Return with an empty field falls through to true and creates nothing; a handled Return gives
    // false to keep the key from the field.
    if (id == nameEdit->serial && virtualKey == kReturn && !nameEdit->text.empty()) {
        OnButtonClick(okButton->serial);
        return false;
    }
    return true;
}

bool EnterNameMenu::AllowChar(int id, wchar_t c)
{
    if (id != nameEdit->serial)
        return true;
    return IsNameCharAllowed(nameEdit->text, c);
}
