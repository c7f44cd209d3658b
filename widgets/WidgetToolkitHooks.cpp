/*
 * Registers three lambdas that capture nothing, so each works only on the widget or manager passed
 * to it and ignores a null one.
 */
#include "widgets/WidgetToolkitHooks.h"

#include "graphics/D3DInterface.h"
#include "graphics/WidgetHooks.h"
#include "widgets/Widget.h"
#include "widgets/WidgetManager.h"

void InstallWidgetToolkitHooks()
{
    SetDrawCursorWidgetHook([](Widget* widget, const CursorModalFlags& flags, Graphics* g) {
        if (!widget || !g)
            return;
        // Copied field by field into a local, so the pointer given to DrawTree is valid only
        // during that call.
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
