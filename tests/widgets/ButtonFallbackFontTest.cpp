// The system font a labelled button or link falls back to when it has no font: made once,
// kept, and deleted with the widget. A device layer (without a device) sees every system
// font register and unregister.
#include "ControlsTestSupport.h"

#include "graphics/D3DInterface.h"
#include "graphics/fonts/SysFont.h"
#include "tests/graphics/RecordingImage.h"
#include "widgets/ButtonWidget.h"
#include "widgets/HyperlinkWidget.h"

using namespace controlstest;

namespace {

class FallbackFontTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        d3d = new D3DInterface(app.get());
        app->d3dInterface = d3d;
    }
    void TearDown() override
    {
        manager.reset();
        app->RunQueuedDeletes();
        app->d3dInterface = nullptr;
        delete d3d;
        app.reset();
    }

    D3DInterface* d3d = nullptr;
};

TEST_F(FallbackFontTest, ALabelledButtonDrawsWithOneOwnedSystemFont)
{
    {
        ButtonWidget b(L"Play", 50, 0, nullptr);
        b.Resize(0, 0, 60, 20);
        EXPECT_EQ(b.font, nullptr);
        graphicstest::RecordingImage target(100, 100);
        Graphics g(&target);
        b.Draw(&g);
        ASSERT_NE(b.font, nullptr);
        auto* fallback = dynamic_cast<SysFont*>(b.font);
        ASSERT_NE(fallback, nullptr);
        EXPECT_EQ(fallback->faceName, "Arial Unicode MS");
        EXPECT_EQ(d3d->fonts.size(), 1u);
        b.Draw(&g); // kept, not made again
        EXPECT_EQ(b.font, fallback);
        EXPECT_EQ(d3d->fonts.size(), 1u);
    }
    EXPECT_TRUE(d3d->fonts.empty());

    // Replaced by a state font later, the fallback is still the button's to delete.
    {
        ButtonWidget b(L"Play", 50, 0, nullptr);
        graphicstest::RecordingImage target(100, 100);
        Graphics g(&target);
        b.Draw(&g);
        SysFont other(app.get(), "Tahoma", 8);
        b.SetFont(&other);
        EXPECT_EQ(d3d->fonts.size(), 3u); // the fallback, other and its copy
    }
    EXPECT_EQ(d3d->fonts.size(), 0u);

    // Without a label no font is needed.
    ButtonWidget unlabelled(nullptr);
    graphicstest::RecordingImage target(100, 100);
    Graphics g(&target);
    unlabelled.Draw(&g);
    EXPECT_EQ(unlabelled.font, nullptr);
    EXPECT_TRUE(d3d->fonts.empty());
}

TEST_F(FallbackFontTest, ALinkWithoutAFontIsMeasuredWithTheFallback)
{
    {
        HyperlinkWidget link(nullptr);
        link.label = L"Link";
        link.SizeToLabel(50, 3, 200);
        ASSERT_NE(link.font, nullptr);
        EXPECT_EQ(d3d->fonts.size(), 1u);
        EXPECT_EQ(link.width, link.font->StringWidth(L"Link"));
        EXPECT_EQ(link.height, link.font->GetHeight());
        EXPECT_EQ(link.y, 3);
    }
    EXPECT_TRUE(d3d->fonts.empty());
}

} // namespace
