// The object appearance commands on fixture scripts: fades and their defaults, blend modes,
// scale factors, cycles and their guard, mask cycles, wave ranges, shear offsets, clip edges,
// the mask rectangle and image replacement.
#include "tests/engine/script/ObjectTestSupport.h"

#include "graphics/DrawState.h"
#include "widgets/WidgetManager.h"

using namespace scripttest;

namespace {

using AppearanceCommandsTest = ObjectTest;

// Advances the widget by n whole update steps, each an update and a fraction of 1. It is driven
// directly, not through the manager, so the host and its script stand still meanwhile.
void Steps(DynamicWidget* w, int n)
{
    for (int i = 0; i < n; ++i) {
        w->UpdateUnpaused();
        w->UpdateFractionUnpaused(1.0f);
    }
}

} // namespace

TEST_F(AppearanceCommandsTest, FadesTakeTheirDefaultSpeedOrJumpAndFadeOutRemoves)
{
    TestHost* host = nullptr;
    DynamicWidget* ball = RunOnBall(L"fade-default", &host, 0, 0, 10, 10);
    // The default fade takes 50 steps from full opacity, 1 / 50 = 0.02 a step, so a little is left
    // after 49. The tolerance further down allows for rounding in the repeated steps.
    Steps(ball, 49);
    EXPECT_GT(ball->opacity, 0.0f);
    Steps(ball, 1);
    EXPECT_NEAR(ball->opacity, 0.0f, 1e-5f);

    ball = RunOnBall(L"fade-now", &host, 0, 0, 10, 10);
    EXPECT_FLOAT_EQ(ball->opacity, 0.25f);
    // The opacity is set outright, with no fade left running.
    EXPECT_FALSE(ball->IsAnimating());

    ball = RunOnBall(L"fade-out-fast", &host, 0, 0, 10, 10);
    Steps(ball, 10);
    EXPECT_NEAR(ball->opacity, 0.0f, 1e-5f);
    // The tenth step reaches zero; the removal comes with the update after it. The host then drops
    // the name as well.
    Steps(ball, 1);
    EXPECT_EQ(ball->parent, nullptr);
    EXPECT_EQ(host->objectsByName.count(L"ball"), 0u);
}

TEST_F(AppearanceCommandsTest, BlendModesAndScaleFactors)
{
    TestHost* host = Make(L"blend-modes");
    DynamicWidget* a = Place(host, L"a", 0, 0, 10, 10);
    DynamicWidget* b = Place(host, L"b", 0, 0, 10, 10);
    DynamicWidget* c = Place(host, L"c", 0, 0, 10, 10);
    // Starts in another mode, so that the normal mode expected below must come from the script and
    // cannot be the default left alone.
    c->drawMode = DRAWMODE_ADDITIVE;
    app->widgetManager->AddWidget(host);
    EXPECT_EQ(a->drawMode, DRAWMODE_ADDITIVE);
    EXPECT_EQ(b->drawMode, DRAWMODE_OPAQUE);
    EXPECT_EQ(c->drawMode, DRAWMODE_NORMAL);

    struct Case {
        const wchar_t* script;
        float sx, sy;
    };
    // The second script scales the width alone: scaleY keeps its 1.
    const Case cases[] = {{L"scale-twice", 4, 4}, {L"scale-horiz", 2, 1}};
    for (const Case& s : cases) {
        SCOPED_TRACE(WStringToString(s.script));
        DynamicWidget* ball = RunOnBall(s.script, &host, 0, 0, 10, 10);
        EXPECT_FLOAT_EQ(ball->scaleX, s.sx);
        EXPECT_FLOAT_EQ(ball->scaleY, s.sy);
    }
}

TEST_F(AppearanceCommandsTest, CyclesRunBackAndForthAndNeedCelsToCountFromTheEnd)
{
    TestHost* host = nullptr;
    // A strip of 8 cels in one row, each 32 / 8 = 4 pixels wide. The last cel, counted from the
    // end, is therefore index 7.
    DynamicWidget* ball = RunOnBall(L"cycle-both", &host, 0, 0, 4, 4, Picture(32, 4, 0xFFFFFFFF, 8, 1));
    EXPECT_EQ(ball->frameMax, 7);
    EXPECT_EQ(ball->frameMode, 0);
    EXPECT_FLOAT_EQ(ball->frameInterval, 5.0f);
    std::vector<int> cels;
    for (int i = 0; i < 14; ++i) {
        // One interval of 5 steps moves the cycle by one cel, so 14 rounds cover 7 up and 7 back
        // down. The last cel shows once at the turn, not twice.
        Steps(ball, 5);
        cels.push_back(ball->frame);
    }
    EXPECT_EQ(cels, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 6, 5, 4, 3, 2, 1, 0}));

    // Without a picture a last cel counted from the end has nothing to count: no cycle, and
    // the frame given with it is not set either.
    ball = RunOnBall(L"cycle-no-image", &host, 0, 0, 4, 4);
    EXPECT_EQ(ball->frameInterval, 0.0f);
    EXPECT_EQ(ball->frame, 0);

    host = Make(L"cycle-mask-start");
    // The picture must be in the table before the host is shown, since the script looks it up by
    // name while it runs.
    TablePicture(L"sheet", 32, 4, 8, 1);
    ball = Place(host, L"ball", 0, 0, 4, 4);
    app->widgetManager->AddWidget(host);
    EXPECT_EQ(ball->mask, gImages[L"sheet"]);
    EXPECT_EQ(ball->maskFrame, 2);
    // The 8 cels are counted on the mask picture here; the ball itself has no image.
    EXPECT_EQ(ball->maskMax, 7);
    EXPECT_FLOAT_EQ(ball->maskInterval, 3.0f);
}

TEST_F(AppearanceCommandsTest, WaveRangeShearClipAndMaskRect)
{
    TestHost* host = nullptr;
    DynamicWidget* ball = RunOnBall(L"wave-range", &host, 0, 0, 10, 10);
    ASSERT_EQ(ball->waves.size(), 1u);
    EXPECT_FLOAT_EQ(ball->waves[0].amplitude, 0.2f);
    // The centre lies halfway between the ends of the range, (0 + 1) / 2.
    EXPECT_FLOAT_EQ(ball->waveCenter, 0.5f);
    EXPECT_FLOAT_EQ(ball->waveMin, 0.0f);
    EXPECT_FLOAT_EQ(ball->waveMax, 1.0f);

    ball = RunOnBall(L"shear-bottom", &host, 0, 0, 20, 30);
    EXPECT_FLOAT_EQ(ball->shearX, 0.3f);
    EXPECT_FLOAT_EQ(ball->shearOffsetX, 0.0f);
    // The offset is measured from the middle of the object: half of its height of 30 reaches the
    // bottom edge.
    EXPECT_FLOAT_EQ(ball->shearOffsetY, 15.0f);

    ball = RunOnBall(L"clip-right", &host, 30, 0, 10, 10);
    // Only the right edge moves, to 100 in the parent's space; the rectangle follows the object.
    const FRect& clip = ball->localClipRect;
    EXPECT_FLOAT_EQ(clip.x, kNoClip.x);
    EXPECT_FLOAT_EQ(clip.y, kNoClip.y);
    EXPECT_FLOAT_EQ(clip.height, kNoClip.height);
    // The rectangle is kept relative to the object. With the ball at x = 30 the right edge lies at
    // 70 in its own space, and 30 + 70 = 100. The left edge has not moved, so the width alone
    // takes up the change.
    EXPECT_FLOAT_EQ(ball->x + clip.x + clip.width, 100.0f);

    ball = RunOnBall(L"mask-rect", &host, 0, 0, 10, 10);
    EXPECT_TRUE(ball->useMaskRect);
    EXPECT_FLOAT_EQ(ball->maskRect.x, 1.0f);
    EXPECT_FLOAT_EQ(ball->maskRect.y, 2.0f);
    EXPECT_FLOAT_EQ(ball->maskRect.width, 3.0f);
    EXPECT_FLOAT_EQ(ball->maskRect.height, 4.0f);

    // With the picture present, a null mask below shows that the script took the mask away, not
    // that a lookup failed.
    TablePicture(L"sheet", 8, 8);
    ball = RunOnBall(L"mask-none", &host, 0, 0, 10, 10);
    EXPECT_EQ(ball->mask, nullptr);

    ball = RunOnBall(L"misc-looks", &host, 0, 0, 10, 10);
    EXPECT_TRUE(ball->cullBackFaces);
    EXPECT_EQ(ball->flashPeriod, 8);
    EXPECT_EQ(ball->flashCycles, 2);
    EXPECT_FLOAT_EQ(ball->timeScale, 0.5f);
    EXPECT_TRUE(ball->recursiveTransform);
    EXPECT_FALSE(ball->recursiveColor);
    EXPECT_FLOAT_EQ(ball->scaleX, 2.0f);
}

TEST_F(AppearanceCommandsTest, ReplaceKeepsTheMiddleAndIgnoresAMissingPicture)
{
    Image* old = Picture(20, 20, 0xFFFFFFFF);
    TestHost* host = nullptr;
    // The script names a picture that is not in the table, so image, size and place must all stay
    // as they were.
    DynamicWidget* ball = RunOnBall(L"replace-missing", &host, 50, 50, 20, 20, old);
    EXPECT_EQ(ball->image, old);
    EXPECT_EQ(ball->width, 20);
    EXPECT_FLOAT_EQ(ball->x, 50.0f);

    Image* sheet = TablePicture(L"sheet", 10, 6);
    ball = RunOnBall(L"replace-sheet", &host, 50, 50, 20, 20, old);
    EXPECT_EQ(ball->image, sheet);
    EXPECT_EQ(ball->width, 10);
    // The middle stays at 50 + 20 / 2 = 60 on both axes. The new picture is 10 by 6, so its corner
    // goes to 60 - 5 = 55 and 60 - 3 = 57.
    EXPECT_FLOAT_EQ(ball->x, 55.0f);
    EXPECT_FLOAT_EQ(ball->y, 57.0f);
}
