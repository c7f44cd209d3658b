// The widget-creation commands and the text builder on fixture scripts: pictures, rectangles
// (their pixels), texts and text boxes (sizes, alignment, the frame's layout, drawing into an
// object), counting numbers, child scripts with their variables, overlays and buttons, each
// with its defaults and the guards for missing fonts, frames, menus and sizes.
#include "tests/engine/script/ScriptTestSupport.h"

#include "engine/content/ContentTables.h"
#include "engine/script/ScriptText.h"
#include "engine/widgets/AnimationWidget.h"
#include "engine/widgets/NumericalTextWidget.h"
#include "graphics/D3DInterface.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "platform/win32/Debug.h"
#include "tests/graphics/FixedWidthTestFont.h"
#include "tests/graphics/RenderFixture.h"
#include "tests/graphics/RecordingImage.h"
#include "widgets/ButtonWidget.h"
#include "widgets/WidgetManager.h"

using namespace scripttest;
using graphicstest::FixedWidthTestFont;

namespace {

class WidgetCreationTest : public ScriptTest {
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        // 10 pixels a character; one line measures 16 high, two 34 (18 between baselines).
        font = new FixedWidthTestFont(10, 12, 0, 16, 2);
        gFonts.Set(L"mono", font); // the application deletes the table's fonts and images
    }

    Image* Picture(const std::wstring& name, int w, int h)
    {
        auto* image = new Image(false);
        image->Create(w, h);
        gImages.Set(name, image);
        return image;
    }

    void Frame(const std::wstring& base)
    {
        for (const wchar_t* part : {L"lt", L"lc", L"lb", L"ct", L"cc", L"cb", L"rt", L"rc", L"rb"})
            Picture(base + L"_" + part, part[0] == L'c' ? 4 : 10, part[1] == L'c' ? 3 : 6);
    }

    static DynamicWidget* Object(const Animator* host, const std::wstring& name)
    {
        auto it = host->objectsByName.find(name);
        return it == host->objectsByName.end() ? nullptr : it->second;
    }

    FixedWidthTestFont* font = nullptr;
};

struct Placed {
    const wchar_t* name;
    float x, y;
    int32_t width, height;
};

void ExpectPlaced(TestHost* host, const Placed& p)
{
    SCOPED_TRACE(WStringToString(p.name));
    auto it = host->objectsByName.find(p.name);
    ASSERT_NE(it, host->objectsByName.end());
    EXPECT_EQ(it->second->x, p.x);
    EXPECT_EQ(it->second->y, p.y);
    EXPECT_EQ(it->second->width, p.width);
    EXPECT_EQ(it->second->height, p.height);
    EXPECT_EQ(it->second->parent, host);
}

TEST_F(WidgetCreationTest, PicturesWithTheirDefaultsAndAlignment)
{
    Image* pic = Picture(L"pic", 40, 20);
    TestHost* host = Show(L"pictures");
    const Placed cases[] = {
        {L"plain", 100, 50, 40, 20}, {L"far", 60, 30, 40, 20},  {L"middle", 80, 40, 40, 20},
        {L"other", 100, 50, 40, 20}, {L"none", 1, 2, 0, 0},     {L"unknown", 0, 0, 0, 0},
    };
    for (const Placed& p : cases)
        ExpectPlaced(host, p);
    EXPECT_EQ(Object(host, L"plain")->image, pic);
    EXPECT_EQ(Object(host, L"plain")->opacity, 1.0f);
    EXPECT_EQ(Object(host, L"plain")->zOrder, 0);
    EXPECT_EQ(Object(host, L"far")->opacity, 0.5f);
    EXPECT_EQ(Object(host, L"far")->zOrder, 3);
    EXPECT_EQ(Object(host, L"none")->image, nullptr);
    EXPECT_EQ(Object(host, L"plain")->ownsImage, 0);
    // An "add" with none of the creating attributes is the variable operator.
    EXPECT_EQ(host->variables.at(L"sum"), L"2.000000");
    EXPECT_EQ(host->objectsById.size(), 6u);
}

TEST_F(WidgetCreationTest, RectanglesHoldTheirColourInEveryPixel)
{
    TestHost* host = Show(L"rectangles");
    struct Case {
        Placed placed;
        uint32_t argb;
    } cases[] = {
        {{L"red", 10, 20, 4, 3}, 0x7FFF0000u},
        {{L"black", 10, 20, 2, 2}, 0xFF000000u},
        {{L"centred", 8, 13, 5, 7}, 0xFF00007Fu},
        {{L"huge-value", 0, 0, 1, 1}, 0xFF00FF00u},
    };
    for (const Case& c : cases) {
        ExpectPlaced(host, c.placed);
        DynamicWidget* w = Object(host, c.placed.name);
        ASSERT_NE(w->image, nullptr);
        EXPECT_EQ(w->ownsImage, 1);
        const uint32_t* bits = w->image->GetBits();
        ASSERT_NE(bits, nullptr);
        for (int i = 0; i < c.placed.width * c.placed.height; ++i)
            ASSERT_EQ(bits[i], c.argb) << WStringToString(c.placed.name) << " pixel " << i;
    }
    EXPECT_EQ(Object(host, L"centred")->zOrder, 2);
    EXPECT_EQ(Object(host, L"centred")->opacity, 0.25f);
    // A size of 0 or less makes nothing.
    EXPECT_EQ(Object(host, L"flat"), nullptr);
    EXPECT_EQ(Object(host, L"negative"), nullptr);
}

TEST_F(WidgetCreationTest, RectanglesBeyondThePictureLimitsOrTheDevicesTexturesAreRefused)
{
    struct Case {
        const wchar_t* name;
        bool madeWithoutDevice;
        bool madeWithDevice; // the software device's textures have sides up to 4096
    };
    const Case cases[] = {
        {L"huge", false, false}, // 40 GB
        {L"wide", false, false},
        {L"tall", false, false},
        {L"beyond-a-texture", true, false},
        {L"a-texture", true, true},
        {L"too-many-pixels", false, false}, // 64 MB at most
    };
    for (bool device : {false, true}) {
        SCOPED_TRACE(device ? "device" : "no device");
        if (device) {
            // The application deletes the device layer after the widgets.
            app->d3dInterface = new D3DInterface(app.get());
            ASSERT_EQ(app->d3dInterface->Init(rendertest::FakeWindow(), false, false), RESULT_OK);
        }
        std::string debug;
        platform::SetDebugOutputHook([&debug](const char* text) { debug += text; });
        TestHost* host = Show(L"large-rectangles");
        platform::SetDebugOutputHook(nullptr);
        for (const Case& c : cases) {
            DynamicWidget* made = Object(host, c.name);
            EXPECT_EQ(made != nullptr, device ? c.madeWithDevice : c.madeWithoutDevice) << WStringToString(c.name);
        }
        EXPECT_NE(debug.find("100000 x 100000"), std::string::npos) << debug;
    }
}

TEST_F(WidgetCreationTest, TextSizesMarginsAndAlignment)
{
    gLocalizedTexts.Set(L"greeting", L"hello [player]");
    app->playerName = L"Ana";
    TestHost* host = Show(L"texts");
    const Placed cases[] = {
        // A 20 x 16 text with 16 and 8 pixels of margin.
        {L"plain", 50, 56, 36, 24},
        {L"forced", 0, -4, 10016, 24},
        {L"centred", 382, -4, 36, 24},
        {L"bottom", 0, 272, 36, 24},
        {L"empty", 0, -4, 64, 64},
        {L"empty-sized", 0, -4, 30, 10},
        {L"looked-up", 0, -4, 9 * 10 + 16, 24},
        {L"typed", 0, -4, 6 * 10 + 16, 24},
        {L"missing-text", 0, -4, 64, 64},
        // A wrap width below the margins still ends: one character a line, five lines.
        {L"narrow", 0, -4, 10 + 16, 16 + 4 * 18 + 8},
    };
    for (const Placed& p : cases)
        ExpectPlaced(host, p);
    EXPECT_EQ(Object(host, L"bottom")->zOrder, 4);
    EXPECT_EQ(Object(host, L"plain")->ownsImage, 1);
    EXPECT_EQ(Object(host, L"fontless"), nullptr);

    std::vector<std::wstring> drawn;
    for (const auto& d : font->drawn)
        if (d.destination == Object(host, L"looked-up")->image || d.destination == Object(host, L"typed")->image)
            drawn.push_back(d.text);
    EXPECT_EQ(drawn, (std::vector<std::wstring>{L"hello Ana", L"hi Ana"}));
    // The text lies inside the margins: 8 from the left, its top 4 from the top.
    for (const auto& d : font->drawn) {
        if (d.destination != Object(host, L"plain")->image)
            continue;
        EXPECT_EQ(d.x, 8);
        EXPECT_EQ(d.y, 4 + font->GetAscent());
    }
}

TEST_F(WidgetCreationTest, TextBoxesShrinkOrKeepTheirWidthAndAddTheFrame)
{
    Frame(L"box");
    TestHost* host = Show(L"text-boxes");
    const Placed cases[] = {
        // Wrapped at 70 - 20 into two lines of 40: the widest line plus the sides, or the given
        // width plus the sides; 34 measured plus the top and bottom rows.
        {L"tight", 0, 0, 60, 46},
        {L"forced", 0, 0, 90, 46},
        // An empty text: 64 x 64 with the top and bottom rows added.
        {L"empty-box", 0, 0, 64, 76},
    };
    for (const Placed& p : cases)
        ExpectPlaced(host, p);
    EXPECT_EQ(Object(host, L"frameless"), nullptr);
}

TEST_F(WidgetCreationTest, TextSizesAndPlacesFromScriptsAreCutToThePictureLimit)
{
    // Sizes at the ends of the int range: the layout arithmetic must not overflow, and no
    // picture may be larger than 16384 pixels a side, nor hold more than 2^24 pixels.
    Frame(L"box");
    std::string debug;
    platform::SetDebugOutputHook([&debug](const char* text) { debug += text; });
    TestHost* host = Show(L"huge-texts");
    platform::SetDebugOutputHook(nullptr);
    const Placed cases[] = {
        // The wrap width is cut to 16384, the forced width plus its margins to the limit.
        {L"widest", -2147483648.0f, -4, 16384, 24},
        // A negative wrap width breaks after every character: two lines; the padding is cut.
        {L"lowest", 0, 2147483647.0f - 4 - 16384, 10 + 16, 16384},
        {L"empty", -8192, -512 - 4, 16384, 1024},
        {L"boxed", -8192, 0, 16384, 16 + 6 + 6},
    };
    for (const Placed& p : cases)
        ExpectPlaced(host, p);
    EXPECT_NE(debug.find("16384"), std::string::npos) << debug;
}

struct Drawn {
    Image* image;
    float x, y, w, h;
    bool operator==(const Drawn&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Drawn& d)
{
    return out << "(" << d.x << ", " << d.y << ", " << d.w << ", " << d.h << ")";
}

TEST_F(WidgetCreationTest, TextBoxFrameLayout)
{
    Frame(L"box");
    graphicstest::RecordingImage dest(300, 200);
    Graphics g(&dest);
    g.SetFont(font);
    ASSERT_TRUE(DrawTextbox(L"box", 60, &g, 30, 46, 0, L"aaaa bbbb", -1, 2, false));
    std::vector<Drawn> draws;
    for (const auto& call : dest.calls) {
        auto* image = static_cast<Image*>(call.src);
        if (call.op == "DrawStretched")
            draws.push_back({image, call.dest.x, call.dest.y, call.dest.width, call.dest.height});
        else
            draws.push_back({image, call.x, call.y, static_cast<float>(image->width),
                             static_cast<float>(image->height)});
    }
    auto at = [](const wchar_t* part) { return gImages[std::wstring(L"box_") + part]; };
    // Centred on x 30: the box of 60 starts at 0; the inner width is 40, the inner height 34.
    const std::vector<Drawn> expected = {
        {at(L"lt"), 0, 0, 10, 6},   {at(L"lc"), 0, 6, 10, 34},  {at(L"lb"), 0, 40, 10, 6},
        {at(L"ct"), 10, 0, 40, 6},  {at(L"cc"), 10, 6, 40, 34}, {at(L"cb"), 10, 40, 40, 6},
        {at(L"rt"), 50, 0, 10, 6},  {at(L"rc"), 50, 6, 10, 34}, {at(L"rb"), 50, 40, 10, 6},
    };
    EXPECT_EQ(draws, expected);
    ASSERT_EQ(font->drawn.size(), 2u);
    EXPECT_EQ(font->drawn[0].x, 10);
    EXPECT_EQ(font->drawn[0].y, 6 + 2 + font->GetAscent()); // below the top row, shifted by textDy
    EXPECT_EQ(font->drawn[1].text, L"bbbb");

    // A missing frame picture draws nothing.
    dest.calls.clear();
    delete gImages[L"box_rb"]; // out of the table, so the application would not free it
    gImages.Erase(L"box_rb");
    EXPECT_FALSE(DrawTextbox(L"box", 60, &g, 30, 46, 0, L"aaaa", -1, 0, false));
    EXPECT_TRUE(dest.calls.empty());
}

TEST_F(WidgetCreationTest, TextDrawnIntoAnObjectGoesIntoAPrivateCopy)
{
    Image* shared = Picture(L"card", 80, 60);
    TestHost* host = Make(L"text-into");
    auto* target = new DynamicWidget(0, 0, shared, 1.0f);
    target->Move(20, 10);
    host->RegisterObject(L"target", target);
    app->widgetManager->AddWidget(host);

    EXPECT_EQ(host->objectsById.size(), 1u);
    EXPECT_NE(target->image, shared);
    EXPECT_EQ(target->ownsImage, 1);
    EXPECT_EQ(target->image->width, 80);
    std::vector<FixedWidthTestFont::Drawn> into;
    for (const auto& d : font->drawn)
        if (d.destination == target->image)
            into.push_back(d);
    font->drawn = into;
    ASSERT_EQ(font->drawn.size(), 1u);
    // The text's top-left (30, 40 - 4) in the host lies at (10, 26) of the object; the margins
    // come on top.
    EXPECT_EQ(font->drawn[0].x, 10 + 8);
    EXPECT_EQ(font->drawn[0].y, 26 + 4 + font->GetAscent());
    EXPECT_EQ(font->drawn[0].colour.red, 127);
    EXPECT_EQ(font->drawn[0].colour.alpha, 127);
}

TEST_F(WidgetCreationTest, CountingNumbersShowAPublishedInteger)
{
    gLocalizedTexts.Set(L"score-format", L"Score: %d");
    int32_t score = 10;
    TestHost* host = Make(L"numbers");
    host->publishedIntegers[L"score"] = &score;
    app->widgetManager->AddWidget(host);

    auto* number = dynamic_cast<NumericalTextWidget*>(Object(host, L"score"));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->x, 50);
    EXPECT_EQ(number->y, 16);
    EXPECT_EQ(number->zOrder, 6);
    EXPECT_EQ(number->justification, -1);
    EXPECT_EQ(number->text, L"Score: 10");
    score = 15;
    number->UpdateUnpaused();
    number->UpdateUnpaused();
    EXPECT_EQ(number->text, L"Score: 14");
    number->UpdateUnpaused();
    EXPECT_EQ(number->shownValue, 15);

    auto* unknown = dynamic_cast<NumericalTextWidget*>(Object(host, L"unknown"));
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->text, L"0 left");
    EXPECT_EQ(unknown->justification, 1);
    EXPECT_EQ(unknown->countSpeed, 1);
    auto* centred = Object(host, L"centred");
    EXPECT_EQ(centred->y, 40 - 4 - 16 / 2);
    EXPECT_EQ(dynamic_cast<NumericalTextWidget*>(centred)->justification, 0);
    EXPECT_EQ(Object(host, L"fontless"), nullptr);
}

TEST_F(WidgetCreationTest, PlayPassesVariablesAndTheParentHearsTheEnd)
{
    TestHost* host = Show(L"plays");
    EXPECT_EQ(Take(), (EventLog{"went-on"}));
    auto* kid = dynamic_cast<AnimationWidget*>(Object(host, L"kid"));
    ASSERT_NE(kid, nullptr);
    EXPECT_EQ(kid->parent, host);
    EXPECT_EQ(kid->x, 5);
    EXPECT_EQ(kid->y, 6);
    EXPECT_EQ(kid->zOrder, 2);
    EXPECT_TRUE(kid->removeWhenScriptDone);
    EXPECT_EQ(kid->listener, host);
    // Passed with this script's values at the statement, before the child's first statement.
    EXPECT_EQ(kid->variables.at(L"seen"), L"12");
    EXPECT_EQ(kid->variables.at(L"label"), L"total");
    for (const wchar_t* skipped : {L"id", L"animation", L"x", L"y", L"depth"})
        EXPECT_EQ(kid->variables.count(skipped), 0u) << WStringToString(skipped);
    EXPECT_EQ(host->runningAnimations.size(), 2u);
    EXPECT_EQ(host->objectsById.size(), 2u); // the unnamed child too

    std::vector<AnimationWidget*> children;
    for (const auto& entry : host->objectsById)
        children.push_back(dynamic_cast<AnimationWidget*>(entry.second.first));
    for (int i = 0; i < 5; ++i)
        for (AnimationWidget* child : children)
            child->UpdateFractionUnpaused(1.0f);
    EXPECT_EQ(kid->parent, nullptr);
    EXPECT_TRUE(host->runningAnimations.empty());
    host->Frames(1);
    EXPECT_EQ(Take(), (EventLog{"children-done", "done"}));
}

TEST_F(WidgetCreationTest, TheScriptStopRemovesUnnamedChildScriptsAndOverlays)
{
    TestHost* host = Show(L"plays");
    TestHost* overlays = Show(L"overlays");
    std::vector<Widget*> children;
    for (TestHost* h : {host, overlays})
        for (const auto& entry : h->objectsById)
            children.push_back(entry.second.first);
    ASSERT_EQ(children.size(), 4u);
    host->Stop(true);
    overlays->Stop(true);
    for (Widget* child : children)
        EXPECT_EQ(child->parent, nullptr);
    EXPECT_TRUE(host->objectsById.empty());
}

TEST_F(WidgetCreationTest, SameLayerChildLooksNamesUpThroughItsParent)
{
    TestHost* host = Make(L"same-layer");
    DynamicWidget* ball = AddObject(host, L"ball");
    app->widgetManager->AddWidget(host);
    auto* kid = dynamic_cast<AnimationWidget*>(Object(host, L"kid"));
    ASSERT_NE(kid, nullptr);
    EXPECT_EQ(kid->hostContainer, host);
    EXPECT_EQ(kid->FindObjectByName(L"ball"), ball);
    EXPECT_EQ(kid->FindObjectByName(L"self"), kid);
    EXPECT_EQ(kid->FindObjectByName(L"kid"), kid); // the parent's name for it
    EXPECT_FALSE(kid->IsAnyObjectAnimating());
    ball->velocityX = 1;
    EXPECT_TRUE(kid->IsAnyObjectAnimating());
    ball->RemoveFromParent();
    EXPECT_EQ(kid->FindObjectByName(L"ball"), nullptr);
    EXPECT_FALSE(kid->IsAnyObjectAnimating());
}

TEST_F(WidgetCreationTest, SameLayerChildForgetsTheParentsObjectsWhenTheyGo)
{
    // The parent hears of the removal of its objects; the child that waits for one or draws
    // into one must hear of it too, or it holds a pointer to a widget about to be deleted.
    const wchar_t* scripts[] = {L"shares-a-moving-ball", L"shares-a-running-ball", L"shares-a-ball-as-layer"};
    for (const wchar_t* script : scripts) {
        SCOPED_TRACE(WStringToString(script));
        TestHost* host = Show(script);
        auto* kid = dynamic_cast<AnimationWidget*>(Object(host, L"kid"));
        DynamicWidget* ball = Object(host, L"ball");
        ASSERT_NE(kid, nullptr);
        ASSERT_NE(ball, nullptr);
        ball->RemoveFromParent();
        EXPECT_EQ(kid->waitObject, nullptr);
        EXPECT_EQ(kid->waitAnimation, nullptr);
        EXPECT_NE(kid->hostContainer, ball);
        // The ball is deleted; the child goes on without it.
        for (int i = 0; i < 10; ++i) {
            app->widgetManager->UpdateTick();
            app->widgetManager->UpdateFrameFraction(1.0f);
        }
        EXPECT_EQ(kid->variables[L"went-on"], L"1");
        if (DynamicWidget* late = Object(kid, L"late")) {
            EXPECT_EQ(late->parent, kid); // its own layer took the ball's place
        }
        host->RemoveFromParent();
    }
}

namespace {

int CountScriptWidgets(const WidgetContainer* container)
{
    int count = 0;
    for (const Widget* w : container->widgets)
        count += (dynamic_cast<const AnimationWidget*>(w) ? 1 : 0) + CountScriptWidgets(w);
    return count;
}

} // namespace

TEST_F(WidgetCreationTest, ScriptsThatStartThemselvesNestOnlySoDeep)
{
    // A child's script runs inside the statement that made it: started again as its first
    // statement, it would recurse until the stack ran out.
    struct Case {
        const wchar_t* script;
        int left; // script widgets that stay
    };
    const Case cases[] = {
        {L"plays-itself", Animator::kMaxNestedRuns - 1},
        {L"overlays-itself", Animator::kMaxNestedRuns - 1},
        {L"picks-itself", Animator::kMaxNestedRuns - 1},
        // Each ends after the start: the whole chain goes.
        {L"plays-itself-and-ends", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WStringToString(c.script));
        std::string debug;
        platform::SetDebugOutputHook([&debug](const char* text) { debug += text; });
        TestHost* host = Show(c.script);
        platform::SetDebugOutputHook(nullptr);
        EXPECT_EQ(CountScriptWidgets(host), c.left);
        EXPECT_NE(debug.find("not started"), std::string::npos) << debug;
        // Nothing refused starts later.
        for (int i = 0; i < 5; ++i) {
            app->widgetManager->UpdateTick();
            app->widgetManager->UpdateFrameFraction(1.0f);
        }
        EXPECT_EQ(CountScriptWidgets(host), c.left);
        host->RemoveFromParent();
    }
}

TEST_F(WidgetCreationTest, OverlaysGoOnAtOnceAboveTheMenuAndNeedOne)
{
    TestHost* host = Show(L"overlays");
    EXPECT_EQ(Take(), (EventLog{"went-on", "done"}));
    auto* named = dynamic_cast<OverlayAnimation*>(Object(host, L"named"));
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->parent, host);
    EXPECT_EQ(named->width, 800);
    EXPECT_EQ(named->listener, host);
    EXPECT_EQ(host->runningAnimations.size(), 2u);
    EXPECT_EQ(host->widgets.back()->zOrder, OverlayAnimation::kOverlayLayer);
    for (const auto& entry : host->objectsById) {
        auto* overlay = dynamic_cast<OverlayAnimation*>(entry.second.first);
        ASSERT_NE(overlay, nullptr);
        if (overlay != named) {
            EXPECT_EQ(overlay->variables.at(L"seen"), L"3");
        }
    }

    // A script host that lies in no menu shows no overlay.
    auto* loose = new AnimationWidget(L"overlay-outside-menu", 0, 0, false);
    app->widgetManager->AddWidget(loose);
    EXPECT_TRUE(loose->objectsById.empty());
    EXPECT_TRUE(loose->runningAnimations.empty());
    EXPECT_EQ(loose->variables.count(L"after"), 1u);
}

TEST_F(WidgetCreationTest, ButtonsWithTheirRecordsSizesAndDefaults)
{
    Image* pic = Picture(L"pic", 40, 20);
    Picture(L"setUp", 30, 10);
    Image* down = Picture(L"setDown", 30, 10);
    gLocalizedTexts.Set(L"label-key", L"Go on");
    TestHost* host = Show(L"buttons");
    ASSERT_EQ(host->buttonsByName.size(), 3u);
    EXPECT_EQ(host->buttonsById.size(), 3u);
    EXPECT_TRUE(host->objectsByName.empty());

    const AnimatorRequest& picture = host->buttonsByName.at(L"pic-button");
    ButtonWidget* b = picture.button;
    EXPECT_EQ(b->normalImage, pic);
    EXPECT_EQ(b->downImage, pic); // its normal image stands in
    EXPECT_EQ(b->label, L"Go on");
    EXPECT_EQ(b->x, 100); // left edge at x by default
    EXPECT_EQ(b->zOrder, 5);
    EXPECT_EQ(b->listener, &host->dispatch);
    EXPECT_EQ(b->parent, host);
    EXPECT_EQ(picture.kind, 1);
    EXPECT_EQ(picture.target, L"A");
    EXPECT_FALSE(picture.depress);
    EXPECT_EQ(b->labelPressOffsetX, 0);
    EXPECT_EQ(b->handCursor, 1);
    EXPECT_EQ(b->playSounds, 1);

    const AnimatorRequest& set = host->buttonsByName.at(L"set-button");
    EXPECT_EQ(set.button->downImage, down);
    EXPECT_EQ(set.button->labelPressOffsetX, 1);
    EXPECT_FALSE(set.depress); // given
    EXPECT_EQ(set.kind, 2);
    EXPECT_EQ(set.parameter, L"p");
    EXPECT_EQ(set.object, 7);
    EXPECT_EQ(set.button->labelWrapWidth, 30 - 2 * 5); // the image set's margin variable
    EXPECT_EQ(b->labelWrapWidth, 0);
    EXPECT_EQ(set.button->x, 70);
    EXPECT_EQ(set.button->y, 40);

    // Without images the label gives the size, here centred on (100, 50).
    const AnimatorRequest& text = host->buttonsByName.at(L"text-button");
    EXPECT_EQ(text.button->width, 50);
    EXPECT_EQ(text.button->height, 16);
    EXPECT_EQ(text.button->x, 75);
    EXPECT_EQ(text.button->y, 42);
    EXPECT_EQ(text.kind, 3);
    EXPECT_EQ(text.target, L"go");
    EXPECT_EQ(text.button->playSounds, 0);
    EXPECT_EQ(text.button->handCursor, 0);
    EXPECT_EQ(text.button->pixelHitTest, 1);

    // The base application makes no styled buttons.
    EXPECT_EQ(host->buttonsByName.count(L"styled"), 0u);
}

} // namespace
