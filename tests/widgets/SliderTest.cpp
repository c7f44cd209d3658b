// The slider: track clicks, dragging, release reports, guarded divisions, cursors and the
// tiled track.
#include "ControlsTestSupport.h"

#include "tests/graphics/RecordingImage.h"
#include "widgets/Slider.h"

#include <cmath>
#include <limits>

using namespace controlstest;

namespace {

// The images are sized for easy sums: the 30 x 8 track splits into three 10 x 8 cels, and the 20
// wide thumb leaves 180 of travel on the default 200 wide slider.
class SliderTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        track = NewImage(30, 8, 0xFF808080);
        thumb = NewImage(20, 12, 0xFFFFFFFF);
    }

    // A 200 x 20 slider at (0, 40) in the manager.
    Slider* AddSlider(int w = 200, int h = 20, Image* thumbImage = nullptr)
    {
        auto* s = new Slider(track, thumbImage ? thumbImage : thumb, &listener);
        s->Resize(0, 40, w, h);
        manager->AddWidget(s);
        return s;
    }

    // "x,y source clip" of every image draw.
    static std::vector<std::string> Draws(Slider* s)
    {
        // The target's size is what shows up as the clip (0,0,200,100) on draws that the slider
        // does not clip further.
        graphicstest::RecordingImage target(200, 100);
        Graphics g(&target);
        // Drawn directly and not through the manager, so positions are relative to the slider and
        // lack its offset of (0, 40).
        s->Draw(&g);
        auto r = [](const FRect& f) {
            return "(" + Num(f.x) + "," + Num(f.y) + "," + Num(f.width) + "," + Num(f.height) + ")";
        };
        std::vector<std::string> out;
        for (const auto& c : target.calls)
            out.push_back(Num(c.x) + "," + Num(c.y) + " " + r(c.source) + " " + r(c.clip));
        return out;
    }

    Image* track = nullptr;
    Image* thumb = nullptr;
    RecordingSliderListener listener{&log};
};

TEST_F(SliderTest, ATrackClickJumpsThereAndReportsAChangeAndARelease)
{
    Slider* s = AddSlider();
    manager->MouseMove(100, 45);
    // A jump divides by the full width, 100 / 200 = 0.5, whereas a drag divides by the thumb's
    // travel. Change and release are both reported at the press, and letting go adds one more
    // change.
    manager->MouseDown(100, 45, 1);
    EXPECT_DOUBLE_EQ(s->value, 0.5);
    EXPECT_EQ(Take(), (EventLog{"slider:Changed 0.5", "slider:Released 0.5"}));
    manager->MouseUp(100, 45, 1);
    EXPECT_EQ(Take(), (EventLog{"slider:Changed 0.5"}));
    // The thumb now sits at (200 - 20) x 0.5.
    const std::vector<std::string> draws = Draws(s);
    ASSERT_FALSE(draws.empty());
    // The y of 4 centres the thumb: (20 - 12) / 2.
    EXPECT_EQ(draws.back(), "90,4 (0,0,20,12) (0,0,200,100)");

    // A right press jumps too; with jumping off a track click does nothing.
    manager->MouseDown(50, 45, -1);
    // The thumb covers 90..109, so x 50 is bare track and gives 50 / 200.
    manager->MouseUp(50, 45, -1);
    EXPECT_DOUBLE_EQ(s->value, 0.25);
    s->jumpOnTrackClick = 0;
    Take();
    // At 0.25 the thumb covers 45..64, so 190 is on the track and would have jumped to 0.95.
    manager->MouseDown(190, 45, 1);
    EXPECT_DOUBLE_EQ(s->value, 0.25);
    EXPECT_EQ(Take(), EventLog{});
}

TEST_F(SliderTest, DraggingTheThumbReportsChangesAndOneReleaseWhenItMoved)
{
    Slider* s = AddSlider();
    manager->MouseMove(5, 45);
    manager->MouseDown(5, 45, 1); // on the thumb at 0..19: a drag, no jump
    EXPECT_TRUE(s->dragging);
    // The grab point inside the thumb is kept, so that the thumb does not leap to the mouse on the
    // first move.
    EXPECT_EQ(s->dragOffsetX, 5);
    EXPECT_EQ(app->GetCursor(), 2);
    manager->MouseMove(95, 45);  // (95 - 5) / 180
    manager->MouseMove(400, 45); // beyond the end
    manager->MouseMove(500, 45); // still 1: nothing to report
    manager->MouseUp(500, 45, 1);
    // The three moves give only two changes, 0.5 and the clamped 1, because the last one alters
    // nothing. The second "Changed 1" comes from letting go, ahead of the release.
    EXPECT_EQ(Take(), (EventLog{"slider:Changed 0.5", "slider:Changed 1", "slider:Changed 1", "slider:Released 1"}));
    EXPECT_FALSE(s->dragging);
    EXPECT_EQ(app->GetCursor(), 0);

    // Pressed and released on the thumb without moving: one change at the release.
    manager->MouseMove(185, 45);
    manager->MouseDown(185, 45, 1);
    manager->MouseUp(185, 45, 1);
    // The thumb is at 180..199 and the value stays 1, so no release is reported.
    EXPECT_EQ(Take(), (EventLog{"slider:Changed 1"}));
}

TEST_F(SliderTest, AThumbNotNarrowerThanTheTrackLeavesTheValueAtZero)
{
    Image* wide = NewImage(30, 12, 0xFFFFFFFF);
    // A 30 wide thumb leaves a travel of -10 and then 0, neither of which may be used as a divisor
    // for the drag.
    for (int w : {20, 30}) {
        SCOPED_TRACE(w);
        Slider* s = AddSlider(w, 20, wide);
        manager->MouseMove(5, 45);
        manager->MouseDown(5, 45, 1);
        ASSERT_TRUE(s->dragging);
        manager->MouseMove(15, 45);
        manager->MouseUp(15, 45, 1);
        EXPECT_EQ(s->value, 0);
        EXPECT_EQ(Take(), (EventLog{"slider:Changed 0"}));
        // Both sliders sit at the same place, so the first has to go before the next one is
        // pressed.
        s->RemoveFromParent();
    }
}

TEST_F(SliderTest, JumpsOnAnEmptyTrackOrWithoutAThumbStayNumbers)
{
    Slider empty(track, thumb, &listener);
    // The x of 25 misses the thumb at 0..19, which makes this a jump and not a drag. It is
    // reported even though the value stays 0.
    empty.OnMouseDown(25, 0, 1); // width 0: nothing to divide by
    EXPECT_EQ(empty.value, 0);
    EXPECT_EQ(Take(), (EventLog{"slider:Changed 0", "slider:Released 0"}));

    Slider noThumb(track, nullptr, &listener);
    noThumb.Resize(0, 0, 100, 10);
    noThumb.OnMouseDown(0, 5, 1); // no thumb to hit: every press jumps
    noThumb.OnMouseDown(75, 5, 1);
    EXPECT_DOUBLE_EQ(noThumb.value, 0.75);
    noThumb.OnMouseDrag(10, 5); // not dragging
    EXPECT_DOUBLE_EQ(noThumb.value, 0.75);

    Slider noListener(nullptr, nullptr, nullptr);
    noListener.Resize(0, 0, 100, 10);
    // With no listener the reports are skipped, but the value still moves to 50 / 100.
    noListener.OnMouseDown(50, 5, 1);
    noListener.OnMouseRelease(50, 5);
    EXPECT_DOUBLE_EQ(noListener.value, 0.5);
}

TEST_F(SliderTest, SetValueClampsAndTellsNobody)
{
    Slider s(track, thumb, &listener);
    struct Case {
        double in, out;
    };
    // NaN has its own row because it compares false with both bounds; it has to end as 0 and not
    // stay in the slider.
    const Case cases[] = {{0.3, 0.3},
                          {-2, 0},
                          {7, 1},
                          {std::numeric_limits<double>::infinity(), 1},
                          {std::numeric_limits<double>::quiet_NaN(), 0}};
    for (const Case& c : cases) {
        s.SetValue(c.in);
        EXPECT_EQ(s.value, c.out) << c.in;
    }
    // Setting the value from code makes no report, unlike the mouse paths.
    EXPECT_EQ(Take(), EventLog{});
    EXPECT_TRUE(s.AlwaysTrue());
}

TEST_F(SliderTest, AVerticalSliderWorksAlongY)
{
    Slider* s = AddSlider(20, 100);
    s->horizontal = 0;
    manager->MouseMove(10, 80);
    // The slider starts at y 40, so 80 is 40 down its height of 100.
    manager->MouseDown(10, 80, 1); // 40 / 100
    EXPECT_DOUBLE_EQ(s->value, 0.4);
    manager->MouseUp(10, 80, 1);
    Take();
    // The thumb is 12 high at trunc(88 x 0.4) = 35; grab it 2 below its top.
    manager->MouseMove(10, 77);
    manager->MouseDown(10, 77, 1);
    ASSERT_TRUE(s->dragging);
    // The mouse is at 77 - 40 = 37 within the slider, and 37 - 35 = 2.
    EXPECT_EQ(s->dragOffsetY, 2);
    manager->MouseMove(50, 84); // (44 - 2) / 88; x does not matter
    EXPECT_EQ(Take(), (EventLog{"slider:Changed " + Num(42.0 / 88)}));
    manager->MouseUp(50, 84, 1);
    const std::vector<std::string> draws = Draws(s);
    ASSERT_FALSE(draws.empty());
    EXPECT_EQ(draws.back(), "0,42 (0,0,20,12) (0,0,200,100)"); // ((20 - 20) / 2, trunc(88 x 42 / 88))
}

TEST_F(SliderTest, CursorsFollowTheThumb)
{
    Slider* s = AddSlider();
    s->SetValue(0.5); // thumb at 90..109
    manager->MouseMove(50, 45);
    EXPECT_EQ(app->GetCursor(), 0);
    manager->MouseMove(95, 45);
    EXPECT_EQ(app->GetCursor(), 2);
    // The slider ends at y 60, so this point is below it.
    manager->MouseMove(150, 90); // left the slider
    EXPECT_EQ(app->GetCursor(), 0);

    manager->MouseMove(95, 45);
    manager->MouseDown(95, 45, 1);
    manager->MouseMove(150, 90); // dragged off: the drag cursor stays
    EXPECT_EQ(app->GetCursor(), 2);
    // Released away from the thumb, so the drag cursor has to be given up here without another
    // move.
    manager->MouseUp(150, 90, 1);
    EXPECT_EQ(app->GetCursor(), 0);
}

TEST_F(SliderTest, TheTrackIsTiledBetweenItsCaps)
{
    // For the vertical case the three cels are stacked, each 8 x 10.
    Image* tall = NewImage(8, 30, 0xFF808080);
    struct Case {
        const char* name;
        bool horizontal;
        int w, h;
        std::vector<std::string> draws;
    };
    // At width 55 the caps take 0..9 and 45..54. Tiles start every 10 from 10, and the one at 40
    // would run to 50, so the middle is clipped to 35 wide. At width 15 the end cap starts at 15 -
    // 10 = 5, overlapping the first, and no middle is drawn. The vertical case does the same along
    // y: 35 - 20 leaves 15 to fill.
    const Case cases[] = {
        {"horizontal",
         true,
         55,
         20,
         {"0,6 (0,0,10,8) (0,0,200,100)", "10,6 (10,0,10,8) (10,6,35,8)", "20,6 (10,0,10,8) (10,6,35,8)",
          "30,6 (10,0,10,8) (10,6,35,8)", "40,6 (10,0,10,8) (10,6,35,8)", "45,6 (20,0,10,8) (0,0,200,100)"}},
        {"an exact fit", true, 40, 8, {"0,0 (0,0,10,8) (0,0,200,100)", "10,0 (10,0,10,8) (10,0,20,8)",
                                        "20,0 (10,0,10,8) (10,0,20,8)", "30,0 (20,0,10,8) (0,0,200,100)"}},
        {"narrower than two caps", true, 15, 8, {"0,0 (0,0,10,8) (0,0,200,100)", "5,0 (20,0,10,8) (0,0,200,100)"}},
        {"vertical",
         false,
         8,
         35,
         {"0,0 (0,0,8,10) (0,0,200,100)", "0,10 (0,10,8,10) (0,10,8,15)", "0,20 (0,10,8,10) (0,10,8,15)",
          "0,25 (0,20,8,10) (0,0,200,100)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a thumb the list of draws holds the track alone.
        Slider s(c.horizontal ? track : tall, nullptr, &listener);
        s.horizontal = c.horizontal;
        s.Resize(0, 0, c.w, c.h);
        EXPECT_EQ(Draws(&s), c.draws);
    }

    // A track image too narrow for three cels, or none, draws only the thumb.
    Image* sliver = NewImage(2, 8, 0xFF808080);
    // A width of 2 divided by three is 0 in whole pixels, which would leave tiles of no width to
    // step by.
    Slider thin(sliver, thumb, &listener);
    thin.Resize(0, 0, 100, 12);
    EXPECT_EQ(Draws(&thin), (std::vector<std::string>{"0,0 (0,0,20,12) (0,0,200,100)"}));
    Slider bare(nullptr, nullptr, &listener);
    bare.Resize(0, 0, 100, 12);
    EXPECT_EQ(Draws(&bare), std::vector<std::string>{});
}

} // namespace
