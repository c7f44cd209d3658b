#pragma once
// The common base of every widget and of the widget manager: the ordered child list, position
// and size, the flag modifier, the pause owner, and the update, draw and hit-test walks.
// Main thread only.
#include "widgets/WidgetTypes.h"

#include <cstdint>
#include <list>

class Graphics;
class Widget;
class WidgetManager;

class WidgetContainer {
public:
    using WidgetList = std::list<Widget*>;

    WidgetList widgets; // drawing order (back to front), ascending by zOrder; not owned
    WidgetManager* manager = nullptr;
    WidgetContainer* parent = nullptr;
    WidgetContainer* pauseOwner = nullptr;
    uint8_t updateCursorMoved = 0;
    WidgetList::iterator updateCursor = widgets.end();
    int32_t lastUpdateCnt = 0;
    int32_t updateCnt = 0;
    float x = 0;
    float y = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint8_t clip = 1;
    FlagsMod flagsMod;
    int32_t priority = 0;
    int32_t zOrder = 0;
    int32_t batchLayerDelta = 0;
    // The place of this container in the walk of the frame drawFrame (the manager's count of
    // frames); -1 before its first frame.
    int32_t drawOrder = -1;
    uint32_t drawFrame = 0;

    WidgetContainer() = default;
    WidgetContainer(const WidgetContainer&) = delete;
    WidgetContainer& operator=(const WidgetContainer&) = delete;

    // Virtual operations in their slot order.
    virtual ~WidgetContainer();
    virtual void AddWidget(Widget* w);
    virtual void RemoveWidget(Widget* w);
    virtual void SetFocus(Widget* w);
    virtual FPoint ToParentCoords(float px, float py);
    virtual FPoint ToLocalCoords(float px, float py);
    virtual void Update();
    virtual void UpdateUnpaused();
    virtual void UpdateFraction(float frac);
    virtual void UpdateFractionUnpaused(float frac);
    virtual void Draw(Graphics* g);
    virtual void DrawTree(ModalFlags* mf, Graphics* g);
    virtual bool IsPaused();

    void RemoveAllWidgets(bool deleteThem = false, bool recursive = false);
    void SetPauseOwner(WidgetContainer* owner, bool force);

    void BringToFront(Widget* w);
    void BringToBack(Widget* w);
    void PutBehind(Widget* w, Widget* reference);
    void PutInFront(Widget* w, Widget* reference);
    void SortWidgets();

    FPoint GetScreenPosition(float px, float py);
    FPoint GetAbsOrigin();
    FPoint GetRelPos(float px, float py);
    void SetNeedsRedraw();

    void UpdateTree(ModalFlags* mf);
    void UpdateTreeFraction(ModalFlags* mf, float frac);
    Widget* GetWidgetAtHelper(float px, float py, int32_t flags, float* outX, float* outY);
    // Called on the root: a is drawn before b (and is not b or inside b).
    bool IsBelow(Widget* a, Widget* b);

    bool HasChild(const Widget* w) const;

protected:
    // Keeps the list ascending by zOrder; see the re-ordering operations for the hint.
    WidgetList::iterator InsertByZOrder(WidgetList::iterator hint, Widget* w);
    // Erases the node, moving an update walk that stands on it to the next node.
    void UnlinkWidget(WidgetList::iterator it);
    WidgetList::iterator FindWidget(const Widget* w);

private:
    // 1 when a is met first, -1 when b is, 0 when neither is in this subtree.
    int IsBelowHelper(Widget* a, Widget* b);
    template <typename Visit> void WalkChildren(ModalFlags* mf, WidgetManager* mgr, Visit visit);
};

// Set while the outermost add into a managed tree runs its hooks.
extern bool gAddWidgetGuard;
