// The game's transition: a menu opened with a transition is registered and shown behind the
// script "transition", which leaves when its script ends, or at once when there is none.
#include "game/menus/ScreenTransition.h"

#include "engine/AnimationStats.h"
#include "engine/widgets/DynamicWidget.h"
#include "tests/game/menus/FrontEndFixture.h"

using namespace frontendtest;

namespace {

using ScreenTransitionTest = FrontEndTest;

TEST_F(ScreenTransitionTest, MenuOpensBehindTheTransitionScript)
{
    struct Case {
        const char* name;
        const char* script; // the body of "transition", or none
        bool shown;
    };
    const Case cases[] = {{"no script", nullptr, false}, {"a script of four updates", "<pause time=\"4\"/>", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.script) {
            WriteProperties("animations.xml", std::string("<animations><animation name=\"transition\">") + c.script +
                                                  "</animation></animations>");
            AnimationStats load(false);
        }
        auto* menu = new Menu(nullptr, false, false);
        menu->openWithTransition = true;
        Menu::Open(menu);
        EXPECT_TRUE(IsOpen(menu));
        auto* transition = OpenMenuOf<ScreenTransition>();
        EXPECT_EQ(transition != nullptr, c.shown);
        if (!transition)
            continue;
        EXPECT_TRUE(IsOpen(transition));
        EXPECT_EQ(transition->priority, 2);
        EXPECT_NE(transition->objectsByName[L"screenshot"], nullptr);
        Tick(1);
        EXPECT_TRUE(IsOpen(transition));
        Tick(8);
        EXPECT_FALSE(IsOpen(transition));
        EXPECT_TRUE(IsOpen(menu));
        EXPECT_EQ(app->activeMenu, menu);
    }
}

} // namespace
