/*
 * Keeps each container's children in a list sorted by zOrder and runs the update, draw and
 * hit-test walks over the tree. Changes of order count up the manager's treeVersion, and removals
 * also move a running update walk past the erased node. The update and draw walks go back to front
 * and pass one shared ModalFlags down, whose two flag sets each level modifies and restores; hit
 * testing goes front to back. Positions are local to each container and are converted one level at
 * a time.
 */
#include "widgets/WidgetContainer.h"

#include "engine/content/AppPauseCount.h"
#include "framework/ZarnAppBase.h"
#include "graphics/Graphics.h"
#include "widgets/Widget.h"
#include "widgets/WidgetManager.h"

#include <algorithm>
#include <iterator>
#include <vector>

bool gAddWidgetGuard = false;

WidgetContainer::~WidgetContainer() { RemoveAllWidgets(false, false); }

WidgetContainer::WidgetList::iterator WidgetContainer::FindWidget(const Widget* w)
{
    return std::find(widgets.begin(), widgets.end(), w);
}

bool WidgetContainer::HasChild(const Widget* w) const
{
    return w && std::find(widgets.begin(), widgets.end(), w) != widgets.end();
}

// The hint decides the place among children of equal zOrder. With zOrders 0, 1, 1, 2 and a new
// widget of 1, the hint end() walks back over the 2 and inserts after both 1s, while begin() walks
// forward over the 0 and inserts before both. A hint in the wrong zOrder range is walked to the
// right one, so the list stays sorted.
WidgetContainer::WidgetList::iterator WidgetContainer::InsertByZOrder(WidgetList::iterator hint, Widget* w)
{
    if (manager)
        ++manager->treeVersion;
    auto it = hint;
    if (it != widgets.end()) {
        while (it != widgets.end() && (*it)->zOrder < w->zOrder)
            ++it;
        if (it != widgets.end() && (it == widgets.begin() || (*it)->zOrder == w->zOrder))
            return widgets.insert(it, w);
    }
    while (it != widgets.begin() && (*std::prev(it))->zOrder > w->zOrder)
        --it;
    return widgets.insert(it, w);
}

void WidgetContainer::UnlinkWidget(WidgetList::iterator it)
{
    if (manager)
        ++manager->treeVersion;
    // Erasing would leave the walk's iterator dangling, so it is stepped on first; the flag tells
    // WalkChildren not to step again, which would skip a sibling.
    if (it == updateCursor) {
        updateCursor = std::next(it);
        updateCursorMoved = 1;
    }
    widgets.erase(it);
}

void WidgetContainer::AddWidget(Widget* w)
{
    if (!w || HasChild(w))
        return;
    WidgetManager* mgr = manager;
    // An add made from inside another add's hooks is not outermost: it leaves the mouse refresh
    // and the dirty mark to the outer one, which does them after its hooks.
    const bool outermost = !gAddWidgetGuard && mgr;
    if (outermost)
        gAddWidgetGuard = true;

    InsertByZOrder(widgets.end(), w);
    // A widget added back while it waits for deletion stays alive.
    if (gZarnApp)
        gZarnApp->CancelSafeDelete(w);
    w->manager = mgr;
    w->parent = this;
    w->SetPauseOwner(pauseOwner, false);

    w->OnAddedToContainer(this);
    if (mgr)
        w->OnAddedToManager(mgr);

    if (outermost) {
        gAddWidgetGuard = false;
        if (mgr->mouseCheckPending) {
            mgr->mouseCheckPending = 0;
            mgr->RefreshMouseOver();
        }
        mgr->dirty = 1;
    }
    if (w->removeRequested)
        RemoveWidget(w);
}

void WidgetContainer::RemoveWidget(Widget* w)
{
    auto it = FindWidget(w);
    if (it == widgets.end())
        return;
    // Unlinked before any hook runs, so a second RemoveWidget for the same widget from inside a
    // hook finds nothing and returns.
    UnlinkWidget(it);
    w->removeRequested = 0;
    // Forced releases and leaves during the detach still see the widget's place in the tree,
    // so their points are in its own space.
    w->DetachFromManager();
    w->parent = nullptr;
    // Force is needed: SetPauseOwner ignores a null owner without it, and the subtree would keep
    // the old one.
    w->SetPauseOwner(nullptr, true);
    w->OnRemovedFromContainer(this);
}

void WidgetContainer::RemoveAllWidgets(bool deleteThem, bool recursive)
{
    while (!widgets.empty()) {
        Widget* w = widgets.front();
        if (deleteThem)
            w->deleteWhenRemoved = 1;
        RemoveWidget(w);
        if (recursive)
            w->RemoveAllWidgets(deleteThem, recursive);
    }
}

void WidgetContainer::SetFocus(Widget*) {}

FPoint WidgetContainer::ToParentCoords(float px, float py) { return {px + x, py + y}; }

FPoint WidgetContainer::ToLocalCoords(float px, float py) { return {px - x, py - y}; }

void WidgetContainer::Update()
{
    ++updateCnt;
    if (!IsPaused())
        UpdateUnpaused();
}

void WidgetContainer::UpdateUnpaused() {}

void WidgetContainer::UpdateFraction(float frac)
{
    if (!IsPaused())
        UpdateFractionUnpaused(frac);
}

void WidgetContainer::UpdateFractionUnpaused(float) {}

void WidgetContainer::Draw(Graphics*) {}

bool WidgetContainer::IsPaused()
{
    // The question passes along the owners until a container without one asks the application's
    // count. A container that is its own owner needs an override, or this would recurse without
    // end.
    if (pauseOwner)
        return pauseOwner->IsPaused();
    return GetAppPauseCount() > 0;
}

void WidgetContainer::SetPauseOwner(WidgetContainer* owner, bool force)
{
    // Stops at a container that already has this owner, without visiting its children. An unforced
    // null is ignored, so a widget added under a container with no owner keeps the one it had.
    if (owner == pauseOwner || (!owner && !force))
        return;
    pauseOwner = owner;
    for (Widget* child : widgets)
        child->SetPauseOwner(owner, force);
}

void WidgetContainer::BringToFront(Widget* w)
{
    auto it = FindWidget(w);
    if (it == widgets.end())
        return;
    UnlinkWidget(it);
    InsertByZOrder(widgets.end(), w);
    w->OnZOrderChanged();
}

void WidgetContainer::BringToBack(Widget* w)
{
    auto it = FindWidget(w);
    if (it == widgets.end())
        return;
    UnlinkWidget(it);
    InsertByZOrder(widgets.begin(), w);
    w->OnZOrderChanged();
}

void WidgetContainer::PutBehind(Widget* w, Widget* reference)
{
    auto it = FindWidget(w);
    if (it == widgets.end())
        return;
    UnlinkWidget(it);
    // The lookup comes after the unlink, so a reference equal to w is not found. The hint is then
    // end(), which puts w in front of its equals, as for an unknown reference.
    InsertByZOrder(FindWidget(reference), w);
    w->OnZOrderChanged();
}

void WidgetContainer::PutInFront(Widget* w, Widget* reference)
{
    auto it = FindWidget(w);
    if (it == widgets.end())
        return;
    UnlinkWidget(it);
    auto ref = FindWidget(reference);
    InsertByZOrder(ref == widgets.end() ? ref : std::next(ref), w);
    w->OnZOrderChanged();
}

void WidgetContainer::SortWidgets()
{
    if (manager)
        ++manager->treeVersion;
    widgets.sort([](const Widget* a, const Widget* b) { return a->zOrder < b->zOrder; });
}

FPoint WidgetContainer::GetScreenPosition(float px, float py)
{
    FPoint p = ToParentCoords(px, py);
    return parent ? parent->GetScreenPosition(p.x, p.y) : p;
}

FPoint WidgetContainer::GetAbsOrigin() { return GetScreenPosition(0, 0); }

FPoint WidgetContainer::GetRelPos(float px, float py)
{
    // The inverse of GetScreenPosition, so the outermost offset comes off first. With the base
    // conversions and a root at 0, a container at x 5 in a parent at x 10 maps 17 to 7 and then to
    // 2.
    FPoint p = parent ? parent->GetRelPos(px, py) : FPoint{px, py};
    return ToLocalCoords(p.x, p.y);
}

void WidgetContainer::SetNeedsRedraw()
{
    if (manager)
        manager->MarkDirty(this);
}

// The walk shared by both update walks. The cursor lives in the container, so a child that
// removes or re-orders itself (or a sibling) moves it on instead of leaving it dangling.
template <typename Visit> void WidgetContainer::WalkChildren(ModalFlags* mf, WidgetManager* mgr, Visit visit)
{
    updateCursor = widgets.begin();
    while (updateCursor != widgets.end()) {
        updateCursorMoved = 0;
        Widget* child = *updateCursor;
        // Not reset when this walk ends: siblings that follow, here and in the containers further
        // up, come after the modal widget and count as above it.
        if (child == mgr->modalWidget)
            mf->aboveModal = 1;
        visit(child);
        if (!updateCursorMoved)
            ++updateCursor;
    }
}

void WidgetContainer::UpdateTree(ModalFlags* mf)
{
    const int32_t savedAbove = mf->flagsAboveModal, savedBelow = mf->flagsBelowModal;
    mf->flagsAboveModal = flagsMod.Apply(savedAbove);
    mf->flagsBelowModal = flagsMod.Apply(savedBelow);
    // The manager is kept: a child's update may take this container out of the tree.
    WidgetManager* mgr = manager;
    if (mgr) {
        // A child that brings itself to the front during its update is met again later in the same
        // walk; comparing with the manager's tick count keeps it to one Update per tick.
        if ((mf->GetFlags() & WIDGETFLAGS_UPDATE) && lastUpdateCnt != mgr->updateCnt) {
            lastUpdateCnt = mgr->updateCnt;
            Update();
        }
        WalkChildren(mf, mgr, [mf](Widget* child) { child->UpdateTree(mf); });
    }
    mf->flagsAboveModal = savedAbove;
    mf->flagsBelowModal = savedBelow;
}

void WidgetContainer::UpdateTreeFraction(ModalFlags* mf, float frac)
{
    const int32_t savedAbove = mf->flagsAboveModal, savedBelow = mf->flagsBelowModal;
    mf->flagsAboveModal = flagsMod.Apply(savedAbove);
    mf->flagsBelowModal = flagsMod.Apply(savedBelow);
    WidgetManager* mgr = manager;
    if (mgr) {
        if (mf->GetFlags() & WIDGETFLAGS_UPDATE)
            UpdateFraction(frac);
        WalkChildren(mf, mgr, [mf, frac](Widget* child) { child->UpdateTreeFraction(mf, frac); });
    }
    mf->flagsAboveModal = savedAbove;
    mf->flagsBelowModal = savedBelow;
}

void WidgetContainer::DrawTree(ModalFlags* mf, Graphics* g)
{
    WidgetManager* mgr = manager;
    // FlushOnTopDraws draws the lowest priority without testing it against the limit, so the test
    // is made here. With overlays at 1 and 5 and a priority of 3, the 1 is drawn and the 5 waits.
    if (mgr && priority > mgr->lowestOverlayPriority)
        mgr->FlushOnTopDraws(priority);
    // A frame that starts from the kept picture walks the whole tree still, for the state it
    // hands down, but draws nothing the picture already holds.
    bool inPicture = false;
    if (mgr && mgr->walkingFrame) {
        // Places are given in walk order, parent before children, and invisible subtrees take
        // none. With resumeAt at 7, places 0 to 6 skip their Draw and 7 is the first to draw.
        drawOrder = mgr->drawSequence++;
        drawFrame = mgr->frameSerial;
        if (drawOrder == mgr->keepAt)
            mgr->KeepFramePrefix(g);
        inPicture = drawOrder < mgr->resumeAt;
    }

    const int32_t savedAbove = mf->flagsAboveModal, savedBelow = mf->flagsBelowModal;
    mf->flagsAboveModal = flagsMod.Apply(savedAbove);
    mf->flagsBelowModal = flagsMod.Apply(savedBelow);

    if (clip)
        g->ClipRect(0, 0, width, height);
    const int32_t flags = mf->GetFlags();
    const bool drawSelf = (flags & WIDGETFLAGS_DRAW) != 0;
    if (drawSelf) {
        g->SetBatching((flags & WIDGETFLAGS_BATCHING) != 0, batchLayerDelta);
        g->SetOffscreenLayer((flags & WIDGETFLAGS_OFFSCREEN_LAYER) != 0);
    }

    if (widgets.empty()) {
        if (drawSelf && !inPicture)
            Draw(g);
    } else {
        // Taken after the clip and before Draw, so children inherit the clip but not what Draw
        // changes, and each one starts without its sibling's translation.
        const GraphicsState saved = *g;
        if (drawSelf && !inPicture)
            Draw(g);
        // Over a copy: a Draw may take children out (they live until the safe-delete list runs).
        const std::vector<Widget*> children(widgets.begin(), widgets.end());
        for (Widget* child : children) {
            if (child->parent != this)
                continue;
            if (mgr && child == mgr->modalWidget)
                mf->aboveModal = 1;
            if (!child->visible)
                continue;
            g->CopyState(saved);
            g->Translate(child->x, child->y);
            child->DrawTree(mf, g);
        }
    }
    mf->flagsAboveModal = savedAbove;
    mf->flagsBelowModal = savedBelow;
}

Widget* WidgetContainer::GetWidgetAtHelper(float px, float py, int32_t flags, float* outX, float* outY)
{
    flags = flagsMod.Apply(flags);
    bool behindModal = false;
    WidgetManager* mgr = manager;
    for (auto it = widgets.rbegin(); it != widgets.rend(); ++it) {
        Widget* child = *it;
        if (child->manager && child->visible) {
            int32_t childFlags = child->flagsMod.Apply(flags);
            if (behindModal)
                childFlags = mgr->belowModalMod.Apply(childFlags);
            const FPoint p = child->ToLocalCoords(px, py);
            const bool clipped =
                child->clip && !child->Contains(static_cast<int>(p.x), static_cast<int>(p.y));
            if (!clipped) {
                // Children lie in front of their parent, so they are asked first. A child without
                // the mouse flag is passed over, and the search goes on behind it.
                if (!child->widgets.empty()) {
                    if (Widget* hit = child->GetWidgetAtHelper(p.x, p.y, childFlags, outX, outY))
                        return hit;
                }
                if ((childFlags & WIDGETFLAGS_MOUSE) && child->mouseVisible && child->HitTest(p.x, p.y)) {
                    if (outX)
                        *outX = p.x;
                    if (outY)
                        *outY = p.y;
                    return child;
                }
            }
        }
        // Also after a child the visibility or clip test skipped: nothing behind a smaller
        // modal dialog is reached through the space around it.
        if (mgr && child == mgr->modalWidget)
            behindModal = true;
    }
    return nullptr;
}

int WidgetContainer::IsBelowHelper(Widget* a, Widget* b)
{
    // b is tested first, so the same widget passed as both gives -1, as does a inside b, since b
    // is met before its children. With b inside a the result is 1.
    for (Widget* child : widgets) {
        if (child == b)
            return -1;
        if (child == a)
            return 1;
        if (int found = child->IsBelowHelper(a, b))
            return found;
    }
    return 0;
}

bool WidgetContainer::IsBelow(Widget* a, Widget* b) { return IsBelowHelper(a, b) == 1; }
