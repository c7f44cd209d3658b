// The script widgets: their placement, their end and the overlay's screen cover.
#include "engine/widgets/AnimationWidget.h"

#include "framework/ZarnAppBase.h"
#include "widgets/WidgetManager.h"

AnimationWidget::AnimationWidget(const std::wstring& scriptName, int x, int y, bool removeWhenDone)
    : DynamicAnimation(scriptName, 0, 0, nullptr, 1.0f), removeWhenScriptDone(removeWhenDone)
{
    MoveTo(static_cast<float>(x), static_cast<float>(y), 0, 0, false, 0, 0, 1, false);
    // Not a created widget: the script neither removes it nor listens for its removal.
    objectsByName[L"self"] = this;
}

void AnimationWidget::OnAddedToManager(WidgetManager* manager)
{
    // A script that ended before the entry (an empty or missing one, whose start ran in the
    // constructor) would otherwise never report its end.
    const bool endedBefore = !killed && IsFinished() && waitState == WaitNone;
    DynamicAnimation::OnAddedToManager(manager);
    if (endedBefore && this->manager)
        OnScriptDone();
}

void AnimationWidget::OnScriptDone()
{
    if (removeWhenScriptDone && parent)
        RemoveFromParent();
}

OverlayAnimation::OverlayAnimation(const std::wstring& scriptName) : AnimationWidget(scriptName, 0, 0, true)
{
    priority = kOverlayLayer;
    zOrder = kOverlayLayer;
    mouseVisible = 1;
}

bool OverlayAnimation::HitTest(float, float) { return true; }

void OverlayAnimation::OnAddedToManager(WidgetManager* manager)
{
    AnimationWidget::OnAddedToManager(manager);
    if (!parent)
        return; // its script ended at once
    const FPoint origin = parent->GetScreenPosition(0, 0);
    const int32_t w = gZarnApp ? gZarnApp->width : 0;
    const int32_t h = gZarnApp ? gZarnApp->height : 0;
    Resize(-origin.x, -origin.y, w, h);
}

void OverlayAnimation::OnRemovedFromManager(WidgetManager* manager)
{
    AnimationWidget::OnRemovedFromManager(manager);
    if (manager)
        manager->RefreshMouseOver();
}
