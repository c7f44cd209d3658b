// The text link: sized to its wrapped label, drawn as text only, and a button to its listener.
#include "ControlsTestSupport.h"
#include "TestFont.h"

#include "engine/content/ContentTables.h"
#include "tests/graphics/RecordingImage.h"
#include "widgets/HyperlinkWidget.h"

using namespace controlstest;

namespace {

class HyperlinkTest : public ControlsTest {
protected:
    // Declared before the font, so that the list outlives the font that holds its address.
    std::vector<TestFont::Drawn> drawn;
    TestFont font{"link", &drawn, nullptr}; // ascent 12, padding 2, height 16, spacing 18, 6 per char
    RecordingButtonListener listener{&log};
};

TEST_F(HyperlinkTest, SizeToLabelTakesTheWidestWrappedLineAndTheHeight)
{
    struct Case {
        const char* name;
        std::wstring label;
        int wrap;
        int lineSpacing;
        int x, w, h;
    };
    // At 6 pixels a character "Link" is 24 wide, and centred on 50 it starts at 38. "one three"
    // would need 54, so it wraps at 40; the wider line, "three", gives 30 and a start at 35. The
    // height is the font's 16 less the padding of 2, plus one line spacing for each further line:
    // 14 + 18 = 32, or 14 + 30 = 44 with its own spacing.
    const Case cases[] = {
        {"one line", L"Link", 100, -1, 38, 24, 14},
        {"two lines", L"one three", 40, -1, 35, 30, 32},
        {"own line spacing", L"one three", 40, 30, 35, 30, 44},
        {"empty label", L"", 100, -1, 50, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HyperlinkWidget link(&listener);
        link.SetFont(&font);
        link.label = c.label;
        link.lineSpacing = c.lineSpacing;
        link.SizeToLabel(50, 7, c.wrap);
        EXPECT_EQ(link.x, c.x);
        EXPECT_EQ(link.y, 7);
        EXPECT_EQ(link.width, c.w);
        EXPECT_EQ(link.height, c.h);
    }
}

TEST_F(HyperlinkTest, DrawsItsLabelWrappedInsideWithTheJustificationConstant)
{
    // The constructor reads the constant, so it has to be set before the link is made.
    gIntConstants.Set(L"justification", 1);
    HyperlinkWidget link(&listener);
    EXPECT_EQ(link.justification, 1);
    EXPECT_EQ(link.handCursor, 1);
    EXPECT_EQ(link.clip, 0);
    link.label = L"one three";
    link.Resize(0, 0, 40, 40);

    graphicstest::RecordingImage target(100, 100);
    Graphics g(&target);
    link.Draw(&g); // no font yet: nothing
    EXPECT_TRUE(drawn.empty());
    EXPECT_EQ(link.font, nullptr);

    link.SetFont(&font);
    link.isOver = link.isDown = 1; // no pressed look
    link.Draw(&g);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].text, L"one");
    EXPECT_EQ(drawn[0].x, 22); // right: 40 - 18
    EXPECT_EQ(drawn[0].y, 10); // ascent less padding
    EXPECT_EQ(drawn[1].text, L"three");
    EXPECT_EQ(drawn[1].x, 10);
    EXPECT_EQ(drawn[1].y, 28);
    EXPECT_TRUE(target.calls.empty()); // no images
}

TEST_F(HyperlinkTest, TheJustificationIsReadWithoutEnteringIt)
{
    HyperlinkWidget link(nullptr);
    EXPECT_EQ(link.justification, 0);
    // Reading a missing constant gives 0 and must not add an entry, as indexing a map would.
    EXPECT_FALSE(gIntConstants.Contains(L"justification"));
}

TEST_F(HyperlinkTest, AClickReachesTheListener)
{
    auto* link = new HyperlinkWidget(&listener);
    link->SetFont(&font);
    link->label = L"Link";
    // Centred on 20, the 24 pixels of the label run from 8 to 32 and are 14 high, so the click at
    // 10, 5 falls inside.
    link->SizeToLabel(20, 0, 100);
    manager->AddWidget(link);
    manager->MouseMove(10, 5);
    manager->MouseDown(10, 5, 1);
    manager->MouseUp(10, 5, 1);
    // The event carries the link's serial, so a click reported for another button would not match.
    EXPECT_EQ(Only("button:Click"), (EventLog{"button:Click " + std::to_string(link->serial)}));
}

} // namespace
