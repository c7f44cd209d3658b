/*
 * Supplies the default behaviour of a tree node: state changes that tell the manager, input hooks
 * that mostly do nothing, and the steps for joining and leaving a manager or container. Mouse
 * presses and releases arrive with a click code, which OnMouseDown and OnMouseUp decode into a
 * button and a count for the simpler hooks. Joining passes from a widget to its children, while
 * DetachFromManager takes the children out first. The manager pointer stays null outside a managed
 * tree, so the code tests it before use.
 */
#include "widgets/Widget.h"

#include "framework/ZarnAppBase.h"
#include "widgets/WidgetManager.h"

#include <vector>

int32_t gWidgetSerialCounter = 0;

namespace {

constexpr int kKeyTab = 9;
constexpr int kKeyShift = 16;
constexpr int kCursorPointer = 0;
constexpr int kCursorHand = 1;

} // namespace

Widget::Widget() : serial(++gWidgetSerialCounter) {}

void Widget::OnZOrderChanged() {}

void Widget::SetVisible(bool on)
{
    if ((visible != 0) == on)
        return;
    visible = on;
    if (manager) {
        manager->dirty = 1;
        // Showing or hiding can change which widget lies under a mouse that has not moved.
        manager->RefreshMouseOver();
    }
}

void Widget::SetDisabled(bool on)
{
    if ((disabled != 0) == on)
        return;
    disabled = on;
    if (on && manager)
        manager->DisownWidget(this);
    SetNeedsRedraw();
    if (!on && manager) {
        // An enabled widget may already be under the mouse, so the current position is sent again
        // instead of waiting for a movement. The point is made relative first because Contains
        // measures from the widget's own corner.
        const FPoint p = GetRelPos(static_cast<float>(manager->mouseX), static_cast<float>(manager->mouseY));
        if (Contains(static_cast<int>(p.x), static_cast<int>(p.y)))
            manager->MousePosition(manager->mouseX, manager->mouseY);
    }
}

void Widget::SetHandCursor(bool on)
{
    if (manager && manager->app)
        manager->app->SetCursor(on ? kCursorHand : kCursorPointer);
}

bool Widget::AcceptsFocus() { return wantsFocus != 0; }

void Widget::DrawOnTopAt(Graphics* g, int) { DrawOnTop(g); }

void Widget::DrawOnTop(Graphics*) {}

void Widget::OnGotFocus() { hasFocus = 1; }

void Widget::OnLostFocus() { hasFocus = 0; }

void Widget::OnKeyChar(wchar_t) {}

void Widget::OnKeyDown(int virtualKey)
{
    if (virtualKey != kKeyTab || !manager)
        return;
    // Shift held down picks the previous link, otherwise the next. With that link null the focus
    // stays where it is.
    Widget* target = manager->keyDown[kKeyShift] ? tabPrev : tabNext;
    if (target)
        manager->SetFocus(target);
}

void Widget::OnKeyUp(int) {}

void Widget::OnMouseEnter() {}

void Widget::OnMouseLeave() {}

void Widget::OnMouseMove(int, int) {}

void Widget::OnMouseButtonDown(int, int, int, int) {}

void Widget::OnMouseDown(int mx, int my, int clickCode)
{
    // The sign carries the button and the size the count: 2 is a double click of button 0, -2 one
    // of button 1. Zero is a single click of button 2.
    if (clickCode > 0)
        OnMouseButtonDown(mx, my, 0, clickCode);
    else if (clickCode < 0)
        OnMouseButtonDown(mx, my, 1, -clickCode);
    else
        OnMouseButtonDown(mx, my, 2, 1);
}

void Widget::OnMouseButtonUp(int, int, int, int) {}

void Widget::OnMouseUp(int mx, int my, int clickCode)
{
    OnMouseRelease(mx, my);
    // Here button 2 is coded as 3, not 0 as for a press, so 3 has to be tested before the other
    // positive codes. OnMouseRelease has already run, whatever the button.
    if (clickCode == 3)
        OnMouseButtonUp(mx, my, 2, 1);
    else if (clickCode >= 0)
        OnMouseButtonUp(mx, my, 0, clickCode);
    else
        OnMouseButtonUp(mx, my, 1, -clickCode);
}

void Widget::OnMouseRelease(int, int) {}

void Widget::OnMouseDrag(int, int) {}

void Widget::OnMouseWheel(int) {}

bool Widget::HitTest(float px, float py)
{
    // The right and bottom edges are outside: at width 100, 99.5 hits and 100 does not.
    return px >= 0 && px < static_cast<float>(width) && py >= 0 && py < static_cast<float>(height);
}

Rect Widget::GetLocalRect() { return Rect(0, 0, width, height); }

void Widget::OnAddedToManager(WidgetManager* m)
{
    // Walks a copy, because a child's hook may change the widget list during the loop.
    const std::vector<Widget*> children(widgets.begin(), widgets.end());
    for (Widget* child : children) {
        // A child that an earlier sibling's hook took out stays out of the tree.
        if (child->parent != this)
            continue;
        child->manager = m;
        child->OnAddedToManager(m);
    }
    m->dirty = 1;
    if (mouseVisible)
        m->mouseCheckPending = 1;
}

void Widget::OnRemovedFromManager(WidgetManager* m)
{
    const std::vector<Widget*> children(widgets.begin(), widgets.end());
    for (Widget* child : children) {
        if (!child->manager)
            continue;
        // The manager drops its references before the hook runs, and the child's pointer is
        // cleared last, so the hook can still reach the manager through it.
        m->DisownWidget(child);
        m->ForgetWidget(child);
        child->OnRemovedFromManager(m);
        child->manager = nullptr;
    }
}

void Widget::OnAddedToContainer(WidgetContainer*) {}

void Widget::OnRemovedFromContainer(WidgetContainer*)
{
    // Without an application nobody runs the safe-delete list: the widget stays its creator's.
    if (deleteWhenRemoved && gZarnApp)
        gZarnApp->QueueSafeDelete(this);
}

void Widget::RemoveFromParent()
{
    removeRequested = 1;
    if (parent)
        parent->RemoveWidget(this);
}

void Widget::DetachFromParent()
{
    const uint8_t keep = deleteWhenRemoved;
    const uint8_t wasRequested = removeRequested;
    // With the flag off, OnRemovedFromContainer does not queue the widget for deletion, and the
    // caller keeps it. The flag is put back afterwards for later removals.
    deleteWhenRemoved = 0;
    RemoveFromParent();
    deleteWhenRemoved = keep;
    // Detaching a widget that has no parent must not leave a removal request behind: the next
    // add would take it straight out again and, with deleteWhenRemoved restored, delete a
    // widget its creator still holds.
    if (!parent && !wasRequested)
        removeRequested = 0;
}

bool Widget::Contains(int px, int py) { return px >= 0 && px < width && py >= 0 && py < height; }

void Widget::Resize(float newX, float newY, int32_t newWidth, int32_t newHeight)
{
    // Written as equalities so that a NaN counts as a change.
    if (x == newX && y == newY && width == newWidth && height == newHeight)
        return;
    x = newX;
    y = newY;
    width = newWidth;
    height = newHeight;
    SetNeedsRedraw();
    if (mouseVisible && manager)
        manager->RefreshMouseOver();
}

void Widget::Move(float newX, float newY) { Resize(newX, newY, width, height); }

void Widget::QueueOnTopDraw(int priority)
{
    if (manager)
        manager->QueueOnTopDraw(this, priority);
}

void Widget::DetachFromManager()
{
    WidgetManager* m = manager;
    if (!m)
        return;
    // Each child ends with a null manager, so the loop in OnRemovedFromManager below skips it and
    // its hook does not run twice.
    const std::vector<Widget*> children(widgets.begin(), widgets.end());
    for (Widget* child : children)
        child->DetachFromManager();
    m->DisownWidget(this);
    m->ForgetWidget(this);
    OnRemovedFromManager(m);
    m->dirty = 1;
    manager = nullptr;
}
