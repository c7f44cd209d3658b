#include "widgets/ColorWidget.h"

#include <gtest/gtest.h>

namespace {

TEST(ColorWidgetTest, DefaultPaletteAndGrowth)
{
    ColorWidget w;
    EXPECT_TRUE(w.colors.empty());

    w.SetDefaultColors();
    const std::vector<Color> defaults = {Color(255, 255, 255), Color(0, 0, 0), Color(0, 0, 0), Color(0, 0, 0),
                                         Color(255, 255, 255)};
    EXPECT_EQ(w.colors, defaults);

    // Setting past the end grows the palette; the new entries in between are default colours.
    w.SetColor(7, Color(10, 20, 30, 40));
    ASSERT_EQ(w.colors.size(), 8u);
    EXPECT_EQ(w.colors[5], Color());
    EXPECT_EQ(w.colors[6], Color());
    EXPECT_EQ(w.colors[7], Color(10, 20, 30, 40));
    w.SetColor(1, Color(1, 2, 3));
    EXPECT_EQ(w.colors[1], Color(1, 2, 3));
    EXPECT_EQ(w.colors.size(), 8u);

    // The defaults start over.
    w.SetDefaultColors();
    EXPECT_EQ(w.colors, defaults);
}

// A negative index once wrote in front of the palette; it is ignored now.
TEST(ColorWidgetTest, NegativeIndexIsIgnored)
{
    ColorWidget w;
    w.SetDefaultColors();
    for (int index : {-1, -5, -2147483647 - 1}) {
        SCOPED_TRACE(index);
        w.SetColor(index, Color(9, 9, 9));
        EXPECT_EQ(w.colors.size(), 5u);
        for (const Color& c : w.colors)
            EXPECT_NE(c, Color(9, 9, 9));
    }
}

} // namespace
