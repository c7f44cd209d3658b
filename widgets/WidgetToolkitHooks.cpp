#include "widgets/WidgetToolkitHooks.h"

#include "framework/WidgetManagerCalls.h"
#include "graphics/D3DInterface.h"
#include "graphics/WidgetHooks.h"
#include "widgets/Dialog.h"
#include "widgets/Widget.h"
#include "widgets/WidgetManager.h"

#include <algorithm>
#include <iterator>

void InstallWidgetToolkitHooks()
{
    WidgetManagerHooks calls;
    calls.create = [](ZarnAppBase* app) { return new WidgetManager(app); };
    calls.destroy = [](WidgetManager* manager) { delete manager; };
    calls.updateTick = [](WidgetManager* manager) { manager->UpdateTick(); };
    calls.updateFrameFraction = [](WidgetManager* manager, float updates) { manager->UpdateFrameFraction(updates); };
    calls.drawFrame = [](WidgetManager* manager) { return manager->DrawFrame(); };
    calls.setNeedsRedraw = [](WidgetManager* manager) { manager->SetNeedsRedraw(); };
    calls.setScreenImage = [](WidgetManager* manager, Image* screen) { manager->screenImage = screen; };
    calls.removeWidget = [](WidgetManager* manager, Dialog* dialog) { manager->RemoveWidget(dialog); };
    calls.deleteDialog = [](Dialog* dialog) { delete dialog; };
    calls.clearKeyDownTable = [](WidgetManager* manager) {
        std::fill(std::begin(manager->keyDown), std::end(manager->keyDown), uint8_t{0});
    };
    calls.pressedButtons = [](WidgetManager* manager) { return static_cast<int>(manager->pressedButtons); };
    calls.releaseMouseCapture = [](WidgetManager* manager) { manager->ReleaseMouseCapture(); };
    SetWidgetManagerHooks(calls);

    SetDrawCursorWidgetHook([](Widget* widget, const CursorModalFlags& flags, Graphics* g) {
        if (!widget || !g)
            return;
        ModalFlags mf;
        mf.flagsAboveModal = flags.flagsAboveModal;
        mf.flagsBelowModal = flags.flagsBelowModal;
        mf.aboveModal = flags.aboveModal;
        widget->DrawTree(&mf, g);
    });
    SetHideCursorWidgetHook([](Widget* widget) {
        if (widget)
            widget->SetVisible(false);
    });
    SetMouseRectsHookFunction([](WidgetManager* manager, const Rect& dest, const Rect& source) {
        if (manager)
            manager->SetMouseRects(dest, source);
    });
}
