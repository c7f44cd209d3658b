#include "game/widgets/IntroAnimation.h"

IntroAnimation::IntroAnimation(const std::wstring& scriptName) : OverlayAnimation(scriptName)
{
    endedAtStart = IsFinished() && waitState == WaitNone;
}

void IntroAnimation::OnAddedToContainer(WidgetContainer* newParent)
{
    OverlayAnimation::OnAddedToContainer(newParent);
    // In a widget manager the overlay's entry ends it (its script is over); outside one,
    // nothing else would, so it goes here. Nothing of the add follows for it then.
    if (endedAtStart && !manager && parent)
        RemoveFromParent();
}
