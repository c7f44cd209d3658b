#pragma once
// The overlay that plays a set's introduction or the tips over the screen that adds it. A
// script that is not defined (or has no statements) leaves nothing behind: the overlay takes
// itself away as soon as it is added.
#include "engine/widgets/AnimationWidget.h"

class IntroAnimation : public OverlayAnimation {
public:
    explicit IntroAnimation(const std::wstring& scriptName);

    void OnAddedToContainer(WidgetContainer* newParent) override;

private:
    bool endedAtStart = false;
};
