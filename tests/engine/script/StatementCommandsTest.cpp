// The executor and the control commands, on scripts from the fixture: loops and their counts,
// break and continue, statement conditions and the if and unless commands, calls with
// parameters, define, the layer and order commands, signals and the script stop.
#include "tests/engine/script/ScriptTestSupport.h"

#include "widgets/WidgetManager.h"

using namespace scripttest;

namespace {

using StatementCommandsTest = ScriptTest;

} // namespace

TEST_F(StatementCommandsTest, ScriptsThatRunToTheirEndInOneCall)
{
    struct Case {
        const wchar_t* script;
        EventLog expected;
    };
    const Case cases[] = {
        {L"loop-count", {"a", "a", "a", "end", "done"}},
        {L"nested-counts", {"o", "i", "i", "i", "o", "i", "i", "i", "end", "done"}},
        // An empty loop pushes no record: the outer loop still makes its three passes.
        {L"childless-loop", {"o", "o", "o", "end", "done"}},
        {L"zero-count", {"end", "done"}},
        // A negative count loops without end and is not counted down.
        {L"negative-count", {"1.000000", "2.000000", "3.000000", "after", "done"}},
        // continue and break inside an if inside the loop; outside any loop they do nothing.
        {L"break-continue", {"1.000000", "3.000000", "4.000000", "after", "outside", "done"}},
        // A false "if" attribute skips the statement but not its children; the if command skips
        // its children. Literal texts are true only as "true" or "1".
        {L"conditions", {"child", "if-true", "unless-false", "unless-literal", "if-literal", "done"}},
        // Parameters become variables before the called script runs; the call's children never
        // run; an undefined script returns at once.
        {L"caller", {"4", "bob", "back", "4", "done"}},
        // One attribute after another, in name order.
        {L"define-order", {"first", "z", "done"}},
        {L"no-waits", {"same-call"}},
        // "stop" with an "id" that names no object is ignored, and so is an unknown word with a
        // "name".
        {L"object-stop", {"ignored-stop", "ignored-name", "done"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WStringToString(c.script));
        Show(c.script);
        EXPECT_EQ(Take(), c.expected);
    }
}

TEST_F(StatementCommandsTest, WaitForAnimationsWaitsOneFrameAndWaitGoesOnWhenNothingMoves)
{
    TestHost* host = Show(L"no-waits");
    EXPECT_EQ(Take(), (EventLog{"same-call"}));
    EXPECT_EQ(host->waitState, WaitAllAnimations);
    host->Frames(1);
    EXPECT_EQ(Take(), (EventLog{"next-frame", "done"}));
}

TEST_F(StatementCommandsTest, WaitHoldsWhileAnObjectAnimates)
{
    TestHost* host = Make(L"wait-animating");
    DynamicWidget* ball = AddObject(host, L"ball");
    ball->velocityX = 1.0f;
    app->widgetManager->AddWidget(host);
    EXPECT_EQ(host->waitState, WaitAnimating);
    host->Frames(3);
    EXPECT_TRUE(Take().empty());
    ball->velocityX = 0.0f;
    host->Frames(1);
    EXPECT_EQ(Take(), (EventLog{"still", "done"}));
}

TEST_F(StatementCommandsTest, SignalsReachTheListenerAndStopHaltsUntilTheHostResumes)
{
    RecordingListener listener(&events);
    TestHost* host = Make(L"signals");
    listener.Listen(host);
    app->widgetManager->AddWidget(host);
    const std::string id = std::to_string(host->serial);
    EXPECT_EQ(Take(), (EventLog{"signal " + id + " hello", "complete " + id, "signal " + id + " held"}));
    EXPECT_EQ(host->waitState, WaitNone);
    EXPECT_FALSE(host->IsFinished());
    host->Frames(5);
    EXPECT_TRUE(Take().empty());
    host->Execute(true);
    // "stop" finishes the script at once.
    EXPECT_EQ(Take(), (EventLog{"resumed", "done"}));
    EXPECT_TRUE(host->IsFinished());
}

TEST_F(StatementCommandsTest, SignalWithoutAListenerFallsThroughAndIsIgnored)
{
    TestHost* host = Show(L"signals");
    EXPECT_EQ(Take(), (EventLog{"resumed", "done"}));
    EXPECT_TRUE(host->IsFinished());
}

TEST_F(StatementCommandsTest, HostCommandResultOneHaltsAtTheStatement)
{
    TestHost* host = Show(L"halting");
    EXPECT_EQ(Take(), (EventLog{"halt"}));
    host->Frames(3);
    EXPECT_TRUE(Take().empty());
    host->Execute(true);
    EXPECT_EQ(Take(), (EventLog{"after-halt", "done"}));
}

TEST_F(StatementCommandsTest, LayersAndOrderWorkOnTheCurrentLayer)
{
    TestHost* host = Make(L"layers");
    DynamicWidget* one = AddObject(host, L"one");
    DynamicWidget* two = AddObject(host, L"two");
    ASSERT_EQ(host->widgets.front(), one);
    app->widgetManager->AddWidget(host);
    EXPECT_EQ(Take(), (EventLog{"layers-done", "done"}));
    // The push and the first pop leave the host as the layer; the second pop has nothing.
    EXPECT_EQ(host->hostContainer, host);
    EXPECT_TRUE(host->layerStack.empty());
    EXPECT_EQ(host->widgets.front(), two);
    EXPECT_EQ(host->widgets.back(), one);
}

TEST_F(StatementCommandsTest, AnEndlessPassYieldsAndGoesOnAtTheSameStatement)
{
    TestHost* host = Show(L"endless");
    EXPECT_EQ(host->waitState, WaitPassLimit);
    EXPECT_FALSE(host->IsIdle());
    const AnimationStatement* held = host->CurrentStatement();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->command, L"define");
    host->Frames(1);
    EXPECT_EQ(host->waitState, WaitPassLimit);
    EXPECT_EQ(host->CurrentStatement(), held);
    // A jump does not take a busy script for idle: the new script waits behind it.
    host->JumpByName(L"A");
    EXPECT_TRUE(Take().empty());
    host->Restart();
    EXPECT_EQ(host->waitState, WaitPassLimit);
    host->StartByName(L"A");
    EXPECT_EQ(Take(), (EventLog{"A", "done"}));
}
