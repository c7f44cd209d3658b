// The script hosts: the script's life follows the host's place in the widget tree (shown,
// hidden, removed, detached), listeners are adopted from the parent and told when the host
// leaves the screen, finished child animations resume their waiter, a paused host's script
// waits, and a host's end leaves no button or notice reporting to it.
#include "tests/engine/script/ScriptTestSupport.h"

#include "widgets/ButtonWidget.h"
#include "widgets/WidgetManager.h"

using namespace scripttest;

namespace {

using ScriptHostTest = ScriptTest;

class ListeningMenu : public Menu {
public:
    explicit ListeningMenu(EventLog* log) : Menu(nullptr, false, false), events(log) { deleteWhenRemoved = 0; }
    void OnAnimationComplete(int hostId) override { events->push_back("menu complete " + std::to_string(hostId)); }
    EventLog* events;
};

} // namespace

TEST_F(ScriptHostTest, AHiddenHostRunsItsWaitingStatementAgainWhenShown)
{
    Widget frame;
    frame.deleteWhenRemoved = 0;
    app->widgetManager->AddWidget(&frame);
    TestHost* host = Make(L"waiter");
    frame.AddWidget(host);
    host->Frames(30);
    frame.DetachFromParent();
    EXPECT_FALSE(host->IsHostShown());
    app->widgetManager->AddWidget(&frame);
    // The pause runs again and waits its whole time: the 30 steps waited before count for nothing.
    host->Frames(49);
    EXPECT_EQ(Take(), (EventLog{"w"}));
    host->Frames(1);
    EXPECT_EQ(Take(), (EventLog{"w2", "done"}));
    frame.RemoveWidget(host);
    frame.DetachFromParent();
}

TEST_F(ScriptHostTest, RemovalSkipsTheScriptAndDetachingKeepsIt)
{
    TestHost* removed = Show(L"waiter");
    removed->RemoveFromParent();
    EXPECT_TRUE(removed->IsFinished());
    app->widgetManager->AddWidget(removed);
    removed->Frames(100);
    EXPECT_EQ(Take(), (EventLog{"w"}));

    TestHost* detached = Show(L"waiter");
    detached->Frames(30);
    detached->DetachFromParent();
    EXPECT_EQ(detached->parent, nullptr);
    EXPECT_TRUE(detached->killed);
    // The first entry after the detach runs nothing and clears the flag; the pause goes on
    // with the time it had left.
    app->widgetManager->AddWidget(detached);
    EXPECT_FALSE(detached->killed);
    detached->Frames(19);
    EXPECT_EQ(Take(), (EventLog{"w"}));
    detached->Frames(1);
    EXPECT_EQ(Take(), (EventLog{"w2", "done"}));
}

TEST_F(ScriptHostTest, TheParentBecomesTheListenerOnlyWhenThereIsNoneAndHearsTheHostLeave)
{
    ListeningMenu parentMenu(&events);
    app->widgetManager->AddWidget(&parentMenu);
    TestHost* adopted = Make(L"waiter");
    parentMenu.AddWidget(adopted);
    EXPECT_EQ(adopted->listener, &parentMenu);

    RecordingListener own(&events);
    TestHost* kept = Make(L"loop-count");
    own.Listen(kept);
    parentMenu.AddWidget(kept);
    EXPECT_EQ(kept->listener, &own);
    Take();

    // Told on leaving the screen, whether or not the script finished.
    parentMenu.RemoveWidget(adopted);
    parentMenu.RemoveWidget(kept);
    EXPECT_EQ(Take(), (EventLog{"menu complete " + std::to_string(adopted->serial),
                                "complete " + std::to_string(kept->serial)}));
    parentMenu.DetachFromParent();
    EXPECT_TRUE(parentMenu.animators.count(adopted));
}

TEST_F(ScriptHostTest, AFinishedChildAnimationResumesItsWaiterAndLeavesTheRunningSet)
{
    TestHost* all = Show(L"no-waits");
    Take();
    all->runningAnimations = {5, 6};
    all->Frames(3);
    all->OnAnimationComplete(5);
    all->Frames(1);
    EXPECT_TRUE(Take().empty());
    all->OnAnimationComplete(6);
    all->Frames(1);
    EXPECT_EQ(Take(), (EventLog{"next-frame", "done"}));

    TestHost* one = Show(L"waiter");
    Take();
    one->waitState = WaitAnimation;
    one->waitId = 9;
    one->waitAnimation = all;
    one->OnAnimationComplete(8);
    EXPECT_TRUE(Take().empty());
    one->OnAnimationComplete(9);
    EXPECT_EQ(Take(), (EventLog{"w2", "done"}));
}

TEST_F(ScriptHostTest, APausedHostsScriptWaits)
{
    TestHost* host = Show(L"pause-100");
    ListeningMenu onTop(&events);
    app->widgetManager->AddWidget(&onTop);
    ASSERT_TRUE(host->IsPaused());
    for (int i = 0; i < 5; ++i)
        app->widgetManager->UpdateFrameFraction(50.0f);
    EXPECT_TRUE(Take().empty());
    onTop.DetachFromParent();
    app->widgetManager->SetFocus(host);
    ASSERT_FALSE(host->IsPaused());
    app->widgetManager->UpdateFrameFraction(50.0f);
    app->widgetManager->UpdateFrameFraction(50.0f);
    EXPECT_EQ(Take(), (EventLog{"t", "done"}));
}

TEST_F(ScriptHostTest, AnUndefinedScriptIsEmptyAndRunsNothing)
{
    TestHost* host = Show(L"no-such-script");
    // The empty script is noticed during construction, by the template's own operation.
    EXPECT_TRUE(Take().empty());
    EXPECT_TRUE(host->IsFinished());
    EXPECT_TRUE(gAnimationDefinitions.Contains(L"no-such-script"));
}

TEST_F(ScriptHostTest, AnEndedHostRemovesItsObjectsAndNoButtonReportsToIt)
{
    auto host = std::make_unique<TestHost>(L"idle", &events);
    app->widgetManager->AddWidget(host.get());
    auto* object = new DynamicWidget(0, 0, nullptr, 1.0f);
    host->RegisterObject(L"ball", object);
    // A script button outside the tree: Stop cannot remove it, yet it must forget the dispatch.
    ButtonWidget outside(&host->dispatch);
    AnimatorRequest request;
    request.name = L"b";
    request.button = &outside;
    host->buttonsByName[L"b"] = request;
    host->buttonsById[outside.serial] = request;
    host->dispatch.AttachWidget(&outside);
    host.reset();
    EXPECT_EQ(object->parent, nullptr);
    EXPECT_EQ(outside.listener, nullptr);
    EXPECT_EQ(outside.removalListener, nullptr);
}
