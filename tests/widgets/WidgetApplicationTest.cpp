// The toolkit's use of the application object: cursors and the safe-delete list.
#include "WidgetTestSupport.h"

#include "framework/ZarnAppBase.h"

using namespace widgettest;

namespace {

// Keeps each cursor number at the moment it is applied, so a test can tell a repeated request from
// none at all.
class CursorApp : public ZarnAppBase {
public:
    std::vector<int> applied;
    void ApplyCursor() override { applied.push_back(cursorNumber); }
};

// Counts its deletions, so a test sees the safe-delete list run.
class CountedWidget : public RecordingWidget {
public:
    // The counter is raised in the destructor, so the int passed in has to outlive the widget.
    CountedWidget(EventLog* eventLog, std::string name, int* deletions)
        : RecordingWidget(eventLog, std::move(name)), deleted(deletions)
    {
        deleteWhenRemoved = 1;
    }
    ~CountedWidget() override { ++*deleted; }
    int* deleted;
};

class ApplicationTest : public WidgetTest {
protected:
    void SetUp() override
    {
        app = std::make_unique<CursorApp>();
        // The manager is given this app, which is where removed widgets are queued and cursors are
        // set.
        manager = std::make_unique<WidgetManager>(app.get());
    }
    void TearDown() override
    {
        WidgetTest::TearDown();
        // Released after the base teardown, so the app is still there while that runs.
        app.reset();
    }
    std::unique_ptr<CursorApp> app;
};

TEST_F(ApplicationTest, HandCursorOnEnterAndLeaveUnlessTheCursorIsHidden)
{
    RecordingWidget* link = Make("link", manager.get(), 0, 0, 10, 10);
    link->handCursor = 1;
    RecordingWidget* plain = Make("plain", manager.get(), 20, 0, 10, 10);
    // Drops whatever the set-up applied, leaving only the calls made by the moves.
    app->applied.clear();

    manager->MouseMove(5, 5);
    EXPECT_EQ(app->GetCursor(), 1);
    manager->MouseMove(25, 5); // leaving the link restores the pointer; the plain widget asks nothing
    EXPECT_EQ(app->GetCursor(), 0);
    EXPECT_EQ(app->applied, (std::vector<int>{1, 0}));

    manager->MouseMove(5, 5);
    app->SetCursor(11); // hidden, e.g. while a software cursor is drawn
    manager->MouseMove(25, 5);
    // Leaving the link would normally set cursor 0; a hidden cursor must not be brought back by
    // that.
    EXPECT_EQ(app->GetCursor(), 11);
    // Shows that the move did reach the widgets, so the unchanged cursor is not just a lost event.
    EXPECT_TRUE(plain->isOver);

    // Without a manager nothing is asked.
    RecordingWidget* loose = Make("loose");
    app->applied.clear();
    loose->SetHandCursor(true);
    EXPECT_TRUE(app->applied.empty());
}

TEST_F(ApplicationTest, RemovedWidgetsAreDeletedByTheSafeDeleteListOnly)
{
    int deletions = 0;
    auto* w = new CountedWidget(&log, "w", &deletions);
    auto* kept = new CountedWidget(&log, "kept", &deletions);
    manager->AddWidget(w);
    manager->AddWidget(kept);
    // The hook sees the widget already unlinked from its parent.
    w->onRemovedFromContainer = [w] { EXPECT_EQ(w->parent, nullptr); };
    w->RemoveFromParent();
    EXPECT_EQ(deletions, 0); // alive until the list runs
    EXPECT_EQ(app->safeDeleteList.size(), 1u);

    // Detaching leaves the flag set but queues nothing, so the caller keeps the widget and deletes
    // it below.
    kept->DetachFromParent();
    EXPECT_TRUE(kept->deleteWhenRemoved);
    EXPECT_EQ(app->safeDeleteList.size(), 1u);

    app->RunQueuedDeletes();
    EXPECT_EQ(deletions, 1);
    delete kept;
    EXPECT_EQ(deletions, 2);
}

TEST_F(ApplicationTest, AWidgetAddedBackBeforeTheListRunsStaysAlive)
{
    int deletions = 0;
    auto* w = new CountedWidget(&log, "w", &deletions);
    manager->AddWidget(w);
    w->RemoveFromParent();
    ASSERT_EQ(app->safeDeleteList.size(), 1u);
    manager->AddWidget(w);
    // Adding the widget again takes it off the list; otherwise the next run would delete a widget
    // that is still in the tree.
    EXPECT_TRUE(app->safeDeleteList.empty());
    app->RunQueuedDeletes();
    EXPECT_EQ(deletions, 0);
    EXPECT_EQ(w->parent, manager.get());
    w->RemoveFromParent(); // queued again, deleted once
    app->RunQueuedDeletes();
    EXPECT_EQ(deletions, 1);
}

TEST_F(ApplicationTest, DestroyingAContainerQueuesItsChildren)
{
    int deletions = 0;
    {
        // The holder is never given to a manager, yet its flagged children still reach the app's
        // list when it is destroyed at the end of the block.
        RecordingWidget holder(&log, "holder");
        holder.AddWidget(new CountedWidget(&log, "a", &deletions));
        holder.AddWidget(new CountedWidget(&log, "b", &deletions));
        RecordingWidget* mine = Make("mine");
        holder.AddWidget(mine); // not deleted on removal
    }
    EXPECT_EQ(app->safeDeleteList.size(), 2u);
    app->RunQueuedDeletes();
    EXPECT_EQ(deletions, 2);
}

TEST_F(ApplicationTest, DestroyingTheManagerRemovesItsWidgetsFirst)
{
    int deletions = 0;
    auto* w = new CountedWidget(&log, "w", &deletions);
    auto* dialog = new CountedWidget(&log, "dialog", &deletions);
    auto* other = new CountedWidget(&log, "other", &deletions);
    manager->AddWidget(w);
    manager->AddWidget(dialog);
    manager->AddWidget(other);
    dialog->width = dialog->height = 10;
    manager->PushModalLayer(dialog);
    // Focus, hover and a held button are all in place, so destruction has each of them to undo.
    manager->SetFocus(w);
    manager->MouseMove(1, 1);
    manager->MouseDown(1, 1, 1);
    // A hook that calls back into the manager while it goes: it must still be a whole manager.
    WidgetManager* going = manager.get();
    w->onLostFocus = [going, other] { going->SetFocus(other); };
    Take();
    manager.reset();
    // Widgets go in the order they were added. The hook moves the focus to other while w is
    // leaving, so other has to lose it again on its own turn.
    const EventLog want{"w:LostFocus",         "other:GotFocus", "w:Removed",      "dialog:Leave",
                        "dialog:Up 1,1 b0 n1", "dialog:Removed", "other:LostFocus", "other:Removed"};
    EXPECT_EQ(Take(), want);
    // All three outlive the manager and are deleted only when the app runs its list.
    EXPECT_EQ(app->safeDeleteList.size(), 3u);
    app->RunQueuedDeletes();
    EXPECT_EQ(deletions, 3);
}

} // namespace
