// The start-up screens on an initialised application (the software device draws them): the
// logo's letters, ball, trail and sign with and without their pictures, the distributor
// screens' picture on white and their end, the title screen running while paused, the board's
// pause picture without its font, and a menu's captured picture.
#include "engine/Board.h"
#include "engine/content/ContentTables.h"
#include "engine/menus/DistributorScreen.h"
#include "engine/menus/LogoBall.h"
#include "engine/menus/LogoLetter.h"
#include "engine/menus/LogoScreen.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "tests/engine/EngineTestSupport.h"
#include "widgets/WidgetManager.h"

#include <algorithm>

using namespace enginetest;

namespace {

// Runs the start-up screens on an application that the base fixture has initialised, and judges
// them by widget fields, logged events and single pixels. Screens are opened with Menu::Open and
// advanced by Step, or built on the stack and only drawn. DrawOwn paints one widget on a shared
// 800 x 600 canvas and Pixel reads the result, so a pixel describes the latest DrawOwn call.
// Pictures and sounds go into the global tables before the screen that uses them is made.
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlue = 0xFF0000FF;

class ScreensTest : public InitialisedAppTest {
protected:
    void SetUp() override
    {
        InitialisedAppTest::SetUp();
        canvas = std::make_unique<Image>(false);
        canvas->Create(800, 600);
    }
    void TearDown() override
    {
        canvas.reset();
        InitialisedAppTest::TearDown();
    }

    // The widget's own drawing (not its children) on a cleared canvas.
    void DrawOwn(Widget* widget)
    {
        // Opaque mode makes the fill write its zero alpha over the old pixels; blended normally, a
        // transparent colour would leave the previous drawing in place. Normal mode is restored
        // before the widget draws.
        Graphics g(canvas.get());
        g.SetColor(Color(0, 0, 0, 0));
        g.SetDrawMode(DRAWMODE_OPAQUE);
        g.FillRect(0, 0, 800, 600);
        g.SetDrawMode(DRAWMODE_NORMAL);
        widget->Draw(&g);
    }
    // The index is not range checked: x must lie in 0 to 799 and y in 0 to 599.
    uint32_t Pixel(int x, int y) { return canvas->GetBits()[y * 800 + x]; }

    // Each kind of picture has its own flat colour, so one pixel tells letter, ball, trail, sign
    // and white background apart.
    void UsePictures()
    {
        for (const wchar_t* name : {L"T", L"R", L"A", L"V", L"O", L"R_Tilt", L"V_Tilt"})
            gImages.Set(name, SolidImage(40, 60, 0xFF00FF00));
        gImages.Set(L"Ball", SolidImage(180, 60, 0xFF808080)); // three cels of 60 x 60
        gImages.Set(L"Trail", SolidImage(460, 50, kRed)); // above the sign once the ball rests
        gImages.Set(L"TravokTM", SolidImage(8, 4, kBlue));
    }

    std::unique_ptr<Image> canvas;
};

} // namespace

TEST_F(ScreensTest, LogoLettersFallIntoPlaceAndTheBallLandsThreeTimes)
{
    UsePictures();
    // The numbers reappear in the event log as "play sound 1" to "play sound 3", which are counted
    // at the end.
    gSounds.Set(L"whoosh", 1);
    gSounds.Set(L"bounce", 2);
    gSounds.Set(L"land", 3);
    auto* logo = new LogoScreen();
    Menu::Open(logo);
    std::vector<int> xs;
    for (LogoLetter* letter : logo->letters) {
        xs.push_back(static_cast<int>(letter->x));
        // Letters start above the screen, already at their final columns except for the two that
        // the ball will tilt.
        EXPECT_EQ(letter->y, -250.0f);
    }
    EXPECT_EQ(xs, (std::vector<int>{130, 218, 302, 393, 484}));
    EXPECT_EQ(logo->width, 800);

    bool trailBeforeMiddle = false;
    bool signBeforeRest = false;
    int steps = 0;
    // The ball does not exist at first, hence the null test here and the early continue, which
    // still counts the step. The limit of 500 keeps a stalled logo from looping for ever.
    for (; steps < 500 && !(logo->ball && logo->ball->bounceCount == 3); ++steps) {
        Step();
        if (!logo->ball)
            continue;
        DrawOwn(logo);
        // With a 60 wide ball the middle is x + 30, so column 171 must stay white while x is at
        // most 141.
        const float middle = logo->ball->x + static_cast<float>(logo->ball->width / 2);
        if (middle <= 171.0f && Pixel(171, 227) != kWhite)
            trailBeforeMiddle = true;
        // This point lies inside the ball's lower right part, at x + 45 and y + 51 for a 60 x 60
        // cel. It moves with the ball and can be off the canvas, so the bounds are tested before
        // Pixel reads it.
        const int signX = static_cast<int>(logo->ball->x + logo->ball->width - 15);
        const int signY = static_cast<int>(logo->ball->y + logo->ball->height - 4 - 5);
        if (logo->ball->velocityX != 0.0 && signX >= 0 && signY >= 0 && signX < 800 && signY < 600 && Pixel(signX, signY) == kBlue)
            signBeforeRest = true;
    }
    // Stops the test here on a timeout, since the ball used below could still be null.
    ASSERT_LT(steps, 500) << "the logo did not finish before the screen's end";
    EXPECT_FALSE(trailBeforeMiddle);
    EXPECT_FALSE(signBeforeRest);
    for (int i = 0; i < 100; ++i)
        Step(); // the struck letters spring back

    LogoBall* ball = logo->ball;
    EXPECT_EQ(ball->velocityX, 0.0);
    EXPECT_EQ(ball->y, 304.0f);
    // One cel of the 180 wide strip, not the whole picture.
    EXPECT_EQ(ball->width, 60);
    for (size_t i : {0u, 2u, 4u})
        EXPECT_EQ(logo->letters[i]->y, 300.0f) << i;
    // The second and fourth letters end tilted and shifted: from 218 to 214 and 393 to 387 across,
    // and 5 and 17 pixels below the 300 where the others rest.
    EXPECT_EQ(logo->letters[1]->y, 305.0f);
    EXPECT_EQ(logo->letters[1]->x, 214.0f);
    EXPECT_EQ(logo->letters[1]->image, gImages[L"R_Tilt"]);
    EXPECT_EQ(logo->letters[3]->y, 317.0f);
    EXPECT_EQ(logo->letters[3]->x, 387.0f);
    for (LogoLetter* letter : logo->letters)
        EXPECT_EQ(letter->velocityY, 0.0);
    // One whoosh for each of the five letters; the ball's three contacts give two bounces and one
    // landing.
    EXPECT_EQ(std::count(events.begin(), events.end(), "play sound 1"), 5);
    EXPECT_EQ(std::count(events.begin(), events.end(), "play sound 2"), 2);
    EXPECT_EQ(std::count(events.begin(), events.end(), "play sound 3"), 1);

    DrawOwn(logo);
    EXPECT_EQ(Pixel(171, 227), kRed); // the whole trail is uncovered
    EXPECT_EQ(Pixel(static_cast<int>(ball->x + ball->width - 15), static_cast<int>(ball->y + ball->height - 9)), kBlue);
    EXPECT_EQ(Pixel(5, 5), kWhite);
}

TEST_F(ScreensTest, LogoWithoutItsPicturesKeepsItsTimingAndDrawsOnlyWhite)
{
    auto* logo = new LogoScreen();
    Menu::Open(logo);
    int steps = 0;
    for (; steps < 500 && !(logo->ball && logo->ball->bounceCount == 3); ++steps) {
        Step();
        // Drawing after every step covers the stages before and after the ball appears, not just
        // the final picture.
        DrawOwn(logo);
    }
    EXPECT_LT(steps, 500);
    ASSERT_NE(logo->ball, nullptr);
    EXPECT_EQ(logo->ball->velocityX, 0.0);
    EXPECT_EQ(Pixel(400, 300), kWhite);
}

TEST_F(ScreensTest, TheLogoEndsOnAClickAndOpensTheNextStep)
{
    // Cleared so that the count of 1 below comes from this click alone.
    app->splashCount = 0;
    auto* logo = new LogoScreen();
    Menu::Open(logo);
    logo->OnMouseDown(1, 1, -1); // a right click does not end it
    EXPECT_EQ(app->GetDialog(logo->serial), logo);
    logo->OnMouseDown(1, 1, 1);
    // The serial can still be read because a removed dialog is deleted later, from a queue.
    EXPECT_EQ(app->GetDialog(logo->serial), nullptr);
    EXPECT_EQ(app->splashCount, 1);
    ASSERT_EQ(app->dialogMap.size(), 2u); // the title screen made by Init and "splash"
    // The last map entry is taken as the newest dialog; the cast then confirms its type.
    auto* splash = dynamic_cast<DistributorScreen*>(app->dialogMap.rbegin()->second);
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->background->width, 200);
}

TEST_F(ScreensTest, DistributorPicturesAreCentredOnWhiteUnlessTheyFillTheScreen)
{
    for (const char* file : {"splash", "splash2"}) {
        DistributorScreen screen(file);
        ASSERT_NE(screen.background, nullptr) << file;
        EXPECT_EQ(screen.width, 800);
        EXPECT_EQ(screen.height, 600);
        DrawOwn(&screen);
        // The 200 x 100 picture starts at (800 - 200) / 2 = 300 and (600 - 100) / 2 = 250, so its
        // last pixel is 499, 349. The points one step outside both corners must be white.
        if (screen.background->width == 200) {
            EXPECT_EQ(Pixel(10, 10), kWhite);
            EXPECT_EQ(Pixel(299, 249), kWhite);
            EXPECT_EQ(Pixel(300, 250), 0xFF1428C8u);
            EXPECT_EQ(Pixel(499, 349), 0xFF1428C8u);
            EXPECT_EQ(Pixel(500, 350), kWhite);
        } else {
            EXPECT_EQ(Pixel(0, 0), 0xFFC82814u);
            EXPECT_EQ(Pixel(799, 599), 0xFFC82814u);
        }
    }
    DistributorScreen missing("nosuchpicture");
    EXPECT_EQ(missing.background, nullptr);
}

TEST_F(ScreensTest, DistributorScreenEndsOnItsFourHundredAndFirstUpdateOrAClick)
{
    app->splashCount = 0;
    auto* screen = new DistributorScreen("splash");
    Menu::Open(screen);
    // Update is called directly rather than through Step, so exactly 400 updates are counted.
    for (int i = 0; i < 400; ++i)
        screen->Update();
    EXPECT_EQ(app->GetDialog(screen->serial), screen);
    screen->Update();
    EXPECT_EQ(app->GetDialog(screen->serial), nullptr);
    app->RunQueuedDeletes();

    auto* clicked = new DistributorScreen("splash");
    Menu::Open(clicked);
    // Unlike the logo, which ignored button value -1, this screen is ended here with value 2.
    clicked->OnMouseDown(1, 1, 2);
    EXPECT_EQ(app->GetDialog(clicked->serial), nullptr);
}

TEST_F(ScreensTest, TheTitleScreenRunsWhileTheApplicationIsPaused)
{
    app->SetAppPaused(true);
    ASSERT_NE(app->titleScreen, nullptr);
    EXPECT_FALSE(app->titleScreen->IsPaused());
    app->SetAppPaused(false);
}

TEST_F(ScreensTest, TheBoardsPausePictureIsAVeilEvenWithoutItsFont)
{
    class PlainBoard : public Board {
    public:
        void ShowMainMenu() override {}
        void ShowSelectionMenu() override {}
        PlayTime* GetPlayTime() override { return nullptr; }
    } board;
    // The board is a local object, so the application must not delete it.
    board.deleteWhenRemoved = 0;
    DrawOwn(&board);
    EXPECT_EQ(Pixel(400, 300), 0u); // nothing while running
    board.SetPaused(true);
    DrawOwn(&board);
    // Black at alpha 128 over the cleared canvas gives 0x80000000: half opaque, with no colour.
    EXPECT_EQ(Pixel(400, 300) >> 24, 128u);
    EXPECT_EQ(Pixel(400, 300) & 0xFFFFFF, 0u);
}

TEST_F(ScreensTest, CapturingTwiceKeepsOnlyTheSecondPicture)
{
    Menu* menu = app->titleScreen;
    ASSERT_NE(menu, nullptr);
    menu->CaptureScreen(true);
    Image* first = menu->capturedImage;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->width, 800);
    // From here first may point to a deleted image, so only capturedImage is read.
    menu->CaptureScreen(true);
    EXPECT_NE(menu->capturedImage, nullptr);
    EXPECT_EQ(menu->capturedImage->height, 600);
}
