// The object commands that move and turn, on fixture scripts: addressing by id, button and the
// current layer, the keep value and alignment, queueing, targets, turning, bobbing and "stop".
#include "engine/script/ScriptValues.h"
#include "tests/engine/script/ObjectTestSupport.h"

#include "widgets/WidgetManager.h"

#include <climits>
#include <cmath>
#include <limits>

using namespace scripttest;

namespace {

using MotionCommandsTest = ObjectTest;

} // namespace

TEST_F(MotionCommandsTest, MoveJumpsAlignsAndKeepsAbsentCoordinates)
{
    struct Case {
        const wchar_t* script;
        float x, y;
    };
    // The ball starts at (7, 9), 41 x 30: a centred 41 loses 20, a centred 30 loses 15.
    const Case cases[] = {
        {L"move-jump", 100, 50},
        {L"move-center", 80, 35},
        {L"move-right-bottom", 59, 20},
        // An aligned coordinate that is absent stays where it was; no offset is taken from it.
        {L"move-align-absent", 7, 20},
        {L"move-dx-jump", 17, 9},
        {L"move-variable", 64, 9},
        {L"move-missing", 7, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WStringToString(c.script));
        TestHost* host = nullptr;
        DynamicWidget* ball = RunOnBall(c.script, &host, 7, 9, 41, 30);
        EXPECT_FLOAT_EQ(ball->x, c.x);
        EXPECT_FLOAT_EQ(ball->y, c.y);
        EXPECT_EQ(ball->velocityX, 0.0f);
        EXPECT_EQ(Take().back(), "done");
    }
}

TEST_F(MotionCommandsTest, MoveAtSpeedQueuesOrReplaces)
{
    TestHost* host = nullptr;
    DynamicWidget* ball = RunOnBall(L"move-dx-auto", &host, 0, 0, 10, 10);
    // The automatic speed heads for the target without jumping.
    EXPECT_EQ(ball->x, 0.0f);
    EXPECT_FLOAT_EQ(ball->targetX, 10.0f);
    EXPECT_GT(ball->velocityX, 0.0f);

    ball = RunOnBall(L"move-queued", &host, 0, 0, 10, 10);
    ASSERT_EQ(ball->moveQueue.size(), 1u);
    EXPECT_FLOAT_EQ(ball->targetX, 100.0f);
    EXPECT_FLOAT_EQ(ball->moveQueue.front().y, 100.0f);

    ball = RunOnBall(L"move-replaced", &host, 0, 0, 10, 10);
    EXPECT_TRUE(ball->moveQueue.empty());
    // The second move keeps x (the keep value) and heads down at its own speed.
    EXPECT_FLOAT_EQ(ball->targetX, 0.0f);
    EXPECT_FLOAT_EQ(ball->targetY, 100.0f);
    EXPECT_FLOAT_EQ(ball->velocityY, 2.0f);
}

TEST_F(MotionCommandsTest, TargetsTurnsBobsAndStops)
{
    TestHost* host = Make(L"set-target-dx");
    DynamicWidget* ball = Place(host, L"ball", 7, 0, 10, 10);
    ball->targetY = 33;
    app->widgetManager->AddWidget(host);
    EXPECT_FLOAT_EQ(ball->targetX, 12.0f);
    EXPECT_FLOAT_EQ(ball->targetY, 33.0f);

    ball = RunOnBall(L"rotate-at-once", &host, 0, 0, 10, 10);
    EXPECT_FLOAT_EQ(ball->rotation, 90.0f);

    ball = RunOnBall(L"rotate-axis", &host, 0, 0, 10, 10);
    // A given axis component sets the axis first; the absent ones count 0.
    EXPECT_FLOAT_EQ(ball->rotationAxis[0], 1.0f);
    EXPECT_FLOAT_EQ(ball->rotationAxis[2], 0.0f);
    EXPECT_FLOAT_EQ(ball->rotation, 0.0f);
    EXPECT_TRUE(ball->IsAnimating());

    ball = RunOnBall(L"stop-keeps-fade", &host, 0, 0, 10, 10);
    EXPECT_EQ(ball->velocityX, 0.0f);
    EXPECT_EQ(ball->accelerationX, 0.0f);
    EXPECT_EQ(ball->decay, 1.0f);
    EXPECT_TRUE(ball->moveQueue.empty());
    EXPECT_TRUE(ball->IsAnimating()); // the fade goes on
    EXPECT_NE(ball->fadeSpeed, 0.0f);

    ball = RunOnBall(L"bob-vertical", &host, 0, 0, 10, 10);
    ASSERT_EQ(ball->bobs.size(), 1u);
    EXPECT_NEAR(ball->bobs[0].amplitudeX, 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(ball->bobs[0].amplitudeY, 10.0f);

    ball = RunOnBall(L"bob-sizes", &host, 0, 0, 10, 10);
    ASSERT_EQ(ball->bobs.size(), 1u);
    EXPECT_FLOAT_EQ(ball->bobs[0].amplitudeX, 4.0f);
    EXPECT_FLOAT_EQ(ball->bobs[0].amplitudeY, 6.0f);

    ball = RunOnBall(L"flip-twice", &host, 0, 0, 10, 10);
    EXPECT_EQ(ball->mirrorX, 1);
    EXPECT_EQ(ball->mirrorY, -1);

    host = Make(L"set-velocity-half");
    ball = Place(host, L"ball", 0, 0, 10, 10);
    ball->velocityX = 1.5f;
    app->widgetManager->AddWidget(host);
    EXPECT_FLOAT_EQ(ball->velocityX, 1.5f);
    EXPECT_FLOAT_EQ(ball->velocityY, 2.0f);
}

TEST_F(MotionCommandsTest, AnArcFarBeyondTheIntRangeIsClampedToIt)
{
    TestHost* host = nullptr;
    DynamicWidget* ball = RunOnBall(L"arc-far", &host, 0, 100, 10, 10);
    EXPECT_TRUE(ball->arcActive);
    EXPECT_EQ(Take(), (EventLog{"done"}));

    struct Case {
        double value;
        int32_t expected;
    };
    const Case cases[] = {
        {99999999999.0, INT32_MAX}, {-99999999999.0, INT32_MIN}, {2.9, 2}, {-2.9, -2},
        {std::numeric_limits<double>::quiet_NaN(), 0}, {std::numeric_limits<double>::infinity(), INT32_MAX},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScriptFloatToInt(c.value), c.expected) << c.value;
}

TEST_F(MotionCommandsTest, ButtonsJumpAndTheCurrentLayerTakesStatementsWithoutATarget)
{
    TestHost* host = Make(L"button-move");
    ButtonWidget* ok = Button(host, L"ok", 5, 5, 40, 20);
    app->widgetManager->AddWidget(host);
    // Centred: 100 - 20 + 3; bottom: 60 - 20.
    EXPECT_FLOAT_EQ(ok->x, 83.0f);
    EXPECT_FLOAT_EQ(ok->y, 40.0f);
    EXPECT_EQ(ok->width, 40);
    EXPECT_EQ(Take(), (EventLog{"done"}));

    host = Make(L"layer-hide");
    DynamicWidget* panel = Place(host, L"panel", 0, 0, 10, 10);
    app->widgetManager->AddWidget(host);
    EXPECT_EQ(host->hostContainer, panel);
    EXPECT_FALSE(panel->visible);
    EXPECT_TRUE(host->visible);
    EXPECT_EQ(Take(), (EventLog{"hidden", "done"}));
}
