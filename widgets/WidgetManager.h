#pragma once
// The root of the widget tree and the toolkit's contact with the application: the frame update
// and drawing, the deferred on-top drawing of overlays, the modal layers, and the routing of
// mouse, wheel, keyboard and focus. Main thread only.
#include "framework/Rect.h"
#include "widgets/FramePrefix.h"
#include "widgets/Widget.h"
#include "widgets/WidgetContainer.h"

#include <climits>
#include <cstdint>
#include <list>
#include <vector>

class ClickListener;
class Graphics;
class Image;
class ZarnAppBase;

struct OverlayEntry {
    Widget* widget = nullptr; // null once drawn or purged
    int32_t priority = 0;
};

struct ModalEntry {
    Widget* widget = nullptr;
    Widget* savedFocus = nullptr;
    FlagsMod belowModal;
};

class WidgetManager : public WidgetContainer {
public:
    static constexpr int32_t kNoOverlayPriority = INT32_MAX;

    Graphics* currentGraphics = nullptr;
    uint8_t dirty = 0;
    ZarnAppBase* app = nullptr;
    Image* screenImage = nullptr; // not owned
    std::vector<OverlayEntry> overlays;
    int32_t lowestOverlayPriority = kNoOverlayPriority;
    uint8_t hasAppFocus = 1;
    Widget* focusWidget = nullptr;
    Widget* pressedWidget = nullptr;
    Widget* overWidget = nullptr;
    Widget* modalWidget = nullptr;
    FlagsMod lostFocusMod;
    FlagsMod belowModalMod;
    FlagsMod defaultBelowModalMod{0, WIDGETFLAGS_MOUSE | WIDGETFLAGS_FOCUS};
    std::list<ModalEntry> modalStack; // bottom first
    Rect mouseDestRect;
    Rect mouseSourceRect;
    uint8_t mouseInWindow = 0;
    int32_t mouseX = 0;
    int32_t mouseY = 0;
    int32_t pressedButtons = 0; // 1 left, 2 right, 4 middle
    uint8_t mouseCheckPending = 0;
    uint8_t keyDown[255] = {};
    int32_t defaultFlags = WIDGETFLAGS_UPDATE | WIDGETFLAGS_DRAW | WIDGETFLAGS_MOUSE | WIDGETFLAGS_FOCUS;
    std::list<ClickListener*> mouseHooks;

    // Frames drawn from a kept picture (FramePrefix). A redraw asked for by a widget the last
    // frame drew names its place in that frame's walk; any other request redraws everything.
    uint8_t partialRedraw = 0;             // every request since the last frame named its widget
    int32_t firstDirtyOrder = INT32_MAX;    // the earliest place those requests named
    uint32_t frameSerial = 0;               // frames drawn
    uint32_t treeVersion = 0;               // changes of any child list's order
    uint8_t walkingFrame = 0;               // the frame's own walk is under way
    int32_t drawSequence = 0;               // places handed out in this walk
    int32_t keepAt = -1;                    // the place before which this walk keeps the picture
    int32_t resumeAt = 0;                   // places before this one are in the picture already
    FramePrefix framePrefix;
    FramePrefix::Key frameKey{};            // the key of the frame being drawn
    uint32_t framesFromPrefix = 0;          // frames that started from the kept picture

    explicit WidgetManager(ZarnAppBase* application);
    ~WidgetManager() override;

    void SetFocus(Widget* w) override;

    // Frame update and drawing.
    int32_t GetWidgetFlags();
    void InitModalFlags(ModalFlags* mf);
    bool UpdateTick();
    bool UpdateFrameFraction(float frac);
    bool DrawFrame();
    void DrawWidgetsTo(Graphics* g);
    Image* RenderWidgetToImage(Widget* w);
    void DrawWidgetToImage(Image* image, Widget* w);
    // A redraw asked for by w (the manager itself: everything).
    void MarkDirty(WidgetContainer* w);
    // The walk reached keepAt: keeps the screen as drawn so far, unless something drawn so far
    // is still pending (records of a batch, an open offscreen layer, overlays).
    void KeepFramePrefix(Graphics* g);
    FramePrefix::Key FramePrefixKey(const ModalFlags& mf) const;
    void QueueOnTopDraw(Widget* w, int priority);
    void FlushOnTopDraws(int maxPriority);

    // Modal layers.
    void PushModalLayer(Widget* w);
    void AddBaseModalWithFlags(Widget* w, const FlagsMod& mod);
    void SetBaseModalState(Widget* w, const FlagsMod& mod);
    void PopModalLayer(Widget* w);

    // Mapping and geometry.
    void SetMouseRects(const Rect& dest, const Rect& source);
    void MapMousePoint(int& px, int& py);

    // Hit testing.
    Widget* HitTestAny(float px, float py, float* localX, float* localY);
    Widget* HitTest(float px, float py, float* localX, float* localY);

    // Dispatch from the application.
    void MouseMove(int px, int py);
    void MouseDown(int px, int py, int code);
    void MouseUp(int px, int py, int code);
    void MouseWheel(int steps);
    void MouseExit();
    void KeyDown(int virtualKey);
    void KeyUp(int virtualKey);
    void OnCharTyped(wchar_t ch);
    void OnAppGotFocus();
    void OnAppLostFocus();
    void ReleaseMouseCapture();

    // Focus and bookkeeping.
    void MousePosition(int px, int py);
    void RefreshMouseOver();
    void EnterWidget(Widget* w);
    void LeaveWidget(Widget* w);
    void ReleaseButtonsOn(int buttonMask, Widget* w);
    void MouseDrag(int px, int py);
    void DisownWidget(Widget* w);
    void AddMouseHook(ClickListener* hook);
    void RemoveMouseHook(ClickListener* hook);

    // A widget leaves the tree: its overlay records are dropped, its modal entries erased and
    // saved focus pointers to it cleared; when its entry was the top, the layer below takes
    // over.
    void ForgetWidget(Widget* w);

private:
    // The saved overlay queues of drawings into other targets nested in a frame, so a removal
    // purges them too.
    std::vector<std::vector<OverlayEntry>*> savedOverlayQueues;

    // Re-applies the top modal entry (or clears the modal state when none is left) and hands
    // the focus back to the widget saved in it when nothing has the focus.
    void ApplyModalTop();
    bool IsMouseHook(ClickListener* hook) const;
    template <typename DrawFn> void DrawIntoOtherTarget(Graphics* g, DrawFn draw);
};
