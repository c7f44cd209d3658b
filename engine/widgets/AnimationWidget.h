#pragma once
// Widgets that run their own script: AnimationWidget hosts a script with itself as the
// script's layer (the script names it "self"); OverlayAnimation covers the whole screen above
// everything, takes every mouse event while shown and removes itself when its script ends.
// A script that is empty or missing has ended when the widget enters the widget manager.
#include "engine/script/Animation.h"
#include "engine/widgets/DynamicWidget.h"

#include <string>

using DynamicAnimation = Animation<DynamicWidget, void*, void*, void*>;

class AnimationWidget : public DynamicAnimation {
public:
    bool removeWhenScriptDone = false;

    AnimationWidget(const std::wstring& scriptName, int x, int y, bool removeWhenDone);

    void OnAddedToManager(WidgetManager* manager) override;
    void OnScriptDone() override;
};

class OverlayAnimation : public AnimationWidget {
public:
    static constexpr int32_t kOverlayLayer = 1073741824;

    explicit OverlayAnimation(const std::wstring& scriptName);

    bool HitTest(float px, float py) override;
    void OnAddedToManager(WidgetManager* manager) override;
    void OnRemovedFromManager(WidgetManager* manager) override;
};
