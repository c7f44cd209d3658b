// The push button: fades, listener calls through the manager, images and label placement per
// state, state fonts, pixel hit tests, adoption of a listening parent and removal.
#include "ControlsTestSupport.h"
#include "TestFont.h"

#include "engine/content/ContentTables.h"
#include "tests/graphics/RecordingImage.h"
#include "widgets/ButtonWidget.h"
#include "widgets/PassiveWidget.h"
#include "widgets/RemovalListener.h"

#include <map>

using namespace controlstest;

namespace {

constexpr uint32_t kOpaqueRed = 0xFFFF0000;
constexpr int kHighlightSound = 7;
constexpr int kPressSound = 8;

class ButtonTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        // The kept pixel-hit threshold is the process's; each test reads it afresh.
        ForgetOpacityThreshold();
        // These constants and sounds are set before any button is built, since a button takes its
        // fade steps and sound numbers from them when it is made.
        gRealConstants.Set(L"button_fade_in", 0.25f);
        gRealConstants.Set(L"button_fade_out", 0.5f);
        gSounds.Set(L"Highlight", kHighlightSound);
        gSounds.Set(L"Button", kPressSound);
        normal = NewImage(40, 20, kOpaqueRed);
        over = NewImage(40, 20, kOpaqueRed);
        down = NewImage(40, 20, kOpaqueRed);
        disabledLook = NewImage(40, 20, kOpaqueRed);
        // The four images have identical pixels, so the tests tell them apart by address through
        // this map.
        names = {{normal, "normal"}, {over, "over"}, {down, "down"}, {disabledLook, "disabled"}};
    }

    void TearDown() override
    {
        // The threshold is forgotten again after the test, so that a value kept here cannot reach
        // tests of another fixture in the same process.
        ControlsTest::TearDown();
        ForgetOpacityThreshold();
    }

    // A 40 x 20 button at (0, 0) in the manager, reporting to the listener.
    ButtonWidget* AddButton(ButtonListener* listener)
    {
        auto* b = new ButtonWidget(listener);
        // The position is the centre of the top edge: 20 - 40 / 2 puts the left edge at 0. Note
        // the order of the images, where down comes before over.
        b->Setup(normal, L"", 20, 0, down, over, disabledLook);
        // Assigned after Setup, so that the listener holds whatever Setup leaves in the field.
        b->listener = listener;
        manager->AddWidget(b);
        return b;
    }

    // The image draws a Graphics sent to the destination: "name x,y", with " a<alpha>" when
    // the draw was tinted.
    std::vector<std::string> Draws(const graphicstest::RecordingImage& target)
    {
        std::vector<std::string> out;
        for (const auto& c : target.calls) {
            auto it = names.find(c.src);
            // A source that is not one of the four images, such as the offscreen layer, is listed
            // by the name of the draw call instead, for example "DrawAt 0,0".
            std::string what = it != names.end() ? it->second : c.op;
            what += " " + std::to_string(static_cast<int>(c.x)) + "," + std::to_string(static_cast<int>(c.y));
            if (c.colour.alpha != 255)
                what += " a" + std::to_string(c.colour.alpha);
            out.push_back(what);
        }
        return out;
    }

    std::vector<std::string> DrawButton(ButtonWidget* b)
    {
        // A fresh target for each call keeps draws of earlier calls out of the result.
        graphicstest::RecordingImage target(200, 100);
        Graphics g(&target);
        b->Draw(&g);
        return Draws(target);
    }

    Image* normal = nullptr;
    Image* over = nullptr;
    Image* down = nullptr;
    Image* disabledLook = nullptr;
    std::map<const ImageInterface*, std::string> names;
    // Outlive the buttons, which the manager's teardown still tells of leaving.
    RecordingButtonListener listener{&log};
    // Separate prefixes in the one log let the overlap test tell which of two stacked buttons was
    // told.
    RecordingButtonListener behindListener{&log, "behind"};
    RecordingButtonListener frontListener{&log, "front"};
};

TEST_F(ButtonTest, OverFadeFollowsTheStepsPerUpdate)
{
    // E enter, L leave, U update, D press, d drag off while pressed, R release.
    struct Case {
        const char* name;
        float fadeIn, fadeOut;
        double initialFade;
        const char* steps;
        std::vector<double> fades; // after each step
    };
    // Entering and leaving do not step the fade; updates do, within 0 to 1. In the first case five
    // updates give 0.25, 0.5, 0.75, 1 and 1, leaving keeps 1, and the next updates give 0.5, 0 and
    // 0. A step of 0 acts at once on entering or leaving. The values are exact in binary, so they
    // can be compared for equality.
    const Case cases[] = {
        {"full strength on the fourth step in, two steps out", 0.25f, 0.5f, 0, "EUUUUULUUU",
         {0, 0.25, 0.5, 0.75, 1, 1, 1, 0.5, 0, 0}},
        {"no fade-in step resets a fade on entering", 0, 0.25f, 0.5, "EUU", {0, 0, 0}},
        {"no fade-out step drops the fade on leaving", 0.5f, 0, 0, "EUULU", {0, 0.5, 1, 0, 0}},
        {"pressed and dragged off the fade holds until released", 0.5f, 0.5f, 0, "EUDdUURU",
         {0, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The steps must be set before AddButton, because the button copies them when it is made.
        gRealConstants.Set(L"button_fade_in", c.fadeIn);
        gRealConstants.Set(L"button_fade_out", c.fadeOut);
        ButtonWidget* b = AddButton(nullptr);
        b->overFade = c.initialFade;
        std::vector<double> seen;
        for (const char* s = c.steps; *s; ++s) {
            switch (*s) {
            case 'E': manager->MouseMove(5, 5); break;
            case 'L':
            // Both letters make the same move; they differ only in whether the button is held at
            // that point. R likewise releases at a place away from the button.
            case 'd': manager->MouseMove(150, 80); break;
            case 'U': manager->UpdateTick(); break;
            case 'D': manager->MouseDown(5, 5, 1); break;
            case 'R': manager->MouseUp(150, 80, 1); break;
            }
            seen.push_back(b->overFade);
        }
        EXPECT_EQ(seen, c.fades);
        // Moving off before the removal makes the next case start with the mouse outside, so that
        // its E is a real entry.
        manager->MouseMove(150, 80);
        b->RemoveFromParent();
    }
}

TEST_F(ButtonTest, WithoutAFadeInTheOverImageShowsAtOnce)
{
    gRealConstants.Set(L"button_fade_in", 0);
    ButtonWidget* b = AddButton(nullptr);
    manager->MouseMove(5, 5);
    // No update has run, so the over image does not wait for a tick, and the single untinted entry
    // shows that no blend took place.
    EXPECT_EQ(DrawButton(b), (std::vector<std::string>{"over 0,0"}));
}

TEST_F(ButtonTest, PressDragOffAndReleaseGivesAPressButNoClick)
{
    ButtonWidget* b = AddButton(&listener);
    const std::string id = std::to_string(b->serial);

    manager->MouseMove(5, 5);
    manager->MouseDown(5, 5, 1);
    manager->UpdateTick();
    manager->MouseMove(150, 80); // dragged off: no held report while away
    manager->UpdateTick();
    manager->MouseMove(6, 6); // and back
    manager->UpdateTick();
    manager->MouseMove(150, 80);
    manager->MouseUp(150, 80, 1);
    manager->UpdateTick();
    // Each sound comes before its listener call. Held is reported by an update only while the
    // mouse is over the pressed button, so the update after dragging off adds nothing. Coming back
    // while pressed repeats the sound and Enter but gives no Move. The release outside gives no
    // Click and ends the Held reports.
    const EventLog want{"app:Sound 7",      "button:Enter " + id, "button:Move " + id + " 5,5",
                        "app:Sound 8",      "button:PressClicks " + id + " n1", "button:Held " + id,
                        "button:Leave " + id, "app:Sound 7",       "button:Enter " + id,
                        "button:Held " + id,  "button:Leave " + id};
    EXPECT_EQ(Take(), want);

    // Released over the button: a click, but not while the application has lost the focus.
    manager->MouseMove(5, 5);
    manager->MouseDown(5, 5, 1);
    manager->MouseUp(5, 5, 1);
    EXPECT_EQ(Only("button:Click"), (EventLog{"button:Click " + id}));
    manager->MouseDown(5, 5, 1);
    // The focus is lost between press and release, so the press was a normal one and only the
    // click is withheld.
    manager->hasAppFocus = 0;
    manager->MouseUp(5, 5, 1);
    // Only empties the log as it filters; otherwise the click found above would turn up here
    // again.
    EXPECT_EQ(Only("button:Click"), EventLog{});
}

TEST_F(ButtonTest, DoubleClicksAreCountedAndOtherButtonsReportNothing)
{
    ButtonWidget* b = AddButton(&listener);
    const std::string id = std::to_string(b->serial);
    manager->MouseMove(5, 5);
    // Drops the events of entering, so that the lists below hold clicks alone.
    Take();

    manager->MouseDown(5, 5, 1);
    manager->MouseUp(5, 5, 1);
    manager->MouseDown(5, 5, 2);
    manager->MouseUp(5, 5, 2);
    // The second press carries count 2, but each release still gives a Click of its own: a double
    // click is two clicks to the listener.
    EXPECT_EQ(Only("button:"), (EventLog{"button:PressClicks " + id + " n1", "button:Click " + id,
                                         "button:PressClicks " + id + " n2", "button:Click " + id}));

    // The update between press and release would report Held if one of these codes had put the
    // button into its pressed state.
    for (int code : {-1, -2, 0}) { // right, right double, middle
        SCOPED_TRACE(code);
        manager->MouseDown(5, 5, code);
        EXPECT_FALSE(b->isDown);
        EXPECT_FALSE(b->IsButtonDown());
        manager->UpdateTick();
        manager->MouseUp(5, 5, code);
        EXPECT_EQ(Take(), EventLog{});
    }
}

TEST_F(ButtonTest, SoundsPlayOnlyForAnEnabledButtonThatWantsThem)
{
    ButtonWidget* b = AddButton(nullptr);
    // The handlers are called directly so that the manager cannot filter events for the disabled
    // button. Of the three rounds (enabled, disabled, enabled with sounds off) only the first may
    // play its two sounds.
    b->OnMouseEnter();
    b->OnMouseButtonDown(1, 1, 0, 1);
    b->disabled = 1;
    b->OnMouseEnter();
    b->OnMouseButtonDown(1, 1, 0, 1);
    b->disabled = 0;
    b->playSounds = 0;
    b->OnMouseEnter();
    b->OnMouseButtonDown(1, 1, 0, 1);
    EXPECT_EQ(Only("app:"), (EventLog{"app:Sound 7", "app:Sound 8"}));
}

TEST_F(ButtonTest, TheImageDrawnFollowsTheState)
{
    struct Case {
        const char* name;
        bool withOver, withDown, withDisabled;
        bool isOver, isDown, isDisabled;
        double fade;
        int pressOffset;
        std::vector<std::string> draws;
    };
    // The fades are 0 or 1 here because values between them blend two images in a layer. Pressed
    // means down and over together; down alone draws as unpressed. The press offset stands in for
    // a missing down image: with one the draw stays at 0,0, without one the over or normal image
    // moves by the offset. Disabled overrules pressed.
    const Case cases[] = {
        {"idle", true, true, true, false, false, false, 0, 1, {"normal 0,0"}},
        {"over without fade", true, true, true, true, false, false, 0, 1, {"over 0,0"}},
        {"over at full fade", true, true, true, true, false, false, 1, 1, {"over 0,0"}},
        {"faded out after leaving", true, true, true, false, false, false, 1, 1, {"over 0,0"}},
        {"pressed", true, true, true, true, true, false, 0, 1, {"down 0,0"}},
        {"pressed without down image", true, false, true, true, true, false, 1, 1, {"over 1,1"}},
        {"pressed without down image, no fade", true, false, true, true, true, false, 0, 1, {"over 1,1"}},
        {"pressed with the normal image only", false, false, false, true, true, false, 0, 1, {"normal 1,1"}},
        {"pressed, wider offset", false, false, false, true, true, false, 0, 3, {"normal 3,3"}},
        {"held but dragged off", true, true, true, false, true, false, 0, 1, {"over 0,0"}},
        {"disabled", true, true, true, false, false, true, 0, 1, {"disabled 0,0"}},
        {"disabled while held over is not pressed", true, true, true, true, true, true, 0, 1, {"disabled 0,0"}},
        {"disabled without disabled image", true, true, false, false, false, true, 0, 1, {"normal 0,0"}},
        {"disabled without disabled image, over", true, true, false, true, false, true, 0, 1, {"over 0,0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ButtonWidget b(nullptr);
        b.Setup(normal, L"", 20, 0, c.withDown ? down : nullptr, c.withOver ? over : nullptr,
                c.withDisabled ? disabledLook : nullptr);
        // The state is written straight into the fields, which also allows pairs such as a fade of
        // 1 with the mouse away.
        b.isOver = c.isOver;
        b.isDown = c.isDown;
        b.disabled = c.isDisabled;
        b.overFade = c.fade;
        b.imagePressOffset = c.pressOffset;
        EXPECT_EQ(DrawButton(&b), c.draws);
    }
}

// Takes the place of the pooled offscreen layer, so the draws into it can be seen.
class LayerRecorder : public Image {
public:
    std::vector<std::string>* out;
    const std::map<const ImageInterface*, std::string>* names;
    LayerRecorder(std::vector<std::string>* drawLog, const std::map<const ImageInterface*, std::string>* imageNames)
        : out(drawLog), names(imageNames)
    {
        // The same size as the target that the button is drawn on.
        width = 200;
        height = 100;
    }
    void ClearRect(const Rect*) override { out->push_back("clear"); }
    void DrawClipped(ImageInterface* src, float x, float y, const FRect*, const FRect*, const Color* colour,
                     const DrawState*) override
    {
        // An image missing from the map makes at() throw, and the colour is read without a check,
        // so this recorder serves only tinted draws of the named images.
        out->push_back(names->at(src) + " " + std::to_string(static_cast<int>(x)) + "," +
                       std::to_string(static_cast<int>(y)) + " a" + std::to_string(colour->alpha));
    }
};

TEST_F(ButtonTest, CrossFadeBlendsNormalAndOverImagesInALayer)
{
    struct Case {
        const char* name;
        bool pressed, withNormal;
        double fade;
        std::vector<std::string> layer;  // draws into the layer
        std::vector<std::string> target; // draws onto the target
    };
    // The over image gets fade * 255 and the normal image (1 - fade) * 255, both cut to whole
    // numbers: 0.25 gives 63 and 191, 0.5 gives 127 for each. The finished layer goes to the
    // target in one draw. While pressed, only the over image inside the layer shifts.
    const Case cases[] = {
        {"a quarter in", false, true, 0.25, {"clear", "normal 0,0 a191", "over 0,0 a63"}, {"DrawAt 0,0"}},
        {"pressed: the over image shifts", true, true, 0.5, {"clear", "normal 0,0 a127", "over 1,1 a127"},
         {"DrawAt 0,0"}},
        {"no normal image: the over image fades in alone", false, false, 0.5, {"clear", "over 0,0 a127"},
         {"DrawAt 0,0"}},
        {"pressed without normal image: no blend", true, false, 0.5, {}, {"over 1,1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> layerDraws;
        auto* layer = new LayerRecorder(&layerDraws, &names);
        // The recorder has to be in the pool before the draw, which takes its layer from there.
        gLayerImagePool.push_back(layer);

        ButtonWidget b(nullptr);
        b.Setup(c.withNormal ? normal : nullptr, L"", 20, 0, nullptr, over, nullptr);
        b.isOver = 1;
        b.isDown = c.pressed;
        b.overFade = c.fade;
        graphicstest::RecordingImage target(200, 100);
        {
            Graphics g(&target);
            b.Draw(&g);
            EXPECT_FALSE(g.offscreenLayer); // closed again by the state restore
            EXPECT_FALSE(g.colorizeImages);
        }
        EXPECT_EQ(layerDraws, c.layer);
        EXPECT_EQ(Draws(target), c.target);
        // The pool must let go of the recorder before the end of the pass, because the recorder
        // points at layerDraws, which is local to this loop.
        Graphics::ClearLayerPool();
    }
}

TEST_F(ButtonTest, LabelBaselineAndJustification)
{
    std::vector<TestFont::Drawn> drawn;
    TestFont font("label", &drawn, nullptr); // ascent 12, padding 2, height 16, spacing 18, 6 per char
    struct Line {
        std::wstring text;
        int x, y;
    };
    struct Case {
        const char* name;
        std::wstring label;
        int w, h, wrap, justification, offsetX, offsetY;
        bool pressed;
        std::vector<Line> lines;
    };
    // Play is 4 * 6 = 24 wide, so centring in 60 gives 18 and right alignment 36. A wrap column of
    // 41 is itself centred: (60 - 41) / 2 = 9, plus (41 - 24) / 2 = 8, gives 17. With a column of
    // 30, Play starts at 15 + 3 = 18 and Now, 18 wide, at 15 + 6 = 21. Two lines start 18 / 2 = 9
    // higher, at 10, and the second follows 18 below.
    const Case cases[] = {
        {"centred in the widget", L"Play", 60, 30, 0, 0, 0, 0, false, {{L"Play", 18, 19}}},
        {"pressed shifts by one", L"Play", 60, 30, 0, 0, 0, 0, true, {{L"Play", 19, 20}}},
        {"right", L"Play", 60, 30, 0, 1, 0, 0, false, {{L"Play", 36, 19}}},
        {"left", L"Play", 60, 30, 0, -1, 0, 0, false, {{L"Play", 0, 19}}},
        {"no wrapping, centred", L"Play", 60, 30, -1, 0, 0, 0, false, {{L"Play", 18, 19}}},
        {"no wrapping, right", L"Play", 60, 30, -1, 1, 0, 0, false, {{L"Play", 36, 19}}},
        {"odd sizes halve toward zero", L"Play", 61, 31, -1, 0, 0, 0, false, {{L"Play", 19, 20}}},
        {"narrower wrap column", L"Play", 60, 30, 41, 0, 0, 0, false, {{L"Play", 17, 19}}},
        {"offsets", L"Play", 60, 30, 0, 0, 3, -4, false, {{L"Play", 21, 15}}},
        {"two lines rise by half a line", L"Play Now", 60, 30, 30, 0, 0, 0, false,
         {{L"Play", 18, 10}, {L"Now", 21, 28}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ButtonWidget b(nullptr);
        b.SetFont(&font);
        b.label = c.label;
        b.Resize(0, 0, c.w, c.h);
        b.labelWrapWidth = c.wrap;
        b.labelJustification = c.justification;
        b.labelOffsetX = c.offsetX;
        b.labelOffsetY = c.offsetY;
        // Both flags are needed, since a button held with the mouse elsewhere is not drawn as
        // pressed.
        b.isOver = b.isDown = c.pressed;
        // The button draws with its own copy of the font, and that copy writes to this same list,
        // so the list is emptied for each case.
        drawn.clear();
        graphicstest::RecordingImage target(200, 100);
        Graphics g(&target);
        b.Draw(&g);
        // Stops the test on a wrong line count, before the loop reads expected lines that do not
        // exist.
        ASSERT_EQ(drawn.size(), c.lines.size());
        for (size_t i = 0; i < drawn.size(); ++i) {
            EXPECT_EQ(drawn[i].text, c.lines[i].text);
            EXPECT_EQ(drawn[i].x, c.lines[i].x) << i;
            EXPECT_EQ(drawn[i].y, c.lines[i].y) << i;
        }
    }
}

TEST_F(ButtonTest, TheFontFollowsTheStateWhenTheStateHasOne)
{
    std::vector<TestFont::Drawn> drawn;
    TestFont normalFont("normal", &drawn, nullptr), overFont("over", &drawn, nullptr),
        downFont("down", &drawn, nullptr), disabledFont("disabled", &drawn, nullptr);
    struct Case {
        const char* name;
        bool isOver, isDown, isDisabled;
        std::string font;
        std::string image;
    };
    // The font states are 0 normal, 1 over, 2 down and 3 disabled. Font and image can differ: held
    // but dragged off uses the normal font with the over image, and disabled uses its own font
    // although its image falls back to the normal one.
    const Case cases[] = {
        {"idle", false, false, false, "normal", "normal 0,0"},
        {"over", true, false, false, "over", "over 0,0"},
        {"pressed", true, true, false, "down", "over 1,1"},
        {"held but dragged off is the normal state", false, true, false, "normal", "over 0,0"},
        {"disabled without disabled image", false, false, true, "disabled", "normal 0,0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ButtonWidget b(nullptr);
        b.Setup(normal, L"Go", 20, 0, nullptr, over, nullptr);
        // The fonts come after Setup because Setup drops the fonts the button already has.
        b.SetFontForState(&normalFont, 0);
        b.SetFontForState(&overFont, 1);
        b.SetFontForState(&downFont, 2);
        b.SetFontForState(&disabledFont, 3);
        b.isOver = c.isOver;
        b.isDown = c.isDown;
        b.SetDisabled(c.isDisabled);
        // isOver and isDown were written directly, without the mouse handlers, so the font has to
        // be chosen again by hand before drawing.
        b.RefreshFontState();
        drawn.clear();
        EXPECT_EQ(DrawButton(&b), (std::vector<std::string>{c.image}));
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].fontName, c.font);
    }

    // A state without a font of its own keeps the font in use.
    ButtonWidget b(nullptr);
    b.SetFontForState(&normalFont, 0);
    b.SetFontForState(&overFont, 1);
    b.isOver = 1;
    b.RefreshFontState();
    b.isDown = 1;
    b.RefreshFontState();
    // fontState names the state whose font is in use, not the state of the button: it stays 1
    // although the button is now pressed.
    EXPECT_EQ(b.fontState, 1);
    EXPECT_EQ(static_cast<TestFont*>(b.font)->name, "over");
}

TEST_F(ButtonTest, StateFontsAreDuplicatesTheButtonOwns)
{
    int live = 0;
    TestFont shared("shared", nullptr, &live);
    ASSERT_EQ(live, 1);
    {
        ButtonWidget b(nullptr);
        b.SetFont(&shared);
        b.SetFontForState(&shared, 2);
        // The shared font, the copy for normal use and the copy for state 2.
        EXPECT_EQ(live, 3);
        EXPECT_NE(b.font, &shared);
        b.SetFont(&shared); // the old copy goes
        EXPECT_EQ(live, 3);
        // A null font clears the state and deletes its copy.
        b.SetFontForState(nullptr, 2);
        EXPECT_EQ(live, 2);
        b.SetFontForState(&shared, 7); // no such state
        EXPECT_EQ(live, 2);
        b.Setup(nullptr, L"x", 0, 0, nullptr, nullptr, nullptr); // a new set-up drops the old fonts
        EXPECT_EQ(live, 1);
        // Leaves one copy in place, so that the count after the block shows the destructor
        // deleting it.
        b.SetFont(&shared);
    }
    // Only the caller's font is left; the button never took ownership of it.
    EXPECT_EQ(live, 1);
}

TEST_F(ButtonTest, SizeComesFromTheFirstImageOrTheLabel)
{
    std::vector<TestFont::Drawn> drawn;
    TestFont buttonFont("button", &drawn, nullptr);
    // The constructor finds its font under this name, which is what lets a label without an image
    // be measured.
    gFonts.Set(L"button", &buttonFont);
    Image* wide = NewImage(50, 30, kOpaqueRed);

    ButtonWidget labelOnly(L"Play", 100, 40, nullptr);
    EXPECT_EQ(labelOnly.width, 24);
    EXPECT_EQ(labelOnly.height, 16);
    // Four characters of 6 make a width of 24, and the given x is the centre: 100 - 12 = 88. The
    // given y is the top edge and is used as it is.
    EXPECT_EQ(labelOnly.x, 88);
    EXPECT_EQ(labelOnly.y, 40);
    EXPECT_EQ(labelOnly.listener, nullptr);
    EXPECT_EQ(labelOnly.clip, 0);
    EXPECT_EQ(labelOnly.handCursor, 1);

    ButtonWidget overOnly(nullptr);
    overOnly.Setup(nullptr, L"Play", 100, 40, nullptr, wide, nullptr);
    // With no normal image the size comes from the over image, and the label does not count: the
    // centre 100 less 50 / 2 gives 75.
    EXPECT_EQ(overOnly.width, 50);
    EXPECT_EQ(overOnly.height, 30);
    EXPECT_EQ(overOnly.x, 75);

    // Odd widths halve toward zero on either side of 0.
    ButtonWidget odd(L"Abc", -1, 0, nullptr);
    EXPECT_EQ(odd.width, 18);
    EXPECT_EQ(odd.x, -10);

    gFonts.Erase(L"button");
    ButtonWidget noFont(L"Play", 100, 40, nullptr);
    // Without a registered font the label cannot be measured, so the size stays 0, and
    // construction does not create a font to fill the gap.
    EXPECT_EQ(noFont.width, 0);
    EXPECT_EQ(noFont.height, 0);
    EXPECT_EQ(noFont.font, nullptr);
}

TEST_F(ButtonTest, NamedConstructorsReadTheImageSetAndTheTextKey)
{
    Image* wide = NewImage(50, 30, kOpaqueRed);
    // This image is 40 wide and the one under PlayUp is 50, so a lookup by the bare name would
    // also show in the width.
    gImages.Set(L"Play", normal); // the bare name is not an image of the set
    gImages.Set(L"PlayUp", wide);
    gImages.Set(L"PlayOver", over);
    gImages.Set(L"PlayDown", down);
    gLocalizedTexts.Set(L"menu.play", L"Play now");

    // The last argument decides how the text is read: true looks it up as a key, false uses it as
    // the label itself.
    std::unique_ptr<ButtonWidget> b(ButtonWidget::ButtonWidgetFromImages(100, 10, L"Play", L"menu.play", true));
    EXPECT_EQ(b->normalImage, wide);
    EXPECT_EQ(b->overImage, over);
    EXPECT_EQ(b->downImage, down);
    EXPECT_EQ(b->disabledImage, nullptr);
    EXPECT_EQ(b->label, L"Play now");
    EXPECT_EQ(b->width, 50);
    EXPECT_EQ(b->x, 75);
    // Missing names are looked up without being entered.
    EXPECT_FALSE(gImages.Contains(L"PlayDisabled"));

    std::unique_ptr<ButtonWidget> missingKey(ButtonWidget::ButtonWidgetFromImages(0, 0, L"Play", L"no.key", true));
    // A missing key gives an empty label and not the key's own text, and the lookup must not add
    // the key to the table.
    EXPECT_EQ(missingKey->label, L"");
    EXPECT_FALSE(gLocalizedTexts.Contains(L"no.key"));
    std::unique_ptr<ButtonWidget> plain(ButtonWidget::ButtonWidgetFromImages(0, 0, L"Play", L"no.key", false));
    EXPECT_EQ(plain->label, L"no.key");

    std::unique_ptr<ButtonWidget> withLabel(ButtonWidget::ButtonWidgetWithLabel(L"Go", 30, 5, normal));
    EXPECT_EQ(withLabel->normalImage, normal);
    EXPECT_EQ(withLabel->overImage, nullptr);
    EXPECT_EQ(withLabel->label, L"Go");
    // The image is 40 wide, so 30 - 20 = 10.
    EXPECT_EQ(withLabel->x, 10);
    EXPECT_EQ(withLabel->y, 5);
    // This way of making a button also takes up the fade step and the press sound from the tables.
    EXPECT_EQ(withLabel->fadeInStep, 0.25);
    EXPECT_EQ(withLabel->pressSound, kPressSound);
}

TEST_F(ButtonTest, PixelHitTestPassesAClickOnATransparentCornerToTheWidgetBehind)
{
    auto* behind = new ButtonWidget(&behindListener);
    // It has no image, so its whole 60 x 40 rectangle takes the mouse, including the area under
    // the front button.
    behind->Resize(0, 0, 60, 40);
    manager->AddWidget(behind);

    // Opaque but for a transparent 4 x 4 top-left corner.
    std::vector<uint32_t> pixels(20 * 20, kOpaqueRed);
    // Alpha 0 in this corner is what lets the mouse through once the pixel test is on.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            pixels[y * 20 + x] = 0x00000000;
    images.push_back(std::make_unique<Image>());
    Image* shape = images.back().get();
    shape->SetBits(pixels.data(), 20, 20, false);
    auto* front = new ButtonWidget(&frontListener);
    front->Setup(shape, L"", 20, 10, nullptr, nullptr, nullptr);
    front->listener = &frontListener;
    front->pixelHitTest = 1;
    manager->AddWidget(front);
    // The positions below rely on this: 20 - 20 / 2 = 10, so (11, 11) is pixel (1, 1) in the clear
    // corner and (20, 20) is pixel (10, 10) in the opaque part.
    ASSERT_EQ(front->x, 10);

    manager->MouseMove(11, 11);
    manager->MouseDown(11, 11, 1);
    manager->MouseUp(11, 11, 1);
    manager->MouseMove(20, 20);
    manager->MouseDown(20, 20, 1);
    manager->MouseUp(20, 20, 1);
    // Both clicks lie inside both rectangles, so a second entry here would mean that the opaque
    // click had also fallen through.
    EXPECT_EQ(Only("behind:Click"), (EventLog{"behind:Click " + std::to_string(behind->serial)}));
    manager->MouseMove(11, 11);
    manager->MouseDown(11, 11, 1);
    EXPECT_EQ(manager->pressedWidget, behind);
    manager->MouseUp(11, 11, 1);
    // With the pixel test off the rectangle decides, so (12, 12), which is pixel (2, 2) of the
    // clear corner, now belongs to the front button.
    front->pixelHitTest = 0;
    manager->MouseMove(12, 12);
    manager->MouseDown(12, 12, 1);
    EXPECT_EQ(manager->pressedWidget, front);
    manager->MouseUp(12, 12, 1);
}

TEST_F(ButtonTest, PixelHitTestAgainstTheThreshold)
{
    gIntConstants.Set(L"opacity_threshold", 128);
    // The constant is set before loading counts as done, because the first hit test after that
    // keeps the value for all later ones.
    app->loaded = 1;
    Image* at = NewImage(10, 10, 0x80FF0000);     // alpha 128: not above the threshold
    Image* above = NewImage(10, 10, 0x81FF0000);  // 129
    Image* small = NewImage(4, 4, kOpaqueRed);    // smaller than the widget
    Image* singleFrame = NewImage(10, 10, 0x00000000, IMAGEFLAG_SINGLEFRAME); // keeps no pixels
    ASSERT_EQ(singleFrame->GetBits(), nullptr);
    struct Case {
        const char* name;
        Image* first; // as normal image
        Image* second; // as over image
        float x, y;
        bool hit;
    };
    // A hit needs an alpha above the threshold, so 128 fails and 129 passes. The position is cut
    // to whole pixels: 3.9 is column 3, the last of the 4 pixel image, while 4 is beyond it and
    // misses. The right edge is outside, so x = 10 misses a widget 10 wide.
    const Case cases[] = {
        {"alpha at the threshold", at, nullptr, 2, 2, false},
        {"alpha above it", above, nullptr, 2, 2, true},
        {"the normal image decides before the over image", at, above, 2, 2, false},
        {"the over image when there is no normal one", nullptr, above, 2, 2, true},
        {"fractions truncate", small, nullptr, 3.9f, 3.9f, true},
        {"inside the widget but outside the image", small, nullptr, 4, 2, false},
        {"outside the widget", above, nullptr, 10, 2, false},
        {"no image: the rectangle", nullptr, nullptr, 5, 5, true},
        {"no pixels to read: the rectangle", singleFrame, nullptr, 5, 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ButtonWidget b(nullptr);
        // The images are assigned directly and the size is given separately, so the widget can be
        // larger than its image.
        b.normalImage = c.first;
        b.overImage = c.second;
        b.Resize(0, 0, 10, 10);
        b.pixelHitTest = 1;
        EXPECT_EQ(b.HitTest(c.x, c.y), c.hit);
    }
}

TEST_F(ButtonTest, OpacityThresholdIsKeptOnlyOnceLoadingIsDone)
{
    Image* half = NewImage(10, 10, 0x80FF0000);
    ButtonWidget b(nullptr);
    b.normalImage = half;
    b.Resize(0, 0, 10, 10);
    b.pixelHitTest = 1;

    // Before the constants are loaded the threshold is read each time, and not entered.
    app->loaded = 0;
    // No constant exists yet and an alpha of 128 hits, so the value used in its absence is below
    // 128.
    EXPECT_TRUE(b.HitTest(1, 1));
    EXPECT_FALSE(gIntConstants.Contains(L"opacity_threshold"));
    gIntConstants.Set(L"opacity_threshold", 200);
    // The change is seen at once: 128 is not above 200.
    EXPECT_FALSE(b.HitTest(1, 1));

    gIntConstants.Set(L"opacity_threshold", 100);
    app->loaded = 1;
    // This test reads 100, which 128 exceeds, and keeps it. If the threshold were read again
    // below, 200 would turn the hit into a miss.
    EXPECT_TRUE(b.HitTest(1, 1));
    gIntConstants.Set(L"opacity_threshold", 200); // kept from the first test after loading
    EXPECT_TRUE(b.HitTest(1, 1));
}

// A container that listens to the buttons added to it.
class ListeningPanel : public Widget, public RecordingButtonListener {
public:
    // The prefix keeps events that reach the panel apart from those of the fixture's own listener.
    explicit ListeningPanel(EventLog* eventLog) : RecordingButtonListener(eventLog, "panel") {}
};

class Watcher : public RemovalListener {
public:
    explicit Watcher(EventLog* eventLog) : log(eventLog) {}
    // Logs the serial number, which the test can match to the button.
    void OnWidgetRemoved(int serial) override { log->push_back("removed " + std::to_string(serial)); }
    EventLog* log;
};

TEST_F(ButtonTest, AddingAdoptsAListeningParentAndHandsOverQueuedChildren)
{
    auto* panel = new ListeningPanel(&log);
    panel->Resize(0, 0, 100, 50);
    manager->AddWidget(panel);
    auto* plainParent = new Widget();
    manager->AddWidget(plainParent);

    auto* b = new ButtonWidget(L"", 10, 0, normal);
    // The button is taken out and added again below, so removal must not delete it; the test
    // deletes it itself.
    b->deleteWhenRemoved = 0;
    auto* first = new Widget();
    auto* second = new Widget();
    // Children queued before the button has a parent do not become its own children. Adding the
    // button puts them into the same parent right behind it, in the order they were queued.
    b->pendingChildren.push_back(first);
    b->pendingChildren.push_back(second);
    panel->AddWidget(b);
    // The listener is the panel's second base class, so the cast gives the address of that part
    // for the comparison.
    EXPECT_EQ(b->listener, static_cast<ButtonListener*>(panel));
    EXPECT_TRUE(b->pendingChildren.empty());
    EXPECT_EQ(std::vector<Widget*>(panel->widgets.begin(), panel->widgets.end()),
              (std::vector<Widget*>{b, first, second}));
    // The handed over children are fully added, so they know the manager too.
    EXPECT_EQ(first->manager, manager.get());

    manager->MouseMove(5, 5);
    EXPECT_EQ(Only("panel:Enter"), (EventLog{"panel:Enter " + std::to_string(b->serial)}));

    // Removal tells the removal listener once and forgets the listener; a new parent that
    // does not listen leaves the button silent.
    Watcher watcher(&log);
    watcher.AttachWidget(b);
    b->RemoveFromParent();
    // A listener taken from the parent must not outlast the stay there, or the button would go on
    // reporting to a panel it has left.
    EXPECT_EQ(b->listener, nullptr);
    EXPECT_EQ(b->removalListener, nullptr);
    EXPECT_TRUE(watcher.removalWidgets.empty());
    EXPECT_EQ(Only("removed"), (EventLog{"removed " + std::to_string(b->serial)}));
    plainParent->AddWidget(b);
    EXPECT_EQ(b->listener, nullptr);

    // A listener given at construction is kept on adding.
    auto* mine = new ButtonWidget(&listener);
    panel->AddWidget(mine);
    // The panel listens as well, but adoption only fills an empty listener.
    EXPECT_EQ(mine->listener, &listener);

    b->RemoveFromParent();
    delete b;

    // A picture widget listens to the buttons on it.
    PassiveWidget picture(0, 0, nullptr, true);
    ButtonWidget onPicture(nullptr);
    // The button lives on the stack, so its removal must not try to delete it.
    onPicture.deleteWhenRemoved = 0;
    picture.AddWidget(&onPicture);
    EXPECT_EQ(onPicture.listener, static_cast<ButtonListener*>(&picture));
    // The button is declared after the picture and is destroyed first, so it has to leave the
    // picture before the scope ends.
    picture.RemoveWidget(&onPicture);
}

TEST_F(ButtonTest, QueuedChildrenOfAButtonNeverAddedAreDeletedWithIt)
{
    int live = 0;
    // Counts the living instances, so that a leaked child shows as a count above 0.
    struct Counted : Widget {
        int* count;
        explicit Counted(int* c) : count(c) { ++*count; }
        ~Counted() override { --*count; }
    };
    {
        ButtonWidget b(nullptr);
        // Until a parent takes them over, the queued children belong to the button, and its
        // destructor has to delete them.
        b.pendingChildren.push_back(new Counted(&live));
        b.pendingChildren.push_back(new Counted(&live));
        EXPECT_EQ(live, 2);
    }
    EXPECT_EQ(live, 0);
}

} // namespace
