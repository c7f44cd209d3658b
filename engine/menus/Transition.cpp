#include "engine/menus/Transition.h"

#include "engine/widgets/DynamicWidget.h"

Transition::Transition(const std::wstring& scriptName, bool drawWidgets)
    : Animation<Menu, Image*, bool, void*>(scriptName, nullptr, true, false)
{
    zOrder = 1;
    // A menu opened over it takes the focus; paused then, its script would stop and the
    // picture would cover the screen until the focus came back.
    SetPauseWhenInactive(false);
    CaptureScreen(drawWidgets);
    // The picture stays the menu's: the Menu part deletes it.
    RegisterObject(L"screenshot", new DynamicWidget(0, 0, capturedImage, 1.0f));
}

void Transition::OnAddedToManager(WidgetManager* widgetManager)
{
    // A script that ended before the entry (an empty or missing one) never reports its end.
    const bool endedBefore = !killed && IsFinished() && waitState == WaitNone;
    Animation<Menu, Image*, bool, void*>::OnAddedToManager(widgetManager);
    if (endedBefore && manager)
        OnScriptDone();
}

void Transition::OnScriptDone() { RemoveFromParent(); }
