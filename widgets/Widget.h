#pragma once
// A node of the widget tree: identity, visibility, enabled and input state, and the hooks
// through which the manager delivers input. A widget leaves its container before it is
// deleted; with deleteWhenRemoved set the removal queues it on the application's safe-delete
// list, so a widget may remove itself from within its own hooks.
#include "framework/Rect.h"
#include "widgets/WidgetContainer.h"

#include <cstdint>

class Widget : public WidgetContainer {
public:
    int32_t serial = 0;
    uint8_t visible = 1;
    uint8_t mouseVisible = 1;
    uint8_t disabled = 0;
    uint8_t hasFocus = 0;
    uint8_t isDown = 0;
    uint8_t isOver = 0;
    uint8_t handCursor = 0;
    uint8_t wantsFocus = 0;
    uint8_t deleteWhenRemoved = 1;
    uint8_t removeRequested = 0;
    Widget* tabPrev = nullptr;
    Widget* tabNext = nullptr;

    Widget();

    // Virtual operations in their slot order, after those of WidgetContainer.
    virtual void OnZOrderChanged();
    virtual void SetVisible(bool on);
    virtual void SetDisabled(bool on);
    virtual void SetHandCursor(bool on);
    virtual bool AcceptsFocus();
    virtual void DrawOnTopAt(Graphics* g, int priority);
    virtual void DrawOnTop(Graphics* g);
    virtual void OnGotFocus();
    virtual void OnLostFocus();
    virtual void OnKeyChar(wchar_t ch);
    virtual void OnKeyDown(int virtualKey);
    virtual void OnKeyUp(int virtualKey);
    virtual void OnMouseEnter();
    virtual void OnMouseLeave();
    virtual void OnMouseMove(int mx, int my);
    virtual void OnMouseButtonDown(int mx, int my, int button, int clickCount);
    virtual void OnMouseDown(int mx, int my, int clickCode);
    virtual void OnMouseButtonUp(int mx, int my, int button, int clickCount);
    virtual void OnMouseUp(int mx, int my, int clickCode);
    virtual void OnMouseRelease(int mx, int my);
    virtual void OnMouseDrag(int mx, int my);
    virtual void OnMouseWheel(int delta);
    virtual bool HitTest(float px, float py);
    virtual Rect GetLocalRect();
    virtual void OnAddedToManager(WidgetManager* m);
    virtual void OnRemovedFromManager(WidgetManager* m);
    virtual void OnAddedToContainer(WidgetContainer* newParent);
    virtual void OnRemovedFromContainer(WidgetContainer* oldParent);
    virtual void RemoveFromParent();
    virtual void DetachFromParent();
    virtual bool Contains(int px, int py);

    void Resize(float newX, float newY, int32_t newWidth, int32_t newHeight);
    void Move(float newX, float newY);
    void QueueOnTopDraw(int priority);
    void DetachFromManager();
};

// The last serial handed out; the first widget gets 1.
extern int32_t gWidgetSerialCounter;
