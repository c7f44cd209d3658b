// The introduction overlay: a defined script plays over its screen, an undefined one leaves at
// once, whether or not its screen is shown yet.
#include "tests/game/grids/PlayGridFixture.h"

#include "game/widgets/IntroAnimation.h"

using namespace gridtest;

namespace {

using IntroAnimationTest = PlayGridTest;

TEST_F(IntroAnimationTest, AnUndefinedScriptLeavesAtOnceADefinedOneStays)
{
    gAnimationDefinitions.Set(L"waits", AnimationDefinition{L"waits", {Statement(L"pause", {{L"time", L"50"}})}});
    WidgetContainer hidden; // not in the widget manager
    for (WidgetContainer* parent : {static_cast<WidgetContainer*>(&screen), &hidden}) {
        auto* missing = new IntroAnimation(L"no-such-intro");
        missing->deleteWhenRemoved = 0;
        parent->AddWidget(missing);
        EXPECT_EQ(missing->parent, nullptr);
        EXPECT_FALSE(parent->HasChild(missing));
        delete missing;

        auto* defined = new IntroAnimation(L"waits");
        defined->deleteWhenRemoved = 0;
        parent->AddWidget(defined);
        EXPECT_EQ(defined->parent, parent);
        defined->RemoveFromParent();
        delete defined;
    }
}

} // namespace
