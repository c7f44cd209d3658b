/*
 * Hands widget, button and menu events on to the owning Animator with their ids unchanged; held
 * and move events are dropped.
 */
#include "engine/script/AnimatorDispatch.h"

#include "engine/script/Animator.h"

void AnimatorDispatch::OnWidgetRemoved(int id) { animator->OnObjectRemoved(id); }

void AnimatorDispatch::OnBeforeMouseDown(int) { pressSeen = true; }

void AnimatorDispatch::OnAfterMouseDown(int)
{
    // Nothing in this class clears the flag, so while it stays set each later press reaches
    // OnClick too.
    if (pressSeen)
        animator->OnClick();
}

void AnimatorDispatch::OnButtonPress(int id) { animator->OnButtonPress(id); }
void AnimatorDispatch::OnButtonClick(int id) { animator->OnButtonClick(id); }
void AnimatorDispatch::OnButtonHeld(int) {}
void AnimatorDispatch::OnButtonEnter(int id) { animator->OnButtonEnter(id); }
void AnimatorDispatch::OnButtonLeave(int id) { animator->OnButtonLeave(id); }
void AnimatorDispatch::OnButtonMouseMove(int, int, int) {}
void AnimatorDispatch::MenuClosed(int menuId) { animator->OnMenuClosed(menuId); }
