/*
 * Forwards three calls to replaceable function objects held in file-wide variables.
 */
#include "graphics/WidgetHooks.h"

#include <utility>

namespace {

DrawCursorWidgetHook gDrawCursorWidget;
HideCursorWidgetHook gHideCursorWidget;
SetMouseRectsHook gSetMouseRects;

} // namespace

void DrawCursorWidget(Widget* widget, const CursorModalFlags& flags, Graphics* g)
{
    // Calling an empty std::function throws, hence the test. A null widget is dropped here, so the
    // hook never receives one.
    if (gDrawCursorWidget && widget)
        gDrawCursorWidget(widget, flags, g);
}

void HideCursorWidget(Widget* widget)
{
    if (gHideCursorWidget && widget)
        gHideCursorWidget(widget);
}

void SetWidgetMouseRects(WidgetManager* manager, const Rect& dest, const Rect& source)
{
    // Unlike the widget above, a null manager is passed on to the hook.
    if (gSetMouseRects)
        gSetMouseRects(manager, dest, source);
}

void SetDrawCursorWidgetHook(DrawCursorWidgetHook hook)
{
    gDrawCursorWidget = std::move(hook);
}

void SetHideCursorWidgetHook(HideCursorWidgetHook hook)
{
    gHideCursorWidget = std::move(hook);
}

void SetMouseRectsHookFunction(SetMouseRectsHook hook)
{
    gSetMouseRects = std::move(hook);
}
