/*
 * Checks the XML Parser through small subclasses that record or query inside its callbacks, and
 * checks how PlayTime advances and prints. Test files are written to disk, then Load or Parse
 * reads them and calls the element and text handlers in document order. Fatal errors go through a
 * global hook, which the fixture points at a message list before each parser test and clears
 * afterwards.
 */
#include "framework/Parser.h"

#include "engine/content/ContentTables.h"

#include "framework/PlayTime.h"
#include "framework/StringUtils.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Global because CaptureMessage is a free function with no object to store into; SetUp empties it
// so messages do not carry over between tests.
std::vector<std::wstring> gMessages;
void CaptureMessage(const std::wstring& text) { gMessages.push_back(text); }

class RecordingParser : public Parser {
public:
    std::vector<std::wstring> calls;
    void OnElementStart(const std::wstring& name) override { calls.push_back(L"start " + name); }
    void OnElementEnd(const std::wstring& name) override { calls.push_back(L"end " + name); }
    void OnElementText(const std::wstring& text) override { calls.push_back(L"text " + text); }
};

class ParserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gMessages.clear();
        gParserFatalErrorHook = CaptureMessage;
    }
    // Without this reset, a later parse error elsewhere in the process would still land in this
    // list.
    void TearDown() override { gParserFatalErrorHook = nullptr; }
};

} // namespace

TEST_F(ParserTest, HandsItemsToTheLoader)
{
    // Load("x.xml") finds the file under properties/. The declaration and the comment produce no
    // calls, and the self-closing b produces both a start and an end.
    ASSERT_TRUE(ovltest::WriteFile("properties/x.xml", "<?xml version=\"1.0\"?>\n<a><!-- no -->t<b/></a>"));
    RecordingParser parser;
    EXPECT_EQ(parser.Load("x.xml"), Parser::PARSE_COMPLETE);
    EXPECT_EQ(parser.calls, (std::vector<std::wstring>{L"start a", L"text t", L"start b", L"end b", L"end a"}));
    EXPECT_TRUE(gMessages.empty());
}

TEST_F(ParserTest, MissingFileIsSilent)
{
    RecordingParser parser;
    // Load and Parse are both tried, and a missing file gives a result code without a message,
    // unlike a syntax error.
    EXPECT_EQ(parser.Load("missing.xml"), Parser::PARSE_NOT_OPENED);
    EXPECT_EQ(parser.Parse("missing.xml"), Parser::PARSE_NOT_OPENED);
    EXPECT_TRUE(parser.calls.empty());
    EXPECT_TRUE(gMessages.empty());
}

TEST_F(ParserTest, SyntaxErrorIsReportedOnceWithLineAndFile)
{
    std::string text;
    for (int i = 1; i < 12; ++i)
        text += i == 1 ? "<b>\n" : "<c/>\n";
    text += "</a>\n<d/>\n";
    ASSERT_TRUE(ovltest::WriteFile("properties/x.xml", text));
    RecordingParser parser;
    EXPECT_EQ(parser.Load("x.xml"), Parser::PARSE_SYNTAX_ERROR);
    ASSERT_EQ(gMessages.size(), 1u);
    EXPECT_EQ(gMessages[0], L"End 'a' Doesn't Match Start 'b' on Line 12 in File 'properties/x.xml'");
    // One start for b plus a start and an end for each of the ten c elements makes 21. Neither the
    // faulty end tag nor the d after it reaches the callbacks.
    EXPECT_EQ(parser.calls.size(), 1u + 2u * 10u); // what came before the error took effect
}

TEST_F(ParserTest, AFileCutAfterATagIsASyntaxError)
{
    ASSERT_TRUE(ovltest::WriteFile("properties/x.xml", "<a>\n<b/>\n"));
    RecordingParser parser;
    EXPECT_EQ(parser.Load("x.xml"), Parser::PARSE_SYNTAX_ERROR);
    ASSERT_EQ(gMessages.size(), 1u);
    EXPECT_EQ(gMessages[0], L"Unexpected End of File Inside 'a' on Line 3 in File 'properties/x.xml'");
    EXPECT_EQ(parser.calls, (std::vector<std::wstring>{L"start a", L"start b", L"end b"}));
}

TEST_F(ParserTest, AttributeGetters)
{
    ASSERT_TRUE(ovltest::WriteFile("attrs.xml",
                                   "<e t=\"true\" one=\"1\" cap=\"True\" yes=\"yes\" two=\"2\" empty=\"\" n=\"42\" "
                                   "neg=\"-7\" hex=\"0x1F\" lead=\"12ab\" f=\"2.5\" exp=\"1e3\" frac=\".5\"/>"));
    struct Values : Parser {
        std::vector<Parser> seen;
        // Copies the Parser part of the object while the element is current, so the getters can be
        // tested after Parse has returned.
        void OnElementStart(const std::wstring&) override { seen.push_back(*this); }
    };
    Values parser;
    parser.Parse("attrs.xml");
    ASSERT_EQ(parser.seen.size(), 1u);
    const Parser& p = parser.seen[0];

    // Just "true" and "1" count as true, and the comparison is case-sensitive: "True" is false.
    struct BoolCase {
        const wchar_t* name;
        bool expected;
    } bools[] = {{L"t", true}, {L"one", true}, {L"cap", false}, {L"yes", false}, {L"two", false}, {L"missing", false}};
    for (const auto& c : bools)
        EXPECT_EQ(p.GetAttributeBool(c.name), c.expected) << WStringToString(c.name);

    // Reading stops at the first character that does not fit, so "12ab" gives 12, while text with
    // no leading number gives 0. A 0x prefix selects hexadecimal: 0x1F is 31.
    struct IntCase {
        const wchar_t* name;
        int expected;
    } ints[] = {{L"n", 42}, {L"neg", -7}, {L"hex", 31}, {L"lead", 12}, {L"empty", 0}, {L"missing", 0}, {L"yes", 0}};
    for (const auto& c : ints)
        EXPECT_EQ(p.GetIntAttribute(c.name), c.expected) << WStringToString(c.name);

    // Exponents are not understood: "1e3" gives 0, neither 1000 nor 1.
    struct FloatCase {
        const wchar_t* name;
        float expected;
    } floats[] = {{L"f", 2.5f}, {L"frac", 0.5f}, {L"exp", 0.0f}, {L"empty", 0.0f}, {L"missing", 0.0f}};
    for (const auto& c : floats)
        EXPECT_FLOAT_EQ(p.GetFloatAttribute(c.name), c.expected) << WStringToString(c.name);

    EXPECT_EQ(p.GetIntAttributeOr(L"missing", 7), 7);
    // The fallback stands in for an absent attribute, not an empty one: empty is present and
    // converts to 0.
    EXPECT_EQ(p.GetIntAttributeOr(L"empty", 7), 0);
    EXPECT_FLOAT_EQ(p.GetFloatAttributeOr(L"missing", 1.5f), 1.5f);
    EXPECT_FLOAT_EQ(p.GetFloatAttributeOr(L"f", 1.5f), 2.5f);
    EXPECT_TRUE(p.HasAttribute(L"empty"));
    EXPECT_FALSE(p.HasAttribute(L"missing"));
    EXPECT_EQ(p.GetAttribute(L"n"), L"42");
    EXPECT_EQ(&p.GetAttribute(L"missing"), &p.GetAttribute(L"other")); // one shared empty text
    EXPECT_EQ(p.GetAttribute(L"missing"), L"");
}

TEST_F(ParserTest, MusicAttributeGoesThroughTheMusicTable)
{
    ASSERT_TRUE(ovltest::WriteFile("music.xml", "<m track=\"theme\" other=\"unknown\"/>"));
    struct Music : Parser {
        // Starting at -1 lets the expected 0 for the unknown track prove that the callback ran and
        // stored it.
        int track = -1;
        int other = -1;
        void OnElementStart(const std::wstring&) override
        {
            track = GetMusicAttribute(L"track");
            other = GetMusicAttribute(L"other");
        }
    };
    // The id must be in the table before parsing, because the lookup happens inside the callback.
    gMusic.Set(L"theme", 4);
    Music parser;
    parser.Parse("music.xml");
    EXPECT_EQ(parser.track, 4);
    EXPECT_EQ(parser.other, 0);
    EXPECT_TRUE(gMusic.Contains(L"unknown")); // entered with id 0
}

TEST(PlayTime, AdvancesAndFormats)
{
    // The initialisers are started, hours, minutes, centiseconds. There is no seconds field, so a
    // minute is 6000 centiseconds: 3 minutes and 5999 advance to 4 and 0. At 59 minutes the same
    // step carries on into the hours, which do not wrap at 100.
    struct Case {
        const char* name;
        PlayTime before;
        int hours, minutes, centiseconds;
    } cases[] = {
        {"one step", {false, 0, 0, 0}, 0, 0, 1},
        {"minute carries", {false, 0, 3, 5999}, 0, 4, 0},
        {"hour carries", {false, 0, 59, 5999}, 1, 0, 0},
        {"hours keep counting", {false, 99, 59, 5999}, 100, 0, 0},
    };
    // Taken by value because Advance changes the time and the table stays as written.
    for (Case c : cases) {
        c.before.Advance();
        EXPECT_EQ(c.before.hours, c.hours) << c.name;
        EXPECT_EQ(c.before.minutes, c.minutes) << c.name;
        EXPECT_EQ(c.before.centiseconds, c.centiseconds) << c.name;
    }

    PlayTime time;
    EXPECT_EQ(time.Format(), L"started=\"0\" hours=\"0\" minutes=\"0\" centiseconds=\"0\"");
    time.started = true;
    time.minutes = 59;
    time.centiseconds = 5999;
    time.Advance();
    EXPECT_EQ(time.Format(), L"started=\"1\" hours=\"1\" minutes=\"0\" centiseconds=\"0\"");
}
