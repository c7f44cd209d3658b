#include "game/menus/ScreenTransition.h"

#include "framework/ZarnAppBase.h"

// The presented screen is copied before the wrapped menu is added, so the script moves the
// old screen away over the new one.
ScreenTransition::ScreenTransition(Menu* menu) : Transition(L"transition", false)
{
    if (menu && gZarnApp)
        gZarnApp->AddDialog(menu);
}
