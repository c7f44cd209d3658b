// The engine application's life on the fixture content: Init's first pass and loading-bar
// total, the loading thread's second pass, and the splash sequence with and without the logo,
// whichever of it and the loading ends last.
#include "engine/GameApp.h"

#include "engine/content/AnimationDefinition.h"
#include "engine/content/ContentTables.h"
#include "engine/menus/DistributorScreen.h"
#include "engine/menus/LogoScreen.h"
#include "graphics/Image.h"
#include "platform/win32/CommandLine.h"
#include "platform/win32/MessageBox.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/support/TestSupport.h"
#include "widgets/WidgetManager.h"

#include <cstdio>

using namespace enginetest;

namespace {

// Runs a whole application on fixture content. Most tests choose a content folder first, then call
// MakeApp, and then drive loading and updates by hand, so the number of ticks is exact.
class GameAppLifeTest : public ContentTest {
protected:
    void SetUp() override
    {
        // Init gets a fixed command line holding just a program name, independent of how the tests
        // were started.
        platform::SetCommandLineArgs({"ovelindra"});
        // The hook answers message boxes at once, so a failure during Init cannot stop the run
        // waiting for a click.
        platform::SetMessageBoxHook([](const std::string&, const std::string&, UINT) { return 0; });
    }
    void TearDown() override
    {
        // The application goes first, while the command line and the hook it was started with are
        // still in place.
        app.reset();
        platform::SetCommandLineArgs({});
        platform::SetMessageBoxHook(nullptr);
        ContentTest::TearDown();
    }

    TestGameApp* MakeApp(bool showLogo = true)
    {
        app = std::make_unique<TestGameApp>(&events);
        // The extra steps and the logo choice must be set before Init, which works out the total
        // of loading steps and opens the first screen.
        app->extraSteps = 6;
        app->showLogo = showLogo;
        app->Init();
        return app.get();
    }

    // The one registered dialog.
    Dialog* OnlyDialog()
    {
        // A function that returns a value cannot use a fatal assertion, so the empty case is
        // handled by returning null.
        EXPECT_EQ(app->dialogMap.size(), 1u);
        return app->dialogMap.empty() ? nullptr : app->dialogMap.begin()->second;
    }

    // Loads to the end synchronously: the worker is started and waited for, and then one update
    // lets the main thread act on the result. That update also counts for the screen being shown.
    void RunLoading()
    {
        app->StartLoadingThread();
        app->WaitForLoadingThread();
        app->RunUpdateTick(); // the main thread notices the end
    }

    // Updates until the shown screen changes; the count taken.
    int UpdateUntilNextScreen(int limit = 1000)
    {
        // The old screen's address is kept for comparison only. It may be deleted by the queued
        // deletes in the loop, so it must not be dereferenced.
        Dialog* shown = OnlyDialog();
        for (int i = 1; i <= limit; ++i) {
            app->RunUpdateTick();
            app->RunQueuedDeletes();
            if (app->dialogMap.empty() || app->dialogMap.begin()->second != shown)
                return i;
        }
        // The limit keeps a screen that never ends from hanging the test; -1 matches no expected
        // count.
        return -1;
    }

    std::unique_ptr<TestGameApp> app;
};

} // namespace

TEST_F(GameAppLifeTest, InitLoadsTheFirstPassAndTheLoadingStepsFillTheBarExactly)
{
    ContentFolder folder("content");
    MakeApp();
    ASSERT_FALSE(app->shuttingDown);
    ASSERT_NE(app->soundPlayer, nullptr);
    ASSERT_NE(app->voiceInterface, nullptr);
    // Extra 6 + animations 5 + fonts 5 + game entries 9 + 1.
    EXPECT_EQ(app->loadingStepsTotal, 26);
    EXPECT_EQ(app->loadingStepsDone, 0);
    EXPECT_NE(gImages[L"Logo"], nullptr);
    EXPECT_EQ(app->cursorImages[0], gImages[L"custom_pointer"]);
    EXPECT_EQ(app->cursorImages[1], nullptr); // not in the content
    EXPECT_NE(dynamic_cast<LogoScreen*>(OnlyDialog()), nullptr);
    EXPECT_EQ(app->splashCount, 0);

    RunLoading();
    // Equality matters here: the total is counted in Init and the steps are counted while loading,
    // so a mismatch would leave the bar short or overfull.
    EXPECT_EQ(app->loadingStepsDone, app->loadingStepsTotal);
    EXPECT_DOUBLE_EQ(app->GetLoadingProgress(), 1.0);
    EXPECT_TRUE(app->loadingDone);
    EXPECT_FALSE(app->loggingEnabled); // no "logging" constant
    EXPECT_NE(gFonts[L"large"], nullptr);
    EXPECT_EQ(gIntConstants[L"beepid"], 3);
    EXPECT_TRUE(gAnimationDefinitions.Contains(L"intro"));
}

TEST_F(GameAppLifeTest, AnEmptyGameGroupWithNoFontsOrAnimationsStillFillsTheBar)
{
    ContentFolder folder("texts");
    MakeApp();
    // Without fonts, animations or game entries only the 6 extra steps and the final 1 remain.
    EXPECT_EQ(app->loadingStepsTotal, 7);
    RunLoading();
    EXPECT_EQ(app->loadingStepsDone, 7);
}

TEST_F(GameAppLifeTest, SplashSequenceTellsTheTitleScreenOnceWhicheverEndsLast)
{
    for (const bool loadingFirst : {true, false}) {
        SCOPED_TRACE(loadingFirst ? "loading ends first" : "splashes end first");
        ContentFolder folder("content");
        MakeApp();
        if (loadingFirst)
            RunLoading();

        // The logo ends on its 501st update (the tick that noticed the loading was one).
        EXPECT_EQ(UpdateUntilNextScreen() + (loadingFirst ? 1 : 0), 501);
        auto* splash = dynamic_cast<DistributorScreen*>(OnlyDialog());
        ASSERT_NE(splash, nullptr);
        // The two pictures differ in width, 200 against 800, which shows which of them is on
        // screen.
        EXPECT_EQ(splash->background->width, 200);
        EXPECT_EQ(UpdateUntilNextScreen(), 401);
        auto* splash2 = dynamic_cast<DistributorScreen*>(OnlyDialog());
        ASSERT_NE(splash2, nullptr);
        EXPECT_EQ(splash2->background->width, 800);
        EXPECT_EQ(UpdateUntilNextScreen(), 401);

        ASSERT_EQ(app->titleScreensMade, 1);
        EXPECT_EQ(OnlyDialog(), app->lastTitleScreen);
        EXPECT_EQ(app->titleScreen, app->lastTitleScreen);
        EXPECT_EQ(app->splashCount, 3);
        // If the loading is already over, the title screen has been told by the time it appears;
        // otherwise it has heard nothing until RunLoading below.
        EXPECT_EQ(app->lastTitleScreen->loadingCompleteCalls, loadingFirst ? 1 : 0);
        if (!loadingFirst)
            RunLoading();
        // Further updates must not repeat the call, so the count stays at 1 in both orders.
        for (int i = 0; i < 10; ++i)
            app->RunUpdateTick();
        EXPECT_EQ(app->lastTitleScreen->loadingCompleteCalls, 1);
        // Each pass needs a new application and clean content state, so the teardown is done by
        // hand here. The fixture's own TearDown then finds no application left.
        app.reset();
        ContentTest::TearDown();
    }
}

TEST_F(GameAppLifeTest, MissingSplashPicturesAreSkippedAndOneTitleScreenIsMade)
{
    for (const bool splash2Too : {false, true}) {
        SCOPED_TRACE(splash2Too ? "both missing" : "splash missing");
        ContentFolder folder("content");
        // The picture has to be gone before the splash sequence comes to it, so it is deleted
        // before the application starts.
        std::remove("splash.png");
        if (splash2Too)
            std::remove("splash2.png");
        MakeApp();
        OnlyDialog()->OnMouseDown(10, 10, 1); // a click ends the logo at once
        app->RunQueuedDeletes();
        if (!splash2Too) {
            auto* splash2 = dynamic_cast<DistributorScreen*>(OnlyDialog());
            ASSERT_NE(splash2, nullptr);
            EXPECT_EQ(splash2->background->width, 800);
            // A click ends a distributor screen too, which saves waiting for its 401 updates.
            splash2->OnMouseDown(10, 10, 1);
            app->RunQueuedDeletes();
        }
        EXPECT_EQ(app->titleScreensMade, 1);
        EXPECT_EQ(OnlyDialog(), app->lastTitleScreen);
        // Skipped pictures count as well, so the sequence ends on the same 3 as with both shown.
        EXPECT_EQ(app->splashCount, 3);
        app.reset();
        ContentTest::TearDown();
    }
}

TEST_F(GameAppLifeTest, WithoutTheLogoInitGoesStraightToTheTitleScreen)
{
    ContentFolder folder("content");
    MakeApp(false);
    // This path leaves a different count from the splash sequence, which ends at 3.
    EXPECT_EQ(app->splashCount, 101);
    EXPECT_EQ(app->titleScreensMade, 1);
    EXPECT_EQ(OnlyDialog(), app->lastTitleScreen); // no distributor screen, though both pictures exist
    RunLoading();
    EXPECT_EQ(app->lastTitleScreen->loadingCompleteCalls, 1);
}

TEST_F(GameAppLifeTest, LeavingTheTitleScreenReleasesTheIntroGroup)
{
    ContentFolder folder("content");
    MakeApp(false);
    RunLoading();
    ASSERT_TRUE(gImages.Contains(L"Logo"));
    // Finishing the title screen frees the images of the intro group, the alias entry included,
    // while "Strip" from outside it stays loaded.
    app->lastTitleScreen->Finish();
    app->RunQueuedDeletes();
    EXPECT_EQ(app->titleScreen, nullptr);
    EXPECT_FALSE(gImages.Contains(L"Logo"));
    EXPECT_FALSE(gImages.Contains(L"LogoAlias"));
    EXPECT_TRUE(gImages.Contains(L"Strip"));
    EXPECT_TRUE(app->dialogMap.empty());
}

TEST_F(GameAppLifeTest, LoadingStepsFlagTheTitleScreenForTheMainThread)
{
    ContentFolder folder("texts");
    MakeApp(false);
    app->AdvanceLoadingStep();
    EXPECT_TRUE(app->titleRedrawPending);
    // The dirty mark is cleared by hand so that only the pending redraw can set it again.
    // AdvanceLoadingStep itself just raises a flag; UpdateTick turns that into a repaint and
    // lowers the flag.
    app->widgetManager->dirty = 0;
    app->UpdateTick();
    EXPECT_FALSE(app->titleRedrawPending);
    EXPECT_TRUE(app->widgetManager->dirty);
}

TEST_F(GameAppLifeTest, ATitleScreenClosedWithoutFinishIsForgotten)
{
    ContentFolder folder("texts");
    MakeApp(false);
    // The screen is removed directly, without Finish. The application must still clear its
    // pointer, because the loading calls below would otherwise reach a deleted screen.
    app->titleScreen->RemoveFromParent();
    app->RunQueuedDeletes();
    EXPECT_EQ(app->titleScreen, nullptr);
    app->AdvanceLoadingStep();
    app->UpdateTick(); // nothing left to redraw
    app->OnLoadingDone();
    EXPECT_TRUE(app->loadingDone);
}
