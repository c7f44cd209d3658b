#include "game/menus/ConfirmDeleteMenu.h"

#include "engine/content/ContentTables.h"
#include "framework/SafeFormat.h"
#include "game/menus/PlayerSelectMenu.h"

// No parent dialog: the close button would otherwise close the player selection as well.
ConfirmDeleteMenu::ConfirmDeleteMenu(const std::wstring& profileName, PlayerSelectMenu* menu)
    : ConfirmMenu(GetLocalizedText(L"delete_title"), SafeFormat(GetLocalizedText(L"delete_text"), {profileName}),
                  L"delete_confirm", L"delete_cancel", nullptr),
      playerSelect(menu)
{
}

void ConfirmDeleteMenu::Confirm()
{
    if (playerSelect)
        playerSelect->DeleteConfirmed();
    ConfirmMenu::Confirm();
}
