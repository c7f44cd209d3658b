#pragma once
// The event sink of one Animator: the removal listener of its objects and buttons, its mouse
// hook for the click waits, the button listener of its buttons and the menu listener of its
// notice. Each event goes to the Animator's handler.
#include "engine/content/AnimationListener.h"
#include "widgets/ButtonListener.h"
#include "widgets/ClickListener.h"
#include "widgets/RemovalListener.h"

class Animator;

class AnimatorDispatch : public RemovalListener, public ClickListener, public ButtonListener, public MenuListener {
public:
    Animator* animator;
    // A press began while the hook was installed; the press being dispatched when it went in
    // does not count.
    bool pressSeen = false;

    explicit AnimatorDispatch(Animator* owner) : animator(owner) {}
    ~AnimatorDispatch() = default;

    void OnWidgetRemoved(int id) override;
    void OnBeforeMouseDown(int clickCount) override;
    void OnAfterMouseDown(int clickCount) override;
    void OnButtonPress(int id) override;
    void OnButtonClick(int id) override;
    void OnButtonHeld(int id) override;
    void OnButtonEnter(int id) override;
    void OnButtonLeave(int id) override;
    void OnButtonMouseMove(int id, int x, int y) override;
    void MenuClosed(int menuId) override;
};
