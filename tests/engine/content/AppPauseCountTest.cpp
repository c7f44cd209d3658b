/*
 * Checks that the pause count is read through an installed reader function, and only when both the
 * reader and the global application pointer are set; otherwise it is 0.
 */
#include "engine/content/AppPauseCount.h"

#include <gtest/gtest.h>

namespace {

struct FakeEngineApp {
    int32_t pauseCount = 0;
};

// Undoes the cast made in the test, so the fake is never used as a real GameApp.
int32_t ReadFake(const GameApp* app) { return reinterpret_cast<const FakeEngineApp*>(app)->pauseCount; }

TEST(AppPauseCount, NothingIsPausedWithoutAnEngineApplication)
{
    EXPECT_EQ(gGameApp, nullptr);
    EXPECT_EQ(GetAppPauseCount(), 0);
    SetAppPauseCountReader(&ReadFake);
    EXPECT_EQ(GetAppPauseCount(), 0); // a reader alone reads nothing

    FakeEngineApp app;
    gGameApp = reinterpret_cast<GameApp*>(&app);
    for (int32_t count : {0, 1, 4}) {
        app.pauseCount = count;
        EXPECT_EQ(GetAppPauseCount(), count);
    }
    SetAppPauseCountReader(nullptr);
    EXPECT_EQ(GetAppPauseCount(), 0);
    gGameApp = nullptr;
}

} // namespace
