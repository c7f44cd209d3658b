#include "engine/menus/ConfirmMainMenu.h"

#include "engine/Board.h"
#include "engine/GameApp.h"
#include "engine/content/ContentTables.h"

ConfirmMainMenu::ConfirmMainMenu(Widget* parent, const std::wstring& prefix)
    : ConfirmMenu(gLocalizedTexts[prefix + L"_title"], gLocalizedTexts[prefix + L"_text"], prefix + L"_confirm",
                  prefix + L"_cancel", parent)
{
}

void ConfirmMainMenu::Confirm()
{
    if (gGameApp) {
        gGameApp->StopAllSoundLoops();
        gGameApp->MarkAllMenusForClosing();
        if (gGameApp->board)
            gGameApp->board->ShowMainMenu();
        gGameApp->CloseMarkedMenus();
    }
    // The dialog has left with the marked menus; the base's close then does nothing.
    ConfirmMenu::Confirm();
}
