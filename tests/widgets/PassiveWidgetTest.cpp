// The picture widget: one cel of its image, and its animation listener part.
#include "ControlsTestSupport.h"

#include "tests/graphics/RecordingImage.h"
#include "widgets/PassiveWidget.h"

using namespace controlstest;

namespace {

class TestAnimator : public ListenedAnimator {};

TEST(PassiveWidget, IsSizedToOneCelAndDrawsCelZero)
{
    std::unique_ptr<Image> sheet = SolidImage(80, 40, 0xFF0000FF);
    // The grid is set before the widget is made, since the constructor takes its size from one
    // cel: 80 / 4 by 40 / 2 is 20 by 20.
    sheet->numCols = 4;
    sheet->numRows = 2;
    PassiveWidget w(7, 9, sheet.get(), false);
    EXPECT_EQ(w.x, 7);
    EXPECT_EQ(w.y, 9);
    EXPECT_EQ(w.width, 20);
    EXPECT_EQ(w.height, 20);
    EXPECT_FALSE(w.mouseVisible);
    EXPECT_EQ(w.clip, 0);

    graphicstest::RecordingImage target(100, 100);
    Graphics g(&target);
    w.Draw(&g);
    ASSERT_EQ(target.calls.size(), 1u);
    EXPECT_EQ(target.calls[0].src, sheet.get());
    EXPECT_EQ(target.calls[0].x, 0);
    EXPECT_EQ(target.calls[0].y, 0);
    EXPECT_EQ(target.calls[0].source, FRect(0, 0, 20, 20));

    PassiveWidget empty(3, 4, nullptr, true);
    EXPECT_EQ(empty.x, 3);
    EXPECT_EQ(empty.y, 4);
    EXPECT_EQ(empty.width, 0);
    EXPECT_EQ(empty.height, 0);
    EXPECT_TRUE(empty.mouseVisible);
    // Cleared so that the first widget's draw is not counted for the one without an image.
    target.calls.clear();
    empty.Draw(&g);
    EXPECT_TRUE(target.calls.empty());
}

TEST(PassiveWidget, DetachesItsAnimatorsWhenDeleted)
{
    TestAnimator animator;
    {
        // The inner scope destroys the panel while the animator lives on. The destructor has to
        // clear the animator's listener, or it would keep a pointer to a destroyed object.
        PassiveWidget panel(0, 0, nullptr, true);
        panel.Listen(&animator);
        EXPECT_EQ(animator.listener, static_cast<AnimationListener*>(&panel));
    }
    EXPECT_EQ(animator.listener, nullptr);
}

} // namespace
