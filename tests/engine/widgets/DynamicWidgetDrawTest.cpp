// The script-driven picture placed, drawn and hit: the transform against Matrix4, pixels read
// back from the software device (opacity passes, the masked draw, transformed, clipped and
// recursive draws), hit tests through the inverse transform and the pixel threshold, and mouse
// reporting with tree membership.
#include "DynamicWidgetTestSupport.h"

#include "engine/content/AnimationDefinition.h"
#include "engine/content/ContentTables.h"
#include "engine/widgets/AnimationWidget.h"
#include "graphics/Graphics.h"
#include "graphics/ShaderEffect.h"
#include "tests/graphics/RenderFixture.h"
#include "widgets/RemovalListener.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace dynamictest;
using controlstest::EventLog;
using rendertest::Argb;

namespace {

constexpr float kPi = 3.14159265f;

std::vector<uint32_t> Fill(int w, int h, uint32_t argb) { return std::vector<uint32_t>(static_cast<size_t>(w) * h, argb); }

::testing::AssertionResult Near(uint32_t actual, uint32_t expected)
{
    return rendertest::NearPixel(actual, expected, 2);
}

// ---- The transform ----

TEST_F(DynamicWidgetTest, TransformComposesShearCentreScaleAndTurnInOrder)
{
    DynamicWidget w(0, 0, NewImage(40, 20, 0xFFFFFFFF), 1);
    EXPECT_EQ(w.GetTransform().GetMatrix(), Matrix4());
    EXPECT_EQ(w.hasTransform, 0);

    w.Shear(0.2f, 0.1f, 3, 4, 0, 0, 1);
    w.SetCenter(10, 5, 2); // offset (10, 5, -2) from the middle
    w.SetScale(1.5f, 0.5f);
    w.Flip(false);
    w.Rotate(30, 0, 0);
    w.SetRotationAxis(0, 0, 2);

    Matrix4 expected; // each builder acts after what the matrix already does
    expected.m[1] = 0.2f;
    expected.m[3] = -0.2f * 4;
    expected.m[4] = 0.1f;
    expected.m[7] = -0.1f * 3;
    expected.Translate(10, 5, -2);
    expected.Scale(-1.5f, 0.5f, 1);
    expected.RotateAxisDegrees(30, 0, 0, 1);
    expected.Translate(-10, -5, 2);
    const Matrix4& m = w.GetTransform().GetMatrix();
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(m.m[i], expected.m[i], 1e-5f) << i;
    }
    EXPECT_EQ(w.hasTransform, 1);
    EXPECT_EQ(w.transformDirty, 0);

    // A centre at the top-left corner keeps that corner in place while scaling.
    DynamicWidget corner(0, 0, NewImage(40, 20, 0xFFFFFFFF), 1);
    corner.SetCenter(0, 0, 0);
    corner.SetScale(3, 3);
    const float in[3] = {-20, -10, 0};
    float out[3];
    Matrix4::TransformPoint3(out, corner.GetTransform().GetMatrix(), in);
    EXPECT_NEAR(out[0], -20.0f, 1e-4f);
    EXPECT_NEAR(out[1], -10.0f, 1e-4f);

    // A horizontal shear about the bottom edge (its offset half the height below the middle)
    // leaves that edge in place and slants the top.
    DynamicWidget sheared(0, 0, NewImage(40, 20, 0xFFFFFFFF), 1);
    sheared.Shear(0.3f, kKeepValue, 0, 10, 0, 0, 1);
    const float bottom[3] = {-20, 10, 0};
    const float top[3] = {-20, -10, 0};
    Matrix4::TransformPoint3(out, sheared.GetTransform().GetMatrix(), bottom);
    EXPECT_NEAR(out[0], -20.0f, 1e-5f);
    Matrix4::TransformPoint3(out, sheared.GetTransform().GetMatrix(), top);
    EXPECT_NEAR(out[0], -26.0f, 1e-5f);
    EXPECT_NEAR(out[1], -10.0f, 1e-5f);

    // A zero axis (a script's "rotation-axis" without attributes) turns nothing.
    DynamicWidget axisless(0, 0, NewImage(40, 20, 0xFFFFFFFF), 1);
    axisless.SetRotationAxis(0, 0, 0);
    axisless.Rotate(45, 0, 0);
    EXPECT_EQ(axisless.GetTransform().GetMatrix(), Matrix4());
    EXPECT_TRUE(axisless.HitTest(20, 10));
}

// ---- Hit tests, mappings and mouse reporting ----

// A 10 x 10 picture: the left half at alpha 128, the right half opaque.
Image* HalfImage(std::vector<std::unique_ptr<Image>>& images)
{
    std::vector<uint32_t> pixels(100);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            pixels[static_cast<size_t>(y) * 10 + x] = x < 5 ? 0x80808080 : 0xFFFFFFFF;
    images.push_back(std::make_unique<Image>());
    images.back()->SetBits(pixels.data(), 10, 10, false);
    return images.back().get();
}

TEST_F(DynamicWidgetTest, PixelHitTestAgainstTheThreshold)
{
    gIntConstants.Set(L"opacity_threshold", 128);
    app->loaded = 1;
    Image* half = HalfImage(images);
    Image* sheet = Sheet(2, 1, 10, 10, 0xFFFFFFFF);
    struct Case {
        const char* name;
        Image* image;
        int frame;
        float x, y;
        bool hit;
    } cases[] = {
        {"alpha at the threshold", half, 0, 2, 5, false},
        {"alpha above it", half, 0, 7, 5, true},
        {"fractions truncate", half, 0, 9.9f, 9.9f, true},
        {"left of the picture", half, 0, -0.5f, 5, false},
        {"right of the picture", half, 0, 10, 5, false},
        {"the second cel", sheet, 1, 9, 9, true},
        {"a cel outside the picture", sheet, 2, 5, 5, false},
        {"a negative cel", sheet, -1, 5, 5, false},
        {"no image: the box", nullptr, 0, 0, 0, false}, // a widget without image is 0 by 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DynamicWidget w(0, 0, c.image, 1);
        w.frame = c.frame;
        EXPECT_EQ(w.HitTest(c.x, c.y), c.hit);
    }
    DynamicWidget box(0, 0, nullptr, 1);
    box.Resize(0, 0, 10, 10);
    EXPECT_TRUE(box.HitTest(9, 9));
    EXPECT_FALSE(box.HitTest(10, 9));
}

TEST_F(DynamicWidgetTest, TheThresholdIsKeptOnlyOnceLoadingIsDone)
{
    DynamicWidget w(0, 0, HalfImage(images), 1);
    app->loaded = 0;
    gIntConstants.Set(L"opacity_threshold", 200);
    EXPECT_FALSE(w.HitTest(2, 2));
    gIntConstants.Set(L"opacity_threshold", 100); // still loading: read again
    EXPECT_TRUE(w.HitTest(2, 2));
    app->loaded = 1;
    EXPECT_TRUE(w.HitTest(2, 2));
    gIntConstants.Set(L"opacity_threshold", 200); // loaded: the value is kept
    EXPECT_TRUE(w.HitTest(2, 2));
}

TEST_F(DynamicWidgetTest, HitTestsGoThroughTheInverseTransform)
{
    Image* bar = NewImage(20, 10, 0xFFFFFFFF); // middle (10, 5)
    Image* sheet = Sheet(1, 2, 20, 10, 0xFFFFFFFF);
    struct Case {
        const char* name;
        std::function<void(DynamicWidget&)> set;
        float x, y;
        bool hit;
    } cases[] = {
        {"turned a quarter: above the box, inside the turned bar", [](DynamicWidget& w) { w.Rotate(90, 0, 0); }, 10, -3, true},
        {"turned a quarter: inside the box, outside the turned bar", [](DynamicWidget& w) { w.Rotate(90, 0, 0); }, 2, 5, false},
        {"doubled: left of the box, inside the scaled bar", [](DynamicWidget& w) { w.SetScale(2, 2); }, -8, 5, true},
        {"doubled: beyond the scaled bar", [](DynamicWidget& w) { w.SetScale(2, 2); }, -11, 5, false},
        {"mirrored", [](DynamicWidget& w) { w.Flip(false); }, 3, 5, true},
        {"scaled to nothing", [](DynamicWidget& w) { w.SetScale(0, 1); }, 10, 5, false},
        {"edge-on, turned about an in-plane axis",
         [](DynamicWidget& w) {
             w.SetRotationAxis(1, 0, 0);
             w.Rotate(90, 0, 0);
         },
         10, 5, false},
        {"a clip leaves the point out",
         [](DynamicWidget& w) { w.SetClipRect(kKeepValueInt, kKeepValueInt, 8, kKeepValueInt, false); }, 9, 5,
         false},
        {"inside the clip", [](DynamicWidget& w) { w.SetClipRect(kKeepValueInt, kKeepValueInt, 8, kKeepValueInt, false); }, 7, 5, true},
        {"with a mask frame outside the mask",
         [sheet](DynamicWidget& w) {
             w.mask = sheet;
             w.SetMaskFrame(2);
         },
         10, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DynamicWidget w(0, 0, bar, 1);
        c.set(w);
        EXPECT_EQ(w.HitTest(c.x, c.y), c.hit);
    }
}

TEST_F(DynamicWidgetTest, ContainsAndMappings)
{
    DynamicWidget w(100, 50, NewImage(20, 10, 0xFFFFFFFF), 1);
    EXPECT_FALSE(w.Contains(-4, -9));
    w.Rotate(45, 0, 0); // a square of side 30 around the middle (110, 55)
    EXPECT_TRUE(w.Contains(-4, -9));
    EXPECT_FALSE(w.Contains(-6, -9));
    w.Rotate(-45, 0, 0);
    w.SetScale(0.5f, 0.5f); // (105, 52) to (115, 57)
    EXPECT_FALSE(w.Contains(4, 2));
    EXPECT_TRUE(w.Contains(5, 2));

    // Plain offsets carry the displacement.
    w.Bob(0, 6, 40, 2, 20 * kPi, false, -1); // a timer at the top of the swing
    const FPoint up = w.ToParentCoords(1, 1);
    EXPECT_NEAR(up.x, 101.0f, 1e-4f);
    EXPECT_NEAR(up.y, 57.0f, 1e-4f);
    const FPoint down = w.ToLocalCoords(101, 57);
    EXPECT_NEAR(down.x, 1.0f, 1e-4f);
    EXPECT_NEAR(down.y, 1.0f, 1e-4f);

    // With the transform carried to the children, the mappings go through it.
    DynamicWidget r(100, 50, NewImage(20, 10, 0xFFFFFFFF), 1);
    r.SetRecursiveTransform(true);
    r.SetScale(2, 2);
    const FPoint corner = r.ToParentCoords(0, 0);
    EXPECT_NEAR(corner.x, 90.0f, 1e-4f);
    EXPECT_NEAR(corner.y, 45.0f, 1e-4f);
    const FPoint back = r.ToLocalCoords(90, 45);
    EXPECT_NEAR(back.x, 0.0f, 1e-4f);
    EXPECT_NEAR(back.y, 0.0f, 1e-4f);
    r.SetScale(0, 0); // nothing maps back onto a flattened picture
    const FPoint nowhere = r.ToLocalCoords(110, 55);
    EXPECT_FALSE(r.HitTest(nowhere.x, nowhere.y));
    EXPECT_TRUE(std::isfinite(nowhere.x));
}

TEST_F(DynamicWidgetTest, MouseEventsReachTheListenerWithTheWidgetsId)
{
    controlstest::RecordingButtonListener listener(&log);
    DynamicWidget* w = Add(10, 10, NewImage(20, 20, 0xFFFFFFFF));
    w->mouseVisible = 1;
    w->buttonListener = &listener;
    const std::string id = std::to_string(w->serial);
    manager->MouseMove(15, 16);
    manager->MouseDown(15, 16, 1);
    manager->MouseUp(15, 16, 1);
    manager->MouseDown(15, 16, -2);
    manager->hasAppFocus = 0; // no click while the window is in the background
    manager->MouseUp(15, 16, -2);
    manager->hasAppFocus = 1;
    manager->MouseMove(150, 80);
    EXPECT_EQ(Only("button:"), (EventLog{"button:Enter " + id, "button:Move " + id + " 5,6",
                                         "button:PressClicks " + id + " n1", "button:Click " + id,
                                         "button:PressClicks " + id + " n-2", "button:Leave " + id}));
}

// A container that listens to the widgets added to it and hears of their removal.
class ListeningPanel : public Widget, public controlstest::RecordingButtonListener, public RemovalListener {
public:
    explicit ListeningPanel(EventLog* eventLog) : RecordingButtonListener(eventLog, "panel") {}
    void OnWidgetRemoved(int serial) override { log->push_back("removed " + std::to_string(serial)); }
};

TEST_F(DynamicWidgetTest, AdoptsAListeningParentAndReportsItsRemoval)
{
    ListeningPanel panel(&log);
    panel.deleteWhenRemoved = 0;
    manager->AddWidget(&panel);
    auto* w = new DynamicWidget(0, 0, nullptr, 1);
    panel.AddWidget(w);
    EXPECT_EQ(w->buttonListener, static_cast<ButtonListener*>(&panel));
    panel.AttachWidget(w);
    panel.RemoveWidget(w);
    EXPECT_EQ(Take(), (EventLog{"removed " + std::to_string(w->serial)}));
    EXPECT_EQ(w->buttonListener, nullptr);
    EXPECT_TRUE(panel.removalWidgets.empty());

    // A listener it already has is kept.
    controlstest::RecordingButtonListener own(&log);
    w->buttonListener = &own;
    panel.AddWidget(w);
    EXPECT_EQ(w->buttonListener, &own);
    manager->RemoveWidget(&panel);
    panel.RemoveWidget(w);
}

TEST_F(DynamicWidgetTest, ARestingWidgetRedrawsEveryFrameOnlyWithAShader)
{
    ShaderEffect effect("", "");
    DynamicWidget* w = Add(0, 0, nullptr);
    Frames(w, 1);
    manager->dirty = 0;
    Frames(w, 1);
    EXPECT_EQ(manager->dirty, 0);
    w->shader = &effect;
    Frames(w, 1);
    EXPECT_EQ(manager->dirty, 1);
    w->shader = nullptr;
}

// ---- Pixels from the software device ----

class DynamicDrawTest : public rendertest::RenderTest {
protected:
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 100;

    void SetUp() override
    {
        RenderTest::SetUp();
        app->width = kWidth;
        app->height = kHeight;
        ASSERT_EQ(InitWindowed(kWidth, kHeight), RESULT_OK);
        screen = d3d->screenImage;
    }
    void TearDown() override
    {
        Graphics::ClearLayerPool();
        RenderTest::TearDown();
    }

    // Premultiplied, as the content's pictures are.
    Image* Solid(int w, int h, uint32_t argb) { return NewImage(w, h, Fill(w, h, argb), true); }

    // The widget's subtree drawn on a screen of one colour, as the tree draws a child.
    std::vector<uint32_t> Render(DynamicWidget* w, uint32_t background)
    {
        FillScreen(background);
        {
            Graphics g(screen);
            ModalFlags mf;
            mf.flagsBelowModal = WIDGETFLAGS_UPDATE | WIDGETFLAGS_DRAW;
            g.Translate(w->x, w->y);
            w->DrawTree(&mf, &g);
        }
        return ReadScreen();
    }
    uint32_t At(const std::vector<uint32_t>& s, int x, int y) const
    {
        return s[static_cast<size_t>(y) * static_cast<size_t>(screen->width) + static_cast<size_t>(x)];
    }

    Image* screen = nullptr;
};

TEST_F(DynamicDrawTest, OpacityAboveOneAddsPasses)
{
    Image* grey = Solid(10, 10, Argb(255, 40, 40, 40));
    const uint32_t background = Argb(255, 100, 100, 100);
    struct Case {
        const char* name;
        float opacity, alpha;
        int expected;
    } cases[] = {
        {"half: normal blending at half strength", 0.5f, 1, 20 + 50},
        {"whole", 1, 1, 40},
        {"1.5: normal, then additive at half", 1.5f, 1, 40 + 20},
        {"2.5: normal, additive, additive at half", 2.5f, 1, 40 + 40 + 20},
        {"alpha 0: purely additive", 1, 0, 100 + 40},
        {"huge: saturated in a bounded number of passes", 1e6f, 1, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DynamicWidget w(20, 20, grey, c.opacity);
        w.alpha = c.alpha;
        const std::vector<uint32_t> s = Render(&w, background);
        const uint32_t v = static_cast<uint32_t>(c.expected);
        EXPECT_TRUE(Near(At(s, 25, 25), Argb(255, v, v, v)));
        EXPECT_EQ(At(s, 31, 25), background);
    }

    DynamicWidget none(20, 20, grey, 0);
    EXPECT_EQ(At(Render(&none, background), 25, 25), background);
}

TEST_F(DynamicDrawTest, TheMaskedDrawMultipliesByTheMaskAndIgnoresTheTransform)
{
    Image* red = Solid(10, 10, Argb(255, 255, 0, 0));
    std::vector<uint32_t> maskPixels(200);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            maskPixels[static_cast<size_t>(y) * 20 + x] = x < 10 ? Argb(255, 0, 0, 0) : Argb(255, 128, 128, 128);
    Image* mask = NewImage(20, 10, maskPixels, true);
    mask->numCols = 2;
    const uint32_t background = Argb(255, 0, 0, 255);
    struct Case {
        const char* name;
        int maskFrame;
        bool useRect;
        uint32_t inside;
    } cases[] = {
        {"mask cel 1: half the red", 1, false, Argb(255, 128, 0, 0)},
        {"mask cel 0: black", 0, false, Argb(255, 0, 0, 0)},
        {"a fixed rectangle over cel 1", 0, true, Argb(255, 128, 0, 0)},
        {"a mask cel outside the mask draws nothing", 2, false, background},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DynamicWidget w(20, 20, red, 1);
        w.mask = mask;
        w.SetMaskFrame(c.maskFrame);
        w.useMaskRect = c.useRect;
        w.maskRect = FRect(10, 0, 10, 10);
        w.SetScale(3, 3);
        w.Rotate(45, 0, 0);
        const std::vector<uint32_t> s = Render(&w, background);
        EXPECT_TRUE(Near(At(s, 21, 21), c.inside));
        EXPECT_TRUE(Near(At(s, 29, 29), c.inside));
        EXPECT_EQ(At(s, 31, 25), background); // unscaled, unturned
        EXPECT_EQ(At(s, 19, 25), background);
    }
}

TEST_F(DynamicDrawTest, TransformedClippedAndOutOfRangeDraws)
{
    const uint32_t white = Argb(255, 255, 255, 255);
    const uint32_t black = Argb(255, 0, 0, 0);
    Image* bar = Solid(20, 10, white); // at (50, 40): middle (60, 45)
    Image* sheet = Solid(40, 10, white);
    sheet->numCols = 2;
    struct Probe {
        int x, y;
        bool drawn;
    };
    struct Case {
        const char* name;
        Image* image;
        std::function<void(DynamicWidget&)> set;
        std::vector<Probe> probes;
    } cases[] = {
        {"plain", bar, [](DynamicWidget&) {}, {{50, 40, true}, {69, 49, true}, {70, 45, false}, {60, 38, false}}},
        {"turned a quarter about the middle", bar, [](DynamicWidget& w) { w.Rotate(90, 0, 0); },
         {{57, 37, true}, {62, 53, true}, {52, 45, false}, {67, 45, false}}},
        {"doubled about the middle", bar, [](DynamicWidget& w) { w.SetScale(2, 2); },
         {{41, 36, true}, {78, 54, true}, {39, 45, false}, {60, 34, false}}},
        {"a relative clip", bar,
         [](DynamicWidget& w) { w.SetClipRect(55, kKeepValueInt, 60, kKeepValueInt, true); },
         {{55, 45, true}, {59, 45, true}, {54, 45, false}, {60, 45, false}}},
        {"an absolute clip", bar,
         [](DynamicWidget& w) { w.SetClipRect(kKeepValueInt, 43, kKeepValueInt, 47, false); },
         {{60, 43, true}, {60, 46, true}, {60, 42, false}, {60, 47, false}}},
        {"cel 1 of 2", sheet, [](DynamicWidget& w) { w.SetFrame(1); }, {{55, 45, true}}},
        {"a cel outside the picture", sheet, [](DynamicWidget& w) { w.SetFrame(2); }, {{55, 45, false}}},
        {"bobbing carries the picture", bar, [](DynamicWidget& w) { w.Bob(0, 5, 40, 2, 20 * kPi, false, -1); },
         {{60, 45, true}, {60, 44, false}, {60, 54, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DynamicWidget w(50, 40, c.image, 1);
        c.set(w);
        const std::vector<uint32_t> s = Render(&w, black);
        for (const Probe& p : c.probes) {
            SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
            EXPECT_EQ(At(s, p.x, p.y), p.drawn ? white : black);
        }
    }
}

TEST_F(DynamicDrawTest, HitsMatchWhatATurnedPictureShows)
{
    DynamicWidget w(50, 40, Solid(20, 10, Argb(255, 255, 255, 255)), 1);
    w.SetRotationAxis(0, 1, 0);
    w.Rotate(60, 0, 0); // seen foreshortened to half its width
    const std::vector<uint32_t> s = Render(&w, Argb(255, 0, 0, 0));
    int drawn = 0, mismatches = 0;
    for (int x = 30; x < 90; ++x) {
        // More than half covered; the edge pixels are blended by the sampling.
        const bool shown = ((At(s, x, 45) >> 16) & 0xFF) > 127;
        drawn += shown;
        mismatches += shown != w.HitTest(static_cast<float>(x) + 0.5f - 50, 5.5f);
    }
    // The device draws a turn in perspective about the screen's middle while the hit test maps
    // back flat, so the edge pixels may differ; a mapping that mixed in the depth would miss by
    // half the picture.
    EXPECT_GE(drawn, 10);
    EXPECT_LE(drawn, 12);
    EXPECT_LE(mismatches, 2);
}

TEST_F(DynamicDrawTest, RecursiveColourAndTransformReachTheChildren)
{
    const uint32_t black = Argb(255, 0, 0, 0);
    const uint32_t red = Argb(255, 255, 0, 0);
    Image* redImage = Solid(4, 4, red);

    // A tint above 1 is clamped per channel, not spilled into the neighbouring channels.
    DynamicWidget parent(20, 20, nullptr, 1.5f);
    parent.SetRecursiveColor(true);
    DynamicWidget child(0, 0, redImage, 1);
    child.deleteWhenRemoved = 0;
    parent.AddWidget(&child);
    std::vector<uint32_t> s = Render(&parent, black);
    EXPECT_EQ(At(s, 21, 21), red);
    parent.opacity = 0.5f;
    s = Render(&parent, black);
    EXPECT_TRUE(Near(At(s, 21, 21), Argb(255, 128, 0, 0)));
    parent.RemoveWidget(&child);

    // The children turn and scale with the widget, about its middle.
    DynamicWidget scaled(50, 30, Solid(20, 20, Argb(255, 0, 0, 255)), 1);
    scaled.SetRecursiveTransform(true);
    scaled.SetScale(2, 2); // the picture covers (40, 20) to (80, 60)
    scaled.AddWidget(&child); // its corner (50, 30) goes to (40, 20), its size to 8 x 8
    s = Render(&scaled, black);
    // (The device scales about pixel centres, which moves the scaled edges half a pixel.)
    EXPECT_EQ(At(s, 41, 21), red);
    EXPECT_EQ(At(s, 45, 26), red);
    EXPECT_EQ(At(s, 48, 29), Argb(255, 0, 0, 255));
    EXPECT_EQ(At(s, 37, 21), black);
    scaled.RemoveWidget(&child);
}

// A script's "add-rect": straight colour over the screen, exactly its size at its place.
TEST_F(DynamicDrawTest, ScriptRectangleBlendsItsStraightColour)
{
    AnimationStatement rect;
    rect.command = L"add-rect";
    rect.attributes = {{L"id", L"r"},     {L"x", L"20"},     {L"y", L"10"},
                       {L"width", L"10"}, {L"height", L"5"}, {L"red", L"1"}, {L"alpha", L"0.5"}};
    gAnimationDefinitions[L"rect"].statements.push_back(rect);
    DynamicWidget* made = nullptr;
    {
        AnimationWidget host(L"rect", 0, 0, false);
        host.Execute(false);
        ASSERT_EQ(host.objectsByName.count(L"r"), 1u);
        // Deleted here, while the device its image lives on is still there.
        made = host.objectsByName.at(L"r");
        made->deleteWhenRemoved = 0;
        const uint32_t black = Argb(255, 0, 0, 0);
        const std::vector<uint32_t> s = Render(&host, black);
        EXPECT_TRUE(Near(At(s, 20, 10), Argb(255, 127, 0, 0)));
        EXPECT_TRUE(Near(At(s, 29, 14), Argb(255, 127, 0, 0)));
        EXPECT_EQ(At(s, 19, 10), black);
        EXPECT_EQ(At(s, 30, 10), black);
        EXPECT_EQ(At(s, 20, 15), black);
    }
    EXPECT_EQ(made->parent, nullptr); // the script's stop removed it
    delete made;
    gAnimationDefinitions.Clear();
}

} // namespace
