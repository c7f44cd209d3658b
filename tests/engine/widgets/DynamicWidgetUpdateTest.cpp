// The script-driven picture stepped headless: motions, fades, flashes, cycles, turns, orbits,
// bobs, pulses and zooms frame by frame, the resting test, the done actions, image
// replacement, clip edges, and the mended faults of the updates.
#include "DynamicWidgetTestSupport.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace dynamictest;

namespace {

constexpr float kKeep = kKeepValue;

TEST_F(DynamicWidgetTest, AutomaticMoveSpeedAndExactArrival)
{
    DynamicWidget* w = Add(0, 0, nullptr);
    w->MoveTo(100, 0, 0, 0, false, -1, 0, 1, false);
    EXPECT_NEAR(w->velocityX, std::log(100.0f) * 1.8f - 0.1f, 1e-4f); // about 8.19
    EXPECT_NEAR(w->velocityX, 8.19f, 0.01f);
    int frames = 0;
    while (w->IsAnimating() && frames < 100) {
        Frames(w, 1);
        ++frames;
        if (w->IsAnimating()) {
            EXPECT_LT(w->x, 100.0f);
        }
    }
    EXPECT_EQ(frames, 13); // 12 x 8.19 falls short of 100, the 13th frame passes it
    EXPECT_EQ(w->x, 100.0f);
    EXPECT_EQ(w->y, 0.0f);

    // Under about 1.06 pixels the automatic speed is negative: the velocity points away, and
    // the next frame lands on the target.
    w->MoveTo(100.5f, 0, 0, 0, false, -1, 0, 1, false);
    EXPECT_LT(w->velocityX, 0.0f);
    Frames(w, 1);
    EXPECT_EQ(w->x, 100.5f);
    EXPECT_FALSE(w->IsAnimating());

    // The keep value leaves a coordinate; speed 0 jumps by the offsets at once.
    w->MoveTo(kKeep, kKeep, 10, 0, false, 0, 0, 1, false);
    EXPECT_EQ(w->x, 110.5f);
    EXPECT_EQ(w->y, 0.0f);
    EXPECT_FALSE(w->IsAnimating());
}

TEST_F(DynamicWidgetTest, QueuedMovesRunInOrderAndAnUnqueuedMoveReplaces)
{
    DynamicWidget* w = Add(0, 0, nullptr);
    w->MoveTo(100, 0, 0, 0, false, 10, 0, 1, true); // at rest: starts at once
    w->MoveTo(100, 50, 0, 0, false, 10, 0, 1, true);
    w->MoveTo(0, 50, 0, 0, false, 10, 0, 1, true);
    EXPECT_EQ(w->moveQueue.size(), 2u);
    struct Stop {
        int frame;
        float x, y;
    } stops[] = {{10, 100, 0}, {15, 100, 50}, {25, 0, 50}};
    int frame = 0;
    for (const Stop& s : stops) {
        SCOPED_TRACE(s.frame);
        Frames(w, s.frame - frame);
        frame = s.frame;
        EXPECT_EQ(w->x, s.x);
        EXPECT_EQ(w->y, s.y);
    }
    EXPECT_FALSE(w->IsAnimating());

    // A queued jump ends as it starts: the move behind it follows at once.
    w->MoveTo(10, 50, 0, 0, false, 10, 0, 1, false);
    w->MoveTo(10, 80, 0, 0, false, 0, 0, 1, true);
    w->MoveTo(10, 60, 0, 0, false, 10, 0, 1, true);
    Frames(w, 1);
    EXPECT_EQ(w->x, 10.0f);
    EXPECT_EQ(w->y, 80.0f);
    EXPECT_EQ(w->targetY, 60.0f);
    Frames(w, 2);
    EXPECT_EQ(w->y, 60.0f);
    EXPECT_FALSE(w->IsAnimating());

    w->MoveTo(100, 0, 0, 0, false, 10, 0, 1, false);
    Frames(w, 2);
    w->MoveTo(0, 30, 0, 0, false, 10, 0, 1, false);
    EXPECT_TRUE(w->moveQueue.empty());
    EXPECT_EQ(w->targetX, 0.0f);
    EXPECT_EQ(w->targetY, 30.0f);
}

TEST_F(DynamicWidgetTest, AnAcceleratedPartThatPassedItsTargetIsNotSnappedBack)
{
    DynamicWidget* w = Add(0, 0, nullptr);
    w->MoveTo(10, 10, 0, 0, false, 1, 0, 1, false);
    w->SetAcceleration(5, 0); // x races past its target, y goes on at its speed
    int frames = 0;
    while (w->IsAnimating() && frames < 100) {
        Frames(w, 1);
        ++frames;
    }
    EXPECT_EQ(w->y, 10.0f); // crossed in the last frame: snapped
    EXPECT_GT(w->x, 100.0f); // crossed long before: left where it went
}

TEST_F(DynamicWidgetTest, FadeStepsAndExactRest)
{
    DynamicWidget* w = Add(0, 0, nullptr);
    w->FadeTo(0, 0.25f, false);
    const float expected[] = {0.75f, 0.5f, 0.25f, 0.0f, 0.0f};
    const bool animating[] = {true, true, true, true, false}; // an exact hit runs one more frame
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        Frames(w, 1);
        EXPECT_EQ(w->opacity, expected[i]);
        EXPECT_EQ(w->IsAnimating(), animating[i]);
    }
    w->FadeTo(1, -1, false);
    EXPECT_EQ(w->fadeSpeed, 0.02f);
    w->FadeTo(0.4f, 0, false);
    EXPECT_EQ(w->opacity, 0.4f);

    w->FadeAlphaTo(0, 0.5f);
    Frames(w, 3);
    EXPECT_EQ(w->alpha, 0.0f);
    EXPECT_EQ(w->alphaSpeed, 0.0f);
}

TEST_F(DynamicWidgetTest, FlashSequences)
{
    struct Case {
        const char* name;
        int interval, cycles, timerInit;
        std::string shown; // visibility after construction of the flash, then after each step
        bool animatingAfter;
    } cases[] = {
        {"two steps on, two off, twice; ends shown", 2, 2, 0, "110011001111", false},
        {"one on, one off, endless", 1, 0, 0, "101010101010", false},
        {"starting in the hidden half", 2, 1, 2, "001111111111", false},
        {"a count keeps it animating while it runs", 3, 5, 0, "111000111000", true},
        // Interval 0 ends flashing shown, but the count stands: still animating.
        {"interval 0 with a count", 0, 3, 0, "111111111111", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DynamicWidget w(0, 0, nullptr, 1);
        w.Flash(c.interval, c.cycles, c.timerInit);
        std::string shown(1, w.visible ? '1' : '0');
        for (int i = 1; i < 12; ++i) {
            w.UpdateUnpaused();
            shown += w.visible ? '1' : '0';
        }
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(w.IsAnimating(), c.animatingAfter);
    }
}

TEST_F(DynamicWidgetTest, CycleSequences)
{
    Image* strip = Sheet(4, 1, 5, 5);
    struct Case {
        const char* name;
        int startFrame, minFrame, cycles, maxFrame, mode;
        std::vector<int> frames; // after each frame
    } cases[] = {
        {"forward twice stays on the last cel", 0, 0, 2, 3, 1, {1, 2, 3, 0, 1, 2, 3, 3, 3, 3}},
        {"back and forth stops at the second end", 0, 0, 2, 3, 0, {1, 2, 3, 2, 1, 0, 0, 0}},
        {"backward once stays on the first cel", 3, 0, 1, 3, -1, {2, 1, 0, 0, 0}},
        {"endless forward", 0, 0, 0, -1, 1, {1, 2, 3, 0, 1, 2, 3, 0}},
        {"back and forth over one cel counts every step", 2, 2, 3, 2, 0, {2, 2, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DynamicWidget w(0, 0, strip, 1);
        w.SetFrame(c.startFrame);
        w.Cycle(1, c.minFrame, 0, c.cycles, c.maxFrame, c.mode);
        std::vector<int> seen;
        for (size_t i = 0; i < c.frames.size(); ++i) {
            Frames(&w, 1);
            seen.push_back(w.frame);
        }
        EXPECT_EQ(seen, c.frames);
        EXPECT_EQ(w.IsAnimating(), false);
    }

    DynamicWidget sheet(0, 0, Sheet(4, 2, 5, 5), 1);
    sheet.Cycle(1, 0, 0, 0, -1, 1);
    EXPECT_EQ(sheet.frameMax, 7); // -1 counts back from the 8 cels
    sheet.CycleMask(1, 0, 0, -1, 1);
    EXPECT_EQ(sheet.maskMax, 0); // no mask to count from: the first cel

    // Interval 0 stops cycling but leaves the count: the widget stays animating.
    sheet.Cycle(0, 0, 0, 3, 7, 1);
    Frames(&sheet, 5);
    EXPECT_EQ(sheet.frame, 0);
    EXPECT_TRUE(sheet.IsAnimating());
    sheet.Cycle(0, 0, 0, 0, 7, 1);
    EXPECT_FALSE(sheet.IsAnimating());
}

TEST_F(DynamicWidgetTest, ACelRateBelowTheFrameTimeBuildsNoBacklog)
{
    DynamicWidget w(0, 0, Sheet(4, 1, 5, 5), 1);
    w.Cycle(0.5f, 0, 0, 0, 3, 1);
    Frames(&w, 50); // one cel per frame at most, for 50 frames
    w.SetTimeScale(0.05f, 0); // now one cel every 10 frames
    int changes = 0;
    for (int i = 0; i < 9; ++i) {
        const int before = w.frame;
        Frames(&w, 1);
        changes += w.frame != before;
    }
    EXPECT_EQ(changes, 1);
}

TEST_F(DynamicWidgetTest, RotateAndCircleEndPoints)
{
    DynamicWidget w(0, 0, nullptr, 1);
    w.Rotate(90, 0, 0);
    w.Rotate(90, 0, 0);
    EXPECT_EQ(w.rotation, 180.0f);
    EXPECT_FALSE(w.IsAnimating());

    w.Rotate(90, 2, 0);
    EXPECT_TRUE(w.IsAnimating());
    Frames(&w, 1, 0.7f);
    EXPECT_NEAR(w.rotation, 181.4f, 1e-4f);
    Frames(&w, 100, 0.7f);
    EXPECT_NEAR(w.rotation, 270.0f, 1e-3f); // the last frame turns only what is left
    EXPECT_FALSE(w.IsAnimating());

    w.Rotate(-10, -1, 0); // a negative speed is 1 degree per step
    EXPECT_EQ(w.angularSpeed, -1.0f);
    w.Spin(3, 0);
    EXPECT_FALSE(w.IsAnimating()); // spinning does not count
    Frames(&w, 10);
    EXPECT_NEAR(w.rotation, 300.0f, 1e-3f);
    w.Spin(0, 0.5f); // no longer spinning, nothing left to turn: stops at the next frame
    Frames(&w, 1);
    EXPECT_EQ(w.angularSpeed, 0.0f);
    EXPECT_NEAR(w.rotation, 300.0f, 1e-3f);

    struct Case {
        const char* name;
        float degrees;
        float endX, endY;
    } cases[] = {
        {"positive angles run counter-clockwise on the screen", 90, 100, 90},
        {"negative ones clockwise", -90, 100, 110},
        {"a half turn", 180, 90, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DynamicWidget o(110, 100, nullptr, 1);
        o.Circle(100, 100, c.degrees, 3);
        EXPECT_EQ(o.circleRadius, 10.0f);
        Frames(&o, 100);
        EXPECT_FALSE(o.IsAnimating());
        EXPECT_NEAR(o.x, c.endX, 1e-3f);
        EXPECT_NEAR(o.y, c.endY, 1e-3f);
    }
}

TEST_F(DynamicWidgetTest, BobPulseAndZoomValuesAtGivenFrames)
{
    DynamicWidget bob(0, 0, nullptr, 1);
    bob.Bob(10, 4, 50, 0, 0, false, -1); // a period of 50: a half swing per 50 steps
    const struct {
        int frame;
        float x, y;
    } swings[] = {{25, 10, 4}, {50, 0, 0}, {75, -10, -4}};
    int done = 0;
    for (const auto& s : swings) {
        SCOPED_TRACE(s.frame);
        Frames(&bob, s.frame - done);
        done = s.frame;
        EXPECT_NEAR(bob.GetBobOffset().x, s.x, 1e-3f);
        EXPECT_NEAR(bob.GetBobOffset().y, s.y, 1e-3f);
    }
    EXPECT_FALSE(bob.IsAnimating());

    // A pendulum: sideways by the sine, up at both ends.
    DynamicWidget sway(0, 0, nullptr, 1);
    sway.Sway(10, 4, 50, false, false);
    Frames(&sway, 75);
    EXPECT_NEAR(sway.GetBobOffset().x, -10.0f, 1e-3f);
    EXPECT_NEAR(sway.GetBobOffset().y, 4.0f, 1e-3f);
    EXPECT_FALSE(sway.IsAnimating());

    DynamicWidget pulse(0, 0, nullptr, 1);
    pulse.ScaleInOut(1, 0.5f, 50, 0);
    EXPECT_EQ(pulse.scaleX, 1.0f);
    Frames(&pulse, 25);
    EXPECT_NEAR(pulse.scaleX, 1.5f, 1e-5f);
    EXPECT_NEAR(pulse.scaleY, 1.5f, 1e-5f);
    Frames(&pulse, 50);
    EXPECT_NEAR(pulse.scaleX, 0.5f, 1e-5f);
    EXPECT_FALSE(pulse.IsAnimating());
    pulse.ScaleInOut(2, 0.5f, 50, 1); // starting at the top
    EXPECT_EQ(pulse.scaleX, 2.5f);
    pulse.ScaleInOut(2, 0, 50, 1);
    Frames(&pulse, 3);
    EXPECT_EQ(pulse.scaleX, 2.0f);

    DynamicWidget zoom(0, 0, nullptr, 1);
    zoom.Zoom(0.5f, 0.1f); // 1 / (0.1 t + 1)
    const struct {
        int frame;
        float scale;
    } zooms[] = {{1, 1 / 1.1f}, {5, 1 / 1.5f}, {9, 1 / 1.9f}, {10, 0.5f}};
    done = 0;
    for (const auto& z : zooms) {
        SCOPED_TRACE(z.frame);
        Frames(&zoom, z.frame - done);
        done = z.frame;
        EXPECT_NEAR(zoom.scaleX, z.scale, 1e-5f);
        EXPECT_EQ(zoom.scaleY, zoom.scaleX);
    }
    EXPECT_EQ(zoom.scaleX, 0.5f);
    EXPECT_FALSE(zoom.IsAnimating());
}

TEST_F(DynamicWidgetTest, EveryZoomEndsAtItsTarget)
{
    struct Case {
        const char* name;
        float start, target, speed, t;
        int maxFrames;
    } cases[] = {
        {"growing, stepping past the pole in one frame", 1, 4, 0.5f, 3, 1},
        {"growing, landing on the pole", 1, 4, 0.5f, 2, 1},
        {"from 0", 0, 1, 0.1f, 1, 11},
        {"toward 0", 1, 0, 0.5f, 1, 5000},
        {"toward a negative scale", 1, -1, 0.5f, 1, 5000},
        {"to the current scale", 1, 1, 0.5f, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DynamicWidget w(0, 0, nullptr, 1);
        w.SetScale(c.start, c.start);
        w.Zoom(c.target, c.speed);
        int frames = 0;
        while (w.IsAnimating() && frames < c.maxFrames) {
            Frames(&w, 1, c.t);
            ++frames;
        }
        EXPECT_FALSE(w.IsAnimating());
        EXPECT_EQ(w.scaleX, c.target);
        EXPECT_EQ(w.scaleY, c.target);
    }
}

TEST_F(DynamicWidgetTest, ZoomMovesByTheCentreOffsetOverTheWholeZoom)
{
    Image* picture = NewImage(40, 20, 0xFFFFFFFF);
    DynamicWidget w(100, 100, picture, 1);
    w.SetCenter(0, 0, 0); // the top-left corner: offset (20, 10) from the middle
    w.Zoom(0.5f, 0.1f);
    Frames(&w, 20);
    EXPECT_EQ(w.scaleX, 0.5f);
    EXPECT_NEAR(w.x, 120.0f, 1e-3f);
    EXPECT_NEAR(w.y, 110.0f, 1e-3f);

    // To the scale it already has: no distance to share the move over, and no NaN.
    w.Zoom(0.5f, 0.1f);
    Frames(&w, 2);
    EXPECT_FALSE(w.IsAnimating());
    EXPECT_NEAR(w.x, 120.0f, 1e-3f);
    EXPECT_NEAR(w.y, 110.0f, 1e-3f);
}

TEST_F(DynamicWidgetTest, IsAnimatingTable)
{
    Image* strip = Sheet(4, 1, 5, 5);
    struct Case {
        const char* name;
        std::function<void(DynamicWidget&)> start;
        bool animating;
    } cases[] = {
        {"fresh", [](DynamicWidget&) {}, false},
        {"moving", [](DynamicWidget& w) { w.MoveTo(50, 0, 0, 0, false, 1, 0, 1, false); }, true},
        {"accelerating",
         [](DynamicWidget& w) {
             w.SetTarget(0, 100);
             w.SetAcceleration(0, 1);
         },
         true},
        {"turning", [](DynamicWidget& w) { w.Rotate(90, 1, 0); }, true},
        {"spinning", [](DynamicWidget& w) { w.Spin(2, 0); }, false},
        {"circling", [](DynamicWidget& w) { w.Circle(10, 10, 90, 1); }, true},
        {"fading", [](DynamicWidget& w) { w.FadeTo(0, 0.1f, false); }, true},
        {"fading alpha", [](DynamicWidget& w) { w.FadeAlphaTo(0, 0.1f); }, true},
        {"expanding", [](DynamicWidget& w) { w.Expand(2, 0.1f, false); }, true},
        {"zooming", [](DynamicWidget& w) { w.Zoom(2, 0.1f); }, true},
        {"shearing", [](DynamicWidget& w) { w.Shear(1, kKeep, 0, 0, 0.1f, 0, 1); }, true},
        {"shearing by acceleration", [](DynamicWidget& w) { w.Shear(1, kKeep, 0, 0, 0.1f, 0.01f, 1); }, true},
        {"pulsing", [](DynamicWidget& w) { w.ScaleInOut(1, 0.2f, 10, 0); }, false},
        {"an opacity wave", [](DynamicWidget& w) { w.AddOpacityWave(0, 0.2f, 10, 0, kKeep); }, false},
        {"bobbing", [](DynamicWidget& w) { w.Bob(3, 3, 10, 0, 0, false, -1); }, false},
        {"swaying", [](DynamicWidget& w) { w.Sway(3, 1, 10, false, false); }, false},
        {"flashing endlessly", [](DynamicWidget& w) { w.Flash(2, 0, 0); }, false},
        {"flashing counted", [](DynamicWidget& w) { w.Flash(2, 3, 0); }, true},
        {"cycling endlessly", [](DynamicWidget& w) { w.Cycle(1, 0, 0, 0, 3, 1); }, false},
        {"cycling counted", [](DynamicWidget& w) { w.Cycle(1, 0, 0, 2, 3, 1); }, true},
        {"cycling the mask counted", [](DynamicWidget& w) { w.CycleMask(1, 0, 2, 3, 1); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DynamicWidget w(0, 0, strip, 1);
        c.start(w);
        EXPECT_EQ(w.IsAnimating(), c.animating);
        Frames(&w, 3);
        EXPECT_EQ(w.IsAnimating(), c.animating); // none of these ends within 3 frames
    }
}

TEST_F(DynamicWidgetTest, DoneActions)
{
    // Removal waits for the first resting frame, then the widget leaves and is queued.
    DynamicWidget* fading = Add(0, 0, nullptr);
    fading->FadeTo(0, 0.5f, true);
    // 0.5, then 0 (an exact hit runs one more frame), then the fade ends; the next frame starts
    // at rest.
    Frames(fading, 3);
    EXPECT_EQ(fading->parent, manager.get());
    Frames(fading, 1);
    EXPECT_EQ(fading->parent, nullptr);

    // Asked while resting, removal and hiding act at once.
    DynamicWidget* resting = Add(0, 0, nullptr);
    resting->SetRemoveWhenDone(true);
    EXPECT_EQ(resting->parent, nullptr);
    DynamicWidget* jumping = Add(0, 0, nullptr);
    jumping->MoveTo(5, 5, 0, 0, true, 0, 0, 1, false);
    EXPECT_EQ(jumping->parent, nullptr);

    DynamicWidget* hiding = Add(0, 0, nullptr);
    hiding->SetHideWhenDone(true);
    EXPECT_FALSE(hiding->visible);
    hiding->SetVisible(true);
    hiding->MoveTo(10, 0, 0, 0, false, 5, 0, 1, false);
    hiding->SetHideWhenDone(true);
    EXPECT_TRUE(hiding->visible);
    Frames(hiding, 2); // arrives in the second frame; resting is seen at the third
    EXPECT_TRUE(hiding->visible);
    Frames(hiding, 1);
    EXPECT_FALSE(hiding->visible);
    EXPECT_EQ(hiding->hideWhenDone, 0);

    DynamicWidget* crossfading = Add(0, 0, nullptr);
    crossfading->flagsMod.addFlags = WIDGETFLAGS_OFFSCREEN_LAYER | WIDGETFLAGS_DRAW;
    crossfading->FadeTo(0.5f, 0.25f, false);
    crossfading->SetStopCrossfadingWhenDone(true);
    Frames(crossfading, 2);
    EXPECT_EQ(crossfading->flagsMod.addFlags, WIDGETFLAGS_OFFSCREEN_LAYER | WIDGETFLAGS_DRAW);
    Frames(crossfading, 2);
    EXPECT_EQ(crossfading->flagsMod.addFlags, WIDGETFLAGS_DRAW);
    EXPECT_EQ(crossfading->stopCrossfadingWhenDone, 0);
}

// Counts its deletions.
class CountedImage : public Image {
public:
    explicit CountedImage(int* counter) : deletions(counter) {}
    ~CountedImage() override { ++*deletions; }
    int* deletions;
};

TEST_F(DynamicWidgetTest, ReplaceImageKeepsTheMiddle)
{
    Image* larger = Sheet(2, 1, 40, 30);
    int deletions = 0;
    auto* small = new CountedImage(&deletions);
    small->Create(60, 20);
    small->numCols = 3; // cels of 20 x 20
    DynamicWidget w(50, 50, small, 1);
    w.ownsImage = 1;
    w.SetFrame(2);
    w.MoveTo(150, 50, 0, 0, false, 1, 0, 1, false);
    w.Circle(60, 60, 90, 0); // speed 0: only the centre is set

    w.ReplaceImage(larger);
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(w.ownsImage, 0);
    EXPECT_EQ(w.image, larger);
    EXPECT_EQ(w.width, 40);
    EXPECT_EQ(w.height, 30);
    EXPECT_EQ(w.x, 40.0f); // up and left by half the growth
    EXPECT_EQ(w.y, 45.0f);
    EXPECT_EQ(w.targetX, 140.0f);
    EXPECT_EQ(w.targetY, 45.0f);
    EXPECT_EQ(w.circleCenterX, 50);
    EXPECT_EQ(w.circleCenterY, 55);
    EXPECT_EQ(w.frame, 0); // the new image has no cel 2

    // An odd difference truncates.
    w.ReplaceImage(Sheet(1, 1, 35, 35));
    EXPECT_EQ(w.x, 42.0f);
    EXPECT_EQ(w.y, 43.0f);
}

TEST_F(DynamicWidgetTest, ReplaceImageWithTheImageItOwnsChangesNothing)
{
    int deletions = 0;
    auto* owned = new CountedImage(&deletions);
    owned->Create(20, 20);
    {
        DynamicWidget w(50, 50, owned, 1);
        w.ownsImage = 1;
        w.ReplaceImage(owned);
        EXPECT_EQ(deletions, 0);
        EXPECT_EQ(w.ownsImage, 1); // it still deletes the image when it goes
        EXPECT_EQ(w.image, owned);
        EXPECT_EQ(w.x, 50.0f);
    }
    EXPECT_EQ(deletions, 1);
}

TEST_F(DynamicWidgetTest, RelativeAndAbsoluteClips)
{
    DynamicWidget w(30, 40, nullptr, 1);
    const int keep = kKeepValueInt;
    w.SetClipRect(keep, keep, 100, keep, false);
    EXPECT_EQ(w.clipRect.x + w.clipRect.width, 100.0f); // only the right edge, exactly
    EXPECT_EQ(w.clipRect.y, kNoClip.y);
    w.SetClipRect(10, 20, keep, keep, false);
    EXPECT_EQ(w.clipRect, FRect(10, 20, 90, kNoClip.y + kNoClip.height - 20)); // the right edge stays

    // Relative: the edges are made relative to where the widget is now, and move with it.
    w.SetClipRect(35, 45, 60, 70, true);
    EXPECT_EQ(w.localClipRect, FRect(5, 5, 25, 25));
    w.Move(80, 80);
    w.SetClipRect(keep, keep, 120, keep, true);
    EXPECT_EQ(w.localClipRect, FRect(5, 5, 35, 25));
}

TEST_F(DynamicWidgetTest, DecayThatStopsTheMotionEndsItAndStartsTheQueuedMove)
{
    DynamicWidget* w = Add(0, 0, nullptr);
    w->MoveInArc(1000, 0, -10, -10, 100, kKeep, false);
    w->MoveTo(1000, 0, 0, 0, false, 10, 0, 0.5f, false); // runs out long before the target
    w->MoveTo(0, 50, 0, 0, false, 10, 0, 1, true);
    for (int i = 0; i < 20 && w->decay != 1.0f; ++i)
        Frames(w, 1);
    EXPECT_EQ(w->decay, 1.0f);
    EXPECT_EQ(w->arcActive, 0);
    EXPECT_TRUE(w->moveQueue.empty());
    EXPECT_EQ(w->targetX, 0.0f); // the queued move runs
    EXPECT_EQ(w->targetY, 50.0f);
    EXPECT_LT(w->x, 100.0f); // no snap to the abandoned target
    Frames(w, 40);
    EXPECT_EQ(w->x, 0.0f);
    EXPECT_EQ(w->y, 50.0f);
    EXPECT_FALSE(w->IsAnimating());

    // Decay on a widget without velocity changes nothing.
    DynamicWidget still(0, 0, nullptr, 1);
    still.SetDecay(0.5f);
    Frames(&still, 3);
    EXPECT_EQ(still.velocityX, 0.0f);
    EXPECT_EQ(still.velocityY, 0.0f);
    EXPECT_EQ(still.x, 0.0f);
}

TEST_F(DynamicWidgetTest, ArcReachesItsApexAndLandsOnTheEnd)
{
    DynamicWidget w(0, 100, nullptr, 1);
    w.MoveInArc(100, 100, -50, -50, 50, kKeep, false); // rises 50 above both ends
    EXPECT_TRUE(w.arcActive);
    float highest = w.y;
    int frames = 0;
    while (w.IsAnimating() && frames < 200) {
        Frames(&w, 1);
        highest = std::min(highest, w.y);
        ++frames;
    }
    EXPECT_EQ(frames, 50);
    EXPECT_NEAR(highest, 50.0f, 0.5f);
    EXPECT_EQ(w.x, 100.0f);
    EXPECT_EQ(w.y, 100.0f);

    DynamicWidget flat(0, 0, nullptr, 1);
    flat.MoveInArc(100, 0, 0, -50, 50, kKeep, false); // no min-dy: no arc
    EXPECT_FALSE(flat.arcActive);
    EXPECT_FALSE(flat.IsAnimating());
}

TEST_F(DynamicWidgetTest, AnArcTakesTheSamePathHoweverLongTheWidgetHasLived)
{
    // Ten minutes of update steps: on the widget's own clock the parabola's terms are in the
    // billions, where single precision has steps of hundreds of pixels.
    DynamicWidget young(0, 100, nullptr, 1);
    DynamicWidget old(0, 100, nullptr, 1);
    Frames(&old, 60000);
    for (DynamicWidget* w : {&young, &old})
        w->MoveInArc(300, 100, -80, -80, 120, 0, true);
    for (int frame = 0; frame < 80; ++frame) {
        Frames(&young, 1, 1.67f);
        Frames(&old, 1, 1.67f);
        ASSERT_EQ(old.x, young.x) << "frame " << frame;
        ASSERT_NEAR(old.y, young.y, 0.01f) << "frame " << frame;
        ASSERT_NEAR(old.rotation, young.rotation, 0.01f) << "frame " << frame;
    }
    EXPECT_FALSE(old.IsAnimating());
    EXPECT_EQ(old.y, 100.0f);
}

TEST_F(DynamicWidgetTest, OpacityWavesStartFromTheOpacityUntilARangeIsSet)
{
    DynamicWidget w(0, 0, nullptr, 0.6f);
    w.AddOpacityWave(0, 0.2f, 50, 1, kKeep); // starts at its top
    EXPECT_NEAR(w.opacity, 0.8f, 1e-6f);
    Frames(&w, 50); // half a period: at its bottom
    EXPECT_NEAR(w.opacity, 0.4f, 1e-5f);

    w.SetOpacityWaveRange(0.5f, 0, 0.6f);
    Frames(&w, 50); // back at the top, clamped to the range
    EXPECT_NEAR(w.opacity, 0.6f, 1e-6f);

    w.AddOpacityWave(-1, 0, 10, 0, kKeep); // removes every wave
    EXPECT_TRUE(w.waves.empty());
    const float last = w.opacity;
    Frames(&w, 10);
    EXPECT_EQ(w.opacity, last);
}

TEST_F(DynamicWidgetTest, BobAndWaveIndicesFromScriptsAreCapped)
{
    DynamicWidget w(0, 0, nullptr, 1);
    w.Bob(1, 1, 10, 0, 0, false, 1000000);
    EXPECT_EQ(w.bobs.size(), 64u);
    w.Bob(2, 2, 10, 0, 0, false, -1); // appending at the cap reuses the last slot
    EXPECT_EQ(w.bobs.size(), 64u);
    EXPECT_EQ(w.bobs[63].amplitudeX, 2.0f);
    w.AddOpacityWave(2000000000, 0.1f, 10, 0, kKeep);
    EXPECT_EQ(w.waves.size(), 64u);
}

TEST_F(DynamicWidgetTest, BobWithSamePosKeepsWhereTheWidgetIsDrawn)
{
    DynamicWidget w(50, 50, nullptr, 1);
    w.Bob(10, 0, 40, 0, 0, false, -1);
    Frames(&w, 13);
    const float drawnX = w.x + w.GetBobOffset().x;
    w.Bob(25, 5, 40, 2, 1.0f, true, 0); // a new swing and timer, the drawn place kept
    EXPECT_NEAR(w.x + w.GetBobOffset().x, drawnX, 1e-4f);
    EXPECT_NEAR(w.y + w.GetBobOffset().y, 50.0f, 1e-4f);

    w.Bob(0, 0, 40, 0, 0, true, -1); // removes every bob, still in place
    EXPECT_TRUE(w.bobs.empty());
    EXPECT_NEAR(w.x, drawnX, 1e-4f);
}

TEST_F(DynamicWidgetTest, ExpandQueuesOrReplacesScaleSteps)
{
    DynamicWidget w(0, 0, nullptr, 1);
    w.Expand(2, 0.25f, false);
    w.Expand(1.5f, 0.25f, true); // waits its turn
    Frames(&w, 4);
    EXPECT_EQ(w.scaleX, 2.0f);
    Frames(&w, 2);
    EXPECT_EQ(w.scaleX, 1.5f);
    EXPECT_EQ(w.scaleY, 1.5f);
    EXPECT_FALSE(w.IsAnimating());

    w.Expand(3, 0.5f, false);
    w.Expand(3, 0.5f, true);
    w.Expand(1, 0.25f, false); // drops both and turns back at once
    EXPECT_EQ(w.scaleSpeedX, -0.25f);
    Frames(&w, 2);
    EXPECT_EQ(w.scaleX, 1.0f);
    EXPECT_FALSE(w.IsAnimating());

    w.Expand(2, -0.5f, false); // a negative speed still heads for the target
    Frames(&w, 2);
    EXPECT_EQ(w.scaleX, 2.0f);
    EXPECT_FALSE(w.IsAnimating());
}

TEST_F(DynamicWidgetTest, TheTimeScaleSpeedsTheWidgetsOwnClock)
{
    DynamicWidget w(0, 0, nullptr, 1);
    w.SetTimeScale(2, 0);
    w.MoveTo(100, 0, 0, 0, false, 5, 0, 1, false);
    Frames(&w, 3);
    EXPECT_EQ(w.x, 30.0f);
    EXPECT_EQ(w.clock, 6.0f);

    // Gradually: 2 -> 1 at 0.25 per step, reached in 4 steps.
    w.SetTimeScale(1, 0.25f);
    EXPECT_EQ(w.timeScaleRate, -0.25f);
    Frames(&w, 4);
    EXPECT_EQ(w.timeScale, 1.0f);
    EXPECT_EQ(w.timeScaleRate, 0.0f);
    w.SetTimeScale(1, 0.5f); // already there: nothing
    EXPECT_EQ(w.timeScaleRate, 0.0f);
}

TEST_F(DynamicWidgetTest, ShearReachesItsTargetAndKeepsTheOtherFactor)
{
    DynamicWidget w(0, 0, nullptr, 1);
    w.Shear(kKeep, 0.25f, 0, 0, 0, 0, 1);
    EXPECT_EQ(w.shearY, 0.25f);
    w.Shear(0.5f, kKeep, 0, 0, 0.1f, 0, 1);
    Frames(&w, 4);
    EXPECT_TRUE(w.IsAnimating());
    Frames(&w, 2);
    EXPECT_NEAR(w.shearX, 0.5f, 1e-6f);
    EXPECT_EQ(w.shearY, 0.25f);
    EXPECT_FALSE(w.IsAnimating());
}

} // namespace
