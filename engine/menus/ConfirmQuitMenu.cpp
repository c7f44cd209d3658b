/*
 * Asks the quit question with fixed text keys and no parent dialog, and shuts the application down
 * on yes.
 */
#include "engine/menus/ConfirmQuitMenu.h"

#include "engine/content/ContentTables.h"
#include "framework/ZarnAppBase.h"

ConfirmQuitMenu::ConfirmQuitMenu()
    : ConfirmMenu(gLocalizedTexts[L"quit_title"], gLocalizedTexts[L"quit_text"], L"quit_confirm", L"quit_cancel",
                  nullptr)
{
}

void ConfirmQuitMenu::Confirm()
{
    if (gZarnApp)
        gZarnApp->Shutdown();
}
