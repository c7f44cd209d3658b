/*
 * Drives a WidgetManager with raw mouse, keyboard and focus calls and compares the resulting
 * widget events, as text, with an expected sequence. A test feeds the manager, then Take returns
 * what was logged since the previous Take and empties the log, so an unchecked Take discards
 * set-up events. Widgets and hooks write into one ordered log, so the order of the calls is
 * checked as well as their content. Points in the log are local to the widget that received them.
 */
#include "WidgetTestSupport.h"

#include "widgets/ClickListener.h"

using namespace widgettest;

namespace {

class InputTest : public WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        manager->SetMouseRects(Rect(0, 0, 200, 100), Rect(0, 0, 200, 100));
        // a at (10,10) 20x20, b at (50,10) 20x20; a panel at (100,0) holding c at (5,5).
        a = Make("a", manager.get(), 10, 10, 20, 20);
        b = Make("b", manager.get(), 50, 10, 20, 20);
        panel = Make("panel", manager.get(), 100, 0, 60, 60);
        // Takes the panel itself out of mouse handling while its child c can still be hit, so the
        // nested tests log c alone.
        panel->mouseVisible = 0;
        c = Make("c", panel, 5, 5, 20, 20);
        Take();
    }

    RecordingWidget* a = nullptr;
    RecordingWidget* b = nullptr;
    RecordingWidget* panel = nullptr;
    RecordingWidget* c = nullptr;
};

// The sign of the code picks the button (positive 0, negative 1, zero 2) and its size the click
// count, so -2 is a second click of button 1. Releases carry count 1 even after a double click.
// The local point is 12-10, 13-10, which gives 2,3.
TEST_F(InputTest, ClickCodesBecomeButtonsAndCounts)
{
    struct Case {
        int code;
        const char* down;
        int releaseCode;
        const char* up;
    };
    const Case cases[] = {
        {1, "a:Down 2,3 b0 n1", 1, "a:Up 2,3 b0 n1"},
        {2, "a:Down 2,3 b0 n2", 1, "a:Up 2,3 b0 n1"}, // double click
        {-1, "a:Down 2,3 b1 n1", -1, "a:Up 2,3 b1 n1"},
        {-2, "a:Down 2,3 b1 n2", -1, "a:Up 2,3 b1 n1"},
        {0, "a:Down 2,3 b2 n1", 0, "a:Up 2,3 b2 n1"}, // middle: release code 3 towards the widget
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.code);
        manager->MouseMove(12, 13);
        Take();
        manager->MouseDown(12, 13, k.code);
        EXPECT_EQ(Take(), EventLog{k.down});
        EXPECT_TRUE(a->isDown);
        EXPECT_EQ(manager->pressedWidget, a);
        manager->MouseUp(12, 13, k.releaseCode);
        EXPECT_EQ(Take(), EventLog{k.up});
        EXPECT_FALSE(a->isDown);
        EXPECT_EQ(manager->pressedWidget, nullptr);
        EXPECT_EQ(manager->pressedButtons, 0);
    }
}

TEST_F(InputTest, NestedWidgetsGetTheirOwnLocalPoints)
{
    manager->MouseMove(107, 9);
    manager->MouseDown(107, 9, 1);
    // The local point is worked out afresh at the release: 107-100-5 is 2 at the press, and
    // 107-90-5 is 12 once the panel has moved.
    panel->x = 90; // the container moves while the button is held
    manager->MouseUp(107, 9, 1);
    EXPECT_EQ(Take(), (EventLog{"c:Enter", "c:Move 2,4", "c:Down 2,4 b0 n1", "c:Up 12,4 b0 n1"}));
}

TEST_F(InputTest, WheelGoesToTheWidgetUnderTheMouse)
{
    manager->MouseWheel(3);
    EXPECT_TRUE(Take().empty());
    manager->MouseMove(55, 15);
    Take();
    manager->MouseWheel(-2);
    manager->MouseWheel(1);
    EXPECT_EQ(Take(), (EventLog{"b:Wheel -2", "b:Wheel 1"}));
}

TEST_F(InputTest, DragOffAndBackKeepsTheCaptureOnThePressedWidget)
{
    manager->MouseMove(15, 15);
    manager->MouseDown(15, 15, 1);
    Take();
    manager->MouseMove(55, 15); // over b: not hovered
    manager->MouseMove(16, 16); // back over a
    manager->MouseUp(16, 16, 1);
    // While a holds the mouse, moves arrive as Drag, ahead of the Leave or Enter that the same
    // move causes. The points stay local to a even outside it: 55-10 is 45, beyond its width of
    // 20.
    EXPECT_EQ(Take(), (EventLog{"a:Drag 45,5", "a:Leave", "a:Drag 6,6", "a:Enter", "a:Up 6,6 b0 n1"}));
    EXPECT_EQ(manager->overWidget, a);
}

TEST_F(InputTest, CaptureAcrossButtons)
{
    manager->MouseMove(15, 15);
    manager->MouseDown(15, 15, 1);
    manager->MouseMove(55, 15);
    Take();
    manager->MouseDown(55, 15, -1); // goes to a, which holds the mouse
    // The held buttons are a bit mask: 1 for button 0 plus 2 for button 1.
    EXPECT_EQ(manager->pressedButtons, 3);
    manager->MouseUp(55, 15, -1);
    EXPECT_EQ(manager->pressedWidget, a);
    manager->MouseMove(56, 15);
    manager->MouseUp(56, 15, 1);
    EXPECT_EQ(manager->pressedWidget, nullptr);
    EventLog got = Take();
    // A press refreshes the hover first, so b gets Enter and Move although the press itself goes
    // to a. The next move, still under capture, ends that hover, and the last release gives it
    // back at 56-50, that is 6.
    const EventLog want{"b:Enter", "b:Move 5,5", "a:Down 45,5 b1 n1", "a:Up 45,5 b1 n1", "b:Leave",
                        "a:Drag 46,5", "a:Up 46,5 b0 n1", "b:Enter", "b:Move 6,5"};
    EXPECT_EQ(got, want);
}

TEST_F(InputTest, APressOverNothingHoldsTheMouseUntilReleased)
{
    // The point (5,50) is outside the widgets, so the button is held with no widget to own it.
    // That alone blocks the hover; the release then checks it at the current point.
    manager->MouseMove(5, 50);
    manager->MouseDown(5, 50, 1);
    manager->MouseMove(15, 15);
    EXPECT_TRUE(Take().empty());
    manager->MouseUp(15, 15, 1);
    EXPECT_EQ(Take(), (EventLog{"a:Enter", "a:Move 5,5"}));
}

TEST_F(InputTest, AWidgetReceivesOnlyTheReleasesOfButtonsPressedOnIt)
{
    manager->MouseMove(5, 50);
    manager->MouseDown(5, 50, 1); // over nothing
    manager->MouseMove(15, 15);
    manager->MouseDown(15, 15, -1); // on a
    Take();
    // Button 0 went down over nothing, so its release is not passed to a, and a stays pressed
    // because button 1 is still its own.
    manager->MouseUp(15, 15, 1);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(manager->pressedWidget, a);
    manager->MouseUp(15, 15, -1);
    EXPECT_EQ(Take(), EventLog{"a:Up 5,5 b1 n1"});
    EXPECT_EQ(manager->pressedButtons, 0);
}

TEST_F(InputTest, ReleasingTheCaptureClearsEveryHeldButton)
{
    manager->MouseDown(5, 50, 1); // over nothing
    // There is no pressed widget to notify here, but the held-button bits must still go, or the
    // hover would stay blocked.
    manager->ReleaseMouseCapture();
    EXPECT_EQ(manager->pressedButtons, 0);
    manager->MouseMove(15, 15);
    EXPECT_EQ(Take(), (EventLog{"a:Enter", "a:Move 5,5"})); // hover works again

    manager->MouseDown(15, 15, 1);
    manager->MouseDown(15, 15, 0);
    Take();
    // One Up is sent for each held button, in button order and at the last mouse point, so a is
    // not left with a button down.
    manager->ReleaseMouseCapture();
    EXPECT_EQ(Take(), (EventLog{"a:Up 5,5 b0 n1", "a:Up 5,5 b2 n1"}));
    EXPECT_EQ(manager->pressedWidget, nullptr);
    EXPECT_FALSE(a->isDown);
}

TEST_F(InputTest, ADisabledWidgetHidesWhatIsBehindIt)
{
    RecordingWidget* cover = Make("cover", manager.get(), 10, 10, 20, 20);
    cover->SetDisabled(true);
    Take();
    manager->MouseMove(15, 15);
    manager->MouseDown(15, 15, 1);
    manager->MouseUp(15, 15, 1);
    EXPECT_TRUE(Take().empty());
    // HitTestAny reports the disabled widget, while HitTest gives null instead of looking further
    // down to a. That is why neither hover nor press gets through.
    EXPECT_EQ(manager->HitTestAny(15, 15, nullptr, nullptr), cover);
    EXPECT_EQ(manager->HitTest(15, 15, nullptr, nullptr), nullptr);
}

TEST_F(InputTest, DisablingAHeldWidgetReleasesItAndEnablingEntersItAgain)
{
    manager->MouseMove(15, 15);
    manager->MouseDown(15, 15, 1);
    Take();
    // Disabling sends the Leave and the outstanding Up at once, so a is not left pressed, and the
    // button bit is cleared with it.
    a->SetDisabled(true);
    EXPECT_EQ(Take(), (EventLog{"a:Leave", "a:Up 5,5 b0 n1"}));
    EXPECT_EQ(manager->pressedButtons, 0);
    manager->MouseMove(16, 15);
    EXPECT_TRUE(Take().empty());
    // Enabling checks the hover again at the last known point, with no new mouse move: 16-10 is 6.
    a->SetDisabled(false);
    EXPECT_EQ(Take(), (EventLog{"a:Enter", "a:Move 6,5"}));
    // Enabling while the mouse is elsewhere enters nothing.
    manager->MouseMove(150, 90);
    a->SetDisabled(true);
    Take();
    a->SetDisabled(false);
    EXPECT_TRUE(Take().empty());
}

TEST_F(InputTest, HidingTheWidgetUnderTheMouseLeavesIt)
{
    manager->MouseMove(15, 15);
    Take();
    a->SetVisible(false);
    EXPECT_EQ(Take(), EventLog{"a:Leave"});
    manager->MouseExit();
    manager->MouseMove(55, 15);
    Take();
    manager->MouseExit();
    EXPECT_EQ(Take(), EventLog{"b:Leave"});
    EXPECT_FALSE(manager->mouseInWindow);
}

TEST_F(InputTest, SetMouseRectsSizesTheManager)
{
    struct Case {
        Rect dest, source;
        int width, height;
    };
    const Case cases[] = {
        {Rect(0, 0, 800, 600), Rect(0, 0, 800, 600), 800, 600},
        {Rect(0, 0, 800, 600), Rect(112, 0, 1056, 792), 800, 600}, // the device layer's letterbox
        {Rect(80, 0, 640, 480), Rect(0, 0, 640, 480), 800, 480},   // a letterboxed destination
        {Rect(0, 60, 800, 480), Rect(0, 0, 800, 600), 800, 600},
    };
    // The expected size is the destination plus its offset on both sides: 640+2*80 is 800 and
    // 480+2*60 is 600. The source rectangle has no part in it.
    for (const Case& k : cases) {
        manager->SetMouseRects(k.dest, k.source);
        EXPECT_EQ(manager->width, k.width);
        EXPECT_EQ(manager->height, k.height);
        EXPECT_EQ(manager->mouseDestRect, k.dest);
        EXPECT_EQ(manager->mouseSourceRect, k.source);
    }
}

TEST_F(InputTest, MapMousePointScalesFromSourceToDestination)
{
    struct Case {
        const char* what;
        Rect dest, source;
        int x, y, mappedX, mappedY;
    };
    // A mapped value is (point - source offset) * destination size / source size + destination
    // offset. In the second row x is (640-112)*800/1056 = 400; in the third, -2*800/1056 is about
    // -1.5 and becomes -1, where rounding down would give -2. If either source side is zero, both
    // coordinates stay as they are, which avoids a division by zero.
    const Case cases[] = {
        {"identity", Rect(0, 0, 800, 600), Rect(0, 0, 800, 600), 123, 456, 123, 456},
        {"letterboxed and stretched", Rect(0, 0, 800, 600), Rect(112, 0, 1056, 792), 640, 396, 400, 300},
        {"left of the picture truncates toward zero", Rect(0, 0, 800, 600), Rect(112, 0, 1056, 792), 110, 0, -1,
         0},
        {"destination offset", Rect(80, 60, 640, 480), Rect(0, 0, 320, 240), 10, 20, 100, 100},
        {"empty source: unchanged", Rect(0, 0, 800, 600), Rect(0, 0, 0, 0), 33, 44, 33, 44},
        {"empty source height: unchanged", Rect(0, 0, 800, 600), Rect(0, 0, 10, 0), 33, 44, 33, 44},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        manager->SetMouseRects(k.dest, k.source);
        int x = k.x, y = k.y;
        manager->MapMousePoint(x, y);
        EXPECT_EQ(x, k.mappedX);
        EXPECT_EQ(y, k.mappedY);
    }
}

TEST_F(InputTest, TabAndShiftTabMoveTheFocus)
{
    a->tabNext = b;
    b->tabNext = c;
    b->tabPrev = a;
    manager->SetFocus(a);
    Take();
    manager->KeyDown(9);
    EXPECT_EQ(manager->focusWidget, b);
    // The focus has already moved, so b gets the release of a key that was pressed on a.
    manager->KeyUp(9);
    manager->KeyDown(16);
    manager->KeyDown(9);
    EXPECT_EQ(manager->focusWidget, a);
    manager->KeyUp(16);
    manager->KeyDown(9); // a's next
    manager->KeyDown(9); // b's next
    EXPECT_EQ(manager->focusWidget, c);
    manager->KeyDown(9); // c has none: stays
    EXPECT_EQ(manager->focusWidget, c);
    // KeyDown is logged before the focus changes because the recording widget logs first and then
    // calls Widget::OnKeyDown, which follows the tab link.
    const EventLog want{"a:KeyDown 9", "a:LostFocus", "b:GotFocus", "b:KeyUp 9", "b:KeyDown 16", "b:KeyDown 9",
                        "b:LostFocus", "a:GotFocus", "a:KeyUp 16", "a:KeyDown 9", "a:LostFocus", "b:GotFocus",
                        "b:KeyDown 9", "b:LostFocus", "c:GotFocus", "c:KeyDown 9"};
    EXPECT_EQ(Take(), want);
}

TEST_F(InputTest, KeysAndCharactersGoToTheFocusWidget)
{
    manager->KeyDown(65);
    manager->OnCharTyped(L'x');
    EXPECT_TRUE(Take().empty());
    // The manager keeps the key table itself, so it is filled in even when no widget has the
    // focus.
    EXPECT_TRUE(manager->keyDown[65]);
    manager->SetFocus(b);
    manager->OnCharTyped(L'x');
    manager->KeyDown(300); // delivered, not recorded
    manager->KeyDown(-4);
    manager->KeyUp(65);
    EXPECT_EQ(Take(), (EventLog{"b:GotFocus", "b:Char 120", "b:KeyDown 300", "b:KeyDown -4", "b:KeyUp 65"}));
    EXPECT_FALSE(manager->keyDown[65]);
}

TEST_F(InputTest, FocusFollowsPressesOnlyOnWidgetsThatWantIt)
{
    b->wantsFocus = 1;
    manager->MouseDown(55, 15, 1);
    manager->MouseUp(55, 15, 1);
    EXPECT_EQ(manager->focusWidget, b);
    manager->MouseDown(15, 15, 1); // a does not accept the focus
    manager->MouseUp(15, 15, 1);
    EXPECT_EQ(manager->focusWidget, b);
    // A widget outside the tree cannot take the focus.
    RecordingWidget* loose = Make("loose");
    Take();
    // The old focus is given up even though the new widget is refused, so no widget is focused
    // afterwards.
    manager->SetFocus(loose);
    EXPECT_EQ(manager->focusWidget, nullptr);
    EXPECT_EQ(Take(), EventLog{"b:LostFocus"});
}

TEST_F(InputTest, LosingTheApplicationFocusReleasesTheKeys)
{
    manager->SetFocus(a);
    manager->KeyDown(65);
    manager->KeyDown(16);
    manager->KeyDown(17);
    manager->KeyUp(17);
    Take();
    manager->OnAppLostFocus();
    // Held keys are released in ascending order and before LostFocus, while a can still react to
    // them. Key 17 is already up, so it gets no second KeyUp.
    EXPECT_EQ(Take(), (EventLog{"a:KeyUp 16", "a:KeyUp 65", "a:LostFocus"}));
    EXPECT_FALSE(manager->keyDown[16]);
    EXPECT_EQ(manager->focusWidget, a);
    manager->OnAppLostFocus(); // already lost
    manager->SetFocus(b);      // no OnGotFocus without the application focus
    EXPECT_EQ(Take(), EventLog{"a:LostFocus"});
    manager->OnAppGotFocus();
    manager->OnAppGotFocus();
    EXPECT_EQ(Take(), EventLog{"b:GotFocus"});
}

// Writes hook calls into the fixture's log, so their place among the widget events can be checked.
// The before action lets a test change the hook list while the manager is walking it.
class RecordingHook : public ClickListener {
public:
    RecordingHook(EventLog* eventLog, std::string hookName) : log(eventLog), name(std::move(hookName)) {}
    void OnBeforeMouseDown(int code) override
    {
        log->push_back(name + ":Before " + std::to_string(code));
        if (before)
            before();
    }
    void OnAfterMouseDown(int code) override { log->push_back(name + ":After " + std::to_string(code)); }
    EventLog* log;
    std::string name;
    std::function<void()> before;
};

TEST_F(InputTest, MouseHooksRunAroundEachPress)
{
    RecordingHook first(&log, "h1"), second(&log, "h2"), third(&log, "h3");
    manager->AddMouseHook(&first);
    manager->AddMouseHook(&first); // once only
    manager->AddMouseHook(&second);
    manager->AddMouseHook(&third);
    // The first removes itself and the second: the second is not called, the third is.
    first.before = [&] {
        manager->RemoveMouseHook(&first);
        manager->RemoveMouseHook(&second);
    };
    manager->MouseDown(15, 15, 2);
    // The hover update comes before the hooks, and the widget's Down between Before and After. h1
    // is gone by the second pass, so it has no After entry.
    EXPECT_EQ(Take(), (EventLog{"a:Enter", "a:Move 5,5", "h1:Before 2", "h3:Before 2", "a:Down 5,5 b0 n2",
                                "h3:After 2"}));
    manager->RemoveMouseHook(&third);
    manager->RemoveMouseHook(&third);
    EXPECT_TRUE(manager->mouseHooks.empty());
}

TEST_F(InputTest, ALeaveThatRemovesTheNewWidgetLeavesNothingDangling)
{
    manager->MouseMove(15, 15);
    // Runs in the middle of the move from a to b, before b has been told, so b must end up with
    // neither Enter nor Leave.
    a->onLeave = [this] { manager->RemoveWidget(b); };
    Take();
    manager->MouseMove(55, 15);
    EXPECT_EQ(manager->overWidget, nullptr);
    EXPECT_EQ(Take(), (EventLog{"a:Leave", "b:Removed"}));
    EXPECT_FALSE(b->isOver);
    manager->MouseWheel(1); // would reach a dangling widget
    EXPECT_TRUE(Take().empty());
}

TEST_F(InputTest, ForcedReleasesOnRemovalCarryTheWidgetsOwnPoint)
{
    manager->MouseMove(110, 12);
    manager->MouseDown(110, 12, 1);
    Take();
    panel->RemoveWidget(c);
    // Leave and Up are sent while the panel's offset still counts: 110-100-5 is 5 and 12-5 is 7.
    // Without the panel x would come out as 105.
    EXPECT_EQ(Take(), (EventLog{"c:Leave", "c:Up 5,7 b0 n1", "c:Removed"}));
    EXPECT_EQ(c->parent, nullptr);
    EXPECT_EQ(manager->pressedWidget, nullptr);
}

} // namespace
