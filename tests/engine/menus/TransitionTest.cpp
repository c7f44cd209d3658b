// The transition on an initialised application (the software device draws): its picture of
// the widget trees or of the presented screen under the name "screenshot", its place above
// the menus, and its removal when its script ends, also when the script is missing.
#include "engine/AnimationStats.h"
#include "engine/content/ContentTables.h"
#include "engine/menus/Transition.h"
#include "engine/widgets/DynamicWidget.h"
#include "framework/Color.h"
#include "graphics/D3DInterface.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "tests/engine/EngineTestSupport.h"
#include "widgets/PassiveWidget.h"
#include "widgets/WidgetManager.h"

#include <memory>
#include <vector>

using namespace enginetest;

namespace {

constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFF0000FF;

class TransitionTest : public InitialisedAppTest {
protected:
    void SetUp() override
    {
        InitialisedAppTest::SetUp();
        // Without a window that has the focus the application starts paused.
        app->OnAppFocusGained();
        app->widgetManager->OnAppGotFocus();
        // The start-up screens go; the transition scripts come from the dialog fixture.
        while (app->GetDialogCount() > 0)
            app->RemoveDialog(app->dialogList.front());
        scripts = std::make_unique<ContentFolder>("dialogs");
        AnimationStats load(false);
        // A red 100 x 50 screen at the top left.
        Image* red = SolidImage(100, 50, kRed);
        gImages.Set(L"Red", red); // the application deletes the table's images
        screen = new Menu(red, false, false);
        Menu::Open(screen);
    }
    void TearDown() override
    {
        app.reset();
        scripts.reset();
        InitialisedAppTest::TearDown();
    }

    static uint32_t Pixel(Image* image, int x, int y) { return image->GetBits()[y * image->width + x]; }
    bool IsOpen(Widget* w) { return app->GetDialog(w->serial) == w && w->manager; }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            Step();
    }

    std::unique_ptr<ContentFolder> scripts;
    Menu* screen = nullptr;
};

TEST_F(TransitionTest, PictureOfTheWidgetTreesOrOfThePresentedScreen)
{
    app->widgetManager->SetNeedsRedraw();
    app->DrawFrame();
    // Since that frame: green painted on the presented screen outside any widget, and a blue
    // widget on the red screen that no frame has drawn yet. Each shows in one picture only.
    {
        Graphics g(app->d3dInterface->screenImage);
        g.SetColor(Color(0, 255, 0));
        g.FillRect(60, 20, 20, 20);
    }
    Image* blue = SolidImage(20, 20, kBlue);
    gImages.Set(L"Blue", blue);
    screen->AddWidget(new PassiveWidget(20, 20, blue, false));
    struct Case {
        const char* what;
        bool drawWidgets;
        uint32_t atTheNewWidget, atThePaint;
    } cases[] = {
        {"the widget trees drawn afresh", true, kBlue, kRed},
        {"the screen as last presented", false, kRed, kGreen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* transition = new Transition(L"slide", c.drawWidgets);
        Image* picture = transition->capturedImage;
        ASSERT_NE(picture, nullptr);
        ASSERT_EQ(picture->width, 800);
        ASSERT_EQ(picture->height, 600);
        EXPECT_EQ(Pixel(picture, 10, 10), kRed);
        EXPECT_NE(Pixel(picture, 400, 300), kRed);
        EXPECT_EQ(Pixel(picture, 30, 30), c.atTheNewWidget);
        EXPECT_EQ(Pixel(picture, 70, 30), c.atThePaint);

        DynamicWidget* shown = transition->objectsByName[L"screenshot"];
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->image, picture);
        EXPECT_FALSE(shown->ownsImage);
        EXPECT_TRUE(transition->HasChild(shown));
        EXPECT_EQ(shown->x, 0);
        EXPECT_EQ(shown->opacity, 1.0f);
        // Raised for drawing, yet ordered behind menus raised the usual way.
        EXPECT_EQ(transition->priority, 2);
        EXPECT_EQ(transition->zOrder, 1);
        EXPECT_EQ(transition->width, 800);
        delete transition;
    }
}

TEST_F(TransitionTest, RemovesItselfWhenItsScriptEndsOrAtOnceWithoutOne)
{
    auto* transition = new Transition(L"slide", true);
    Menu::Open(transition);
    Frames(3);
    EXPECT_TRUE(IsOpen(transition));
    Frames(1);
    EXPECT_FALSE(IsOpen(transition));
    EXPECT_TRUE(IsOpen(screen));

    auto* unscripted = new Transition(L"no-such-script", true);
    Menu::Open(unscripted);
    EXPECT_FALSE(IsOpen(unscripted));
}

TEST_F(TransitionTest, KeepsRunningWhenANewerMenuTakesTheFocus)
{
    auto* transition = new Transition(L"slide", true);
    Menu::Open(transition);
    auto* over = new Menu(nullptr, false, false);
    Menu::Open(over);
    ASSERT_EQ(app->activeMenu, over);
    Frames(4);
    EXPECT_FALSE(IsOpen(transition)); // it would otherwise cover the screen until it had the focus again
    EXPECT_TRUE(IsOpen(over));
    EXPECT_EQ(app->activeMenu, over);
}

// Shown in front of a menu opened with a transition, as the game's transition is: the menu is
// registered as a dialog of its own, the transition over it.
class FrontTransition : public Transition {
public:
    explicit FrontTransition(Menu* menu) : Transition(L"slide", true) { gZarnApp->AddDialog(menu); }
};

TEST_F(TransitionTest, MenusOpenedWithATransitionCloseWithTheMarkedMenus)
{
    app->wrap = [](Menu* menu) { return new FrontTransition(menu); };
    auto* play = new Menu(nullptr, false, false);
    play->openWithTransition = true;
    Menu::Open(play);
    Widget* playTransition = app->menuStack.back();
    ASSERT_NE(playTransition, play);
    ASSERT_TRUE(IsOpen(play));

    // A panel closes every open menu, the transition still running over the play screen included.
    app->MarkAllMenusForClosing();
    auto* next = new Menu(nullptr, false, false);
    next->openWithTransition = true;
    Menu::Open(next);
    app->CloseMarkedMenus();
    EXPECT_FALSE(IsOpen(play));
    EXPECT_FALSE(IsOpen(screen));
    EXPECT_FALSE(IsOpen(playTransition));
    EXPECT_TRUE(IsOpen(next));
    Frames(4); // the new transition ends
    EXPECT_EQ(std::vector<Menu*>(app->menuStack.begin(), app->menuStack.end()), std::vector<Menu*>{next});
    EXPECT_EQ(app->activeMenu, next);
    EXPECT_EQ(app->GetDialogCount(), 1);
}

} // namespace
