/*
 * Checks the free functions through which the device layer reaches the widgets, and an application
 * object that makes and drives its own manager. The fixture installs the widget side of those
 * hooks before a test and clears it afterwards. Calls such as SetWidgetMouseRects and
 * DrawCursorWidget therefore end up in real widgets, whose fields and log show the effect.
 */
#include "WidgetTestSupport.h"

#include "framework/ZarnAppBase.h"
#include "widgets/Dialog.h"

#include "graphics/D3DInterface.h"
#include "graphics/Image.h"
#include "graphics/WidgetHooks.h"
#include "widgets/WidgetToolkitHooks.h"

using namespace widgettest;

namespace {

class ToolkitHooksTest : public WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        InstallWidgetToolkitHooks();
    }
    void TearDown() override
    {
        // The hooks are set outside the fixture object, so without this later tests would still
        // run with them.
        SetDrawCursorWidgetHook(nullptr);
        SetHideCursorWidgetHook(nullptr);
        SetMouseRectsHookFunction(nullptr);
        WidgetTest::TearDown();
    }
};

TEST_F(ToolkitHooksTest, TheDeviceLayerSetsTheMouseRectangles)
{
    SetWidgetMouseRects(manager.get(), Rect(0, 0, 800, 600), Rect(112, 0, 1056, 792));
    EXPECT_EQ(manager->mouseDestRect, Rect(0, 0, 800, 600));
    EXPECT_EQ(manager->mouseSourceRect, Rect(112, 0, 1056, 792));
    EXPECT_EQ(manager->width, 800);
    EXPECT_EQ(manager->height, 600);
    SetWidgetMouseRects(nullptr, Rect(1, 1, 1, 1), Rect(1, 1, 1, 1)); // no manager: nothing
}

TEST_F(ToolkitHooksTest, TheCursorWidgetIsHiddenFromTheTreeAndDrawnByTheDevice)
{
    RecordingWidget* cursor = Make("cursor", manager.get(), 3, 4, 8, 8);
    RecordingWidget* part = Make("part", cursor, 1, 1, 2, 2);
    part->flagsMod = {WIDGETFLAGS_MOUSE, 0};
    HideCursorWidget(cursor);
    EXPECT_FALSE(cursor->visible);

    Image screen;
    screen.Create(32, 32);
    manager->screenImage = &screen;
    Take();
    // Makes the frame due, so the empty log shows that the hidden cursor was skipped and not that
    // there was nothing to redraw.
    manager->SetNeedsRedraw();
    manager->DrawFrame();
    EXPECT_TRUE(Take().empty());

    Graphics g(&screen);
    g.Translate(20, 10);
    const CursorModalFlags flags; // what the device layer hands over: the draw flag only
    DrawCursorWidget(cursor, flags, &g);
    EXPECT_EQ(Take(), (EventLog{"cursor:Draw", "part:Draw"}));
    // The cursor's own position (3,4) is not added; the translation handed in already places it.
    // The child is still offset from there: 20+1 and 10+1.
    EXPECT_FLOAT_EQ(cursor->drawTransX, 20);
    EXPECT_FLOAT_EQ(part->drawTransX, 21);
    EXPECT_FLOAT_EQ(part->drawTransY, 11);

    // Only the draw flag is in force: a cursor that removes it draws nothing of itself.
    cursor->flagsMod = {0, WIDGETFLAGS_DRAW};
    // The child's own modifier adds the mouse flag and not the draw flag, so it is not drawn
    // either.
    DrawCursorWidget(cursor, flags, &g);
    EXPECT_TRUE(Take().empty());
}

TEST_F(ToolkitHooksTest, TheApplicationMakesAndDrivesARealManager)
{
    auto app = std::make_unique<ZarnAppBase>();
    WidgetManager* m = app->widgetManager;
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->app, app.get());
    // The start-up identity mapping as the device layer hands it over.
    SetWidgetMouseRects(m, Rect(0, 0, app->width, app->height), Rect(0, 0, app->width, app->height));
    EXPECT_EQ(m->width, app->width);

    RecordingWidget* w = Make("w", m, 0, 0, 10, 10);
    Take();
    app->UpdateTick();
    app->UpdateFraction(0.5f);
    EXPECT_EQ(Take(), (EventLog{"w:Update", "w:Fraction 0.5"}));

    m->SetFocus(w);
    m->KeyDown(16);
    Take();
    // Unlike losing the application focus, this clears the table silently.
    app->ClearKeyDownTable();
    EXPECT_FALSE(m->keyDown[16]);
    EXPECT_TRUE(Take().empty()); // no key-up calls

    // The fixture owns w, which outlives this manager, so it is taken out before the application
    // deletes the manager.
    m->RemoveWidget(w);
    app.reset(); // deletes the manager
}

} // namespace
