// The structure and waiting commands and the widget sub-commands, on fixture scripts: attach
// keeping the screen place (objects, buttons, a child script, "self"), define-in, when-done,
// the object, animation and button waits, "do", the sub-commands, the current layer and its
// removal, random points, spawning and merging.
#include "tests/engine/script/ObjectTestSupport.h"

#include "engine/script/ScriptCommandTable.h"
#include "engine/script/ScriptValues.h"
#include "graphics/D3DInterface.h"
#include "tests/graphics/RenderFixture.h"
#include "widgets/WidgetManager.h"

using namespace scripttest;

namespace {

using StructureCommandsTest = ObjectTest;

// Takes the parent as a plain WidgetContainer, so the widget manager can be asked in the same way
// as a host or a panel.
bool HasChild(WidgetContainer* parent, Widget* child) { return parent->HasChild(child); }

} // namespace

// Attaching rewrites the local position as the old screen place minus the new parent's: 30 - 100 =
// -70 and 40 - 50 = -10. Adding the panel's origin back gives the 30 that GetAbsOrigin still
// reports.
TEST_F(StructureCommandsTest, AttachKeepsTheScreenPlaceAndTheObjectWatched)
{
    TestHost* host = Make(L"attach-to-panel");
    DynamicWidget* panel = Place(host, L"panel", 100, 50, 60, 60);
    DynamicWidget* ball = Place(host, L"ball", 30, 40, 10, 10);
    // Adding the host to the manager runs its script, so the objects a script names have to be
    // placed before this call and the results can be read straight after it.
    app->widgetManager->AddWidget(host);
    EXPECT_EQ(ball->parent, panel);
    EXPECT_FLOAT_EQ(ball->x, -70.0f);
    EXPECT_FLOAT_EQ(ball->y, -10.0f);
    EXPECT_FLOAT_EQ(ball->GetAbsOrigin().x, 30.0f);
    EXPECT_EQ(host->objectsByName[L"ball"], ball);
    // Attaching something to the panel does not make the panel the current layer.
    EXPECT_EQ(host->hostContainer, host);
    // Still watched: its removal empties the tables.
    ball->RemoveFromParent();
    // The widget is filed under its name and under its serial. A removal has to clear both, or a
    // later lookup would return a pointer to a widget that has left.
    EXPECT_EQ(host->objectsByName.count(L"ball"), 0u);
    EXPECT_EQ(host->objectsById.count(ball->serial), 0u);
}

// Covers a parent that cannot be used: the script still runs to its end, and the tree, the
// positions and the name table stay as they were.
TEST_F(StructureCommandsTest, AttachWithoutAFittingParentDoesNothing)
{
    for (const wchar_t* script : {L"attach-nowhere", L"attach-into-child"}) {
        SCOPED_TRACE(WStringToString(script));
        TestHost* host = Make(script);
        DynamicWidget* panel = Place(host, L"panel", 100, 50, 60, 60);
        // Place adds to the current layer, so pointing the layer at the panel for a moment makes
        // the ball the panel's child. It goes back to the host before the script starts.
        host->hostContainer = panel;
        DynamicWidget* ball = Place(host, L"ball", 30, 40, 10, 10);
        host->hostContainer = host;
        app->widgetManager->AddWidget(host);
        // The panel cannot hang inside its own child.
        EXPECT_EQ(panel->parent, host);
        EXPECT_EQ(ball->parent, panel);
        // The ball was placed at 30 inside the panel, so an unchanged 30 shows that no conversion
        // between parents took place.
        EXPECT_FLOAT_EQ(ball->x, 30.0f);
        EXPECT_EQ(host->objectsByName[L"ball"], ball);
        EXPECT_EQ(Take(), (EventLog{"done"}));
    }
}

// A button is kept in its own pair of tables, with a target besides the widget pointer. Moving it
// in the tree must not drop or rebuild those records, yet a real removal must still clear them.
TEST_F(StructureCommandsTest, AttachOfAButtonKeepsItsRecordPlaceAndWatch)
{
    TestHost* host = Make(L"attach-button");
    DynamicWidget* panel = Place(host, L"panel", 100, 50, 60, 60);
    ButtonWidget* ok = Button(host, L"ok", 10, 10, 20, 20);
    app->widgetManager->AddWidget(host);
    EXPECT_EQ(ok->parent, panel);
    // The button goes from 10, 10 under the host to 10 - 100 = -90 and 10 - 50 = -40 under the
    // panel.
    EXPECT_FLOAT_EQ(ok->x, -90.0f);
    EXPECT_FLOAT_EQ(ok->y, -40.0f);
    ASSERT_EQ(host->buttonsByName.count(L"ok"), 1u);
    EXPECT_EQ(host->buttonsByName[L"ok"].button, ok);
    EXPECT_EQ(host->buttonsByName[L"ok"].target, L"tapped");
    // Presses and clicks arrive with the serial alone, so the entry by serial has to survive the
    // move as well as the one by name.
    ASSERT_EQ(host->buttonsById.count(ok->serial), 1u);
    EXPECT_EQ(host->buttonsById[ok->serial].name, L"ok");
    ok->RemoveFromParent();
    EXPECT_EQ(host->buttonsByName.count(L"ok"), 0u);
    EXPECT_EQ(host->buttonsById.count(ok->serial), 0u);

    // The other direction: a button can be the new parent. The ball's place becomes 30 - 10 = 20
    // and 40 - 10 = 30.
    host = Make(L"attach-to-button");
    ok = Button(host, L"ok", 10, 10, 20, 20);
    DynamicWidget* ball = Place(host, L"ball", 30, 40, 10, 10);
    app->widgetManager->AddWidget(host);
    EXPECT_EQ(ball->parent, ok);
    EXPECT_FLOAT_EQ(ball->x, 20.0f);
    EXPECT_FLOAT_EQ(ball->y, 30.0f);
}

// Changing the parent of a child script must not stop it. The child is still waiting when it is
// moved, and it reaches its note once its own frames are run.
TEST_F(StructureCommandsTest, AnAttachedChildScriptGoesOn)
{
    TestHost* host = Make(L"attach-kid");
    DynamicWidget* panel = Place(host, L"panel", 10, 10, 60, 60);
    auto* kid = new FakeChild(L"kid-waits", &events);
    host->RegisterObject(L"kid", kid);
    app->widgetManager->AddWidget(host);
    EXPECT_EQ(kid->parent, panel);
    EXPECT_EQ(host->objectsByName[L"kid"], kid);
    kid->Frames(5);
    // The host's "done" comes first because attaching the child does not wait for it; "kid-after"
    // appears only after the child's frames.
    EXPECT_EQ(Take(), (EventLog{"done", "kid-after"}));
}

TEST_F(StructureCommandsTest, AScriptAttachesItsOwnHostAndRunsOn)
{
    TestHost* host = Make(L"idle");
    DynamicWidget* dock = Place(host, L"dock", 40, 30, 60, 60);
    auto* kid = new FakeChild(L"kid-attaches-self", &events);
    // Written straight into the name table instead of being registered: the dock belongs to the
    // outer host, and this only lets the child's script find it by name. The table by serial
    // therefore stays empty for the check below.
    kid->objectsByName[L"dock"] = dock;
    kid->Move(5, 6);
    host->AddWidget(kid);
    app->widgetManager->AddWidget(host);
    EXPECT_EQ(kid->parent, dock);
    // The child stood at 5, 6 and the dock at 40, 30, which gives 5 - 40 = -35 and 6 - 30 = -24.
    EXPECT_FLOAT_EQ(kid->x, -35.0f);
    EXPECT_FLOAT_EQ(kid->y, -24.0f);
    // "self" is not one of the objects the script created, and it is not watched by itself.
    EXPECT_TRUE(kid->objectsById.empty());
    EXPECT_EQ(kid->objectsByName[L"self"], kid);
    // If the child's own dispatch were its removal listener, moving the host could be taken for
    // losing one of its objects.
    EXPECT_NE(kid->removalListener, static_cast<RemovalListener*>(&kid->dispatch));
    EXPECT_FALSE(kid->killed);
    // The script has gone past the attach and is held by its next wait, so the move neither ended
    // nor restarted it.
    EXPECT_EQ(kid->waitState, WaitTimer);
    kid->Frames(3);
    EXPECT_EQ(Take(), (EventLog{"idle", "done", "kid-after"}));
    kid->RemoveFromParent();
}

TEST_F(StructureCommandsTest, DefineInPassesValuesToAChildScriptOnly)
{
    TestHost* host = Make(L"define-in");
    auto* kid = new FakeChild(L"empty", &events);
    host->RegisterObject(L"kid", kid);
    DynamicWidget* ball = Place(host, L"ball", 0, 0, 10, 10);
    app->widgetManager->AddWidget(host);
    // The whole map is compared, so a value missing from the child or an extra one there fails the
    // test.
    EXPECT_EQ(kid->variables, (std::map<std::wstring, std::wstring>{{L"level", L"3"}, {L"speed", L"fast"}}));
    // The values go to the child alone; the script that passes them does not gain the variables
    // itself.
    EXPECT_EQ(host->variables.count(L"speed"), 0u);
    EXPECT_EQ(ball->parent, host);
}

// The same script is run twice: on a resting ball, which goes within the call that runs the
// script, and on a fading one, which has to stay until its animation is over.
TEST_F(StructureCommandsTest, WhenDoneRemovesARestingObjectAtOnceAndAMovingOneWhenItStops)
{
    TestHost* host = nullptr;
    DynamicWidget* ball = RunOnBall(L"when-done-remove", &host, 0, 0, 10, 10);
    EXPECT_EQ(ball->parent, nullptr);
    EXPECT_EQ(host->objectsByName.count(L"ball"), 0u);

    host = Make(L"when-done-remove");
    ball = Place(host, L"ball", 0, 0, 10, 10);
    // The fade has to be under way before the script starts, or the ball would count as resting
    // and be removed at once as above.
    ball->FadeTo(0.0f, 0.5f, false);
    app->widgetManager->AddWidget(host);
    EXPECT_EQ(ball->parent, host);
    // Two steps of the fade; the frame after the one that ends it sees it resting.
    for (int i = 0; i < 4; ++i) {
        // The check stands before the step, so the ball is still listed going into the fourth
        // update and is gone only after it.
        EXPECT_EQ(host->objectsByName.count(L"ball"), 1u) << i;
        ball->UpdateUnpaused();
        ball->UpdateFractionUnpaused(1.0f);
    }
    EXPECT_EQ(host->objectsByName.count(L"ball"), 0u);
}

// A resting object costs no frame: both notes come from the call that adds the host. A fading one
// holds the script until the fade is over and the host has had another frame.
TEST_F(StructureCommandsTest, WaitForHoldsWhileTheObjectAnimates)
{
    TestHost* host = Make(L"wait-for");
    Place(host, L"ball", 0, 0, 10, 10);
    app->widgetManager->AddWidget(host);
    EXPECT_EQ(Take(), (EventLog{"rested", "done"}));

    host = Make(L"wait-for");
    DynamicWidget* ball = Place(host, L"ball", 0, 0, 10, 10);
    ball->FadeTo(0.0f, 0.5f, false);
    app->widgetManager->AddWidget(host);
    EXPECT_EQ(host->waitState, WaitObject);
    // The script remembers which object it waits for, so the wait depends on this ball and not on
    // whatever else is moving.
    EXPECT_EQ(host->waitObject, ball);
    host->Frames(2);
    EXPECT_TRUE(Take().empty());
    // The ball is stepped by hand through both of its update calls, which carries the fade of two
    // 0.5 steps past its end before the host looks again.
    for (int i = 0; i < 3; ++i) {
        ball->UpdateUnpaused();
        ball->UpdateFractionUnpaused(1.0f);
    }
    host->Frames(1);
    EXPECT_EQ(Take(), (EventLog{"rested", "done"}));
}

TEST_F(StructureCommandsTest, WaitForAnimationHoldsUntilTheChildScriptEnds)
{
    // A plain object and a finished child script go straight on.
    for (bool child : {false, true}) {
        // The first pass uses a plain object, which has no script to wait for. The second uses a
        // child whose script is already over. Neither may cost the host a frame.
        TestHost* host = Make(L"wait-for-animation");
        if (child)
            host->RegisterObject(L"kid", new FakeChild(L"empty", &events));
        else
            Place(host, L"kid", 0, 0, 10, 10);
        app->widgetManager->AddWidget(host);
        EXPECT_EQ(Take(), (EventLog{"kid-done", "done"}));
    }

    // A child script that waits for its own end goes on.
    TestHost* host = Make(L"idle");
    // Without this exception the child would wait for an end that its own wait keeps from coming.
    auto* kid = new FakeChild(L"wait-for-self", &events);
    host->RegisterObject(L"kid", kid);
    app->widgetManager->AddWidget(host);
    EXPECT_EQ(Take(), (EventLog{"kid-after", "idle", "done"}));
    EXPECT_EQ(kid->waitState, WaitNone);

    host = Make(L"wait-for-animation");
    kid = new FakeChild(L"kid-waits", &events);
    host->RegisterObject(L"kid", kid);
    app->widgetManager->AddWidget(host);
    EXPECT_EQ(host->waitState, WaitAnimation);
    host->Frames(2);
    EXPECT_TRUE(Take().empty());
    kid->Frames(5);
    // The child's end alone does not resume the host. Its note stands by itself in the log until
    // the host's next frame looks at the child again.
    EXPECT_EQ(Take(), (EventLog{"kid-after"}));
    host->Frames(1);
    EXPECT_EQ(Take(), (EventLog{"kid-done", "done"}));
}

// A wait with a time ends by itself; one without a time ends only through the right event on the
// right button. The two kinds of wait must not accept each other's event.
TEST_F(StructureCommandsTest, PressAndDepressWaitForTheirButtonOrTheirTime)
{
    struct Limited {
        const wchar_t* script;
        AnimatorWaitState state;
        const char* note;
    };
    for (const Limited& c : {Limited{L"press-limited", WaitPress, "pressed"},
                             Limited{L"depress-limited", WaitDepress, "clicked"}}) {
        SCOPED_TRACE(WStringToString(c.script));
        TestHost* host = Make(c.script);
        Button(host, L"ok", 0, 0, 10, 10);
        app->widgetManager->AddWidget(host);
        EXPECT_EQ(host->waitState, c.state);
        // Tests the exact edge: after 199 frames the wait still holds, and the 200th frame
        // releases it.
        host->Frames(199);
        EXPECT_TRUE(Take().empty());
        host->Frames(1);
        EXPECT_EQ(Take(), (EventLog{c.note, "done"}));
    }

    TestHost* host = Make(L"press-forever");
    ButtonWidget* ok = Button(host, L"ok", 0, 0, 10, 10);
    ButtonWidget* other = Button(host, L"other", 20, 0, 10, 10);
    app->widgetManager->AddWidget(host);
    host->Frames(1000);
    // A click is the wrong event for a press wait, even on the awaited button, and it leaves
    // nothing in the log.
    host->dispatch.OnButtonClick(ok->serial);
    host->dispatch.OnButtonPress(other->serial); // another button runs its own request
    EXPECT_EQ(host->waitState, WaitPress);
    host->dispatch.OnButtonPress(ok->serial);
    EXPECT_EQ(Take(), (EventLog{"request tapped other 0", "pressed", "done"}));

    host = Make(L"depress-forever");
    ok = Button(host, L"ok", 0, 0, 10, 10);
    // The two tables hold separate records with a flag of their own, so setting it by hand means
    // setting it in both, or the result would depend on which table is looked up.
    host->buttonsByName[L"ok"].depress = true;
    host->buttonsById[ok->serial].depress = true;
    app->widgetManager->AddWidget(host);
    // The press neither ends this wait nor runs a request: the log checked at the end holds
    // nothing but the script's own two notes.
    host->dispatch.OnButtonPress(ok->serial);
    EXPECT_EQ(host->waitState, WaitDepress);
    // The click resumes the script instead of running the button's launch.
    host->dispatch.OnButtonClick(ok->serial);
    EXPECT_EQ(Take(), (EventLog{"clicked", "done"}));
}

// A wait without a time would last for ever once its button has gone, so the removal of that
// button has to release it, while the removal of another one must not.
TEST_F(StructureCommandsTest, PressAndDepressWithoutATimeGoOnWhenTheirButtonIsRemoved)
{
    struct Case {
        const wchar_t* script;
        const char* note;
    };
    for (const Case& c : {Case{L"press-forever", "pressed"}, Case{L"depress-forever", "clicked"}}) {
        SCOPED_TRACE(WStringToString(c.script));
        TestHost* host = Make(c.script);
        ButtonWidget* ok = Button(host, L"ok", 0, 0, 10, 10);
        ButtonWidget* other = Button(host, L"other", 20, 0, 10, 10);
        app->widgetManager->AddWidget(host);
        other->RemoveFromParent(); // not the awaited button
        host->Frames(1);
        EXPECT_TRUE(Take().empty());
        ok->RemoveFromParent(); // nothing can press it any more
        // The script goes on by the end of the next frame, with the same note that a real press or
        // click would have produced.
        host->Frames(1);
        EXPECT_EQ(Take(), (EventLog{c.note, "done"}));
    }
}

// The script hands the words over and carries on: its "done" comes in the same call, right after
// the request.
TEST_F(StructureCommandsTest, DoHandsTheRequestToTheHost)
{
    Show(L"do-request");
    EXPECT_EQ(Take(), (EventLog{"request open map 4", "done"}));
}

TEST_F(StructureCommandsTest, SubCommandsWorkOnObjectsAndButtons)
{
    TestHost* host = Make(L"sub-commands");
    DynamicWidget* a = Place(host, L"a", 0, 0, 10, 10);
    DynamicWidget* b = Place(host, L"b", 0, 0, 10, 10);
    DynamicWidget* c = Place(host, L"c", 0, 0, 10, 10);
    ButtonWidget* ok = Button(host, L"ok", 0, 0, 10, 10);
    // The mouse flag starts out in the removed mask, so the later checks can tell adding a flag
    // from clearing its removal.
    b->flagsMod.removeFlags = WIDGETFLAGS_MOUSE;
    app->widgetManager->AddWidget(host);
    EXPECT_FALSE(a->visible);
    EXPECT_TRUE(b->disabled);
    EXPECT_EQ(c->zOrder, 5);
    // A depth of 5 against 0 also moves the widget to the end of the host's list, so the new value
    // has to re-sort the children and not just be stored.
    EXPECT_EQ(host->widgets.back(), c);
    EXPECT_EQ(a->priority, 7);
    // Masked with the flag, since the same widget also receives other flags and only this bit
    // matters here.
    EXPECT_EQ(a->flagsMod.addFlags & WIDGETFLAGS_BATCHING, WIDGETFLAGS_BATCHING);
    EXPECT_EQ(a->batchLayerDelta, 3);
    EXPECT_EQ(b->flagsMod.addFlags & WIDGETFLAGS_OFFSCREEN_LAYER, WIDGETFLAGS_OFFSCREEN_LAYER);
    EXPECT_EQ(c->flagsMod.removeFlags & WIDGETFLAGS_OFFSCREEN_LAYER, WIDGETFLAGS_OFFSCREEN_LAYER);
    EXPECT_EQ(a->flagsMod.removeFlags & WIDGETFLAGS_MOUSE, WIDGETFLAGS_MOUSE);
    EXPECT_EQ(b->flagsMod.addFlags & WIDGETFLAGS_MOUSE, WIDGETFLAGS_MOUSE);
    EXPECT_EQ(b->flagsMod.removeFlags, WIDGETFLAGS_MOUSE); // "enable" alone leaves the removed flags
    EXPECT_FALSE(c->mouseVisible);
    // The name is found among the buttons as well as the objects, so the sub-commands have to
    // search both tables.
    EXPECT_FALSE(ok->visible);
    EXPECT_TRUE(b->visible);
    EXPECT_EQ(Take(), (EventLog{"done"}));

    host = Make(L"order");
    a = Place(host, L"a", 0, 0, 10, 10);
    b = Place(host, L"b", 0, 0, 10, 10);
    c = Place(host, L"c", 0, 0, 10, 10);
    app->widgetManager->AddWidget(host);
    // b sorts behind the higher depth; a and c move only within depth 0.
    EXPECT_EQ(std::vector<Widget*>(host->widgets.begin(), host->widgets.end()), (std::vector<Widget*>{c, a, b}));
}

// With no target named, the current layer is what gets removed. When that layer is the host itself
// the command does nothing, as the running script would otherwise take itself out of the tree.
TEST_F(StructureCommandsTest, RemoveWithoutATargetTakesTheLayerButNeverTheHost)
{
    TestHost* host = Show(L"remove-host");
    EXPECT_TRUE(HasChild(app->widgetManager, host));
    EXPECT_EQ(Take(), (EventLog{"still-here", "done"}));

    host = Make(L"remove-layer");
    DynamicWidget* panel = Place(host, L"panel", 0, 0, 10, 10);
    app->widgetManager->AddWidget(host);
    // The first remove takes the panel, and the layer falls back to the host, which the
    // second one leaves in place.
    EXPECT_EQ(panel->parent, nullptr);
    // The layer must not keep pointing at the removed panel, or whatever the script adds next
    // would land in a widget outside the tree.
    EXPECT_EQ(host->hostContainer, host);
    EXPECT_TRUE(HasChild(app->widgetManager, host));
    EXPECT_EQ(Take(), (EventLog{"after-remove", "done"}));
    // What the script adds from now on lands in the host.
    DynamicWidget* later = Place(host, L"later", 0, 0, 1, 1);
    EXPECT_EQ(later->parent, host);

    host = Make(L"layer-removed-by-id");
    panel = Place(host, L"panel", 0, 0, 10, 10);
    app->widgetManager->AddWidget(host);
    EXPECT_EQ(host->hostContainer, host);
    // The stack keeps both of its entries, now both the host. None is left pointing at the removed
    // panel, and a later pop still finds something to take.
    EXPECT_EQ(host->layerStack, (std::vector<WidgetContainer*>{host, host}));
}

TEST_F(StructureCommandsTest, LayersFallBackWhenTheScriptStops)
{
    TestHost* host = Make(L"idle");
    DynamicWidget* panel = Place(host, L"panel", 0, 0, 10, 10);
    // The layer state is set by hand, as if the script had been stopped while the panel was both
    // current and on the stack.
    host->layerStack.push_back(panel);
    host->hostContainer = panel;
    host->Stop(false);
    EXPECT_EQ(host->hostContainer, host);
    // The entry is replaced by the host and not erased, so the depth of the stack stays the same.
    EXPECT_EQ(host->layerStack, (std::vector<WidgetContainer*>{host}));
}

// The points are random, so the test checks the range and the found flag, not exact values. A
// fresh host for each case keeps one case's variables out of the next.
TEST_F(StructureCommandsTest, GetPointFindsAnOpaquePointOrReportsNone)
{
    Image* solid = Picture(8, 6, 0xFFFFFFFF);
    // Alpha zero in every pixel: the widget has an area to draw points from but no point that
    // counts as a hit.
    Image* clear = Picture(8, 6, 0x00000000);
    struct Case {
        const wchar_t* script;
        Image* image;
        bool found;
        const wchar_t* hit;
    };
    const Case cases[] = {
        {L"get-point", solid, true, L"1"},
        {L"get-point", clear, false, L"0"},
        {L"get-point-none", solid, false, L"0"},
        // Without the names of both variables nothing is set, not even "found".
        {L"get-point-no-names", solid, false, L"<unset>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WStringToString(c.script));
        TestHost* host = Make(c.script);
        Place(host, L"ball", 0, 0, 8, 6, c.image);
        app->widgetManager->AddWidget(host);
        EXPECT_EQ(Var(host, L"hit"), c.hit);
        if (c.found) {
            const int px = ScriptTextToInt(Var(host, L"px"));
            const int py = ScriptTextToInt(Var(host, L"py"));
            // The picture is 8 by 6, so the valid points run from 0 to 7 and from 0 to 5; 8 or 6
            // would already lie outside.
            EXPECT_TRUE(px >= 0 && px < 8 && py >= 0 && py < 6) << px << "," << py;
        } else {
            // A failed search must leave the point variables alone, not set them to zero, which
            // would read as a real point.
            EXPECT_EQ(Var(host, L"px"), L"<unset>");
        }
    }
}

namespace {

// The maker hook is a plain function without any state, so it reaches the log through this
// pointer. It is set only while a SpawnCapture lives.
EventLog* gSpawnLog = nullptr;

// Stands in for the real maker: it records the arguments and returns an empty widget that runs no
// script. It needs a live SpawnCapture, since the log pointer is used without a check.
DynamicWidget* SpawnForTest(const std::wstring& name, int x, int y, bool removeWhenDone)
{
    gSpawnLog->push_back("spawn " + WStringToString(name) + " " + std::to_string(x) + " " + std::to_string(y) +
                         (removeWhenDone ? " remove" : ""));
    return new DynamicWidget(x, y, nullptr, 1.0f);
}

// Sends the scripts' spawned widgets to SpawnForTest and its log while it lives.
struct SpawnCapture {
    // The old maker is saved in the initializer, before the body overwrites it, so the destructor
    // can put it back for the tests that follow.
    SpawnCapture() : saved(gAnimationWidgetMaker)
    {
        gAnimationWidgetMaker = SpawnForTest;
        // The global points into this very object, so a capture has to stay where it was built and
        // two of them must not overlap.
        gSpawnLog = &spawns;
    }
    ~SpawnCapture()
    {
        gSpawnLog = nullptr;
        gAnimationWidgetMaker = saved;
    }
    AnimationWidgetMaker saved;
    EventLog spawns;
};

} // namespace

TEST_F(StructureCommandsTest, PickSpawnsChildScriptsOnOpaquePoints)
{
    SpawnCapture capture;
    EventLog& spawns = capture.spawns;

    TestHost* host = nullptr;
    // A picture of one pixel leaves 0, 0 as the only point, which makes the random picks
    // predictable.
    DynamicWidget* ball = RunOnBall(L"pick-three", &host, 0, 0, 1, 1, Picture(1, 1, 0xFFFFFFFF));
    EXPECT_EQ(spawns, (EventLog{"spawn spark 0 0 remove", "spawn spark 0 0 remove", "spawn spark 0 0 remove"}));
    // Without a target the spawned widgets become children of the object whose points were picked.
    EXPECT_EQ(ball->widgets.size(), 3u);
    EXPECT_EQ(host->objectsByName.size(), 1u); // spawned widgets are not the script's
    spawns.clear();

    host = Make(L"pick-three");
    Place(host, L"ball", 0, 0, 4, 4, Picture(4, 4, 0x00000000));
    app->widgetManager->AddWidget(host);
    EXPECT_TRUE(spawns.empty());

    // With a target the point is given in the target's space.
    host = Make(L"pick-target");
    DynamicWidget* panel = Place(host, L"panel", 50, 60, 10, 10);
    Place(host, L"ball", 20, 25, 1, 1, Picture(1, 1, 0xFFFFFFFF));
    app->widgetManager->AddWidget(host);
    // The ball's single point lies at 20, 25 on the screen, and the panel starts at 50, 60: 20 -
    // 50 = -30 and 25 - 60 = -35.
    EXPECT_EQ(spawns, (EventLog{"spawn spark -30 -35 remove"}));
    EXPECT_EQ(panel->widgets.size(), 1u);
    spawns.clear();

    // A target that cannot be found cancels the spawn; it does not fall back to the ball.
    ball = RunOnBall(L"pick-no-target", &host, 0, 0, 1, 1, Picture(1, 1, 0xFFFFFFFF));
    EXPECT_TRUE(spawns.empty());
    EXPECT_TRUE(ball->widgets.empty());
}

namespace {

// Counts the points tried on it; accepts every one or none.
class CountingTarget : public DynamicWidget {
public:
    explicit CountingTarget(bool acceptAll) : DynamicWidget(0, 0, nullptr, 1.0f), accept(acceptAll)
    {
        // There is no picture to take a size from, so the area is set here to give the random
        // points a range.
        Resize(0, 0, 8, 8);
    }
    // Replaces the test on the picture, so the number of points tried can be counted and the
    // answer does not depend on where they fall.
    bool HitTest(float, float) override
    {
        ++tried;
        return accept;
    }
    bool accept;
    int tried = 0;
};

} // namespace

// A script may ask for far more than one frame can bear, so the tries for a point and the spawns
// of a statement have limits. The counter shows exactly where the work stops.
TEST_F(StructureCommandsTest, RandomPointsAndSpawnsOfOneStatementAreBounded)
{
    SpawnCapture capture;
    EventLog& spawns = capture.spawns;
    struct Case {
        const wchar_t* script;
        bool accept;
        int tried;
        size_t spawned;
    };
    // When nothing is hit, a single search gives up after 10000 tries, while a pick statement can
    // go through twice that. When everything is hit, the first try is enough for each spawn: 1000
    // tries, 1000 widgets.
    const Case cases[] = {
        {L"get-point-many", false, 10000, 0},
        {L"pick-many-tries", false, 2 * 10000, 0},
        {L"pick-many-points", true, 1000, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WStringToString(c.script));
        spawns.clear();
        TestHost* host = Make(c.script);
        auto* ball = new CountingTarget(c.accept);
        host->RegisterObject(L"ball", ball);
        app->widgetManager->AddWidget(host);
        EXPECT_EQ(ball->tried, c.tried);
        EXPECT_EQ(spawns.size(), c.spawned);
        // Reaching a limit ends the statement normally; the script is not left waiting to repeat
        // it in the next frame.
        EXPECT_EQ(host->waitState, WaitNone);
    }
}

// A refused merge must have no partial effect: the ball stays in the tree, and its picture is
// neither copied nor replaced.
TEST_F(StructureCommandsTest, MergeRefusesMissingOrSelfDestinations)
{
    TestHost* host = Make(L"merge-bad");
    Image* picture = Picture(4, 4, 0xFFFF0000);
    DynamicWidget* ball = Place(host, L"ball", 0, 0, 4, 4, picture);
    Place(host, L"plain", 0, 0, 4, 4);
    app->widgetManager->AddWidget(host);
    EXPECT_EQ(ball->parent, host);
    EXPECT_EQ(ball->image, picture);
    EXPECT_FALSE(ball->ownsImage);
    EXPECT_EQ(Take(), (EventLog{"done"}));
}

TEST_F(StructureCommandsTest, MergeStampsTheObjectIntoAPrivateCopyOfThePicture)
{
    // Drawing needs the software device; the application deletes it after the widgets.
    ASSERT_EQ(app->d3dInterface, nullptr);
    app->d3dInterface = new D3DInterface(app.get());
    ASSERT_EQ(app->d3dInterface->Init(rendertest::FakeWindow(), false, false), RESULT_OK);
    const uint32_t white = 0xFFFFFFFF, red = 0xFFFF0000;
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "remove false" : "removed");
        // Each pass takes a picture under a name of its own, so the second one does not start from
        // what the first one used.
        Image* shared = TablePicture(keep ? L"shared-kept" : L"shared", 10, 10);
        TestHost* host = Make(keep ? L"merge-keep" : L"merge");
        DynamicWidget* panel = Place(host, L"panel", 20, 20, 10, 10, shared);
        // Owned by the object, so that its textures go before the device.
        auto* dot = new Image();
        const std::vector<uint32_t> pixels(4, red);
        dot->SetBits(pixels.data(), 2, 2, false);
        // The dot lies at 23 - 20 = 3 and 24 - 20 = 4 inside the panel, so its four pixels cover
        // columns 3 and 4 of rows 4 and 5.
        DynamicWidget* ball = Place(host, L"ball", 23, 24, 2, 2, dot);
        ball->ownsImage = 1;
        app->widgetManager->AddWidget(host);
        ASSERT_TRUE(panel->ownsImage);
        // The picture came from the shared table, so the panel needs a copy of its own before
        // anything is drawn into it.
        ASSERT_NE(panel->image, shared);
        const uint32_t* bits = panel->image->GetBits();
        ASSERT_NE(bits, nullptr);
        // A row is 10 pixels wide, so the index is row times 10 plus column: 43 is the dot's first
        // pixel and 54 its last, while 45 lies just past its right edge and must stay white.
        EXPECT_EQ(bits[4 * 10 + 3], red);
        EXPECT_EQ(bits[5 * 10 + 4], red);
        EXPECT_EQ(bits[4 * 10 + 5], white);
        EXPECT_EQ(bits[0], white);
        // The same pixel in the shared picture is still white, so other users of that picture do
        // not see the stamp.
        EXPECT_EQ(shared->GetBits()[4 * 10 + 3], white);
        // The merged object leaves the host unless the script asks to keep it; the stamped pixels
        // are the same either way.
        EXPECT_EQ(ball->parent == host, keep);
    }
}
