// The script widgets: the counting number's steps, format, reference and drawing; a script
// widget's "self", its end, removal and detaching; the overlay's screen cover.
#include "tests/engine/script/ScriptTestSupport.h"

#include "engine/content/ContentTables.h"
#include "engine/widgets/AnimationWidget.h"
#include "engine/widgets/NumericalTextWidget.h"
#include "graphics/Graphics.h"
#include "tests/graphics/FixedWidthTestFont.h"
#include "tests/graphics/RecordingImage.h"
#include "widgets/WidgetManager.h"

#include <climits>

using namespace scripttest;
using graphicstest::FixedWidthTestFont;

namespace {

// Each test gets a fixed-width font registered as "digits", so draw positions can be predicted,
// and reads the recorded draws back through the font pointer. The integers it hands to widgets
// share one life token that lasts as long as the fixture.
class ScriptWidgetsTest : public ScriptTest {
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        font = new FixedWidthTestFont(); // the application deletes the fonts of the table
        gFonts.Set(L"digits", font);
    }

    PublishedInteger Published(const int32_t* value) { return PublishedInteger{value, owner}; }

    FixedWidthTestFont* font = nullptr;
    std::shared_ptr<const int> owner = std::make_shared<const int>(0);
};

// Runs n updates and returns the value shown after each. Asking for one update more than the count
// needs makes the last value repeat, which proves the widget stops at its target.
std::vector<int32_t> Steps(NumericalTextWidget& w, int n)
{
    std::vector<int32_t> shown;
    for (int i = 0; i < n; ++i) {
        w.UpdateUnpaused();
        shown.push_back(w.shownValue);
    }
    return shown;
}

TEST_F(ScriptWidgetsTest, CountingNumberStepsToItsValueBothWays)
{
    int32_t score = 10;
    NumericalTextWidget w(5, 7, -1, L"digits", L"Score %d", Published(&score), 3);
    EXPECT_EQ(w.text, L"Score 10");
    EXPECT_EQ(w.height, font->GetHeight());
    EXPECT_EQ(w.x, 5);
    EXPECT_EQ(w.y, 7);
    score = 20;
    // At speed 3 the count goes 10, 13, 16, 19; the next step would reach 22, so it is cut to the
    // target 20. The fifth update changes nothing.
    EXPECT_EQ(Steps(w, 5), (std::vector<int32_t>{13, 16, 19, 20, 20}));
    EXPECT_FALSE(w.counting);
    EXPECT_EQ(w.text, L"Score 20");
    score = 5;
    EXPECT_EQ(Steps(w, 6), (std::vector<int32_t>{17, 14, 11, 8, 5, 5}));

    w.countSpeed = 0; // jumps at once
    score = -400;
    EXPECT_EQ(Steps(w, 1), (std::vector<int32_t>{-400}));
}

TEST_F(ScriptWidgetsTest, CountingNearTheIntRangeEndsDoesNotWrap)
{
    int32_t value = INT_MAX;
    NumericalTextWidget up(0, 0, -1, L"digits", L"%d", Published(&value), INT_MAX);
    // A full step of INT_MAX from here would overflow 32 bits; the count must stop at the target,
    // 5 away.
    up.shownValue = INT_MAX - 5;
    EXPECT_EQ(Steps(up, 1), (std::vector<int32_t>{INT_MAX}));
    value = INT_MIN;
    up.shownValue = INT_MAX;
    // The distance from INT_MAX to INT_MIN is 2^32 - 1, too large for int32_t. Two full steps give
    // 0 and INT_MIN + 1, and the third is cut to the 1 that remains.
    EXPECT_EQ(Steps(up, 3), (std::vector<int32_t>{0, INT_MIN + 1, INT_MIN}));
}

TEST_F(ScriptWidgetsTest, AnUnknownOrGoneIntegerShowsZeroAndABadFormatShowsNothing)
{
    NumericalTextWidget unknown(0, 0, -1, L"digits", L"%d", PublishedInteger{}, 1);
    EXPECT_EQ(unknown.text, L"0");

    auto host = std::make_unique<int32_t>(42);
    auto hostLife = std::make_shared<const int>(0);
    NumericalTextWidget w(0, 0, -1, L"digits", L"%d", PublishedInteger{host.get(), hostLife}, 100);
    EXPECT_EQ(w.text, L"42");
    // The token goes before the integer, leaving the widget with a dangling pointer, so it must
    // check the token before it reads. The vanished integer counts as 0, and speed 100 covers the
    // 42 in one update.
    hostLife.reset();
    host.reset();
    EXPECT_EQ(Steps(w, 1), (std::vector<int32_t>{0}));

    int32_t v = 3;
    // The only argument is an integer, so %s would take it for a string pointer. Such a format
    // yields empty text although it also holds a valid %d.
    NumericalTextWidget bad(0, 0, -1, L"digits", L"%s and %d", Published(&v), 1);
    EXPECT_EQ(bad.text, L"");
}

TEST_F(ScriptWidgetsTest, CountingNumberDrawsAtItsAscentWithItsOpacity)
{
    int32_t v = 7;
    NumericalTextWidget w(0, 0, 1, L"digits", L"%d pts", Published(&v), 1);
    graphicstest::RecordingImage dest(200, 100);
    Graphics g(&dest);
    w.Draw(&g);
    ASSERT_EQ(font->drawn.size(), 1u);
    EXPECT_EQ(font->drawn[0].text, L"7 pts");
    // The five characters of "7 pts" measure 50 in this font and the widget's width is 0, so the
    // text starts at 0 - 50.
    EXPECT_EQ(font->drawn[0].x, -50); // right-aligned about x within no width
    EXPECT_EQ(font->drawn[0].y, font->GetAscent());
    EXPECT_EQ(font->drawn[0].colour.alpha, 255);

    font->drawn.clear();
    w.opacity = 0.5f;
    w.Draw(&g);
    ASSERT_EQ(font->drawn.size(), 1u);
    // 255 * 0.5 is 127.5, and the fraction is dropped.
    EXPECT_EQ(font->drawn[0].colour.alpha, 127);
    font->drawn.clear();
    w.opacity = 0;
    w.Draw(&g);
    EXPECT_TRUE(font->drawn.empty());

    // Without its font the widget has no height and draws nothing.
    NumericalTextWidget fontless(0, 0, -1, L"no-such-font", L"%d", Published(&v), 1);
    EXPECT_EQ(fontless.height, 0);
    fontless.Draw(&g);
    EXPECT_TRUE(font->drawn.empty());
}

TEST_F(ScriptWidgetsTest, ScriptWidgetNamesItselfSelfAndEndsWithItsScript)
{
    auto* w = new AnimationWidget(L"child-waits", 30, 40, true);
    EXPECT_EQ(w->x, 30);
    EXPECT_EQ(w->y, 40);
    EXPECT_EQ(w->objectsByName.at(L"self"), w);
    EXPECT_TRUE(w->objectsById.empty());
    EXPECT_TRUE(w->variables.empty()); // runs only once shown
    app->widgetManager->AddWidget(w);
    EXPECT_EQ(w->variables.count(L"started"), 1u);
    for (int i = 0; i < 9; ++i)
        w->UpdateFractionUnpaused(1.0f);
    EXPECT_EQ(w->parent, app->widgetManager);
    // Nine whole-frame updates left the script waiting; the tenth ends it and takes the widget out
    // of the manager. The checks below can still read w because deletion is deferred, not done
    // inside the update.
    w->UpdateFractionUnpaused(1.0f);
    EXPECT_EQ(w->variables.count(L"finished"), 1u);
    EXPECT_EQ(w->parent, nullptr); // removed itself; the application deletes it
}

TEST_F(ScriptWidgetsTest, ScriptWidgetWithAnEmptyOrMissingScriptEndsOnEntry)
{
    // A name with no script behind it behaves like an empty script: the widget ends inside
    // AddWidget, before any update.
    for (const wchar_t* name : {L"empty", L"never-defined"}) {
        SCOPED_TRACE(WStringToString(name));
        auto* w = new AnimationWidget(name, 0, 0, true);
        app->widgetManager->AddWidget(w);
        EXPECT_EQ(w->parent, nullptr);
        auto* overlay = new OverlayAnimation(name);
        app->widgetManager->AddWidget(overlay);
        EXPECT_EQ(overlay->parent, nullptr);
    }
    // One that stays after its end keeps its place.
    auto* kept = new AnimationWidget(L"empty", 0, 0, false);
    app->widgetManager->AddWidget(kept);
    EXPECT_EQ(kept->parent, app->widgetManager);
}

TEST_F(ScriptWidgetsTest, RemovalSkipsTheScriptAndDetachingKeepsItsPlace)
{
    auto* removed = new AnimationWidget(L"child-waits", 0, 0, false);
    // Keeps the application from deleting the widget on removal, so the test can inspect it and
    // delete it itself.
    removed->deleteWhenRemoved = 0;
    app->widgetManager->AddWidget(removed);
    removed->RemoveFromParent();
    EXPECT_TRUE(removed->IsFinished());
    delete removed;

    auto* detached = new AnimationWidget(L"child-waits", 0, 0, false);
    app->widgetManager->AddWidget(detached);
    // Unlike RemoveFromParent, detaching leaves the script on its timer wait, so adding the widget
    // again resumes it from there.
    detached->DetachFromParent();
    EXPECT_FALSE(detached->IsFinished());
    EXPECT_EQ(detached->waitState, WaitTimer);
    app->widgetManager->AddWidget(detached);
    detached->waitTimer = 1;
    detached->UpdateFractionUnpaused(1.0f);
    EXPECT_EQ(detached->variables.count(L"finished"), 1u);
}

TEST_F(ScriptWidgetsTest, OverlayCoversTheScreenFromInsideAnOffsetContainer)
{
    auto* box = new DynamicWidget(0, 0, nullptr, 1.0f);
    box->Move(120, 45);
    auto* inner = new DynamicWidget(0, 0, nullptr, 1.0f);
    inner->Move(10, 5);
    box->clip = inner->clip = 0; // empty containers would hide what lies in them
    box->AddWidget(inner);
    app->widgetManager->AddWidget(box);
    auto* below = new DynamicWidget(0, 0, nullptr, 1.0f);
    below->Resize(0, 0, 800, 600);
    below->mouseVisible = 1;
    inner->AddWidget(below);
    float lx = 0, ly = 0;
    EXPECT_EQ(app->widgetManager->HitTestAny(700, 500, &lx, &ly), below);

    auto* overlay = new OverlayAnimation(L"child-waits");
    inner->AddWidget(overlay);
    // The containers put their content at (120 + 10, 45 + 5) = (130, 50) on the screen, so the
    // overlay needs the negative of that to start at the corner.
    EXPECT_EQ(overlay->x, -130);
    EXPECT_EQ(overlay->y, -50);
    EXPECT_EQ(overlay->width, 800);
    EXPECT_EQ(overlay->height, 600);
    const FPoint origin = overlay->GetScreenPosition(0, 0);
    EXPECT_EQ(origin.x, 0);
    EXPECT_EQ(origin.y, 0);
    EXPECT_EQ(overlay->priority, OverlayAnimation::kOverlayLayer);
    EXPECT_EQ(overlay->zOrder, OverlayAnimation::kOverlayLayer);
    // It takes the mouse everywhere, above the widget that covers the screen.
    EXPECT_EQ(app->widgetManager->HitTestAny(700, 500, &lx, &ly), overlay);
    // Once its script ends, the overlay leaves the tree and the mouse reaches the widget beneath
    // again.
    for (int i = 0; i < 10; ++i)
        overlay->UpdateFractionUnpaused(1.0f);
    EXPECT_EQ(overlay->parent, nullptr);
    EXPECT_EQ(app->widgetManager->HitTestAny(700, 500, &lx, &ly), below);
}

} // namespace
