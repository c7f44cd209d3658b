// The clickable picture and the gliding icon: anchors, home position, cel drawing, bringing to
// the front, and the icon's motion, arrival and removal.
#include "ControlsTestSupport.h"

#include "engine/content/ContentTables.h"
#include "tests/graphics/RecordingImage.h"
#include "widgets/ActiveWidget.h"
#include "widgets/Icon.h"

using namespace controlstest;

namespace {

class ActiveWidgetTest : public ControlsTest {
protected:
    RecordingButtonListener listener{&log};
};

TEST_F(ActiveWidgetTest, TheAnchorPlacesTheWidgetAndItsHome)
{
    std::unique_ptr<Image> sheet = SolidImage(120, 30, 0xFF0000FF);
    sheet->numCols = 3; // cels 40 x 30
    std::unique_ptr<Image> odd = SolidImage(41, 10, 0xFF0000FF);
    struct Case {
        Image* image;
        int anchor;
        int x;
    };
    // Anchor -1 puts the left edge at 100, 0 the centre and 1 the right edge. With one cel 40 wide
    // that gives 100, 100 - 20 = 80 and 100 - 40 = 60. Half of 41 is cut to 20, and without an
    // image there is no width to shift by.
    const Case cases[] = {{sheet.get(), -1, 100}, {sheet.get(), 0, 80}, {sheet.get(), 1, 60}, {odd.get(), 0, 80},
                          {nullptr, 0, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.anchor);
        ActiveWidget w(100, 50, c.image, c.anchor);
        EXPECT_EQ(w.x, c.x);
        EXPECT_EQ(w.homeX, c.x);
        EXPECT_EQ(w.homeY, 50);
        EXPECT_EQ(w.normalImage, c.image);
        EXPECT_EQ(w.overImage, c.image);
        EXPECT_EQ(w.downImage, c.image);
        EXPECT_EQ(w.disabledImage, nullptr);
        EXPECT_FALSE(w.playSounds);
        EXPECT_EQ(w.clip, 0);
    }

    ActiveWidget w(100, 50, sheet.get(), 0);
    EXPECT_EQ(w.width, 40);
    EXPECT_EQ(w.height, 30);
    // Move changes the position but not the home, so ReturnHome restores the anchored x of 80 and
    // not the 100 given to the constructor.
    w.Move(3, 4);
    w.ReturnHome();
    EXPECT_EQ(w.x, 80);
    EXPECT_EQ(w.y, 50);
}

TEST_F(ActiveWidgetTest, DrawsItsChosenCelOnly)
{
    std::unique_ptr<Image> sheet = SolidImage(120, 30, 0xFF0000FF);
    sheet->numCols = 3;
    ActiveWidget w(0, 0, sheet.get(), -1);
    w.label = L"not drawn";
    w.cel = 2;
    // In a plain button these flags and the half fade would select, blend or shift an image. Here
    // the single untinted-path draw at x 0 shows that cel 2 alone decides: its source starts at 2
    // * 40 = 80.
    w.isOver = w.isDown = 1;
    w.overFade = 0.5;
    graphicstest::RecordingImage target(200, 100);
    Graphics g(&target);
    w.Draw(&g);
    ASSERT_EQ(target.calls.size(), 1u);
    EXPECT_EQ(target.calls[0].op, "DrawClipped");
    EXPECT_EQ(target.calls[0].source, FRect(80, 0, 40, 30));
    EXPECT_EQ(target.calls[0].x, 0);
}

TEST_F(ActiveWidgetTest, APressCanBringItToTheFrontAndStillReachesTheListener)
{
    // The press sound has to be registered, or the silence checked below would prove nothing.
    gSounds.Set(L"Button", 5);
    std::unique_ptr<Image> image = SolidImage(20, 20, 0xFF0000FF);
    auto* back = new ActiveWidget(10, 10, image.get(), -1);
    auto* front = new ActiveWidget(15, 15, image.get(), -1);
    back->listener = &listener;
    manager->AddWidget(back);
    manager->AddWidget(front);
    // The back widget covers 10 to 30 and the front one starts at 15, so this point belongs to the
    // back widget alone. Its Move event reports 2,2 because positions are relative to the widget.
    manager->MouseMove(12, 12);
    manager->MouseDown(12, 12, 1); // only the back widget is under (12, 12)
    // The last widget in the list is the frontmost.
    EXPECT_EQ(manager->widgets.back(), front); // not asked to come forward
    manager->MouseUp(12, 12, 1);
    back->bringToFrontOnClick = 1;
    manager->MouseDown(12, 12, 1);
    EXPECT_EQ(manager->widgets.back(), back);
    const std::string id = std::to_string(back->serial);
    // No sounds: an active widget plays none.
    EXPECT_EQ(Take(), (EventLog{"button:Enter " + id, "button:Move " + id + " 2,2", "button:PressClicks " + id + " n1",
                                "button:Click " + id, "button:PressClicks " + id + " n1"}));
    manager->MouseUp(12, 12, 1);
}

TEST_F(ActiveWidgetTest, AnIconGlidesToItsTargetAndStops)
{
    struct Case {
        const char* name;
        float targetX, targetY, velocityX, velocityY;
        std::vector<std::pair<float, float>> positions; // after each one-step frame
    };
    // Each frame adds the velocity. The icon stops only when both axes have reached or passed
    // their targets, and then both snap to them. In the last case x runs past 10 to 12 and 18
    // while y is at 2 and 3; when y reaches 4, x jumps back to 10.
    const Case cases[] = {
        {"arrives on the third frame", 10, 0, 4, 0, {{4, 0}, {8, 0}, {10, 0}, {10, 0}}},
        {"backwards", -6, 0, -4, 0, {{-4, 0}, {-6, 0}}},
        {"x overshoots while y is still on its way", 10, 4, 6, 1,
         {{6, 1}, {12, 2}, {18, 3}, {10, 4}, {10, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* icon = new Icon(0, 0, nullptr);
        manager->AddWidget(icon);
        icon->targetX = c.targetX;
        icon->targetY = c.targetY;
        icon->velocityX = c.velocityX;
        icon->velocityY = c.velocityY;
        for (const auto& want : c.positions) {
            manager->dirty = 0;
            // Read before the update, because the arriving frame clears the velocity yet must
            // still mark the manager dirty.
            const bool moving = icon->velocityX != 0 || icon->velocityY != 0;
            manager->UpdateFrameFraction(1);
            EXPECT_EQ(icon->x, want.first);
            EXPECT_EQ(icon->y, want.second);
            EXPECT_EQ(manager->dirty != 0, moving);
        }
        EXPECT_EQ(icon->velocityX, 0);
        EXPECT_EQ(icon->velocityY, 0);
        icon->RemoveFromParent();
    }

    // Frames standing for several steps move the icon further.
    auto* icon = new Icon(0, 0, nullptr);
    manager->AddWidget(icon);
    icon->targetX = 100;
    icon->velocityX = 4;
    // 2.5 steps at velocity 4 move it 10, well short of the target.
    manager->UpdateFrameFraction(2.5f);
    EXPECT_EQ(icon->x, 10);
}

TEST_F(ActiveWidgetTest, AnIconRemovesItselfOnArrivalWhenAsked)
{
    auto* still = new Icon(0, 0, nullptr);
    still->removeOnArrival = 1;
    manager->AddWidget(still);
    // Removal clears the parent and queues the icon for deletion instead of deleting it within the
    // update, so the test can still read its fields.
    manager->UpdateFrameFraction(1); // no velocity: gone on the first frame
    EXPECT_EQ(still->parent, nullptr);
    EXPECT_EQ(app->safeDeleteList.size(), 1u);

    auto* moving = new Icon(0, 0, nullptr);
    moving->removeOnArrival = 1;
    moving->targetX = 8;
    moving->velocityX = 4;
    manager->AddWidget(moving);
    manager->UpdateFrameFraction(1);
    EXPECT_EQ(moving->parent, manager.get());
    // The second step of 4 reaches the target 8, and removal happens in that same frame.
    manager->UpdateFrameFraction(1);
    EXPECT_EQ(moving->parent, nullptr);
    EXPECT_EQ(app->safeDeleteList.size(), 2u);
}

// Answers paused for the subtree it owns.
class PausedPanel : public Widget {
public:
    bool IsPaused() override { return true; }
};

TEST_F(ActiveWidgetTest, APausedIconDoesNotMove)
{
    auto* panel = new PausedPanel();
    manager->AddWidget(panel);
    // The panel owns the pause before the icon joins it, so a child added later has to come under
    // the same owner.
    panel->SetPauseOwner(panel, true);
    auto* icon = new Icon(0, 0, nullptr);
    panel->AddWidget(icon);
    icon->targetX = 10;
    icon->velocityX = 4;
    manager->UpdateFrameFraction(1);
    EXPECT_EQ(icon->x, 0);
}

} // namespace
