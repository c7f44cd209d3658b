// Bitmap fonts without a device: which layers apply, metrics, scaling, kerned widths, the
// order and colours of the glyph draws, the pool limit, copies and defines.
#include "tests/graphics/RecordingImage.h"
#include "tests/graphics/fonts/FontTestSupport.h"

#include "framework/StringUtils.h"
#include "framework/ZarnAppBase.h"
#include "graphics/Graphics.h"
#include "graphics/fonts/FontData.h"
#include "graphics/fonts/FontRenderRecord.h"
#include "graphics/fonts/ImageFont.h"

#include <gtest/gtest.h>

#include <memory>

using namespace fonttest;
using graphicstest::RecordedCall;
using graphicstest::RecordingImage;

namespace {

// Two layers of the same characters: an outline drawn first, a fill over it. The outline's
// glyphs lie in the sheet's top row, the fill's below, so each draw shows its layer.
const char kTwoLayers[] = "SetDefaultPointSize 10;\n"
                          "CreateLayer Outline;\n"
                          "LayerSetImage Outline 'sheet.png';\n"
                          "LayerSetPointSize Outline 10;\n"
                          "LayerSetBaseOrder Outline -1;\n"
                          "LayerSetAscent Outline 9;\n"
                          "LayerSetImageMap Outline ('A', 'B') ((0, 0, 5, 7), (5, 0, 6, 7));\n"
                          "LayerSetCharWidths Outline ('A', 'B') (7, 8);\n"
                          "CreateLayerFrom Fill Outline;\n"
                          "LayerSetBaseOrder Fill 0;\n"
                          "LayerSetImageMap Fill ('A', 'B') ((0, 10, 5, 7), (5, 10, 6, 7));\n";

// Fixture of the bitmap font tests. Constructing it installs the image getter and the message box
// hook through sheets and reports, so a descriptor that names 'sheet.png' gets the image offered
// in SetUp, and error boxes end up as texts in reports. The raw pointer sheet is owned by sheets
// and is kept only for comparing with the image a layer draws from.
class ImageFontTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = std::make_unique<ZarnAppBase>();
        sheet = sheets.Offer(L"sheet.png", 64, 64);
    }
    // The application goes first. The members sheets and reports outlive it and take their hooks
    // out when the fixture itself is destroyed.
    void TearDown() override { app.reset(); }

    std::unique_ptr<ImageFont> Make(const std::string& descriptor, double scale = 1.0, bool batch = false)
    {
        // Each call writes to the same default path, so a second font in one test replaces the
        // descriptor of the first. That works because a font has read its file by the end of its
        // constructor, which is why loaded can be checked at once.
        auto font = std::make_unique<ImageFont>(WriteDescriptor(descriptor), batch, scale);
        EXPECT_TRUE(font->fontData->loaded) << WStringToString(font->fontData->GetErrorText());
        return font;
    }

    // The names of the active layers, in order.
    static std::vector<std::wstring> ActiveNames(ImageFont& font)
    {
        // An active layer knows its base layer only by pointer, so the name is found by searching
        // the data's table for that pointer. The outer loop runs over the active layers, which
        // keeps their order in the result.
        std::vector<std::wstring> names;
        for (const ActiveFontLayer& active : font.activeLayers)
            for (const auto& [name, layer] : font.fontData->layersByName)
                if (layer == active.baseLayer)
                    names.push_back(name);
        return names;
    }

    // The glyph draws a Graphics over a recording destination receives.
    std::vector<RecordedCall> Draws(ImageFont& font, const std::wstring& text, int x, int y,
                                    const Color& colour = gColorWhite, int32_t mode = DRAWMODE_NORMAL)
    {
        // The colour and draw mode are set on the Graphics before the text is drawn, so the
        // recorded calls carry them. The calls are returned by value because the destination ends
        // with this function.
        RecordingImage dest(200, 200);
        Graphics g(&dest);
        g.SetDrawMode(mode);
        g.SetColor(colour);
        g.SetFont(&font);
        g.DrawString(text, x, y);
        return dest.calls;
    }

    std::unique_ptr<ZarnAppBase> app;
    Sheets sheets;
    Reports reports;
    Image* sheet = nullptr;
};

} // namespace

// A layer is active when the point size lies in its range, all its required tags are set and none
// of its excluded ones is. With size 12 and the tag bold, Large fits its range, Shine and Both
// lack shiny, and Plain is ruled out by bold, which leaves Large alone. An upper end of -1 means
// no limit. At size -5 even the layers without a range of their own stay inactive.
TEST_F(ImageFontTest, LayersApplyByPointRangeAndTags)
{
    auto font = Make("SetDefaultPointSize 10;\n"
                     "CreateLayer Small;\nLayerPointRange Small 0 11;\n"
                     "CreateLayer Large;\nLayerPointRange Large 12 -1;\n"
                     "CreateLayer Shine;\nLayerRequireTags Shine ('Shiny');\n"
                     "CreateLayer Plain;\nLayerExcludeTags Plain ('shiny', 'bold');\n"
                     "CreateLayer Both;\nLayerRequireTags Both ('shiny', 'bold');\n");
    using Names = std::vector<std::wstring>;
    struct Case {
        const char* name;
        int points;
        std::vector<std::wstring> tags;
        Names active;
    } cases[] = {
        {"default size, no tags", 10, {}, {L"small", L"plain"}},
        {"upper end of a range", 11, {}, {L"small", L"plain"}},
        {"open upper end", 1000, {}, {L"large", L"plain"}},
        {"one required tag", 11, {L"SHINY"}, {L"small", L"shine"}},
        {"all required tags", 12, {L"bold", L"shiny"}, {L"large", L"shine", L"both"}},
        {"an excluded tag alone", 12, {L"bold"}, {L"large"}},
        {"below every range", -5, {}, {}},
    };
    for (const Case& c : cases) {
        // One font serves all rows, so the tags of the row before must go first. The loop walks a
        // copy of the list because RemoveTag changes font->tags, which would invalidate the
        // iterators and the reference passed in.
        for (const std::wstring& tag : std::vector<std::wstring>(font->tags))
            font->RemoveTag(tag);
        for (const std::wstring& tag : c.tags)
            font->AddTag(tag);
        font->SetPointSize(c.points);
        // The setters only mark the layers as out of date. ActiveNames reads activeLayers
        // directly, so they have to be rebuilt here.
        font->Prepare();
        EXPECT_EQ(ActiveNames(*font), c.active) << c.name;
    }
}

TEST_F(ImageFontTest, TagsAreLowerCasedAndChangesWaitForTheNextUse)
{
    auto font = Make(kTwoLayers);
    EXPECT_TRUE(font->layersValid);
    EXPECT_TRUE(font->AddTag(L"Glow"));
    // Tags are compared after lower-casing, so Glow and glow are one tag, and the second attempt
    // reports that nothing was added.
    EXPECT_FALSE(font->AddTag(L"glow"));
    EXPECT_TRUE(font->HasTag(L"GLOW"));
    EXPECT_TRUE(font->HasTag(L"glow"));
    EXPECT_TRUE(font->AddTag(L"b"));
    EXPECT_TRUE(font->AddTag(L"c"));
    EXPECT_EQ(font->tags, (std::vector<std::wstring>{L"glow", L"b", L"c"}));
    // The tags added above left the layers invalid. Rebuilding them gives the next check a valid
    // state that a failed removal must leave alone.
    font->Prepare();
    EXPECT_FALSE(font->RemoveTag(L"missing"));
    EXPECT_TRUE(font->layersValid) << "a tag that is not set changes nothing";
    EXPECT_TRUE(font->RemoveTag(L"B"));
    EXPECT_FALSE(font->layersValid);
    EXPECT_EQ(font->tags, (std::vector<std::wstring>{L"glow", L"c"}));

    // Size and scale changes only mark the layers; the metrics follow at the next use.
    font->Prepare();
    // The getters return the values of the last generation and do not start a new one. The glyphs
    // are 7 high, so the height stays 7 after the size is doubled and becomes 14 only once
    // StringWidth has rebuilt the layers.
    const int height = font->GetHeight();
    font->SetPointSize(20);
    EXPECT_EQ(font->GetHeight(), height);
    font->StringWidth(L"A");
    EXPECT_EQ(font->GetHeight(), height * 2);
    font->SetScale(0.5);
    EXPECT_FALSE(font->layersValid);
    font->SetScale(0.5);
    EXPECT_FALSE(font->layersValid) << "even an unchanged value";
    EXPECT_EQ(font->GetPointSize(), 20);
    EXPECT_EQ(font->GetDefaultPointSize(), 10);
}

TEST_F(ImageFontTest, MetricsCombineTheActiveLayers)
{
    // Layer Two needs a tag, so the first group of checks sees One alone and the second group sees
    // both layers combined.
    auto font = Make("CreateLayer One;\nLayerSetImage One 'sheet.png';\n"
                     "LayerSetAscent One 10;\nLayerSetAscentPadding One 3;\nLayerSetLineSpacingOffset One -2;\n"
                     "LayerSetImageMap One ('a') ((0, 0, 4, 12));\n"
                     "CreateLayer Two;\nLayerSetImage Two 'sheet.png';\nLayerRequireTags Two ('two');\n"
                     "LayerSetAscent Two 8;\nLayerSetAscentPadding Two 1;\nLayerSetLineSpacingOffset Two 4;\n"
                     "LayerSetCharOffsets Two ('a') ((0, 2));\n"
                     "LayerSetImageMap Two ('a') ((0, 0, 4, 13));\n");
    EXPECT_EQ(font->GetAscent(), 10);
    EXPECT_EQ(font->GetAscentPadding(), 3);
    EXPECT_EQ(font->GetHeight(), 12);
    EXPECT_EQ(font->GetLineSpacingOffset(), -2);
    // The line spacing is the height plus the offset, 12 - 2 = 10, and the descent is the height
    // less the ascent, 12 - 10 = 2.
    EXPECT_EQ(font->GetLineSpacing(), 10);
    EXPECT_EQ(font->GetDescent(), 2);

    // Setting the field directly does not invalidate the layers, but the new tag does. The rebuild
    // then replaces 30 with the larger of the layers' offsets, -2 and 4.
    font->lineSpacingOffset = 30; // the owner's setting lasts until the next generation
    font->AddTag(L"two");
    font->Prepare();
    EXPECT_EQ(font->GetAscent(), 10) << "the larger";
    EXPECT_EQ(font->GetAscentPadding(), 1) << "the smaller";
    // One gives 12 + 0 and Two gives 13 + 2 = 15, so a glyph moved down by its character offset
    // makes the line higher.
    EXPECT_EQ(font->GetHeight(), 15) << "rectangle height plus offset, the larger";
    EXPECT_EQ(font->GetLineSpacingOffset(), 4) << "the larger";
}

TEST_F(ImageFontTest, ScaledLayersMultiplyEveryMeasureAndDrawFromANewSheet)
{
    // The values are chosen so that a factor of 1.5 often leaves a half: the width 7 becomes 10.5
    // and is cut to 10, the ascent 9 becomes 13.5 and is cut to 13, and the width 1 of C stays 1.
    const std::string descriptor = "SetDefaultPointSize 10;\n"
                                   "CreateLayer L;\nLayerSetImage L 'sheet.png';\nLayerSetPointSize L 10;\n"
                                   "LayerSetAscent L 9;\nLayerSetOffset L (3, 2);\nLayerSetSpacing L 1;\n"
                                   "LayerSetImageMap L ('A', 'B', 'C') ((0, 0, 5, 7), (5, 0, 6, 7), (11, 0, 3, 3));\n"
                                   "LayerSetCharWidths L ('A', 'B', 'C') (7, 8, 1);\n"
                                   "LayerSetCharOffsets L ('A', 'B') ((1, -1), (0, 0));\n"
                                   "LayerSetKerningPairs L ('AB') (-3);\n";
    // Point size 15 on a layer drawn at 10: every value 1.5 times, truncated.
    auto font = Make(descriptor);
    font->SetPointSize(15);
    EXPECT_EQ(font->CharWidth(L'A'), 10);
    EXPECT_EQ(font->CharWidth(L'C'), 1);
    // B is 8 wide, which scales to 12. Spacing 1 and kerning -3 add up to -2, scaled to -3, so B
    // after A advances by 9.
    EXPECT_EQ(font->KernedCharWidth(L'B', L'A'), 12 + (1 - 3) * 3 / 2) << "(spacing + kerning) x 1.5";
    EXPECT_EQ(font->GetAscent(), 13);
    ASSERT_EQ(font->activeLayers.size(), 1u);
    const ActiveFontLayer& active = font->activeLayers.front();
    EXPECT_TRUE(active.ownsImage);
    ASSERT_NE(active.image, nullptr);
    EXPECT_NE(active.image, sheet);
    // The scaled sheet packs the glyphs anew instead of keeping their places in the source. A is
    // cut from 7.5 x 10.5 to 7 x 10, B starts where A ends at x = 7, and C starts at 7 + 9 = 16.
    EXPECT_EQ(*active.GetRect('A'), Rect(0, 0, 7, 10)) << "glyphs side by side in one row";
    EXPECT_EQ(*active.GetRect('B'), Rect(7, 0, 9, 10));
    EXPECT_EQ(*active.GetRect('C'), Rect(16, 0, 4, 4));
    // The sheet is as wide as the row, 7 + 9 + 4 = 20, and as high as its tallest glyph, 10.
    EXPECT_EQ(active.image->width, 20);
    EXPECT_EQ(active.image->height, 10);

    std::list<Rect> rects;
    int32_t width = -1;
    RecordingImage dest(200, 200);
    Graphics g(&dest);
    // The list receives the rectangle of each glyph on the destination, and width receives the
    // advance of the whole text. Here that is 10 for A and 9 for the kerned B, 19 in all, the same
    // as the measured width.
    font->DrawStringEx(&g, 50, 60, L"AB", gColorWhite, FRect(), &rects, &width);
    EXPECT_EQ(width, font->StringWidth(L"AB"));
    // The offsets of layer and character are added before scaling. A lands at x = 50 + 4 * 1.5 =
    // 56 and y = 60 - 8 * 1.5 = 48, its character offset of -1 raising it. For B the pen is at 60,
    // the kerning takes it back to 57 and the layer offset, 4.5 cut to 4, gives x = 61; 7 * 1.5 is
    // cut to 10, so y = 50.
    const std::vector<Rect> expected = {
        Rect(50 + (3 + 1) * 3 / 2, 60 - (9 - 2 + 1) * 3 / 2, 7, 10),
        Rect(50 + 10 + (1 - 3) * 3 / 2 + 3 * 3 / 2, 60 - (9 - 2) * 3 / 2, 9, 10),
    };
    EXPECT_EQ(std::vector<Rect>(rects.begin(), rects.end()), expected);

    // At its own size and scale 1 the layer draws from its own sheet.
    font->SetPointSize(10);
    // This rebuilds the active layers, so the checks below fetch front() again rather than use the
    // reference active from before.
    font->Prepare();
    EXPECT_FALSE(font->activeLayers.front().ownsImage);
    EXPECT_EQ(font->activeLayers.front().image, sheet);
    EXPECT_EQ(*font->activeLayers.front().GetRect('B'), Rect(5, 0, 6, 7));
    // The font's scale applies on top of the point size.
    auto scaled = Make(descriptor, 2.0);
    // The point size is still the default 10, equal to the layer's own, so the factor 2 comes from
    // the font's scale alone: 8 * 2 = 16.
    EXPECT_EQ(scaled->CharWidth(L'B'), 16);
    EXPECT_TRUE(scaled->activeLayers.front().ownsImage);
}

// For each character, every layer offers its width plus, after a previous character it has a block
// for, its spacing and kerning. The largest offer counts, with zero as the lower limit. V after A
// is 9 + 2 - 3 = 8. A after V is 10 + 2 - 1 = 11 in One and 11 in Two. V after W would be 9 + 2 -
// 100 = -89 and becomes 0.
TEST_F(ImageFontTest, KernedWidthsTakeTheWidestLayerAndNeverGoBelowZero)
{
    auto font = Make("\xEF\xBB\xBFSetCharMap ('m') ('A');\n"
                     "CreateLayer One;\nLayerSetSpacing One 2;\n"
                     "LayerSetCharWidths One ('A', 'V', 'W') (10, 9, 1);\n"
                     "LayerSetKerningPairs One ('AV', 'VA', 'WV') (-3, -1, -100);\n"
                     "CreateLayer Two;\nLayerSetCharWidths Two ('A') (11);\n"
                     "CreateLayer Three;\nLayerSetSpacing Three 5;\nLayerSetCharWidths Three ('Ž') (6);\n");
    struct Case {
        const char* name;
        wchar_t ch, prev;
        int expected;
    } cases[] = {
        {"alone: the widest layer", L'A', 0, 11},
        {"after a kerned pair", L'V', L'A', 9 + 2 - 3},
        {"the widest layer after kerning", L'A', L'V', 11},
        {"never below zero", L'V', L'W', 0},
        {"prev without a block in the layer: no spacing", L'\u017D', L'A', 6},
        {"no layer gives it a width", L'q', 0, 0},
        {"the character map on both", L'V', L'm', 8},
        {"beyond the tables", static_cast<wchar_t>(0x1F600), 0, 0},
        {"after a character beyond the tables", L'V', static_cast<wchar_t>(0x1F600), 9},
        {"a negative character", static_cast<wchar_t>(-1), L'A', 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(font->KernedCharWidth(c.ch, c.prev), c.expected) << c.name;
    // The first A has no previous character and takes 11 from Two, V after A takes 8 and the last
    // A takes 11 again, 30 in all.
    EXPECT_EQ(font->StringWidth(L"AVA"), 11 + 8 + 11);
    EXPECT_EQ(font->StringWidth(L""), 0);
    EXPECT_EQ(font->CharWidth(L'm'), font->CharWidth(L'A'));
}

// Measuring and drawing must apply spacing and kerning alike. In "ab" the a takes 4 and the b
// takes 5 + 1 - 2 = 4, so both ways give 8. The space has an empty rectangle but a width of 3, so
// it moves the pen without showing a glyph.
TEST_F(ImageFontTest, MeasuredAndDrawnWidthsAgreeForOneLayer)
{
    auto font = Make("CreateLayer L;\nLayerSetImage L 'sheet.png';\nLayerSetSpacing L 1;\n"
                     "LayerSetImageMap L ('a', 'b', ' ') ((0, 0, 3, 3), (3, 0, 3, 3), (0, 0, 0, 0));\n"
                     "LayerSetCharWidths L ('a', 'b', ' ') (4, 5, 3);\n"
                     "LayerSetKerningPairs L ('ab', 'ba', 'aa') (-2, 1, 3);\n");
    const std::wstring texts[] = {L"a", L"ab", L"abba aab", L"b a b"};
    for (const std::wstring& text : texts) {
        // The start value -1 cannot be a real width, so a call that left the variable untouched
        // would show up.
        int32_t width = -1;
        RecordingImage dest(200, 200);
        Graphics g(&dest);
        font->DrawStringEx(&g, 7, 20, text, gColorWhite, FRect(), nullptr, &width);
        EXPECT_EQ(width, font->StringWidth(text)) << WStringToString(text);
    }
}

TEST_F(ImageFontTest, LayersDrawByOrderThenCharacterThenLayer)
{
    auto font = Make(kTwoLayers);
    const std::vector<RecordedCall> calls = Draws(*font, L"AB", 10, 30);
    // A wrong count ends the test here, before the loop indexes four entries.
    ASSERT_EQ(calls.size(), 4u);
    const FRect expected[] = {FRect(0, 0, 5, 7), FRect(5, 0, 6, 7), FRect(0, 10, 5, 7), FRect(5, 10, 6, 7)};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(calls[i].source, expected[i]) << "outline A, outline B, fill A, fill B: draw " << i;
        EXPECT_EQ(calls[i].src, sheet);
    }
    // The y given to a draw is the baseline, so the glyph's top is the ascent of 9 above it. B
    // starts at 10 + 7 = 17, behind the width of A.
    EXPECT_EQ(calls[0].x, 10);
    EXPECT_EQ(calls[0].y, 30 - 9);
    EXPECT_EQ(calls[1].x, 17);

    // Character orders join the layer's base order; beyond -2..2 they draw in the end buckets.
    auto ordered = Make(std::string(kTwoLayers) + "LayerSetCharOrders Fill ('A') (5);\nLayerSetCharOrders Outline ('B') (-9);\n");
    const std::vector<RecordedCall> orderedCalls = Draws(*ordered, L"AB", 10, 30);
    ASSERT_EQ(orderedCalls.size(), 4u);
    // Fill A has order 0 + 5 and goes to bucket 2, and outline B has -1 - 9 and goes to bucket -2.
    // Outline A stays at -1 and fill B at 0, which gives the sequence outline B, outline A, fill
    // B, fill A.
    const FRect orderedExpected[] = {FRect(5, 0, 6, 7), FRect(0, 0, 5, 7), FRect(5, 10, 6, 7), FRect(0, 10, 5, 7)};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(orderedCalls[i].source, orderedExpected[i]) << "draw " << i;
}

TEST_F(ImageFontTest, LayerDrawModesApplyToTheirOwnGlyphsAndTheGraphicsComesBack)
{
    auto font = Make(std::string(kTwoLayers) + "LayerSetDrawMode Outline 1;\n");
    RecordingImage dest(200, 200);
    Graphics g(&dest);
    // Mode, colour and tinting are set to values that differ from what the glyph draws use, so a
    // state that was not put back would be seen in the checks after the call.
    g.SetDrawMode(DRAWMODE_SUBTRACT);
    g.SetColor(Color(10, 20, 30));
    g.SetTintImages(false);
    font->DrawString(&g, 0, 20, L"A", gColorWhite, g.clip);
    ASSERT_EQ(dest.calls.size(), 2u);
    EXPECT_EQ(dest.calls[0].state.drawMode, DRAWMODE_ADDITIVE) << "the layer's own mode";
    EXPECT_EQ(dest.calls[1].state.drawMode, DRAWMODE_SUBTRACT) << "-1: the mode the Graphics had";
    EXPECT_EQ(g.GetDrawMode(), DRAWMODE_SUBTRACT);
    EXPECT_EQ(g.GetColor(), Color(10, 20, 30));
    EXPECT_EQ(g.colorizeImages, 0);
    EXPECT_EQ(g.batching, 0);

    // A batching font batches its glyphs and replays them when it restores the Graphics.
    auto batched = Make(kTwoLayers, 1.0, true);
    // The recording is read while the Graphics still lives, so the batch must have been replayed
    // by the time DrawString returns, not when the Graphics ends.
    RecordingImage batchDest(200, 200);
    Graphics bg(&batchDest);
    batched->DrawString(&bg, 0, 20, L"AB", gColorWhite, bg.clip);
    EXPECT_EQ(bg.batching, 0);
    ASSERT_FALSE(batchDest.calls.empty());
    EXPECT_EQ(batchDest.calls[0].op, "DrawBatch");
}

TEST_F(ImageFontTest, LayerColoursAreLimitedToTheComponentRange)
{
    // Text colour x multiplier / 255 + addend, each component kept to 0..255 in 64 bits.
    auto font = Make("CreateLayer Plain;\nLayerSetCharWidths Plain ('a') (1);\n"
                     "CreateLayer Half;\nLayerSetColorMult Half (0.5, 0.5, 1, 1);\nLayerSetColorAdd Half (0, 0.1, 0, 0);\n"
                     "LayerSetCharWidths Half ('a') (1);\n"
                     "CreateLayer Negative;\nLayerSetColorAdd Negative (-1, 0, -0.5, 0);\n"
                     "LayerSetCharWidths Negative ('a') (1);\n"
                     "CreateLayer Huge;\nLayerSetColorMult Huge (9000000, 9000000, 1, 0);\nLayerSetColorAdd Huge (0, 0, 2, 0);\n"
                     "LayerSetCharWidths Huge ('a') (1);\n");
    // The font's own colour is a further factor on the text colour. Its alpha of 128 turns the
    // text's 255 into 128 in each layer, except in Huge, whose alpha multiplier is 0.
    font->color = Color(255, 255, 255, 128);
    RecordingImage dest(200, 200);
    Graphics g(&dest);
    font->DrawString(&g, 0, 0, L"a", Color(200, 100, 50, 255), g.clip);
    // Half has the multiplier 0.5 * 255, cut to 127, and the addend 0.1 * 255, cut to 25, so green
    // is 100 * 127 / 255 = 49, plus 25 = 74. In Negative, red is 200 - 255 and ends at 0. In Huge,
    // 9000000 * 255 is more than a signed 32-bit integer holds, yet red must end at 255 and not
    // wrap round.
    const Color expected[] = {
        Color(200, 100, 50, 128),
        Color(200 * 127 / 255, 100 * 127 / 255 + 25, 50, 128),
        Color(0, 100, 0, 128),
        Color(255, 255, 255, 0),
    };
    for (int i = 0; i < 4; ++i) {
        // These layers have no image, so the colours are read from the render records, which keep
        // their values after the call. With one character and equal orders, record i belongs to
        // layer i.
        EXPECT_EQ(gFontRenderPool[i].color, expected[i]) << "layer " << i;
        EXPECT_FALSE(gFontRenderPool[i].color.premultiplied);
    }
}

// Each character takes one record per active layer out of a pool of 4096. Two layers therefore use
// it up after 2048 characters, and the width stops at 3 * 2048 = 6144. A character that finds no
// record adds neither a rectangle nor a width.
TEST_F(ImageFontTest, OneCallDrawsAtMostThePoolAndStopsThere)
{
    struct Case {
        const char* name;
        std::string descriptor;
        size_t characters;
        size_t expectedGlyphs;
        int expectedWidth;
    } cases[] = {
        {"one layer, exactly the pool", "CreateLayer L;\nLayerSetCharWidths L ('a') (3);\n", 4096, 4096, 3 * 4096},
        {"one layer, one past the pool", "CreateLayer L;\nLayerSetCharWidths L ('a') (3);\n", 4097, 4096, 3 * 4096},
        {"two layers fill it half way through", "CreateLayer L;\nLayerSetCharWidths L ('a') (3);\nCreateLayerFrom M L;\n",
         2049, 4096, 3 * 2048},
    };
    for (const Case& c : cases) {
        auto font = Make(c.descriptor);
        std::list<Rect> rects;
        int32_t width = 0;
        // Without a Graphics nothing is drawn, but the rectangles and the width are still worked
        // out. The rectangles are listed even though these layers have no image.
        font->DrawStringEx(nullptr, 0, 0, std::wstring(c.characters, L'a'), gColorWhite, FRect(), &rects, &width);
        EXPECT_EQ(rects.size(), c.expectedGlyphs) << c.name;
        EXPECT_EQ(width, c.expectedWidth) << c.name;
    }
}

TEST_F(ImageFontTest, EmptyTextsFailedDescriptorsAndMissingCharactersDrawNothing)
{
    auto font = Make(kTwoLayers);
    // The list starts with an entry to show that the call empties it first instead of adding to
    // what the caller had.
    std::list<Rect> rects = {Rect(1, 2, 3, 4)};
    int32_t width = -1;
    RecordingImage dest(200, 200);
    Graphics g(&dest);
    font->DrawStringEx(&g, 0, 20, L"", gColorWhite, g.clip, &rects, &width);
    EXPECT_TRUE(rects.empty());
    EXPECT_EQ(width, 0);
    EXPECT_TRUE(dest.calls.empty());

    // Characters beyond the tables add nothing; q has an empty entry in the block of A and B.
    font->DrawStringEx(&g, 0, 20, std::wstring(L"A") + static_cast<wchar_t>(0x1F600) + L"qB", gColorWhite, g.clip,
                       &rects, &width);
    // A, q and B each give one rectangle in both layers, 3 * 2 = 6. The character beyond the
    // tables gives none, and q has no width, so the total stays 7 + 8.
    EXPECT_EQ(rects.size(), 6u);
    EXPECT_EQ(width, 7 + 8);

    // Made directly, because Make expects the descriptor to load. Layer A is complete before the
    // unknown command, but a failed load leaves the font with no active layers at all.
    auto broken = std::make_unique<ImageFont>(WriteDescriptor("CreateLayer A;\nLayerSetAscent A 9;\nFrob;\n"), false, 1.0);
    EXPECT_FALSE(broken->fontData->loaded);
    EXPECT_TRUE(broken->activeLayers.empty());
    EXPECT_EQ(broken->StringWidth(L"AAA"), 0);
    EXPECT_EQ(broken->GetHeight(), 0);
    rects = {Rect()};
    width = -1;
    broken->DrawStringEx(&g, 0, 20, L"AAA", gColorWhite, g.clip, &rects, &width);
    EXPECT_EQ(width, 0);
    EXPECT_TRUE(rects.empty());
    // The error is reported once, when the font is made. Measuring and drawing with the broken
    // font afterwards adds no further box.
    EXPECT_EQ(reports.Errors(), std::vector<std::string>{"Unknown Command"});
}

TEST_F(ImageFontTest, CharacterMapPicksTheGlyphDrawn)
{
    auto font = Make(std::string(kTwoLayers) + "SetCharMap ('a') ('B');\n");
    EXPECT_EQ(font->StringWidth(L"a"), 8);
    const std::vector<RecordedCall> calls = Draws(*font, L"a", 0, 20);
    ASSERT_EQ(calls.size(), 2u);
    // The second call is the fill. Its source is the rectangle of B, so the map replaces the
    // character for drawing just as it does for the width of 8.
    EXPECT_EQ(calls[1].source, FRect(5, 10, 6, 7));
}

// A copy refers to the same counted font data but has its own tags, sizes and active layers, so
// changing or deleting one font leaves the other usable.
TEST_F(ImageFontTest, CopiesShareTheDataAndCopyTheirLayers)
{
    auto font = Make(kTwoLayers);
    font->AddTag(L"x");
    font->SetPointSize(20);
    font->Prepare();
    std::unique_ptr<Font> copy(font->Duplicate());
    auto* imageCopy = static_cast<ImageFont*>(copy.get());
    EXPECT_EQ(imageCopy->fontData, font->fontData);
    EXPECT_EQ(font->fontData->refCount, 2);
    EXPECT_EQ(imageCopy->tags, font->tags);
    EXPECT_EQ(imageCopy->GetPointSize(), 20);
    ASSERT_EQ(imageCopy->activeLayers.size(), 2u);
    const ActiveFontLayer& original = font->activeLayers.front();
    const ActiveFontLayer& copied = imageCopy->activeLayers.front();
    // At size 20 the layer made its own scaled sheet. The copy needs a sheet of its own as well,
    // since each font with ownsImage set is responsible for its image.
    ASSERT_TRUE(copied.ownsImage);
    EXPECT_NE(copied.image, original.image) << "an owned sheet is copied";
    EXPECT_EQ(copied.image->width, original.image->width);
    EXPECT_NE(copied.GetRect('A'), original.GetRect('A'));
    EXPECT_EQ(*copied.GetRect('A'), *original.GetRect('A'));

    // A copy made while the layers are out of date makes its own on first use.
    font->SetPointSize(10);
    // The size change has just invalidated the layers, so there is nothing current to copy, and
    // the new font starts without any.
    std::unique_ptr<Font> late(font->Duplicate());
    EXPECT_TRUE(static_cast<ImageFont*>(late.get())->activeLayers.empty());
    font.reset();
    // Three fonts shared the data, and deleting the first leaves two.
    EXPECT_EQ(imageCopy->fontData->refCount, 2);
    // The late copy builds its layers from the shared data at size 10 and gets 7 + 8 = 15. The
    // earlier copy kept size 20 and gets 30, although the font both came from is gone.
    EXPECT_EQ(late->StringWidth(L"AB"), 15);
    EXPECT_EQ(copy->StringWidth(L"AB"), 30);
}

TEST_F(ImageFontTest, DefinesReadAsText)
{
    auto font = Make("Define Greeting 'hello';\nDefine Pair (1, (2, 3));\n");
    // Names are looked up without regard to case. The value comes back as descriptor text: a
    // string keeps its quotes, and a list keeps its parentheses and nesting.
    EXPECT_EQ(font->GetDefine(L"greeting"), L"'hello'");
    EXPECT_EQ(font->GetDefine(L"PAIR"), L"(1, (2, 3))");
    EXPECT_EQ(font->GetDefine(L"none"), L"");
}
