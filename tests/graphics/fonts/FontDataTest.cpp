// Font descriptors: every command with good and bad parameters, the error texts and their
// report, and what a failing command leaves behind.
#include "tests/graphics/fonts/FontTestSupport.h"

#include "framework/ZarnAppBase.h"
#include "graphics/fonts/FontData.h"

#include <gtest/gtest.h>

#include <memory>

using namespace fonttest;

namespace {

// Without a byte-order mark a descriptor is read byte by byte.
const std::string kUtf8Mark = "\xEF\xBB\xBF";

// Each test writes a descriptor, loads it into a fresh FontData and then looks at three things:
// the data itself, the gathered report texts and the requests made to the image table. Reports and
// sheets last for the whole test, so a test that loads more than once clears the reports itself.
class FontDataTest : public ::testing::Test {
protected:
    void SetUp() override { app = std::make_unique<ZarnAppBase>(); }
    void TearDown() override
    {
        // The data was loaded with a raw pointer to the application, so it goes first and cannot
        // outlive what it was given.
        data.reset();
        app.reset();
    }

    // Loads the descriptor text; the data stays in `data`.
    FontData* Load(const std::string& text, bool batchText = false)
    {
        // Every call replaces the previous object, so a FontData or FontLayer pointer taken from
        // an earlier load dangles after this line.
        data = std::make_unique<FontData>();
        // Must be set before loading, because the flag takes effect while the image command runs,
        // not afterwards.
        data->batchText = batchText;
        // The returned true only means that this object accepted the load. Descriptors with errors
        // return true as well, so tests check `loaded` for the outcome.
        EXPECT_TRUE(data->Load(WriteDescriptor(text), app.get()));
        return data.get();
    }
    // The map is searched with the exact key, and its keys are in lower case: a layer created as
    // Main is found only as "main". The pointer is valid until the next Load.
    FontLayer* Layer(const std::wstring& name)
    {
        auto found = data->layersByName.find(name);
        return found == data->layersByName.end() ? nullptr : found->second;
    }
    // A missing define gives a marker text instead of a null pointer, so a failed lookup shows up
    // as a readable mismatch rather than a crash.
    std::wstring Define(const std::wstring& name)
    {
        DataElement* value = data->GetDefine(name);
        return value ? DescParser::DataElementToString(value) : L"<none>";
    }

    std::unique_ptr<ZarnAppBase> app;
    std::unique_ptr<FontData> data;
    Reports reports;
    Sheets sheets;
};

} // namespace

// Runs a table of descriptors that each stop at a bad command. The expected errors are compared as
// a whole list, so an extra, a missing or a reordered report fails the case too.
TEST_F(FontDataTest, BadCommandsReportTheirErrorAndEndTheLoad)
{
    using Errors = std::vector<std::string>;
    const std::string layer = "CreateLayer L;\n";
    // The bounds of a rectangle can only be checked against an image, so the rectangle cases start
    // with a layer that already has one. Without it the command stops earlier with "Layer image
    // not set".
    const std::string withSheet = layer + "LayerSetImage L 'sheet.png';\n";
    struct Case {
        const char* name;
        std::string text;
        // Expected errors in order of appearance. An undefined layer gives two, one from the name
        // lookup and one from the parameter check that then fails. An empty list marks a parser
        // failure.
        Errors errors;
    } cases[] = {
        {"unknown word", "Frobnicate 1;", {"Unknown Command"}},
        {"too few parameters", "SetDefaultPointSize;", {"Invalid Number of Parameters"}},
        {"too many parameters", "SetDefaultPointSize 1 2;", {"Invalid Number of Parameters"}},
        {"list for a number", "SetDefaultPointSize (1);", {"Invalid Paramater Type"}},
        {"list for a name", "CreateLayer (a);", {"Invalid Paramater Type"}},
        {"undefined layer reports twice", "LayerSetAscent Nope 3;", {"Undefined Layer", "Invalid Paramater Type"}},
        {"list for a layer", layer + "LayerSetAscent (L) 3;", {"Invalid Paramater Type"}},
        {"literal as a define name", "Define 1abc 3;", {"Invalid Paramater Type"}},
        {"quoted define name", "Define 'x' 3;", {"Invalid Paramater Type"}},
        {"span list without four numbers", "CreateHorzSpanRectList r (0, 0, 0) (5);", {"Invalid Paramater Type"}},
        {"draw mode other than 0 or 1", layer + "LayerSetDrawMode L 2;", {"Invalid Paramater Type"}},
        {"colour of three numbers", layer + "LayerSetColorMult L (1, 1, 1);", {"Invalid Paramater Type"}},
        {"colour with a word", layer + "LayerSetColorAdd L (1, 1, 1, x);", {"Invalid Paramater Type"}},
        {"offset of one number", layer + "LayerSetOffset L (1);", {"Invalid Paramater Type"}},
        {"widths of another count", layer + "LayerSetCharWidths L ('a', 'b') (1);", {"List Size Mismatch"}},
        {"type failure wins over the size", layer + "LayerSetCharWidths L (a) (1, 2);", {"Invalid Paramater Type"}},
        {"character of two letters", layer + "LayerSetCharOrders L ('ab') (1);", {"Invalid Paramater Type"}},
        {"char map of another count", "SetCharMap ('a') ('x', 'y');", {"List Size Mismatch"}},
        {"char map item of two letters", "SetCharMap ('a', 'bc') ('x', 'y');", {"Invalid Paramater Type"}},
        {"image map before an image", layer + "LayerSetImageMap L ('a') ((0, 0, 1, 1));", {"Layer image not set"}},
        {"image map of another count", withSheet + "LayerSetImageMap L ('a', 'b') ((0, 0, 1, 1));", {"List Size Mismatch"}},
        {"rectangle of three numbers", withSheet + "LayerSetImageMap L ('a') ((0, 0, 4));", {"Invalid Paramater Type"}},
        {"rectangle past the right edge", withSheet + "LayerSetImageMap L ('a') ((60, 0, 5, 4));",
         {"Image rectangle out of bounds"}},
        {"rectangle past the bottom", withSheet + "LayerSetImageMap L ('a') ((0, 30, 4, 3));",
         {"Image rectangle out of bounds"}},
        {"rectangle left of the sheet", withSheet + "LayerSetImageMap L ('a') ((-1, 0, 4, 4));",
         {"Image rectangle out of bounds"}},
        {"negative width", withSheet + "LayerSetImageMap L ('a') ((10, 0, -5, 4));", {"Image rectangle out of bounds"}},
        {"negative height", withSheet + "LayerSetImageMap L ('a') ((10, 10, 5, -4));", {"Image rectangle out of bounds"}},
        {"offset item of three numbers", layer + "LayerSetCharOffsets L ('a') ((1, 2, 3));", {"Invalid Paramater Type"}},
        {"kerning item of three letters", layer + "LayerSetKerningPairs L ('abc') (1);", {"Invalid Paramater Type"}},
        {"kerning of another count", layer + "LayerSetKerningPairs L ('ab', 'cd') (1);", {"List Size Mismatch"}},
        {"tags as a word without define", layer + "LayerRequireTags L shiny;", {"Invalid Paramater Type"}},
        {"tags with a nested list", layer + "LayerExcludeTags L ('a', ('b'));", {"Invalid Paramater Type"}},
        {"image name as a list", layer + "LayerSetImage L ('a');", {"Invalid Paramater Type"}},
        {"copy of an undefined layer", "CreateLayerFrom Copy Nope;", {"Undefined Layer", "Invalid Paramater Type"}},
        {"copy without a source", layer + "CreateLayerFrom Copy;", {"Invalid Number of Parameters"}},
        {"point range with a list", layer + "LayerPointRange L 1 (2);", {"Invalid Paramater Type"}},
        {"point range of one number", layer + "LayerPointRange L 1;", {"Invalid Number of Parameters"}},
        {"point size as a list", layer + "LayerSetPointSize L (10);", {"Invalid Paramater Type"}},
        {"ascent padding as a list", layer + "LayerSetAscentPadding L (1);", {"Invalid Paramater Type"}},
        {"line spacing as a list", layer + "LayerSetLineSpacingOffset L (1);", {"Invalid Paramater Type"}},
        {"spacing as a list", layer + "LayerSetSpacing L (1);", {"Invalid Paramater Type"}},
        {"base order as a list", layer + "LayerSetBaseOrder L (1);", {"Invalid Paramater Type"}},
        {"default point size of a layer", layer + "SetDefaultPointSize L 3;", {"Invalid Number of Parameters"}},
        {"widths without numbers", layer + "LayerSetCharWidths L ('a');", {"Invalid Number of Parameters"}},
        {"orders of another count", layer + "LayerSetCharOrders L ('a', 'b') (1, 2, 3);", {"List Size Mismatch"}},
        {"offsets of another count", layer + "LayerSetCharOffsets L ('a', 'b') ((1, 2));", {"List Size Mismatch"}},
        {"offsets as a word", layer + "LayerSetCharOffsets L ('a') nothing;", {"Invalid Paramater Type"}},
        {"image map as a word", withSheet + "LayerSetImageMap L ('a') nothing;", {"Invalid Paramater Type"}},
        {"kerning values with a word", layer + "LayerSetKerningPairs L ('ab') (x);", {"Invalid Paramater Type"}},
        {"span widths as a word", "CreateHorzSpanRectList r (0, 0, 0, 1) w;", {"Invalid Paramater Type"}},
        {"statement starting with a list", "(a) b;", {}},
    };
    // The size decides the edge cases above: 60 + 5 = 65 passes the right edge at 64, and 30 + 3 =
    // 33 passes the bottom at 32.
    sheets.Offer(L"sheet.png", 64, 32);
    for (const Case& c : cases) {
        // The texts pile up over the whole test, so without this a case would also see the errors
        // of the cases before it.
        reports.texts.clear();
        FontData* font = Load(c.text);
        EXPECT_FALSE(font->loaded) << c.name;
        // A parser failure is recorded, not reported.
        if (c.errors.empty()) {
            EXPECT_EQ(font->GetErrorText(), L"Missing Command") << c.name;
        }
        EXPECT_EQ(reports.Errors(), c.errors) << c.name;
    }
}

TEST_F(FontDataTest, ReportNamesTheDescriptorTheLineAndTheCommand)
{
    Load("SetDefaultPointSize 12;\n\nCreateLayer Main;\nLayerSetAscent\n  Missing 4;\nCreateLayer Never;");
    ASSERT_EQ(reports.texts.size(), 2u);
    // The command is quoted with its line break kept but without the two spaces that indent its
    // second line.
    EXPECT_EQ(reports.texts[0], "Font Descriptor Error in fonts/test.txt\r\nUndefined Layer on Line 5:\r\n\r\n"
                                "LayerSetAscent\nMissing 4") << "line starts are skipped inside a statement too";
    // rfind with position 0 matches only at the start, so this is a prefix test; the quoted
    // command after it is left unchecked.
    EXPECT_EQ(reports.texts[1].rfind("Font Descriptor Error in fonts/test.txt\r\nInvalid Paramater Type on Line 5:", 0), 0u);
    // What ran before the failing command stays; nothing after it runs.
    EXPECT_FALSE(data->loaded);
    EXPECT_EQ(data->defaultPointSize, 12);
    EXPECT_NE(Layer(L"main"), nullptr);
    EXPECT_EQ(Layer(L"never"), nullptr);

    // A long command is cut to 255 bytes in the report.
    reports.texts.clear();
    // The command is 11 + 400 = 411 bytes long, well over the limit.
    Load("Frobnicate " + std::string(400, 'x') + ";");
    ASSERT_EQ(reports.texts.size(), 1u);
    const std::string& text = reports.texts[0];
    // The heading ends with a colon and two line breaks, five bytes in all. What remains after
    // them is the quoted command alone.
    EXPECT_EQ(text.size() - text.find(":\r\n\r\n") - 5, 255u);

    // Without an application nothing is shown.
    reports.texts.clear();
    // A separate object is used because the fixture's Load always passes an application.
    FontData quiet;
    quiet.Load(WriteDescriptor("Frobnicate;"), nullptr);
    EXPECT_FALSE(quiet.loaded);
    EXPECT_TRUE(reports.texts.empty());
}

TEST_F(FontDataTest, ParserFailuresEndTheLoadWithoutReport)
{
    // These break the parser itself before a command can check its parameters: an undefined word
    // inside a defined list, a quote that is never closed, and a bracket directly after a word.
    const char* texts[] = {"Define x (a);", "CreateLayer 'open;", "SetDefaultPointSize x(1);"};
    for (const char* text : texts) {
        reports.texts.clear();
        Load(text);
        EXPECT_FALSE(data->loaded) << text;
        EXPECT_TRUE(reports.texts.empty()) << text;
        // The recorded text is the only trace of such a failure, so it must not be empty.
        EXPECT_FALSE(data->GetErrorText().empty()) << text;
    }
    // A missing file still counts as loaded once: the outcome is in `loaded`.
    FontData missing;
    EXPECT_TRUE(missing.Load("fonts/none.txt", app.get()));
    EXPECT_FALSE(missing.loaded);
    Load("SetDefaultPointSize 3;");
    EXPECT_TRUE(data->loaded);
    // An object loads once. The second call is refused with false, whereas the missing file above
    // returned true because that object had not been loaded yet.
    EXPECT_FALSE(data->Load("fonts/test.txt", app.get())) << "loaded already";
}

// Layer names are mixed in case too: the layer is created as A and then addressed as both a and A.
TEST_F(FontDataTest, CommandWordsIgnoreLetterCase)
{
    Load("createlayer A;\nLAYERSETASCENT a 7;\nlAyErSeTsPaCiNg A 2;\nsetdefaultpointsize 9;");
    EXPECT_TRUE(data->loaded);
    ASSERT_NE(Layer(L"a"), nullptr);
    EXPECT_EQ(Layer(L"a")->ascent, 7);
    EXPECT_EQ(Layer(L"a")->spacing, 2);
    EXPECT_EQ(data->defaultPointSize, 9);
}

TEST_F(FontDataTest, DefinesResolveNamesAndSpanListsLayOutRectangles)
{
    // Names are resolved when a define is made, not when it is read. So pair keeps the 5 that W
    // had at that moment, although W becomes 6 later. In the last redefinition of w the old value
    // is looked up before it is replaced, which leaves 6 instead of a reference to itself.
    Load("Define W 5;\n"
         "Define pair (w, 2, 'a b');\n"
         "Define Copy pair;\n"
         "Define Quoted 'text';\n"
         "Define w 6;\n"
         "Define w w;\n"
         "CreateHorzSpanRectList r (0, 10, 0, 20) (5, 7);\n"
         "CreateHorzSpanRectList Big (2147483000, 0, 0, 1) (1000, 1000);\n");
    EXPECT_TRUE(data->loaded);
    EXPECT_EQ(Define(L"pair"), L"(5, 2, a b)") << "names replaced, quotes removed";
    EXPECT_EQ(Define(L"copy"), L"(5, 2, a b)") << "a copy of the define's value";
    // Quotes are dropped only inside lists, as in pair above; a define of one quoted string keeps
    // them.
    EXPECT_EQ(Define(L"quoted"), L"'text'") << "a single value as written";
    EXPECT_EQ(Define(L"W"), L"6") << "a define replaced by its own value";
    // Each rectangle takes the next width from the second list and starts where the previous one
    // ended: the first at 0 with width 5, the second at 0 + 5 = 5 with width 7.
    EXPECT_EQ(Define(L"r"), L"((0, 10, 5, 20), (5, 10, 7, 20))");
    // The second start is 2147483000 + 1000 = 2147484000, which is above the largest 32-bit signed
    // value, 2147483647.
    EXPECT_EQ(Define(L"big"), L"((2147483000, 0, 1000, 1), (2147484000, 0, 1000, 1))") << "sums do not wrap";
}

// A number parameter is never an error as long as it is a single value. Leading digits count, and
// text that does not start with a number gives 0, including a quoted one, whose first character is
// the quote.
TEST_F(FontDataTest, NumbersAreReadFromTheirOwnText)
{
    struct Case {
        const char* text;
        int expected;
    } cases[] = {
        {"12", 12}, {"-3", -3}, {"0x1F", 31}, {"12px", 12}, {"abc", 0}, {"size", 0}, {"'12'", 0},
    };
    for (const Case& c : cases) {
        reports.texts.clear();
        // The define is present in every case so that "size" proves the point: the result is 0,
        // not 40, because number parameters are not looked up among the defines.
        Load(std::string("Define size 40;\nCreateLayer L;\nLayerSetPointSize L ") + c.text + ";");
        EXPECT_TRUE(data->loaded) << c.text;
        EXPECT_TRUE(reports.texts.empty()) << c.text;
        EXPECT_EQ(Layer(L"l")->pointSize, c.expected) << c.text;
    }
}

TEST_F(FontDataTest, LayerSettingsAreStored)
{
    // One command for each setting, with values that differ from zero where possible, so that a
    // setting that was not stored cannot pass as a default.
    Load("CreateLayer Main;\n"
         "LayerRequireTags Main ('Shiny', 'BIG');\n"
         "LayerExcludeTags Main ('Flat');\n"
         "LayerPointRange Main 8 -1;\n"
         "LayerSetPointSize Main 16;\n"
         "LayerSetDrawMode Main 1;\n"
         "LayerSetColorMult Main (0.5, 1, 2, -1);\n"
         "LayerSetColorAdd Main (0.1, 0, 0, 10000000000);\n"
         "LayerSetAscent Main 13;\n"
         "LayerSetAscentPadding Main 2;\n"
         "LayerSetLineSpacingOffset Main -1;\n"
         "LayerSetOffset Main (3, -4);\n"
         "LayerSetSpacing Main 1;\n"
         "LayerSetBaseOrder Main -1;\n"
         "LayerSetCharWidths Main ('a', 'b') (7, 8);\n"
         "LayerSetCharOrders Main ('a') (5);\n"
         "SetDefaultPointSize 16;\n");
    ASSERT_TRUE(data->loaded);
    const FontLayer* l = Layer(L"main");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->owner, data.get());
    // Tags are stored in lower case, whatever their spelling in the descriptor.
    EXPECT_EQ(l->requiredTags, (std::vector<std::wstring>{L"shiny", L"big"}));
    EXPECT_EQ(l->excludedTags, (std::vector<std::wstring>{L"flat"}));
    EXPECT_EQ(l->minPointSize, 8);
    EXPECT_EQ(l->maxPointSize, -1);
    EXPECT_EQ(l->pointSize, 16);
    EXPECT_EQ(l->drawMode, 1);
    // Not limited to 0..255: the multiplier and addend may push a component either way.
    EXPECT_EQ(l->colorMult, Color(127, 255, 510, -255));
    // 0.1 gives 25.5 and so 25. The last component is far too large for an int and stops at the
    // maximum instead of overflowing in the conversion.
    EXPECT_EQ(l->colorAdd, Color(25, 0, 0, INT32_MAX)) << "only the conversion is kept in range";
    EXPECT_EQ(l->ascent, 13);
    EXPECT_EQ(l->ascentPadding, 2);
    EXPECT_EQ(l->lineSpacingOffset, -1);
    EXPECT_EQ(l->offsetX, 3);
    EXPECT_EQ(l->offsetY, -4);
    EXPECT_EQ(l->spacing, 1);
    EXPECT_EQ(l->baseOrder, -1);
    ASSERT_NE(l->GetCharData('a'), nullptr);
    EXPECT_EQ(l->GetCharData('a')->width, 7);
    EXPECT_EQ(l->GetCharData('b')->width, 8);
    // Widths and orders share one entry per character, and the later command leaves the width of 7
    // untouched.
    EXPECT_EQ(l->GetCharData('a')->order, 5);
    // The block of 'a' exists: its neighbours are zeroed entries; other blocks do not exist.
    ASSERT_NE(l->GetCharData('c'), nullptr);
    EXPECT_EQ(l->GetCharData('c')->width, 0);
    // Blocks cover 256 characters each, chosen by the high byte, so 0x100 is the first character
    // of the next block, which no command has touched.
    EXPECT_EQ(l->GetCharData(0x100), nullptr);
    EXPECT_EQ(data->defaultPointSize, 16);
}

// The width command checks items one by one. 'bc' fails and its width 2 is dropped, but 'd' still
// gets the third number, so positions do not shift. The load ends only after the whole list has
// been worked through.
TEST_F(FontDataTest, BadItemsAreSkippedWhileTheOthersApply)
{
    Load("CreateLayer L;\nLayerSetCharWidths L ('a', 'bc', 'd') (1, 2, 3);");
    EXPECT_FALSE(data->loaded);
    EXPECT_EQ(reports.Errors(), std::vector<std::string>{"Invalid Paramater Type"});
    EXPECT_EQ(Layer(L"l")->GetCharData('a')->width, 1);
    EXPECT_EQ(Layer(L"l")->GetCharData('d')->width, 3);
}

TEST_F(FontDataTest, LayersAreCreatedCopiedAndNamedOnce)
{
    // The last CreateLayer repeats a taken name. It still adds a third layer, but the name keeps
    // pointing at the first one, so the new layer can be reached only through the list.
    Load("CreateLayer Base;\n"
         "LayerSetCharWidths Base ('a') (4);\n"
         "LayerRequireTags Base ('x');\n"
         "CreateLayerFrom Copy base;\n"
         "LayerSetCharWidths Copy ('a') (9);\n"
         "CreateLayer base;\n"
         "LayerSetAscent Base 3;\n");
    EXPECT_TRUE(data->loaded) << "a taken name is reported, and loading goes on";
    EXPECT_EQ(reports.Errors(), std::vector<std::string>{"Layer Already Exists"});
    ASSERT_EQ(data->layers.size(), 3u);
    FontLayer& first = data->layers.front();
    // List order is creation order, which is what lets the test tell the three layers apart
    // without their names.
    FontLayer& copy = *std::next(data->layers.begin());
    FontLayer& unnamed = data->layers.back();
    EXPECT_EQ(Layer(L"base"), &first);
    EXPECT_EQ(Layer(L"copy"), &copy);
    EXPECT_EQ(first.ascent, 3) << "later commands reach the first layer of the name";
    EXPECT_EQ(unnamed.ascent, 0);
    // Copy got width 9 after it was made. If both layers shared the character block, Base would
    // show 9 here as well.
    EXPECT_EQ(first.GetCharData('a')->width, 4) << "the copy is deep";
    EXPECT_EQ(copy.GetCharData('a')->width, 9);
    EXPECT_EQ(copy.requiredTags, (std::vector<std::wstring>{L"x"}));
}

TEST_F(FontDataTest, CharMapTakesTheLowBytes)
{
    // The mark is needed because 'Ā' and 'ő' take two bytes each in UTF-8. Read byte by byte, each
    // would be two characters and fail as a list item.
    Load(kUtf8Mark + "SetCharMap ('a', 'Ā') ('b', 'ő');");
    EXPECT_TRUE(data->loaded);
    EXPECT_EQ(data->charMap['a'], 'b');
    EXPECT_EQ(data->charMap[0x00], 0x51) << "U+0100 and U+0151 by their low bytes";
    // Characters that the command does not name map to themselves.
    EXPECT_EQ(data->charMap['c'], 'c');
}

TEST_F(FontDataTest, ImagesComeFromTheTableByNameResolvedAgainstTheDescriptor)
{
    Image* sheet = sheets.Offer(L"sub/Glyphs.png", 64, 32);
    // Only the first image is offered to the table. The second request fails, yet that is not a
    // descriptor error, so the load still succeeds.
    Load("CreateLayer L;\nLayerSetImage L 'sub/Glyphs.png';\nCreateLayer M;\nLayerSetImage M 'gone.png';\n", true);
    EXPECT_TRUE(data->loaded);
    ASSERT_EQ(sheets.requests.size(), 2u);
    // The path is the descriptor's folder joined with the written name, while the name itself goes
    // to the table unchanged.
    EXPECT_EQ(sheets.requests[0].path, "fonts/sub/Glyphs.png");
    EXPECT_EQ(sheets.requests[0].name, L"sub/Glyphs.png") << "the table's name is the text as written";
    EXPECT_EQ(Layer(L"l")->image, sheet);
    EXPECT_TRUE(sheet->flags & IMAGEFLAG_MINSUBDIVIDE) << "batched text wants exact pieces";
    EXPECT_EQ(Layer(L"m")->image, nullptr) << "a failed load leaves no image";
}

TEST_F(FontDataTest, ImageMapStoresRectanglesAndTheLayerHeight)
{
    sheets.Offer(L"s.png", 64, 32);
    // The order of commands matters: the offsets of 'a' and 'b' are set before the image map and
    // count towards the height, while the offset of 'c' comes after it and does not.
    Load("CreateLayer L;\nLayerSetImage L 's.png';\n"
         "LayerSetCharOffsets L ('a', 'b') ((0, 5), (1, -30));\n"
         "LayerSetImageMap L ('a', 'b', 'c') ((0, 0, 4, 20), (4, 0, 60, 32), (0, 28, 0, 4));\n"
         "LayerSetCharOffsets L ('c') ((2, 100));\n");
    EXPECT_TRUE(data->loaded);
    const FontLayer* l = Layer(L"l");
    EXPECT_EQ(l->GetCharData('a')->rect, Rect(0, 0, 4, 20));
    // 4 + 60 = 64 and 0 + 32 = 32 equal the sheet's size, so the limits are inclusive.
    EXPECT_EQ(l->GetCharData('b')->rect, Rect(4, 0, 60, 32)) << "a rectangle may end exactly at the edges";
    EXPECT_EQ(l->GetCharData('c')->rect, Rect(0, 28, 0, 4));
    EXPECT_EQ(l->GetCharData('c')->offsetX, 2);
    // 'a' gives 20 + 5 = 25, 'b' gives 32 - 30 = 2 and 'c' gives 4 + 0 = 4. The later offset of
    // 100 for 'c' would make 104, but the height is not worked out again.
    EXPECT_EQ(l->height, 25) << "tallest rectangle plus its offset, with the offsets of that time";

    // An out-of-bounds rectangle ends the command; the ones before it stay.
    Load("CreateLayer L;\nLayerSetImage L 's.png';\n"
         "LayerSetImageMap L ('a', 'b', 'c') ((0, 0, 4, 4), (61, 0, 4, 4), (8, 0, 4, 4));\n");
    EXPECT_FALSE(data->loaded);
    EXPECT_EQ(Layer(L"l")->GetCharData('a')->rect, Rect(0, 0, 4, 4));
    // The second rectangle ends at 61 + 4 = 65, past 64, so 'c' is never reached, unlike the width
    // lists, which go on after a bad item. The pointer is still valid because 'a' created the
    // block that both share.
    EXPECT_EQ(Layer(L"l")->GetCharData('c')->rect, Rect());

    // Offsets lower than every rectangle's height keep the height at 0.
    Load("CreateLayer L;\nLayerSetImage L 's.png';\nLayerSetCharOffsets L ('a') ((0, -9));\n"
         "LayerSetImageMap L ('a') ((0, 0, 4, 4));\n");
    // The sum is 4 - 9 = -5, and the height starts from 0 and only grows.
    EXPECT_EQ(Layer(L"l")->height, 0);
}

TEST_F(FontDataTest, KerningPairsStoreSignedBytesUntilAFirstCharacterIsMissing)
{
    // The width command is there to create the block for plain letters, since kerning never
    // creates one. 'Ł' is U+0141 and belongs to the block of high byte 1, which does not exist, so
    // the pair 'ŁA' stops the command and 'TA' is lost.
    Load(kUtf8Mark + "CreateLayer L;\nLayerSetCharWidths L ('A', 'T') (1, 1);\n"
         "LayerSetKerningPairs L ('AV', 'To', 'AŁ', 'xV', 'ŁA', 'TA') (-2, 200, 5, 4, 1, 7);\n");
    EXPECT_TRUE(data->loaded) << "a pair whose first character has no block ends the command quietly";
    const FontLayer* l = Layer(L"l");
    EXPECT_EQ(l->GetCharData('A')->GetKerning('V'), -2);
    // 200 does not fit a signed byte: 200 - 256 = -56.
    EXPECT_EQ(l->GetCharData('T')->GetKerning('o'), -56) << "the low 8 bits as a signed number";
    // Only the first character of a pair needs a block. 'Ł' as the second one works, although it
    // has none itself.
    EXPECT_EQ(l->GetCharData('A')->GetKerning(0x141), 5) << "a kerning page per high byte";
    EXPECT_EQ(l->GetCharData('x')->GetKerning('V'), 4) << "a zeroed entry of an existing block counts";
    EXPECT_EQ(l->GetCharData('x')->GetKerning('V'), 4) << "a zeroed entry of an existing block counts";
    EXPECT_EQ(l->GetCharData('T')->GetKerning('A'), 0) << "pairs after the missing one are ignored";

    // A first pair without an entry stores nothing.
    Load("CreateLayer L;\nLayerSetKerningPairs L ('AV') (3);\n");
    EXPECT_TRUE(data->loaded);
    EXPECT_EQ(Layer(L"l")->GetCharData('A'), nullptr);
}

TEST_F(FontDataTest, CharactersBeyondTheTablesAreTreatedAsMissing)
{
    // The four bytes are the single character U+1F600, which lies beyond 16 bits. Width, order and
    // offset items for it are passed over without an error. The literal is split before the letter
    // a because a hex escape takes in all hex digits that follow, and a is one of them.
    Load(kUtf8Mark + "CreateLayer L;\n"
         "LayerSetCharWidths L ('\xF0\x9F\x98\x80', 'a') (3, 4);\n"
         "LayerSetCharOrders L ('\xF0\x9F\x98\x80') (1);\n"
         "LayerSetCharOffsets L ('\xF0\x9F\x98\x80') ((1, 1));\n"
         "LayerSetKerningPairs L ('a\xF0\x9F\x98\x80', '\xF0\x9F\x98\x80" "a', 'aa') (1, 2, 3);\n");
    EXPECT_TRUE(data->loaded);
    const FontLayer* l = Layer(L"l");
    EXPECT_EQ(l->GetCharData(0x1F600), nullptr);
    EXPECT_EQ(l->GetCharData('a')->width, 4);
    // A second character beyond the tables stores nothing but lets the command go on; it is the
    // next pair, which starts with that character, that ends it before 'aa'.
    EXPECT_EQ(l->GetCharData('a')->GetKerning(0x1F600), 0);
    EXPECT_EQ(l->GetCharData('a')->GetKerning('a'), 0) << "the missing first character ended the command";
    // Counts the blocks that exist. Only the one for 'a' may be there; a second would mean that
    // the large character had been cut to 16 bits and stored under a wrong one.
    int blocks = 0;
    for (const auto& block : l->chars)
        blocks += block != nullptr;
    EXPECT_EQ(blocks, 1);
}

TEST_F(FontDataTest, ReferencesAreCountedAndTheLastReleaseDeletes)
{
    // Made with new because the last Release deletes the object. The count starts at 0, so the
    // creator holds no reference until AddRef is called. The fixture's own data is never counted
    // and is freed by its unique_ptr instead.
    auto* shared = new FontData();
    shared->AddRef();
    shared->AddRef();
    EXPECT_EQ(shared->refCount, 2);
    shared->Release();
    EXPECT_EQ(shared->refCount, 1);
    shared->Release(); // deletes; the sanitizer build would see a leak or a double free
}
