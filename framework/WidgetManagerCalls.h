#pragma once
// The application's calls into the widget manager, made through hooks until the widget
// toolkit is part of the build; the toolkit installs its own. Without a hook a call does what
// an application without a widget tree sees: no manager is made, nothing updates or draws.
// Every call is skipped for a null manager.
#include <functional>

class ZarnAppBase;
class WidgetManager;
class Dialog;
class Image;

struct WidgetManagerHooks {
    std::function<WidgetManager*(ZarnAppBase* app)> create;
    std::function<void(WidgetManager*)> destroy;
    std::function<void(WidgetManager*)> updateTick;
    std::function<void(WidgetManager*, float updates)> updateFrameFraction;
    std::function<bool(WidgetManager*)> drawFrame; // true when something was drawn
    std::function<void(WidgetManager*)> setNeedsRedraw;
    std::function<void(WidgetManager*, Image* screen)> setScreenImage;
    std::function<void(WidgetManager*, Dialog*)> removeWidget;
    std::function<void(Dialog*)> deleteDialog;
    std::function<void(WidgetManager*)> clearKeyDownTable; // all keys up, no key-up calls
    std::function<int(WidgetManager*)> pressedButtons;
    std::function<void(WidgetManager*)> releaseMouseCapture;
};

// Installs a set of hooks; an empty set restores the defaults.
void SetWidgetManagerHooks(const WidgetManagerHooks& hooks);

WidgetManager* CreateWidgetManager(ZarnAppBase* app);
void DestroyWidgetManager(WidgetManager* manager);
void WidgetManagerUpdateTick(WidgetManager* manager);
void WidgetManagerUpdateFrameFraction(WidgetManager* manager, float updates);
bool WidgetManagerDrawFrame(WidgetManager* manager);
void WidgetManagerSetNeedsRedraw(WidgetManager* manager);
void WidgetManagerSetScreenImage(WidgetManager* manager, Image* screen);
void WidgetManagerRemoveWidget(WidgetManager* manager, Dialog* dialog);
void WidgetManagerClearKeyDownTable(WidgetManager* manager);
int WidgetManagerPressedButtons(WidgetManager* manager);
void WidgetManagerReleaseMouseCapture(WidgetManager* manager);
// Deletes a dialog taken out of the registry; without a hook the dialog cannot exist.
void DeleteDialog(Dialog* dialog);
