// Text layout with a fixed-width font: 10 pixels a character, ascent 10 with 2 of padding
// (the first baseline lies 8 below the top), descent 4, 16 pixels from baseline to baseline.
#include "graphics/Graphics.h"
#include "tests/graphics/FixedWidthTestFont.h"
#include "tests/graphics/RecordingImage.h"

#include <gtest/gtest.h>

using graphicstest::FixedWidthTestFont;
using graphicstest::RecordingImage;

namespace {

// One drawn string and its baseline position. The defaulted comparison lets whole vectors of lines
// be compared in a single expectation.
struct Line {
    std::wstring text;
    int32_t x, y;
    bool operator==(const Line&) const = default;
};

// Lets a failed comparison print readable lines. Characters are narrowed one by one, which suits
// only plain ASCII test text.
std::ostream& operator<<(std::ostream& out, const Line& line)
{
    std::string narrow(line.text.begin(), line.text.end());
    return out << "'" << narrow << "' at (" << line.x << ", " << line.y << ")";
}

// Keeps the order of drawing and drops the destination, so strings drawn while measuring would
// appear here too.
std::vector<Line> Lines(const FixedWidthTestFont& font)
{
    std::vector<Line> lines;
    for (const auto& d : font.drawn)
        lines.push_back({d.text, d.x, d.y});
    return lines;
}

class TextLayout : public ::testing::Test {
protected:
    // The members are built in the order of their declaration: dest exists before g takes its
    // address, and font exists by the time the body hands it to g.
    TextLayout() : dest(400, 400), g(&dest) { g.SetFont(&font); }

    RecordingImage dest;
    Graphics g;
    FixedWidthTestFont font;
};

TEST_F(TextLayout, AlignedLine)
{
    // "abc" is 30 wide in a column of 100, which leaves 70 spare: centring adds 35 to the left
    // edge and right alignment adds 70.
    struct Case {
        const char* name;
        int32_t justification;
        int32_t expectedX;
    } cases[] = {{"centre", 0, 5 + 35}, {"right", 1, 5 + 70}, {"left", -1, 5}, {"other values are left", 7, 5}};
    for (const auto& c : cases) {
        font.drawn.clear();
        // The result is the width of the text, whatever the alignment.
        EXPECT_EQ(g.DrawTextAligned(L"abc", 5, 20, 100, c.justification, true, 0, -1), 30) << c.name;
        ASSERT_EQ(font.drawn.size(), 1u) << c.name;
        EXPECT_EQ(font.drawn[0].x, c.expectedX) << c.name;
        EXPECT_EQ(font.drawn[0].y, 20) << c.name;
    }
    font.drawn.clear();
    // Measuring only; a part of the text; a length running past the end.
    EXPECT_EQ(g.DrawTextAligned(L"abcdef", 0, 0, 100, 0, false, 0, -1), 60);
    EXPECT_TRUE(font.drawn.empty());
    // The last two arguments are offset and length. Offset 2 with length 3 gives "cde"; below,
    // offset 4 with length 10 is cut to the two characters left.
    EXPECT_EQ(g.DrawTextAligned(L"abcdef", 0, 0, 100, -1, true, 2, 3), 30);
    EXPECT_EQ(g.DrawTextAligned(L"abcdef", 0, 0, 100, -1, true, 4, 10), 20);
    ASSERT_EQ(font.drawn.size(), 2u);
    EXPECT_EQ(font.drawn[0].text, L"cde");
    EXPECT_EQ(font.drawn[1].text, L"ef");
}

TEST_F(TextLayout, StringPartWithinALimit)
{
    // The first three arguments are length, limit and offset. From offset 1 up to limit 3 there is
    // room for 2 of the 4 characters.
    EXPECT_EQ(g.WriteStringPart(4, 3, 1, L"abcdef", 0, 0, 100, -1), 20); // cut to "bc"
    EXPECT_EQ(g.WriteStringPart(2, 3, 3, L"abcdef", 0, 0, 100, -1), -1); // starts at the limit
    EXPECT_EQ(g.WriteStringPart(0, 3, 1, L"abcdef", 0, 0, 100, -1), 0);  // empty, within the limit
    // The empty part still reached the font as a string of no characters, while the part that
    // began at the limit did not.
    ASSERT_EQ(font.drawn.size(), 2u);
    EXPECT_EQ(font.drawn[0].text, L"bc");
    EXPECT_EQ(font.drawn[1].text, L"");
}

TEST_F(TextLayout, WordWrap)
{
    struct Case {
        const char* name;
        std::wstring text;
        int32_t width;
        std::vector<Line> lines;
        // The first line takes 8 down to its baseline, a further line adds 16 and the descent adds
        // 4, so three lines give 8 + 32 + 4 = 44. The empty line after a final newline counts in
        // the height although nothing is drawn for it, and empty text gives -4.
        int32_t height;
    } cases[] = {
        {"one line that fits", L"abc", 100, {{L"abc", 0, 8}}, 8 + 4},
        {"break at the space, which is not drawn", L"ab cd", 40, {{L"ab", 0, 8}, {L"cd", 0, 24}}, 8 + 16 + 4},
        {"break after a hyphen, kept on the first line", L"well-known", 60, {{L"well-", 0, 8}, {L"known", 0, 24}},
         28},
        {"a word wider than the column is cut", L"abcdefgh", 30,
         {{L"abc", 0, 8}, {L"def", 0, 24}, {L"gh", 0, 40}}, 44},
        {"narrower than one character: one a line", L"abc", 5, {{L"a", 0, 8}, {L"b", 0, 24}, {L"c", 0, 40}}, 44},
        {"two newlines: an empty middle line", L"a\n\nb", 100, {{L"a", 0, 8}, {L"", 0, 24}, {L"b", 0, 40}}, 44},
        {"a final newline adds an empty line", L"ab\n", 100, {{L"ab", 0, 8}}, 28},
        {"spaces after a break and one newline are skipped", L"ab   \ncd", 20, {{L"ab", 0, 8}, {L"cd", 0, 24}},
         28},
        {"empty text", L"", 100, {}, 8 + 4 - 16},
    };
    for (const auto& c : cases) {
        font.drawn.clear();
        // Both results start at -1, so the empty text, which expects 0 for both, proves that they
        // are written even when no line is laid out.
        int32_t widest = -1;
        int32_t stop = -1;
        // After the text come line spacing (-1 for the font's own), justification, widest line,
        // character limit (-1 for none), carried line width, maximum number of lines and stop
        // position. The rectangle's height of 0 does not limit the layout.
        int32_t height =
            g.DrawWrappedText(Rect(0, 0, c.width, 0), c.text, -1, -1, &widest, -1, nullptr, 100000, &stop);
        EXPECT_EQ(Lines(font), c.lines) << c.name;
        EXPECT_EQ(height, c.height) << c.name;
        EXPECT_EQ(stop, static_cast<int32_t>(c.text.size())) << c.name;
        int32_t expectWidest = 0;
        for (const auto& line : c.lines)
            expectWidest = std::max(expectWidest, static_cast<int32_t>(line.text.size()) * 10);
        EXPECT_EQ(widest, expectWidest) << c.name;
    }
}

TEST_F(TextLayout, JustifiedLinesAndRectangleOrigin)
{
    // Right alignment in a column of 50 leaves 30 before "ab" and 10 before "cdef", added to the
    // rectangle's x of 10. The first baseline is 100 + 8.
    g.DrawWrappedText(Rect(10, 100, 50, 0), L"ab cdef", -1, 1, nullptr, -1, nullptr, 100000, nullptr);
    EXPECT_EQ(Lines(font), (std::vector<Line>{{L"ab", 10 + 30, 108}, {L"cdef", 10 + 10, 124}}));
    font.drawn.clear();
    // Centring halves the spare room to 15 and 5. The spacing of 20 replaces the font's 16, so the
    // second baseline is 108 + 20.
    g.DrawWrappedText(Rect(10, 100, 50, 0), L"ab cdef", 20, 0, nullptr, -1, nullptr, 100000, nullptr);
    EXPECT_EQ(Lines(font), (std::vector<Line>{{L"ab", 10 + 15, 108}, {L"cdef", 10 + 5, 128}}));
}

TEST_F(TextLayout, LengthLimitStopsTheLayoutButNotTheBreaks)
{
    int32_t stop = -1;
    g.DrawWrappedText(Rect(0, 0, 40, 0), L"abc def", -1, -1, nullptr, 3, nullptr, 100000, &stop);
    EXPECT_EQ(Lines(font), (std::vector<Line>{{L"abc", 0, 8}}));
    // The space at index 3 is consumed by the break, so the layout stops at 4, where the second
    // line would begin.
    EXPECT_EQ(stop, 4);

    // Revealing the text character by character never moves the words already shown.
    font.drawn.clear();
    // The limit counts the space swallowed by the break: "abc" and the space use four of the five
    // characters, leaving one for the second line.
    g.DrawWrappedText(Rect(0, 0, 40, 0), L"abc def", -1, -1, nullptr, 5, nullptr, 100000, &stop);
    EXPECT_EQ(Lines(font), (std::vector<Line>{{L"abc", 0, 8}, {L"d", 0, 24}}));
}

TEST_F(TextLayout, MaximumLines)
{
    int32_t stop = -1;
    int32_t height = g.DrawWrappedText(Rect(0, 0, 10, 0), L"a b c", -1, -1, nullptr, -1, nullptr, 2, &stop);
    EXPECT_EQ(Lines(font), (std::vector<Line>{{L"a", 0, 8}, {L"b", 0, 24}}));
    // Index 4 is the "c", the first character not laid out, so a caller could continue from there.
    EXPECT_EQ(stop, 4);
    EXPECT_EQ(height, 4 + 8 + 16);
}

TEST_F(TextLayout, LineWidthCarriesOverBetweenCalls)
{
    // This value goes in and out: on entry the pixels already used on the first line, on return
    // the width of the last line. With 20 of 60 pixels left, only "ab" fits.
    int32_t lineWidth = 40;
    int32_t widest = 0;
    g.DrawWrappedText(Rect(0, 0, 60, 0), L"ab cd ef", -1, -1, &widest, -1, &lineWidth, 100000, nullptr);
    // The first line starts 40 in with 40 pixels less room.
    EXPECT_EQ(Lines(font), (std::vector<Line>{{L"ab", 40, 8}, {L"cd ef", 0, 24}}));
    EXPECT_EQ(lineWidth, 50);
    // The carried 40 is not counted, since "ab" would otherwise give 60.
    EXPECT_EQ(widest, 50);

    lineWidth = 0;
    font.drawn.clear();
    g.DrawWrappedText(Rect(0, 0, 60, 0), L"ab\n", -1, -1, nullptr, -1, &lineWidth, 100000, nullptr);
    EXPECT_EQ(lineWidth, 0); // the empty last line
}

TEST_F(TextLayout, MeasuringDrawsNothingAndGivesTheSameHeight)
{
    const std::wstring text = L"the quick brown fox-jumps over\nthe lazy dog";
    int32_t widestMeasured = 0;
    // Measuring runs the same layout and still calls the font, but against gNullImage. The check
    // is therefore on the destination of the recorded strings, not on their absence.
    int32_t measured = Graphics::GetWordWrappedHeight(&g, 70, text, -1, &widestMeasured);
    for (const auto& d : font.drawn)
        EXPECT_EQ(d.destination, &gNullImage);
    size_t measuredLines = font.drawn.size();
    font.drawn.clear();
    int32_t widestDrawn = 0;
    int32_t drawnHeight =
        g.DrawWrappedText(Rect(0, 0, 70, 0), text, -1, -1, &widestDrawn, -1, nullptr, 100000, nullptr);
    EXPECT_EQ(measured, drawnHeight);
    EXPECT_EQ(widestMeasured, widestDrawn);
    EXPECT_EQ(measuredLines, font.drawn.size());
    // Guards the comparisons above against a trivial layout: at 7 characters a line the text must
    // wrap several times.
    EXPECT_GT(font.drawn.size(), 3u);
}

TEST_F(TextLayout, WordWrappedAtBaseline)
{
    // Here y is the first baseline itself, so "ab" lies at 50 and not at 58. The returned height
    // still includes the 8 above that baseline.
    int32_t height = g.WriteWordWrappedAtBaseline(L"ab cd", 3, 50, 30, -1);
    EXPECT_EQ(Lines(font), (std::vector<Line>{{L"ab", 3, 50}, {L"cd", 3, 66}}));
    EXPECT_EQ(height, 8 + 16 + 4);
}

TEST_F(TextLayout, BatchingFontGoesOutInOneBatchAndRestoresTheState)
{
    Image glyphs;
    glyphs.Create(160, 60);
    font.glyphs = &glyphs;
    font.batchText = 1;
    g.DrawWrappedText(Rect(0, 0, 30, 0), L"abc def ghi", -1, -1, nullptr, -1, nullptr, 100000, nullptr);
    EXPECT_FALSE(g.batching);
    ASSERT_EQ(dest.Ops(), std::vector<std::string>{"DrawBatch"});
    // One record for each of the nine letters, gathered over three lines. The spaces at the breaks
    // leave none.
    EXPECT_EQ(dest.calls[0].records.size(), 9u);
}

} // namespace
