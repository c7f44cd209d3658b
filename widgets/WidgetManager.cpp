/*
 * Runs the manager's ticks and frames, the deferred on-top drawing and the modal stack. A tick or
 * a frame sets up a ModalFlags and walks the tree with it; redraw requests between frames collect
 * in dirty, partialRedraw and firstDirtyOrder, from which DrawFrame decides whether to start from
 * the kept picture. Queued overlays are flushed by priority during the draw walk and at its end. A
 * widget that leaves has to pass through ForgetWidget, because the overlay queues and the modal
 * stack hold plain pointers.
 */
#include "widgets/WidgetManager.h"

#include "graphics/Graphics.h"
#include "graphics/Image.h"

#include <algorithm>
#include <vector>

WidgetManager::WidgetManager(ZarnAppBase* application) : app(application) { manager = this; }

WidgetManager::~WidgetManager()
{
    // The children leave while the manager is whole: their removal calls back into it. The
    // modal layers go first, so no layer below is re-applied to widgets that are leaving.
    modalStack.clear();
    modalWidget = nullptr;
    belowModalMod = FlagsMod{};
    mouseInWindow = 0;
    RemoveAllWidgets(false, false);
    mouseHooks.clear();
    overlays.clear();
}

int32_t WidgetManager::GetWidgetFlags() { return hasAppFocus ? defaultFlags : lostFocusMod.Apply(defaultFlags); }

void WidgetManager::InitModalFlags(ModalFlags* mf)
{
    mf->flagsAboveModal = GetWidgetFlags();
    mf->flagsBelowModal = belowModalMod.Apply(mf->flagsAboveModal);
    // With a modal widget set, the walk starts on the below-modal side and switches when it meets
    // that widget; without one, it counts as above from the start.
    mf->aboveModal = modalWidget == nullptr;
}

bool WidgetManager::UpdateTick()
{
    ModalFlags mf;
    InitModalFlags(&mf);
    ++updateCnt;
    // Marks the manager as already updated in this tick, so UpdateTree goes on to the children
    // without calling the manager's own Update.
    lastUpdateCnt = updateCnt;
    UpdateTree(&mf);
    return dirty != 0;
}

bool WidgetManager::UpdateFrameFraction(float frac)
{
    ModalFlags mf;
    InitModalFlags(&mf);
    UpdateTreeFraction(&mf, frac);
    return dirty != 0;
}

void WidgetManager::MarkDirty(WidgetContainer* w)
{
    // partialRedraw is raised only by the first request after a frame. Where dirty was set without
    // this call, it stays 0 and the frame is not drawn from the picture.
    if (!dirty) {
        partialRedraw = 1;
        firstDirtyOrder = INT32_MAX;
    }
    dirty = 1;
    // A place counts only if w was drawn in the latest frame; the test for -1 covers the time
    // before the first frame, when both serials are 0. Requests from places 12 and 5 leave 5.
    if (w == this || w->drawFrame != frameSerial || w->drawOrder < 0)
        partialRedraw = 0;
    else if (w->drawOrder < firstDirtyOrder)
        firstDirtyOrder = w->drawOrder;
}

FramePrefix::Key WidgetManager::FramePrefixKey(const ModalFlags& mf) const
{
    return {static_cast<int64_t>(treeVersion), mf.flagsAboveModal, mf.flagsBelowModal,
            static_cast<int64_t>(reinterpret_cast<intptr_t>(modalWidget)), mouseDestRect.x, mouseDestRect.y};
}

void WidgetManager::KeepFramePrefix(Graphics* g)
{
    if (!g || g->HasPendingDraws() || lowestOverlayPriority != kNoOverlayPriority)
        return;
    framePrefix.Keep(screenImage, keepAt, frameKey);
}

bool WidgetManager::DrawFrame()
{
    if (!dirty || !screenImage)
        return false;
    ModalFlags mf;
    InitModalFlags(&mf);
    overlays.clear();
    lowestOverlayPriority = kNoOverlayPriority;
    // Changes only after the kept picture's place: the frame starts from the picture. Otherwise
    // it is drawn whole, and keeps the picture at its first change for the frames after it (a
    // whole redraw of unknown cause, at the place kept before).
    frameKey = FramePrefixKey(mf);
    const bool fits = framePrefix.Fits(screenImage, frameKey);
    // With a fitting picture kept at place 40, a first change at 55 starts from it. A first change
    // at 12 draws everything and asks for a new picture at 12, which can then serve later changes
    // from 12 on.
    const bool resume = partialRedraw && fits && firstDirtyOrder >= framePrefix.Order();
    if (resume) {
        framePrefix.Restore(screenImage);
        resumeAt = framePrefix.Order();
        keepAt = -1;
        ++framesFromPrefix;
    } else {
        keepAt = partialRedraw ? firstDirtyOrder : (fits ? framePrefix.Order() : -1);
        if (keepAt <= 0)
            keepAt = -1;
        framePrefix.Drop();
        resumeAt = 0;
        screenImage->Clear();
    }
    ++frameSerial;
    drawSequence = 0;
    walkingFrame = 1;

    Graphics g(screenImage);
    currentGraphics = &g;
    {
        // Widget space is offset from the screen image by the destination's origin.
        Graphics translated(g);
        // With a destination origin of x 80, a widget at x 100 is drawn at x 20 of the image.
        translated.Translate(static_cast<float>(-mouseDestRect.x), static_cast<float>(-mouseDestRect.y));
        const std::vector<Widget*> top(widgets.begin(), widgets.end());
        for (Widget* w : top) {
            if (w->parent != this)
                continue;
            if (w == modalWidget)
                mf.aboveModal = 1;
            if (!w->visible)
                continue;
            Graphics wg(translated);
            wg.Translate(w->x, w->y);
            w->DrawTree(&mf, &wg);
        }
    }
    FlushOnTopDraws(kNoOverlayPriority);
    walkingFrame = 0;
    keepAt = -1;
    resumeAt = 0;
    currentGraphics = nullptr;
    // Requests made while drawing are cleared here too; a widget that needs another frame has to
    // ask after this one.
    dirty = 0;
    partialRedraw = 0;
    return true;
}

// Drawing into another target may happen inside a frame (a menu capturing the tree from its
// Draw): the frame's overlay queue and Graphics are set aside and given back afterwards, and
// whatever the other drawing queued is dropped with it.
template <typename DrawFn> void WidgetManager::DrawIntoOtherTarget(Graphics* g, DrawFn draw)
{
    std::vector<OverlayEntry> savedOverlays;
    savedOverlays.swap(overlays);
    const int32_t savedLowest = lowestOverlayPriority;
    Graphics* savedGraphics = currentGraphics;
    // Drawings into other targets are no part of the frame's walk.
    const uint8_t savedWalking = walkingFrame;
    walkingFrame = 0;
    // Lets ForgetWidget reach the queue while it is set aside. The pointer is to a local, so it
    // has to be popped before this function returns; nested drawings pop in reverse order.
    savedOverlayQueues.push_back(&savedOverlays);
    lowestOverlayPriority = kNoOverlayPriority;
    currentGraphics = g;

    draw();

    savedOverlayQueues.pop_back();
    walkingFrame = savedWalking;
    overlays.swap(savedOverlays);
    lowestOverlayPriority = savedLowest;
    currentGraphics = savedGraphics;
}

void WidgetManager::DrawWidgetsTo(Graphics* g)
{
    if (!g)
        return;
    DrawIntoOtherTarget(g, [this, g] {
        ModalFlags mf;
        InitModalFlags(&mf);
        const std::vector<Widget*> top(widgets.begin(), widgets.end());
        for (Widget* w : top) {
            if (w->parent != this)
                continue;
            if (w == modalWidget)
                mf.aboveModal = 1;
            if (!w->visible)
                continue;
            Graphics wg(*g);
            wg.Translate(w->x, w->y);
            w->DrawTree(&mf, &wg);
        }
    });
}

void WidgetManager::DrawWidgetToImage(Image* image, Widget* w)
{
    if (!image || !w)
        return;
    image->Create(w->width, w->height);
    Graphics g(image);
    DrawIntoOtherTarget(&g, [this, w, &g] {
        ModalFlags mf;
        InitModalFlags(&mf);
        // There is no translation by w's own position, so its top left corner falls on the image's
        // origin.
        w->DrawTree(&mf, &g);
    });
}

Image* WidgetManager::RenderWidgetToImage(Widget* w)
{
    if (!w)
        return nullptr;
    Image* image = new Image(false);
    DrawWidgetToImage(image, w);
    return image;
}

void WidgetManager::QueueOnTopDraw(Widget* w, int priority)
{
    if (!w || w->manager != this)
        return;
    overlays.push_back({w, priority});
    if (priority < lowestOverlayPriority)
        lowestOverlayPriority = priority;
}

void WidgetManager::FlushOnTopDraws(int maxPriority)
{
    // Outside a frame there is nothing to draw into.
    if (!currentGraphics)
        return;
    // Each pass draws one priority, then takes the lowest of what is left. Entries of 2, 5 and 2
    // with a limit of 4: the first pass draws both 2s, finds that 5 is not below 4 and leaves it
    // queued. An entry queued meanwhile at another priority waits for a later pass or flush.
    for (;;) {
        const int32_t drawPriority = lowestOverlayPriority;
        int32_t lowestRemaining = kNoOverlayPriority;
        bool remaining = false;
        // By index: entries queued by a DrawOnTopAt are visited in the same pass.
        for (size_t i = 0; i < overlays.size(); ++i) {
            // A copy, because DrawOnTopAt may queue more and move the vector's storage. The slot
            // is cleared before that call, so a nested flush does not draw the entry again.
            const OverlayEntry entry = overlays[i];
            if (!entry.widget)
                continue;
            if (entry.priority == drawPriority) {
                overlays[i].widget = nullptr;
                Graphics g(*currentGraphics);
                g.Translate(static_cast<float>(-mouseDestRect.x), static_cast<float>(-mouseDestRect.y));
                const FPoint origin = entry.widget->GetScreenPosition(0, 0);
                g.Translate(origin.x, origin.y);
                entry.widget->DrawOnTopAt(&g, entry.priority);
                if (!currentGraphics)
                    return;
            } else {
                remaining = true;
                lowestRemaining = std::min(lowestRemaining, entry.priority);
            }
        }
        lowestOverlayPriority = lowestRemaining;
        if (!remaining) {
            overlays.clear();
            return;
        }
        if (lowestRemaining >= maxPriority)
            return;
    }
}

void WidgetManager::PushModalLayer(Widget* w) { AddBaseModalWithFlags(w, defaultBelowModalMod); }

void WidgetManager::AddBaseModalWithFlags(Widget* w, const FlagsMod& mod)
{
    // Only a widget in this tree: its removal is what erases the entry again.
    if (!w || w->manager != this)
        return;
    // Saved in the layer being covered, and before SetBaseModalState may drop the focus. With no
    // layer below, nothing is saved, and the focus is not handed back later.
    if (!modalStack.empty())
        modalStack.back().savedFocus = focusWidget;
    modalStack.push_back({w, nullptr, mod});
    SetBaseModalState(w, mod);
}

void WidgetManager::SetBaseModalState(Widget* w, const FlagsMod& mod)
{
    modalWidget = w;
    belowModalMod = mod;
    const bool dropsMouse = (mod.removeFlags & WIDGETFLAGS_MOUSE) != 0;
    const bool dropsFocus = (mod.removeFlags & WIDGETFLAGS_FOCUS) != 0;
    // In each of the three cases the pointer is cleared before the widget is told, so its handler
    // no longer finds it in the manager's state. Widgets inside w are not below it and are left
    // alone.
    if (overWidget && dropsMouse && IsBelow(overWidget, w)) {
        Widget* over = overWidget;
        overWidget = nullptr;
        LeaveWidget(over);
    }
    if (pressedWidget && dropsMouse && IsBelow(pressedWidget, w)) {
        Widget* pressed = pressedWidget;
        const int32_t held = pressedButtons;
        pressedButtons = 0;
        pressedWidget = nullptr;
        ReleaseButtonsOn(held, pressed);
    }
    if (focusWidget && dropsFocus && IsBelow(focusWidget, w)) {
        Widget* focus = focusWidget;
        focusWidget = nullptr;
        focus->OnLostFocus();
    }
    RefreshMouseOver();
}

void WidgetManager::ApplyModalTop()
{
    if (modalStack.empty()) {
        modalWidget = nullptr;
        belowModalMod = FlagsMod{};
        RefreshMouseOver();
        return;
    }
    const ModalEntry top = modalStack.back();
    SetBaseModalState(top.widget, top.belowModal);
    if (!focusWidget && top.savedFocus) {
        focusWidget = top.savedFocus;
        focusWidget->OnGotFocus();
    }
}

void WidgetManager::PopModalLayer(Widget* w)
{
    if (modalStack.empty())
        return;
    if (modalStack.back().widget == w) {
        modalStack.pop_back();
        ApplyModalTop();
        return;
    }
    // A covered layer is taken out without touching the current state, which belongs to the top.
    // The search starts at the bottom, so of two covered entries for w the lower one goes.
    auto it = std::find_if(modalStack.begin(), modalStack.end(), [w](const ModalEntry& e) { return e.widget == w; });
    if (it != modalStack.end())
        modalStack.erase(it);
}

void WidgetManager::ForgetWidget(Widget* w)
{
    if (!w)
        return;
    // Entries are emptied, not erased: a flush may be under way and walks the queue by index, so
    // the positions have to hold.
    for (OverlayEntry& entry : overlays)
        if (entry.widget == w)
            entry.widget = nullptr;
    for (std::vector<OverlayEntry>* queue : savedOverlayQueues)
        for (OverlayEntry& entry : *queue)
            if (entry.widget == w)
                entry.widget = nullptr;

    // Noted before the loop erases entries. The layer below is applied only after the loop, when
    // the stack holds no pointer to w any more.
    const bool topGone = !modalStack.empty() && modalStack.back().widget == w;
    bool erased = false;
    for (auto it = modalStack.begin(); it != modalStack.end();) {
        if (it->widget == w) {
            it = modalStack.erase(it);
            erased = true;
            continue;
        }
        if (it->savedFocus == w)
            it->savedFocus = nullptr;
        ++it;
    }
    if (topGone && erased)
        ApplyModalTop();
}
