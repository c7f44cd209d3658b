/*
 * Keeps the link between an animator and its listener the same on both sides: whichever is
 * destroyed first clears itself from the other, and Listen takes an animator out of its old
 * listener's set before entering the new one.
 */
#include "engine/content/AnimationListener.h"

ListenedAnimator::~ListenedAnimator()
{
    if (listener)
        listener->animators.erase(this);
}

void AnimationListener::OnAnimationComplete(int) {}
void AnimationListener::OnAnimationPersist(int) {}
void AnimationListener::OnAnimationSignal(int, const std::wstring&) {}

AnimationListener::~AnimationListener()
{
    for (ListenedAnimator* animator : animators)
        animator->listener = nullptr;
    animators.clear();
}

void AnimationListener::Listen(ListenedAnimator* animator)
{
    if (animator->listener == this)
        return;
    if (animator->listener)
        animator->listener->animators.erase(animator);
    animator->listener = this;
    animators.insert(animator);
}

