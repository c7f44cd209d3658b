/*
 * Runs a widget manager through whole frames and ticks, checking what is drawn, in which order and
 * at which offset, and how modal layers cut off what lies behind them. A frame walks the tree from
 * back to front; widgets may queue overlays on the way, which are flushed by priority between or
 * after the widgets. Nothing is drawn unless the manager is dirty and has a screen image. Widgets
 * write to one shared log, so most tests call Take() to empty it, perform a step and compare what
 * was added. The modal tests reuse the same screen with a dialog placed in front of a widget that
 * fills it.
 */
#include "WidgetTestSupport.h"

#include "graphics/Image.h"
#include "widgets/Dialog.h"

#include <algorithm>
#include <functional>

using namespace widgettest;

namespace {

class WidgetManagerFrameTest : public WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        screen.Create(64, 48);
        manager->screenImage = &screen;
        // Equal rectangles make mouse and widget coordinates the same; the translation test sets
        // different ones.
        manager->SetMouseRects(Rect(0, 0, 64, 48), Rect(0, 0, 64, 48));
    }

    // Only the entries with the given suffix.
    EventLog Only(const std::string& what)
    {
        EventLog out;
        // Empties the whole log, so entries that do not match are lost too. The text may occur
        // anywhere, which lets ":OnTop" match "a:OnTop 9" whatever its priority.
        for (const std::string& e : Take())
            if (e.find(what) != std::string::npos)
                out.push_back(e);
        return out;
    }

    Image screen;
};

class RecordingDialog : public Dialog {
public:
    RecordingDialog(EventLog* eventLog, std::string dialogName) : log(eventLog), name(std::move(dialogName))
    {
        // The tests hold these dialogs on the stack or in a unique_ptr, so removal must not queue
        // them for deletion.
        deleteWhenRemoved = 0;
    }
    void Draw(Graphics*) override { log->push_back(name + ":Draw"); }
    EventLog* log;
    std::string name;
};

TEST_F(WidgetManagerFrameTest, DrawFrameDrawsOnlyWhenDirtyAndWithAScreen)
{
    RecordingWidget* w = Make("w", manager.get(), 0, 0, 10, 10);
    manager->dirty = 0;
    EXPECT_FALSE(manager->DrawFrame());
    EXPECT_EQ(w->drawCount, 0);

    manager->SetNeedsRedraw();
    manager->screenImage = nullptr;
    EXPECT_FALSE(manager->DrawFrame());
    // A frame skipped for want of a screen keeps the request, so the redraw still happens once a
    // screen is set.
    EXPECT_TRUE(manager->dirty);

    manager->screenImage = &screen;
    EXPECT_TRUE(manager->DrawFrame());
    EXPECT_EQ(w->drawCount, 1);
    EXPECT_FALSE(manager->dirty);
    // The graphics pointer is set only while a frame is being drawn.
    EXPECT_EQ(manager->currentGraphics, nullptr);
}

TEST_F(WidgetManagerFrameTest, AChangeAfterTheKeptPlaceIsDrawnFromThereOn)
{
    RecordingWidget* back = Make("back", manager.get(), 0, 0, 64, 48);
    Make("inner", back, 2, 2, 10, 10);
    RecordingWidget* middle = Make("middle", manager.get(), 0, 0, 20, 20);
    RecordingWidget* front = Make("front", manager.get(), 30, 30, 8, 8);
    // Marks one container as changed, runs a frame and returns the names drawn. A short list means
    // the frame started from the kept picture and not from the back.
    auto draws = [&](WidgetContainer* asking) {
        asking->SetNeedsRedraw();
        Take();
        EXPECT_TRUE(manager->DrawFrame());
        return Only(":Draw");
    };
    // Static, so that the drewAll lambda below can use it without a capture.
    static const EventLog all{"back:Draw", "inner:Draw", "middle:Draw", "front:Draw"};
    EXPECT_EQ(draws(manager.get()), all);
    // The first change of a widget is drawn whole, and keeps the picture up to that widget.
    EXPECT_EQ(draws(front), all);
    const uint32_t fromPicture = manager->framesFromPrefix;
    // The kept picture already holds back, inner and middle, so only front is drawn over it.
    EXPECT_EQ(draws(front), (EventLog{"front:Draw"}));
    EXPECT_EQ(draws(front), (EventLog{"front:Draw"}));
    EXPECT_EQ(manager->framesFromPrefix, fromPicture + 2);
    // A change before the kept place: drawn whole, and the picture kept at the earlier place.
    EXPECT_EQ(draws(middle), all);
    // The picture now stops before middle, so a change to front has to draw middle again as well.
    EXPECT_EQ(draws(front), (EventLog{"middle:Draw", "front:Draw"}));

    struct Case {
        const char* name;
        std::function<void()> change;
    };
    // Each change makes the kept picture stale in its own way, and the next frame has to draw
    // everything again.
    const Case cases[] = {
        {"a redraw of everything", [&] { manager->SetNeedsRedraw(); }},
        {"a child list re-ordered", [&] { manager->BringToFront(back); manager->BringToBack(back); }},
        {"a widget shown", [&] { Make("shown", manager.get(), 0, 0, 4, 4)->SetVisible(true); }},
        {"the application's focus lost", [&] { manager->lostFocusMod = FlagsMod{0, WIDGETFLAGS_MOUSE}; manager->hasAppFocus = 0; }},
    };
    auto drewAll = [](const EventLog& drawn) {
        // Looks only for the four names and ignores their order, since one case re-orders the
        // children and another adds a widget.
        return std::all_of(all.begin(), all.end(), [&](const std::string& name) {
            return std::find(drawn.begin(), drawn.end(), name) != drawn.end();
        });
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        EXPECT_TRUE(drewAll(draws(front)));
        // ... and within a frame more the changes of the same widget start from a picture again.
        draws(front);
        // After the first case drawing resumes at middle, where the picture was kept before the
        // loop; after the others it resumes at front.
        EXPECT_EQ(draws(front).front(), c.name == cases[0].name ? "middle:Draw" : "front:Draw");
    }

    // Something still pending at the kept place (an overlay queued before it) keeps no picture.
    back->queueOnTopInDraw = 5;
    EXPECT_TRUE(drewAll(draws(back)));
    // The overlay is still waiting when front is reached. A picture kept there would lack it, so
    // each of these frames starts from the back again.
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_EQ(draws(front).front(), "back:Draw") << "frame " << frame;
    back->queueOnTopInDraw = -1;
    // Undoes the last case of the table, which left the application without focus.
    manager->hasAppFocus = 1;
}

TEST_F(WidgetManagerFrameTest, DrawWalkGoesBackToFrontWithTranslationAndClip)
{
    // The destination starts at (8, 4), and that is subtracted from every widget position.
    manager->SetMouseRects(Rect(8, 4, 64, 48), Rect(0, 0, 80, 56));
    RecordingWidget* back = Make("back", manager.get(), 10, 20, 30, 30);
    RecordingWidget* inner = Make("inner", back, 5, 6, 100, 100);
    RecordingWidget* front = Make("front", manager.get(), 1, 2, 5, 5, 3);
    RecordingWidget* hidden = Make("hidden", manager.get(), 0, 0, 5, 5);
    // A visible child of a hidden widget; it has to be skipped together with its parent.
    Make("underHidden", hidden, 0, 0, 5, 5);
    hidden->SetVisible(false);
    Take();
    manager->SetNeedsRedraw();
    ASSERT_TRUE(manager->DrawFrame());
    EXPECT_EQ(Only(":Draw"), (EventLog{"back:Draw", "inner:Draw", "front:Draw"}));
    // Widget space is offset by the destination's origin.
    EXPECT_FLOAT_EQ(back->drawTransX, 2);
    EXPECT_FLOAT_EQ(back->drawTransY, 16);
    EXPECT_FLOAT_EQ(inner->drawTransX, 7);
    EXPECT_FLOAT_EQ(inner->drawTransY, 22);
    EXPECT_FLOAT_EQ(front->drawTransX, -7);
    // The inner widget is clipped to its parent's rectangle (the parent clips its children).
    EXPECT_FLOAT_EQ(inner->drawClip.x, 7);
    EXPECT_FLOAT_EQ(inner->drawClip.y, 22);
    // The parent covers 2..32 by 16..46, so from (7, 22) only 25 x 24 remains of the 100 x 100
    // asked for.
    EXPECT_FLOAT_EQ(inner->drawClip.width, 25);
    EXPECT_FLOAT_EQ(inner->drawClip.height, 24);
}

TEST_F(WidgetManagerFrameTest, AWidgetRemovingASiblingWhileDrawingIsSafe)
{
    RecordingWidget* root = Make("root", manager.get(), 0, 0, 50, 50);
    RecordingWidget* a = Make("a", root, 0, 0, 5, 5);
    RecordingWidget* b = Make("b", root, 0, 0, 5, 5);
    Make("c", root, 0, 0, 5, 5);
    // Removes the very next sibling in the walk, which must carry on with c and not step onto b.
    a->onDraw = [root, b] { root->RemoveWidget(b); };
    Take();
    manager->SetNeedsRedraw();
    manager->DrawFrame();
    EXPECT_EQ(Only(":Draw"), (EventLog{"root:Draw", "a:Draw", "c:Draw"}));
}

TEST_F(WidgetManagerFrameTest, OverlaysAreDrawnByPriorityAroundHigherPriorityLayers)
{
    RecordingWidget* board = Make("board", manager.get(), 0, 0, 64, 48);
    RecordingWidget* piece = Make("piece", board, 3, 4, 5, 5);
    RecordingDialog dialog(&log, "dialog");
    dialog.width = 20;
    dialog.height = 20;
    manager->AddWidget(&dialog);
    RecordingWidget* inDialog = Make("inDialog", &dialog, 1, 1, 5, 5);

    // The dialog has priority 1. Overlays of priority 0 are therefore flushed before it is drawn,
    // while the one of priority 5 waits until the dialog and its child are done.
    piece->queueOnTopInDraw = 0;
    inDialog->queueOnTopInDraw = 5;
    board->queueOnTopInDraw = 0;
    // A piece overlay that queues another from its own on-top drawing: same frame.
    RecordingWidget* late = Make("late", board, 0, 0, 1, 1);
    // Queued during the flush of priority 0 and still drawn in that flush, ahead of the dialog.
    piece->onDrawOnTop = [late] { late->QueueOnTopDraw(0); };
    Take();
    manager->SetNeedsRedraw();
    manager->DrawFrame();
    EXPECT_EQ(Take(), (EventLog{"board:Draw", "piece:Draw", "late:Draw", "board:OnTop 0", "piece:OnTop 0",
                                "late:OnTop 0", "dialog:Draw", "inDialog:Draw", "inDialog:OnTop 5"}));
    // Overlays are drawn at the widget's screen position.
    EXPECT_FLOAT_EQ(piece->drawTransX, 3);
    EXPECT_FLOAT_EQ(piece->drawTransY, 4);
    EXPECT_TRUE(manager->overlays.empty());
    // An empty queue goes back to the marker value, so a later frame does not see an old priority.
    EXPECT_EQ(manager->lowestOverlayPriority, WidgetManager::kNoOverlayPriority);
    // The dialog is a local, so it has to leave the manager before it goes out of scope.
    manager->RemoveWidget(&dialog);
}

TEST_F(WidgetManagerFrameTest, RemovedWidgetsLeaveTheOverlayQueue)
{
    RecordingWidget* a = Make("a", manager.get(), 0, 0, 5, 5);
    RecordingWidget* b = Make("b", manager.get(), 0, 0, 5, 5);
    a->queueOnTopInDraw = 2;
    // By the time b is drawn, a has already queued its overlay, so the removal has to take it back
    // out of the queue.
    b->onDraw = [this, a] { manager->RemoveWidget(a); };
    Take();
    manager->SetNeedsRedraw();
    manager->DrawFrame();
    EXPECT_EQ(Only(":OnTop"), EventLog{});

    // Outside a frame, queueing and flushing draw nothing and do not crash.
    RecordingWidget* c = Make("c", manager.get(), 0, 0, 5, 5);
    c->QueueOnTopDraw(1);
    manager->FlushOnTopDraws(WidgetManager::kNoOverlayPriority);
    EXPECT_EQ(Only(":OnTop"), EventLog{});
    // A widget without a manager queues nothing.
    RecordingWidget* loose = Make("loose");
    // Compared with the present count and not with zero, as the request from c may still be in the
    // queue.
    const size_t queued = manager->overlays.size();
    loose->QueueOnTopDraw(0);
    manager->QueueOnTopDraw(loose, 0);
    EXPECT_EQ(manager->overlays.size(), queued);
}

TEST_F(WidgetManagerFrameTest, DrawingIntoAnotherTargetKeepsTheFramesOverlays)
{
    RecordingWidget* a = Make("a", manager.get(), 0, 0, 5, 5);
    RecordingWidget* victim = Make("victim", manager.get(), 0, 0, 5, 5);
    RecordingWidget* b = Make("b", manager.get(), 0, 0, 5, 5);
    a->queueOnTopInDraw = 9;
    victim->queueOnTopInDraw = 9;
    Image other;
    other.Create(16, 16);
    bool nested = false;
    Graphics* frameGraphics = nullptr;
    b->onDraw = [&] {
        // The nested walk draws b again, so this check stops it from recursing without end.
        if (nested)
            return;
        nested = true;
        frameGraphics = manager->currentGraphics;
        Graphics g(&other);
        // The nested walk has its own graphics and overlay queue; both of the frame's have to be
        // back in place when it returns.
        manager->DrawWidgetsTo(&g);
        EXPECT_EQ(manager->currentGraphics, frameGraphics);
        nested = false;
        // Taken out after its overlay was queued in the frame and set aside.
        manager->RemoveWidget(victim);
    };
    Take();
    manager->SetNeedsRedraw();
    manager->DrawFrame();
    // a and victim queue twice (frame and nested); only the frame's a is drawn, once, after
    // the whole tree.
    EXPECT_EQ(Only(":OnTop"), (EventLog{"a:OnTop 9"}));
    // Without this, the comparison inside the hook would also pass with two null pointers.
    EXPECT_NE(frameGraphics, nullptr);
    EXPECT_EQ(manager->currentGraphics, nullptr);
}

TEST_F(WidgetManagerFrameTest, RemovalDuringANestedDrawPurgesTheSavedQueue)
{
    RecordingWidget* a = Make("a", manager.get(), 0, 0, 5, 5);
    RecordingWidget* b = Make("b", manager.get(), 0, 0, 5, 5);
    a->queueOnTopInDraw = 4;
    Image other;
    other.Create(8, 8);
    bool nested = false;
    b->onDraw = [&] {
        if (nested) {
            // Reached on the second, nested call, as the flag is never cleared here. The request
            // from a then sits in the saved queue, which removal has to search as well as the
            // current one.
            manager->RemoveWidget(a); // while the frame's queue is set aside
            return;
        }
        nested = true;
        Graphics g(&other);
        manager->DrawWidgetsTo(&g);
    };
    Take();
    manager->SetNeedsRedraw();
    manager->DrawFrame();
    EXPECT_EQ(Only(":OnTop"), EventLog{});
}

TEST_F(WidgetManagerFrameTest, RenderWidgetToImageDrawsAtTheImageOrigin)
{
    RecordingWidget* w = Make("w", manager.get(), 30, 40, 12, 7);
    Make("kid", w, 2, 3, 4, 4);
    Take();
    // The caller owns the returned image.
    std::unique_ptr<Image> image(manager->RenderWidgetToImage(w));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 12);
    EXPECT_EQ(image->height, 7);
    // The widget's own position of (30, 40) is cancelled out, so its top left corner falls on the
    // image's.
    EXPECT_FLOAT_EQ(w->drawTransX, 0);
    EXPECT_FLOAT_EQ(w->drawTransY, 0);
    EXPECT_EQ(Only(":Draw"), (EventLog{"w:Draw", "kid:Draw"}));
    EXPECT_EQ(manager->currentGraphics, nullptr);
    EXPECT_EQ(manager->RenderWidgetToImage(nullptr), nullptr);
}

TEST_F(WidgetManagerFrameTest, UpdateTickCountsStepsAndReportsDirty)
{
    Make("w", manager.get());
    manager->dirty = 0;
    EXPECT_FALSE(manager->UpdateTick());
    EXPECT_EQ(manager->updateCnt, 1);
    EXPECT_EQ(manager->lastUpdateCnt, 1);
    manager->SetNeedsRedraw();
    // The return value tells whether a redraw is wanted, not whether anything was updated.
    EXPECT_TRUE(manager->UpdateTick());
    // Nothing has been drawn since the tick, so the manager is still dirty.
    EXPECT_TRUE(manager->UpdateFrameFraction(0.25f));
}

TEST_F(WidgetManagerFrameTest, LosingTheApplicationFocusAppliesItsModifier)
{
    Make("w", manager.get());
    // Adds no flags and takes the update flag away, which turns 15 into 14 once the focus is lost.
    manager->lostFocusMod = {0, WIDGETFLAGS_UPDATE};
    EXPECT_EQ(manager->GetWidgetFlags(), 15);
    manager->OnAppLostFocus();
    EXPECT_EQ(manager->GetWidgetFlags(), 14);
    Take();
    manager->UpdateTick();
    EXPECT_TRUE(Take().empty());
    manager->OnAppGotFocus();
    manager->UpdateTick();
    // Two ticks but a single update, because the tick without focus reached no widget.
    EXPECT_EQ(Take(), EventLog{"w:Update"});
}

TEST_F(WidgetManagerFrameTest, DialogDefaults)
{
    RecordingDialog d(&log, "d");
    EXPECT_EQ(d.priority, 1);
    EXPECT_TRUE(d.IsModal());
    d.modal = 0;
    EXPECT_FALSE(d.IsModal());
    // Callable on a dialog that was never added to a manager.
    d.OnDialogAdded();
}

// Modal layers: a back widget, a centred smaller modal dialog, and a widget added after it.
class ModalTest : public WidgetManagerFrameTest {
protected:
    void SetUp() override
    {
        WidgetManagerFrameTest::SetUp();
        behind = Make("behind", manager.get(), 0, 0, 64, 48);
        // Lets a press give this widget the focus, so that pushing a layer has a focus to take
        // away.
        behind->wantsFocus = 1;
        dialog = std::make_unique<RecordingDialog>(&log, "dialog");
        dialog->x = 20;
        dialog->y = 14;
        dialog->width = 24;
        dialog->height = 20;
        manager->AddWidget(dialog.get());
        // Its position is relative to the dialog, so on screen it covers 22..31 by 16..25.
        button = Make("button", dialog.get(), 2, 2, 10, 10);
        button->wantsFocus = 1;
        manager->mouseInWindow = 1;
    }
    void TearDown() override
    {
        // The fixture owns the dialog, so it is taken out of the tree and emptied before the base
        // teardown runs.
        manager->RemoveWidget(dialog.get());
        dialog->RemoveAllWidgets();
        WidgetManagerFrameTest::TearDown();
    }

    RecordingWidget* behind = nullptr;
    RecordingWidget* button = nullptr;
    std::unique_ptr<RecordingDialog> dialog;
};

TEST_F(ModalTest, PushingDropsHoverPressAndFocusBehindTheLayer)
{
    manager->MouseMove(5, 5);
    manager->MouseDown(5, 5, 1);
    // A second button is held as well, so the push has to send one release for each: b0 for 1 and
    // b1 for -1.
    manager->MouseDown(5, 5, -1);
    EXPECT_EQ(manager->focusWidget, behind);
    Take();
    manager->PushModalLayer(dialog.get());
    // The widget is told of the end of hover, presses and focus, in that order, so it is not left
    // looking pressed.
    EXPECT_EQ(Take(), (EventLog{"behind:Leave", "behind:Up 5,5 b0 n1", "behind:Up 5,5 b1 n1", "behind:LostFocus"}));
    EXPECT_EQ(manager->pressedWidget, nullptr);
    EXPECT_EQ(manager->pressedButtons, 0);
    EXPECT_EQ(manager->modalWidget, dialog.get());
    EXPECT_FALSE(behind->isDown);

    // Behind the layer: no hover, no press, no keys; a press beside the smaller dialog does
    // not reach what is behind it.
    manager->MouseMove(6, 6);
    manager->MouseDown(6, 6, 1);
    manager->MouseUp(6, 6, 1);
    manager->KeyDown(65);
    EXPECT_TRUE(Take().empty());
    // Inside the dialog the mouse works.
    manager->MouseMove(23, 17);
    manager->MouseDown(23, 17, 1);
    // Local position is (23 - 20 - 2, 17 - 14 - 2) = (1, 1). Focus arrives before the press
    // itself.
    EXPECT_EQ(Take(), (EventLog{"button:Enter", "button:Move 1,1", "button:GotFocus", "button:Down 1,1 b0 n1"}));
    manager->MouseUp(23, 17, 1);
}

TEST_F(ModalTest, WidgetsInFrontOfTheLayerKeepTheMouse)
{
    // Added after the dialog and so in front of it, which puts it outside the reach of the modal
    // cut-off.
    RecordingWidget* front = Make("front", manager.get(), 0, 0, 8, 8);
    manager->MouseMove(3, 3);
    manager->MouseDown(3, 3, 1);
    Take();
    manager->PushModalLayer(dialog.get());
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(manager->pressedWidget, front);
    EXPECT_EQ(manager->overWidget, front);
    // The press that began before the push ends normally on the same widget.
    manager->MouseUp(3, 3, 1);
    EXPECT_EQ(Take(), (EventLog{"front:Up 3,3 b0 n1"}));
}

TEST_F(ModalTest, PoppingTheSecondLayerRestoresTheSavedFocus)
{
    manager->PushModalLayer(dialog.get());
    manager->SetFocus(button);
    RecordingDialog second(&log, "second");
    second.width = 5;
    second.height = 5;
    manager->AddWidget(&second);
    manager->PushModalLayer(&second);
    // The focus is stored with the layer below the new one, since that is the layer it goes back
    // to.
    EXPECT_EQ(manager->modalStack.front().savedFocus, button);
    // Cleared by hand, so that the button can get the focus back only from the saved entry.
    manager->SetFocus(nullptr);
    Take();
    manager->PopModalLayer(&second); // still in the tree
    EXPECT_EQ(manager->modalWidget, dialog.get());
    EXPECT_EQ(manager->focusWidget, button);
    EXPECT_EQ(Take(), EventLog{"button:GotFocus"});
    // Popping ends the layer but leaves the dialog in the tree; the local has to be removed
    // separately.
    manager->RemoveWidget(&second);
}

TEST_F(ModalTest, RemovingTheTopDialogHandsTheLayerToTheOneBelow)
{
    manager->PushModalLayer(dialog.get());
    manager->SetFocus(button);
    RecordingDialog second(&log, "second");
    second.width = 64;
    second.height = 48;
    manager->AddWidget(&second);
    manager->PushModalLayer(&second);
    // The top dialog leaves the tree before the registry pops its layer.
    manager->RemoveWidget(&second);
    EXPECT_EQ(manager->modalWidget, dialog.get());
    EXPECT_EQ(manager->focusWidget, button);
    EXPECT_EQ(manager->belowModalMod.removeFlags, WIDGETFLAGS_MOUSE | WIDGETFLAGS_FOCUS);
    // The second layer is already gone, and popping it again must not take the first dialog's
    // layer with it.
    manager->PopModalLayer(&second); // finds nothing more to do
    EXPECT_EQ(manager->modalWidget, dialog.get());
    Take();
    manager->MouseMove(5, 5);
    EXPECT_TRUE(Take().empty()); // the back widget is still behind the first dialog
}

TEST_F(ModalTest, PoppingTheLastLayerClearsTheModalState)
{
    manager->MouseMove(5, 5);
    manager->PushModalLayer(dialog.get());
    Take();
    manager->PopModalLayer(dialog.get());
    EXPECT_EQ(manager->modalWidget, nullptr);
    EXPECT_EQ(manager->belowModalMod.removeFlags, 0);
    // The widget under the mouse is hovered again at once.
    EXPECT_EQ(Take(), (EventLog{"behind:Enter", "behind:Move 5,5"}));
    // Removing the last modal dialog does the same.
    manager->PushModalLayer(dialog.get());
    manager->RemoveWidget(dialog.get());
    EXPECT_EQ(manager->modalWidget, nullptr);
    EXPECT_TRUE(manager->modalStack.empty());
    EXPECT_EQ(manager->belowModalMod.removeFlags, 0);
}

TEST_F(ModalTest, ModalFlagsReachTheUpdateWalk)
{
    manager->PushModalLayer(dialog.get());
    ModalFlags mf;
    manager->InitModalFlags(&mf);
    EXPECT_EQ(mf.flagsAboveModal, 15);
    // Taking the mouse and focus flags out of 15 leaves 3, which still contains the update flag.
    EXPECT_EQ(mf.flagsBelowModal, 3);
    // The walk starts behind the dialog, so the lower set of flags applies first.
    EXPECT_FALSE(mf.aboveModal);
    // Widgets behind the dialog still update.
    Take();
    manager->UpdateTick();
    // The dialog itself is missing because its class logs only its drawing.
    EXPECT_EQ(Take(), (EventLog{"behind:Update", "button:Update"}));
}

TEST_F(ModalTest, ANonManagedWidgetIsNotMadeModal)
{
    RecordingWidget* loose = Make("loose");
    // Neither a widget outside the manager nor null may create a layer, as that would block input
    // behind something that is not in the tree.
    manager->PushModalLayer(loose);
    manager->PushModalLayer(nullptr);
    EXPECT_TRUE(manager->modalStack.empty());
    EXPECT_EQ(manager->modalWidget, nullptr);
}

} // namespace
