// The Animator on a test host: queueing, jumping and restarting, timed and click waits in
// update steps, waits on objects and their removal, Stop, script buttons and their requests,
// and the notice menu with the host's pause flag.
#include "tests/engine/script/ScriptTestSupport.h"

#include "engine/NoticeMenuFactory.h"
#include "platform/win32/Debug.h"
#include "sound/SoundPlayer.h"
#include "widgets/ButtonWidget.h"
#include "widgets/RemovalListener.h"
#include "widgets/WidgetManager.h"

#include <algorithm>

using namespace scripttest;

namespace {

// A notice that tells its listener when it leaves the manager, as the dialogs do.
class TestNotice : public Menu {
public:
    TestNotice(const std::wstring& prefix, MenuListener* listener)
        : Menu(nullptr, false, false), keyPrefix(prefix), menuListener(listener)
    {
    }
    // The listener hears of the removal before the base class handles it, so the script can resume
    // inside this call.
    void OnRemovedFromManager(WidgetManager* m) override
    {
        if (MenuListener* told = menuListener) {
            // The pointer is cleared before the call, so a listener that gets back to this notice
            // finds nothing to tell and is told at most once.
            menuListener = nullptr;
            told->MenuClosed(serial);
        }
        Menu::OnRemovedFromManager(m);
    }
    std::wstring keyPrefix;
    // Not owned; null once the closing has been reported or the listener has asked to be
    // forgotten.
    MenuListener* menuListener;
};

class TestNoticeFactory : public NoticeMenuFactory {
public:
    // Fails the running test for a font name other than "menu", then builds a notice without a
    // picture and records it, so the tests can reach it by order of creation: made[0] is the first
    // notice, made[1] the one that followed.
    Menu* CreateNoticeMenu(const std::wstring& keyPrefix, const std::wstring& fontName,
                           MenuListener* listener) override
    {
        EXPECT_EQ(fontName, L"menu");
        made.push_back(new TestNotice(keyPrefix, listener));
        return made.back();
    }
    // Cuts the tie before a notice goes that should resume nothing. A different listener stays in
    // place. The cast relies on the notice coming from this factory, which makes nothing but
    // TestNotice.
    void ForgetMenuListener(Menu* notice, MenuListener* listener) override
    {
        auto* n = static_cast<TestNotice*>(notice);
        if (n->menuListener == listener)
            n->menuListener = nullptr;
    }
    std::vector<TestNotice*> made; // owned by the widget tree once opened
};

// A host over a plain script-driven picture: it belongs to no menu.
class WidgetHost : public Animation<DynamicWidget, void*, void*, void*> {
public:
    WidgetHost(const std::wstring& scriptName, EventLog* log)
        : Animation<DynamicWidget, void*, void*, void*>(scriptName, 0, 0, nullptr, 1.0f), events(log)
    {
        // The test keeps this host on its stack, so leaving the widget tree must not delete it.
        deleteWhenRemoved = 0;
    }
    ~WidgetHost() override
    {
        // A host that goes out of scope while still shown takes itself out first; otherwise its
        // parent would keep a pointer to a destroyed object.
        if (parent)
            RemoveFromParent();
    }
    // Records the text of a note command and returns 2. Any other command gets 0 and leaves the
    // log untouched.
    int HandleCommand(AnimationStatement& s) override
    {
        if (s.command != L"note")
            return 0;
        events->push_back(WStringToString(GetText(L"text")));
        return 2;
    }
    void OnScriptDone() override { events->push_back("done"); }
    EventLog* events;
};

class AnimatorTest : public ScriptTest {
protected:
    // The notice factories are locals of the test bodies and are gone by now, so the application's
    // pointer to them is cleared before the rest is torn down.
    void TearDown() override
    {
        app->noticeMenuFactory = nullptr;
        ScriptTest::TearDown();
    }

    // A script button of the host at (x, 0), 20 pixels square, reporting to its dispatch.
    ButtonWidget* AddButton(TestHost* host, AnimatorRequest request, int x)
    {
        auto* button = new ButtonWidget(&host->dispatch);
        button->playSounds = 0;
        button->Resize(static_cast<float>(x), 0, 20, 20);
        // Set before the request is copied into the two maps, as both copies need the pointer. The
        // request is taken by value for this reason.
        request.button = button;
        host->dispatch.AttachWidget(button);
        host->buttonsByName[request.name] = request;
        host->buttonsById[button->serial] = request;
        // The button enters the tree last, when its listener and both map entries are in place.
        host->AddWidget(button);
        return button;
    }
    // A full click at one point: press and release of the left button, with no frame between them.
    void Press(int x, int y)
    {
        app->widgetManager->MouseDown(x, y, 1);
        app->widgetManager->MouseUp(x, y, 1);
    }
    // Looks for the host's dispatch among the manager's hooks and not at the host's own
    // mouseCaptured flag, which can be set while nothing is hooked.
    bool Hooked(TestHost* host)
    {
        const auto& hooks = app->widgetManager->mouseHooks;
        return std::find(hooks.begin(), hooks.end(), &host->dispatch) != hooks.end();
    }
};

// Fields not given here keep their defaults. As the tests use the kinds, 1 starts the target
// script, 2 calls it and returns to the waiting statement, 3 hands the target to the host as a
// request, and 0 serves buttons with just hover or leave scripts.
AnimatorRequest Request(const wchar_t* name, int kind, const wchar_t* target)
{
    AnimatorRequest request;
    request.name = name;
    request.kind = kind;
    request.target = target;
    return request;
}

} // namespace

TEST_F(AnimatorTest, StartOutsideAManagerRunsNothingUntilTheHostIsShown)
{
    // Make leaves the host outside the manager, which is the point here; the AddWidget below is
    // what sets the script going, before it returns.
    TestHost* host = Make(L"loop-count");
    EXPECT_TRUE(Take().empty());
    app->widgetManager->AddWidget(host);
    EXPECT_EQ(Take(), (EventLog{"a", "a", "a", "end", "done"}));
}

TEST_F(AnimatorTest, QueuedScriptsRunBehindTheCurrentOneInTheirOrder)
{
    TestHost* host = Show(L"waiter");
    host->LoadAfterByName(L"A");
    host->LoadAfterByName(L"B");
    // Both scripts were queued during the pause, so nothing of them shows yet. Take empties the
    // log, which is why each later check lists just what came since.
    EXPECT_EQ(Take(), (EventLog{"w"}));
    host->Frames(50);
    // One "done" for the whole queue: it is reported after the last queued script and not after
    // each.
    EXPECT_EQ(Take(), (EventLog{"w2", "A", "B", "done"}));
    // Behind a finished script a queued one runs at once; an empty one only reports itself.
    host->LoadAfterByName(L"A");
    EXPECT_EQ(Take(), (EventLog{"A", "done"}));
    host->LoadAfterByName(L"empty");
    EXPECT_EQ(Take(), (EventLog{"empty"}));

    Show(L"load-after-command");
    EXPECT_EQ(Take(), (EventLog{"x", "A", "done"}));
}

TEST_F(AnimatorTest, ACallDeeperThanTheCallStackRunsAsAnEmptyScript)
{
    TestHost* host = Show(L"calls-itself");
    // The first run needs no call frame and each nested run takes one, so a limit of 3 would give
    // 4 levels and 4 times "back". The call made at the deepest level is refused but still
    // returns, so that level reports as well.
    const EventLog events = Take();
    // Every level returns, the deepest from a call that ran nothing.
    EXPECT_EQ(std::count(events.begin(), events.end(), "back"), Animator::kMaxCallFrames + 1);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), "done");
    // A frame left behind would shorten the depth open to later calls.
    EXPECT_TRUE(host->callStack.empty());

    // A button's call alike: with the stack full, A does not run.
    TestHost* full = Show(L"idle");
    Take();
    // The stack is filled by hand with frames that stand at the end of their block. Returning
    // through them runs no statement, so a single "done" is all that may appear; an "A" would mean
    // that the call got through.
    full->callStack.assign(Animator::kMaxCallFrames, CallFrame{full->block, StatementCount(full->block)});
    AnimatorRequest call = Request(L"b", 2, L"A");
    full->RunRequest(call);
    EXPECT_EQ(Take(), (EventLog{"done"}));
}

TEST_F(AnimatorTest, AScriptThatQueuesItselfKeepsTheQueueBounded)
{
    // Each pass queues more than it uses up, so without a limit the queue would grow frame by
    // frame. Queued scripts share callStack with the calls, hence the same bound.
    TestHost* host = Show(L"queues-itself-twice");
    host->Frames(5);
    EXPECT_LE(host->callStack.size(), static_cast<size_t>(Animator::kMaxCallFrames));
    EXPECT_FALSE(host->IsFinished()); // it runs on for ever, a pass a frame
}

TEST_F(AnimatorTest, RunsNestedTooDeepGoOnAtTheNextUpdate)
{
    // A host command that resumes another host's script, as a game screen's action may open a
    // scripted screen whose script does the same.
    class RelayHost : public TestHost {
    public:
        // The script reports "halt" and stops there; Execute(true) takes it past the halt to its
        // relay command.
        RelayHost(int index, EventLog* log) : TestHost(L"halt-then-relay", log), number(index) {}
        int HandleCommand(AnimationStatement& s) override
        {
            if (s.command != L"relay")
                return TestHost::HandleCommand(s);
            events->push_back("relay " + std::to_string(number));
            // The next host runs inside this host's command, so each link of the chain adds one
            // level of nesting on the real call stack.
            if (next)
                next->Execute(true);
            return 2;
        }
        int number;
        RelayHost* next = nullptr;
    };
    // Eight hosts beyond the limit, so that the chain is certain to be cut and a rest remains for
    // the next update.
    constexpr int kHosts = Animator::kMaxNestedRuns + 8;
    std::vector<std::unique_ptr<RelayHost>> relays;
    for (int i = 0; i < kHosts; ++i) {
        relays.push_back(std::make_unique<RelayHost>(i, &events));
        app->widgetManager->AddWidget(relays.back().get());
        if (i > 0)
            relays[i - 1]->next = relays[i].get();
    }
    // Showing each host ran it as far as its halt; no relay has happened yet.
    EXPECT_EQ(Take(), (EventLog(kHosts, "halt")));
    auto relayed = [this] {
        const EventLog log = Take();
        // Counts the relay entries alone, since the log also holds the "done" of the hosts that
        // finish.
        return std::count_if(log.begin(), log.end(), [](const std::string& e) { return e.rfind("relay", 0) == 0; });
    };
    // Sets off hosts 0 to kMaxNestedRuns - 1 within one call. The host at index kMaxNestedRuns is
    // the first to be refused and is left in WaitPassLimit.
    relays[0]->Execute(true);
    EXPECT_EQ(relayed(), Animator::kMaxNestedRuns);
    RelayHost* deferred = relays[Animator::kMaxNestedRuns].get();
    EXPECT_EQ(deferred->waitState, WaitPassLimit);
    // It resumes: past its halt, not into it again.
    deferred->Frames(1);
    // One frame of the deferred host is enough for the remaining 8: its run starts from the
    // update, not from inside the chain, so the nesting counts from the bottom again.
    EXPECT_EQ(relayed(), kHosts - Animator::kMaxNestedRuns);
    for (auto& relay : relays)
        EXPECT_TRUE(relay->IsFinished());
}

TEST_F(AnimatorTest, JumpReplacesAnIdleScriptAndFollowsABusyOne)
{
    RecordingListener listener(&events);
    TestHost* persisting = Make(L"persist");
    // The listener is attached before the host is shown, because the script reports its persisting
    // during AddWidget and the event would otherwise be missed.
    listener.Listen(persisting);
    app->widgetManager->AddWidget(persisting);
    EXPECT_EQ(Take(), (EventLog{"p", "persist " + std::to_string(persisting->serial)}));
    EXPECT_TRUE(persisting->IsIdle());
    // A persisting script is idle but not finished: no number of frames brings its "done", while a
    // jump replaces it at once.
    persisting->Frames(1000);
    EXPECT_TRUE(Take().empty());
    persisting->JumpByName(L"A");
    EXPECT_EQ(Take(), (EventLog{"A", "done"}));

    TestHost* pausing = Show(L"waiter");
    Take();
    // During a pause the jump is held back. It neither cuts the pause short nor drops the rest of
    // the script: "w2" still comes before "A".
    pausing->JumpByName(L"A");
    EXPECT_TRUE(Take().empty());
    pausing->Frames(50);
    EXPECT_EQ(Take(), (EventLog{"w2", "A", "done"}));
    // A finished script is idle: the jump runs at once.
    pausing->JumpByName(L"B");
    EXPECT_EQ(Take(), (EventLog{"B", "done"}));
}

TEST_F(AnimatorTest, RestartRunsTheScriptAgainWhileWaitingOrPersisting)
{
    TestHost* host = Show(L"waiter");
    host->Frames(30);
    // The name must be that of the current script. A refused restart leaves the wait as it was;
    // the accepted one below runs the script from its first statement, which gives the second "w".
    EXPECT_FALSE(host->RestartIfRunning(L"A"));
    EXPECT_TRUE(host->RestartIfRunning(L"waiter"));
    // The pause starts over: 30 steps already waited count for nothing.
    host->Frames(49);
    EXPECT_EQ(Take(), (EventLog{"w", "w"}));
    host->Frames(1);
    EXPECT_EQ(Take(), (EventLog{"w2", "done"}));

    TestHost* persisting = Show(L"persist");
    // Unlike a jump, Restart runs the same script again from the top, and it ends up persisting as
    // before.
    persisting->Restart();
    EXPECT_EQ(Take(), (EventLog{"p", "p"}));
    EXPECT_TRUE(persisting->IsIdle());
}

TEST_F(AnimatorTest, PauseCountsUpdateStepsWhateverTheFrameLength)
{
    // The frames needed are 100 divided by the step length, rounded up: 100 / 1.67 = 59.9 gives
    // 60, 100 / 0.5 gives 200, and 150 steps in one frame cover the pause at once.
    struct Case {
        float elapsed;
        int framesToResume;
    };
    // 100 steps at about 60 frames a second, at 200, and in one long frame.
    const Case cases[] = {{1.67f, 60}, {0.5f, 200}, {1.0f, 100}, {150.0f, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elapsed);
        TestHost* host = Show(L"pause-100");
        // Stops one frame short of the end to show that the pause is not cut early. For the long
        // frame this is no frame at all.
        host->Frames(c.framesToResume - 1, c.elapsed);
        EXPECT_TRUE(Take().empty());
        host->Frames(1, c.elapsed);
        EXPECT_EQ(Take(), (EventLog{"t", "done"}));
    }
}

TEST_F(AnimatorTest, ClickEndsOnAPressOrItsTimeOutAndSetsTheClickedVariable)
{
    TestHost* clicked = Show(L"click-wait");
    EXPECT_TRUE(Hooked(clicked));
    // The wait times out at 300 steps, so this press comes in the last step that still counts as a
    // click.
    clicked->Frames(299);
    Press(400, 300);
    EXPECT_FALSE(Hooked(clicked));
    // The children of the click run after it, before the next statement.
    EXPECT_EQ(Take(), (EventLog{"click-child", "1", "done"}));

    TestHost* timedOut = Show(L"click-wait");
    timedOut->Frames(299);
    EXPECT_TRUE(Take().empty());
    timedOut->Frames(1);
    EXPECT_EQ(Take(), (EventLog{"click-child", "0", "done"}));
    EXPECT_FALSE(Hooked(timedOut));

    // Without a time only a click ends the wait.
    TestHost* forever = Show(L"click-forever");
    // A million steps, to show that a wait without a time has no hidden limit.
    forever->Frames(100000, 10.0f);
    EXPECT_TRUE(Take().empty());
    Press(400, 300);
    EXPECT_EQ(Take(), (EventLog{"clicked", "done"}));
}

TEST_F(AnimatorTest, WaitForAnObjectEndsWhenItRestsOrLeaves)
{
    TestHost* host = Make(L"wait-object");
    DynamicWidget* ball = AddObject(host, L"ball");
    // A moving object counts as busy. The speed is set before the host is shown, as the script
    // reaches its wait during AddWidget and would find a resting ball and run on.
    ball->velocityX = 1.0f;
    app->widgetManager->AddWidget(host);
    EXPECT_EQ(host->waitState, WaitObject);
    host->Frames(5);
    EXPECT_TRUE(Take().empty());
    // Coming to rest is noticed by the host's update, so it takes a frame for the script to go on.
    ball->velocityX = 0;
    host->Frames(1);
    EXPECT_EQ(Take(), (EventLog{"waited", "done"}));

    TestHost* other = Make(L"wait-object");
    DynamicWidget* moving = AddObject(other, L"ball");
    moving->velocityX = 1.0f;
    app->widgetManager->AddWidget(other);
    // Here no frame follows: the removal itself is reported to the host, which drops the object
    // from both maps and resumes the script at once.
    moving->RemoveFromParent();
    EXPECT_EQ(Take(), (EventLog{"waited", "done"}));
    EXPECT_TRUE(other->objectsByName.empty());
    EXPECT_TRUE(other->objectsById.empty());
}

TEST_F(AnimatorTest, TheAwaitedObjectIsForgottenWhenItLeavesWhileTheHostIsHidden)
{
    for (AnimatorWaitState state : {WaitObject, WaitAnimation}) {
        SCOPED_TRACE(state);
        auto* frame = new Widget();
        app->widgetManager->AddWidget(frame);
        TestHost* host = Make(L"wait-object");
        DynamicWidget* ball = AddObject(host, L"ball");
        ball->velocityX = 1.0f;
        frame->AddWidget(host);
        // The script by itself waits for an object, so the other state is set by hand, with the
        // host as the animation waited for. Both pointers must be null after the removal,
        // whichever was in use.
        if (state == WaitAnimation) {
            host->waitState = WaitAnimation;
            host->waitObject = nullptr;
            host->waitAnimation = host;
        }
        // The frame leaves the screen with the host in it: the host is hidden, not removed.
        frame->DetachFromParent();
        ASSERT_FALSE(host->IsHostShown());
        ball->RemoveFromParent();
        EXPECT_EQ(host->waitObject, nullptr);
        EXPECT_EQ(host->waitAnimation, nullptr);
        // While hidden the host clears the pointers but does not resume; the script goes on when
        // the frame is shown again.
        EXPECT_TRUE(Take().empty());
        // Shown again, the wait runs again and finds nothing to wait for.
        app->widgetManager->AddWidget(frame);
        EXPECT_EQ(Take(), (EventLog{"waited", "done"}));
        // The host is taken out first, so that the frame's removal does not take it along.
        frame->RemoveWidget(host);
        frame->RemoveFromParent();
    }
}

TEST_F(AnimatorTest, StopRemovesObjectsAndButtonsAndClearsVariablesOnlyWhenAsked)
{
    for (bool clear : {false, true}) {
        SCOPED_TRACE(clear);
        TestHost* host = Show(L"define-order");
        Take();
        DynamicWidget* one = AddObject(host, L"one");
        AddObject(host, L"two");
        ButtonWidget* button = AddButton(host, Request(L"b", 1, L"A"), 0);
        // The host is stopped with two objects and a button in place, each listed by name and by
        // serial, so all four maps have something to lose.
        host->Stop(clear);
        EXPECT_TRUE(host->objectsByName.empty());
        EXPECT_TRUE(host->objectsById.empty());
        EXPECT_TRUE(host->buttonsByName.empty());
        EXPECT_TRUE(host->buttonsById.empty());
        // These checks read the widgets after their removal and so rely on Stop detaching them
        // without deleting them on the spot.
        EXPECT_EQ(one->parent, nullptr);
        EXPECT_EQ(button->parent, nullptr);
        // The script has defined variables, so the map must be empty exactly when clearing was
        // asked for.
        EXPECT_EQ(host->variables.empty(), clear);
    }
}

TEST_F(AnimatorTest, StopEndsWhenAnObjectNeverReportsItsRemovalAndResumesNothing)
{
    // Attaching the object to this second listener draws its removal report away from the host.
    class Elsewhere : public RemovalListener {
    } elsewhere;
    TestHost* host = Make(L"wait-object");
    DynamicWidget* ball = AddObject(host, L"ball");
    DynamicWidget* silent = AddObject(host, L"silent");
    elsewhere.AttachWidget(silent);
    ball->velocityX = 1.0f;
    app->widgetManager->AddWidget(host);
    ASSERT_EQ(host->waitState, WaitObject);
    // A Stop that removed objects until the reports had emptied the map would never end here,
    // since "silent" never reports. Both maps must be empty all the same.
    host->Stop(false);
    EXPECT_TRUE(host->objectsById.empty());
    EXPECT_TRUE(host->objectsByName.empty());
    EXPECT_EQ(silent->parent, nullptr);
    // The removal of the awaited object did not run the script inside Stop.
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(host->waitObject, nullptr);
}

TEST_F(AnimatorTest, StopAndRestartWhileWaitingForAChildScriptRunNothingMeanwhile)
{
    // The child's removal tells this script that the child completed: that must not resume it
    // inside the stop, where what it added would outlive the stop.
    for (bool restart : {false, true}) {
        SCOPED_TRACE(restart);
        TestHost* host = Show(L"waits-for-child");
        ASSERT_EQ(host->waitState, WaitAnimation);
        if (restart)
            host->Restart();
        else
            host->Stop(false);
        EXPECT_TRUE(Take().empty());
        // "after" is what the script adds once its child completes, so its presence would mean
        // that the script had been resumed during the stop.
        EXPECT_EQ(host->objectsByName.count(L"after"), 0u);
        EXPECT_EQ(host->objectsById.size(), restart ? 1u : 0u); // the new child only
        if (restart) {
            // The restarted script has come to its wait again, now for the new child.
            EXPECT_EQ(host->waitState, WaitAnimation);
        }
    }
}

TEST_F(AnimatorTest, ANameTakenAgainKeepsTheNewerObject)
{
    TestHost* host = Show(L"idle");
    DynamicWidget* first = AddObject(host, L"ball");
    DynamicWidget* second = AddObject(host, L"ball");
    EXPECT_EQ(host->objectsByName.at(L"ball"), second);
    // The name now belongs to the second object, so the first one's removal may erase its own
    // serial but not the name entry. Erasing by name alone would make the newer object unreachable
    // for the script.
    first->RemoveFromParent();
    EXPECT_EQ(host->objectsByName.at(L"ball"), second);
    EXPECT_EQ(host->objectsById.count(first->serial), 0u);
    EXPECT_EQ(host->objectsById.count(second->serial), 1u);
}

TEST_F(AnimatorTest, ButtonEnterRunsLeaveThenHoverWithTheButtonsName)
{
    TestHost* host = Show(L"idle");
    AnimatorRequest hovering = Request(L"b1", 0, L"");
    // Each script is optional. They are set before AddButton, which stores copies of the request.
    hovering.hover = L"hover";
    hovering.leave = L"leave";
    AddButton(host, hovering, 100);
    AnimatorRequest leaveOnly = Request(L"b2", 0, L"");
    leaveOnly.leave = L"leave";
    AddButton(host, leaveOnly, 200);
    Take();

    // The button covers x from 100 to 120. Its leave script runs first, although no button was
    // entered before, and then the hover script reports the name of the button it runs for.
    app->widgetManager->MouseMove(105, 5);
    EXPECT_EQ(Take(), (EventLog{"leave", "done", "b1", "done"}));
    // Leaving b1 for b2: b1's leave script; b2 has no hover, so its entry does nothing.
    app->widgetManager->MouseMove(205, 5);
    EXPECT_EQ(Take(), (EventLog{"leave", "done"}));
    // Moving to an empty place runs the leave script of the button just left, as moving to another
    // button does.
    app->widgetManager->MouseMove(400, 300);
    EXPECT_EQ(Take(), (EventLog{"leave", "done"}));
}

TEST_F(AnimatorTest, ButtonRequestsRunOnPressOrOnClickByTheirDepressFlag)
{
    TestHost* host = Show(L"idle");
    // Without the depress flag the request runs on the press, and the release adds nothing.
    AddButton(host, Request(L"launcher", 1, L"launched"), 0);
    AnimatorRequest action = Request(L"actor", 3, L"act");
    action.parameter = L"par";
    action.object = 7;
    // With the flag set, the request waits for the release over the button.
    action.depress = true;
    AddButton(host, action, 100);
    Take();

    app->widgetManager->MouseDown(5, 5, 1);
    EXPECT_EQ(Take(), (EventLog{"launched", "done"}));
    app->widgetManager->MouseUp(5, 5, 1);
    EXPECT_TRUE(Take().empty());

    app->widgetManager->MouseDown(105, 5, 1);
    EXPECT_TRUE(Take().empty());
    app->widgetManager->MouseUp(105, 5, 1);
    // The host receives the target, parameter and object of the request together. No "done"
    // follows, as no script was run.
    EXPECT_EQ(Take(), (EventLog{"request act par 7"}));
}

TEST_F(AnimatorTest, APressOfAnotherButtonRunsItsCallAndTheWaitStaysForTheAwaitedOne)
{
    TestHost* host = Show(L"press-wait");
    AddButton(host, Request(L"caller", 2, L"called"), 0);
    AddButton(host, Request(L"other", 1, L"launched"), 100);
    // The script waits for "other"; "caller" is there to interrupt it without ending the wait.
    ASSERT_EQ(host->waitState, WaitPress);
    Press(5, 5);
    // The call returns to the waiting statement and runs it again.
    EXPECT_EQ(Take(), (EventLog{"called"}));
    EXPECT_EQ(host->waitState, WaitPress);
    // The awaited button resumes the script; its own request does not run.
    Press(105, 5);
    // A "launched" here would mean that the awaited button had run its own script as well and
    // replaced the waiting one.
    EXPECT_EQ(Take(), (EventLog{"pressed", "done"}));
}

TEST_F(AnimatorTest, ThePressThatInstallsTheClickHookIsNotTheClick)
{
    TestHost* host = Show(L"idle");
    AddButton(host, Request(L"launcher", 1, L"launch-click"), 0);
    Take();
    // The press starts a script whose click wait installs a hook while that same press is still
    // being handled. Were the hook to see it, the wait would be over before the user had clicked.
    app->widgetManager->MouseDown(5, 5, 1);
    EXPECT_EQ(host->waitState, WaitClick);
    EXPECT_TRUE(Hooked(host));
    app->widgetManager->MouseUp(5, 5, 1);
    EXPECT_TRUE(Take().empty());
    // A right press counts as well.
    app->widgetManager->MouseDown(400, 300, -1);
    app->widgetManager->MouseUp(400, 300, -1);
    // The "1" shows that the right press was recorded as a click, not as a time-out.
    EXPECT_EQ(Take(), (EventLog{"1", "done"}));
    EXPECT_FALSE(Hooked(host));
}

TEST_F(AnimatorTest, MouseCaptureIsInstalledOnceAndOnlyInAManager)
{
    TestHost* host = Show(L"idle");
    host->SetMouseCapture(true);
    host->SetMouseCapture(true);
    EXPECT_EQ(std::count(app->widgetManager->mouseHooks.begin(), app->widgetManager->mouseHooks.end(),
                         &host->dispatch),
              1);
    host->SetMouseCapture(false);
    EXPECT_FALSE(Hooked(host));
    TestHost* hidden = Make(L"idle");
    // Outside a manager there is nothing to hook into, so the wish is kept in the flag alone and
    // showing the host can act on it later.
    hidden->SetMouseCapture(true);
    EXPECT_TRUE(hidden->mouseCaptured);
    EXPECT_FALSE(Hooked(hidden));
    hidden->SetMouseCapture(false);
    EXPECT_FALSE(hidden->mouseCaptured);
}

TEST_F(AnimatorTest, AClickReachedWhileHiddenIsHookedWhenTheHostIsShown)
{
    TestHost* host = Make(L"click-forever");
    host->Execute(false); // a host resuming its own script while it is not shown
    EXPECT_EQ(host->waitState, WaitClick);
    EXPECT_FALSE(Hooked(host));
    app->widgetManager->AddWidget(host);
    EXPECT_TRUE(Hooked(host));
    Press(400, 300);
    EXPECT_EQ(Take(), (EventLog{"clicked", "done"}));
    EXPECT_FALSE(Hooked(host));
}

TEST_F(AnimatorTest, WithoutNoticeMenusTheNoticeIsReportedAndTheScriptGoesOn)
{
    // Show runs the script straight to its notice, so the factory has to be gone beforehand.
    app->noticeMenuFactory = nullptr; // the application registers the dialogs' factory
    std::string debug;
    // The hook refers to a local string and is therefore taken off again before the test ends.
    platform::SetDebugOutputHook([&debug](const char* text) { debug += text; });
    Show(L"notice");
    platform::SetDebugOutputHook(nullptr);
    // The missing notice must not leave the script waiting for a closing that can never come.
    EXPECT_EQ(Take(), (EventLog{"after-notice", "done"}));
    EXPECT_NE(debug.find("\"first\" cannot be shown"), std::string::npos) << debug;
}

TEST_F(AnimatorTest, ANoticeHoldsTheScriptAndUnpausesTheHostMenuUntilItCloses)
{
    TestNoticeFactory factory;
    app->noticeMenuFactory = &factory;
    TestHost* host = Show(L"notice");
    // An assertion that ends the test on failure, because made[0] is read next.
    ASSERT_EQ(factory.made.size(), 1u);
    TestNotice* notice = factory.made[0];
    EXPECT_EQ(notice->keyPrefix, L"first");
    EXPECT_NE(notice->manager, nullptr);
    EXPECT_EQ(host->waitState, WaitNotice);
    // The notice takes the focus from the host menu. With the flag left on, the menu would pause
    // while inactive, so it is switched off for as long as the notice is open.
    EXPECT_FALSE(host->pauseWhenInactive);
    EXPECT_FALSE(host->IsPaused());
    // The removal reaches the host through MenuClosed, which gives the flag back, forgets the
    // notice and resumes the script, all before this call returns.
    notice->RemoveFromParent();
    EXPECT_TRUE(host->pauseWhenInactive);
    EXPECT_EQ(host->noticeMenu, nullptr);
    EXPECT_EQ(Take(), (EventLog{"after-notice", "done"}));
}

TEST_F(AnimatorTest, ANoticeThatContinuesLeavesThePauseFlagAndItsCloseResumesNothing)
{
    TestNoticeFactory factory;
    app->noticeMenuFactory = &factory;
    TestHost* host = Show(L"notice-continue");
    // This notice does not hold the script, so the host's pause flag has no need to change.
    EXPECT_EQ(Take(), (EventLog{"went-on"}));
    EXPECT_TRUE(host->pauseWhenInactive);
    EXPECT_EQ(host->waitState, WaitTimer);
    // Ends the timer and brings the script to its second notice, which does hold it.
    host->Frames(10);
    // The second notice replaces the first, which is closed without resuming anything.
    ASSERT_EQ(factory.made.size(), 2u);
    EXPECT_EQ(host->noticeMenu, factory.made[1]);
    EXPECT_EQ(host->waitState, WaitNotice);
    EXPECT_FALSE(host->pauseWhenInactive);
    // Just the second notice may resume the script: one "after-second" is expected, with nothing
    // from the closing of the first.
    factory.made[1]->RemoveFromParent();
    EXPECT_EQ(Take(), (EventLog{"after-second", "done"}));
    EXPECT_TRUE(host->pauseWhenInactive);
}

TEST_F(AnimatorTest, ReplacingAnOpenNoticeGivesTheHostItsPauseFlagBackFirst)
{
    TestNoticeFactory factory;
    app->noticeMenuFactory = &factory;
    TestHost* host = Show(L"notice-twice");
    EXPECT_FALSE(host->pauseWhenInactive);
    // The first notice is still open and still holds the flag off. If the second took over that
    // state as the one to go back to, closing it would leave the host unpaused for good.
    host->Restart();
    ASSERT_EQ(factory.made.size(), 2u);
    EXPECT_EQ(factory.made[0]->manager, nullptr);
    factory.made[1]->RemoveFromParent();
    EXPECT_TRUE(host->pauseWhenInactive);
    EXPECT_EQ(Take(), (EventLog{"done"}));
}

TEST_F(AnimatorTest, ANoticeClosedAfterTheScriptMovedOnStillGivesThePauseFlagBack)
{
    TestNoticeFactory factory;
    app->noticeMenuFactory = &factory;
    TestHost* host = Show(L"notice");
    ASSERT_FALSE(host->pauseWhenInactive);
    // Starting another script ends the wait but leaves the notice open, so the flag is still owed
    // to the host.
    host->StartByName(L"A");
    EXPECT_EQ(Take(), (EventLog{"A", "done"}));
    ASSERT_EQ(factory.made.size(), 1u);
    factory.made[0]->RemoveFromParent();
    EXPECT_TRUE(host->pauseWhenInactive);
    // The flag comes back, yet the finished script must not be resumed by a notice it no longer
    // waits for.
    EXPECT_TRUE(Take().empty());
}

TEST_F(AnimatorTest, AHostOutsideAnyMenuWaitsForItsNoticeWithoutPauseHandling)
{
    TestNoticeFactory factory;
    app->noticeMenuFactory = &factory;
    // Declared after the factory and thus destroyed before it, while the notice code it may call
    // still exists.
    WidgetHost host(L"notice", &events);
    app->widgetManager->AddWidget(&host);
    EXPECT_EQ(host.GetHostMenu(), nullptr);
    EXPECT_EQ(host.waitState, WaitNotice);
    // With no host menu there is no flag to switch off, and none must be marked for giving back.
    EXPECT_FALSE(host.unpauseHost);
    ASSERT_EQ(factory.made.size(), 1u);
    factory.made[0]->RemoveFromParent();
    EXPECT_EQ(Take(), (EventLog{"after-notice", "done"}));
}

TEST_F(AnimatorTest, StopSoundLoopsStopsEachRecordedStartAndKeepsTheEntries)
{
    // The player shares each loop by start count: this script's starts, and others' besides.
    // The counts stay above 0, so no instance is needed. The application deletes the player.
    delete app->soundPlayer;
    app->soundPlayer = new SoundPlayer(app.get());
    SoundPlayer& player = *app->soundPlayer;
    // The second value is the start count: loop 3 has 5 starts, of which the host below accounts
    // for 2.
    player.loops[3] = SoundLoop{nullptr, 5};
    player.loops[5] = SoundLoop{nullptr, 1};
    TestHost* host = Show(L"idle");
    host->soundLoops = {{3, 2}, {5, 0}};
    // Leaving the tree stops the script's loops once per recorded start: loop 3 goes from 5 to 5 -
    // 2 = 3, and loop 5, with 0 recorded, keeps its 1.
    host->RemoveFromParent();
    // The entries stay with a count of 0, so stopping again would take nothing more from the
    // starts of others.
    EXPECT_EQ(host->soundLoops, (std::map<int32_t, int32_t>{{3, 0}, {5, 0}}));
    EXPECT_EQ(player.loops.at(3).startCount, 3); // told to stop twice
    EXPECT_EQ(player.loops.at(5).startCount, 1); // never started here: never stopped
    // These entries have no sound instance behind them, so they are taken out before the player is
    // deleted.
    player.loops.clear();
}
