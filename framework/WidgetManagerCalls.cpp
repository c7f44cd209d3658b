/*
 * Forwards each application call to the matching hook in one shared set, so callers need no widget
 * classes. A call without a hook, or with a null manager or dialog, does nothing and returns null,
 * false or 0 where it has a result. Hooks have to be installed before CreateWidgetManager, or it
 * returns null and the calls made with that result are skipped.
 */
#include "framework/WidgetManagerCalls.h"

namespace {
// Built on first use, so hooks can be installed even while other static objects are being set up.
WidgetManagerHooks& Hooks()
{
    static WidgetManagerHooks hooks;
    return hooks;
}
} // namespace

// Replaces the whole set: a hook left empty in the new one is gone, not kept from before.
void SetWidgetManagerHooks(const WidgetManagerHooks& hooks) { Hooks() = hooks; }

WidgetManager* CreateWidgetManager(ZarnAppBase* app)
{
    // An empty std::function throws when called, hence the test before each call here and below.
    return Hooks().create ? Hooks().create(app) : nullptr;
}

void DestroyWidgetManager(WidgetManager* manager)
{
    if (manager && Hooks().destroy)
        Hooks().destroy(manager);
}

void WidgetManagerUpdateTick(WidgetManager* manager)
{
    if (manager && Hooks().updateTick)
        Hooks().updateTick(manager);
}

void WidgetManagerUpdateFrameFraction(WidgetManager* manager, float updates)
{
    if (manager && Hooks().updateFrameFraction)
        Hooks().updateFrameFraction(manager, updates);
}

bool WidgetManagerDrawFrame(WidgetManager* manager)
{
    return manager && Hooks().drawFrame && Hooks().drawFrame(manager);
}

void WidgetManagerSetNeedsRedraw(WidgetManager* manager)
{
    if (manager && Hooks().setNeedsRedraw)
        Hooks().setNeedsRedraw(manager);
}

void WidgetManagerSetScreenImage(WidgetManager* manager, Image* screen)
{
    if (manager && Hooks().setScreenImage)
        Hooks().setScreenImage(manager, screen);
}

void WidgetManagerRemoveWidget(WidgetManager* manager, Dialog* dialog)
{
    if (manager && dialog && Hooks().removeWidget)
        Hooks().removeWidget(manager, dialog);
}

void DeleteDialog(Dialog* dialog)
{
    if (dialog && Hooks().deleteDialog)
        Hooks().deleteDialog(dialog);
}

void WidgetManagerClearKeyDownTable(WidgetManager* manager)
{
    if (manager && Hooks().clearKeyDownTable)
        Hooks().clearKeyDownTable(manager);
}

int WidgetManagerPressedButtons(WidgetManager* manager)
{
    return manager && Hooks().pressedButtons ? Hooks().pressedButtons(manager) : 0;
}

void WidgetManagerReleaseMouseCapture(WidgetManager* manager)
{
    if (manager && Hooks().releaseMouseCapture)
        Hooks().releaseMouseCapture(manager);
}
