/*
 * Tests the descriptor parser from text to values. TestDescParser stands in for a real command
 * handler: Load writes the text to a file and parses it, and HandleCommand records each statement
 * in written form, so that most parsing checks are plain string comparisons. Its Define command
 * fills the defines table, which the conversion tests then use to resolve words such as red. The
 * last test covers the element classes alone, whose lists own their items and copy them deeply.
 */
#include "framework/DescParser.h"

#include "framework/StringUtils.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Records each statement; "Define name value" makes a define, "Stop" fails.
class TestDescParser : public DescParser {
public:
    std::vector<std::wstring> statements;

    ~TestDescParser() override
    {
        // The values are copies made in HandleCommand, and this class frees them.
        for (auto& [name, value] : defines)
            delete value;
    }

    bool HandleCommand(const ListDataElement& params) override
    {
        // Recorded before the command is looked at, so a failing Stop counts as handled: "A; Stop;
        // C;" gives 2.
        statements.push_back(DataElementToString(&params));
        // The cast relies on the parser rejecting a statement that begins with a list, which it
        // reports as "Missing Command".
        std::wstring command = static_cast<SingleDataElement*>(params.items[0])->text;
        if (command == L"Stop")
            return false;
        if (command == L"Define" && params.items.size() == 3) {
            // Names are stored in lower case, which lets Red, RED and red find the same define.
            std::wstring name = WStringToLower(static_cast<SingleDataElement*>(params.items[1])->text);
            // Frees the value of an earlier define with this name. For a new name the entry is
            // null and the delete does nothing.
            delete defines[name];
            // A copy is kept because the items belong to the statement's list.
            defines[name] = params.items[2]->Duplicate();
        }
        return true;
    }

    bool Load(const std::string& text)
    {
        ovltest::WriteFile("test.desc", text);
        return LoadDescriptor("test.desc");
    }

    // One value parsed from its written form.
    DataElement* Value(const std::wstring& text)
    {
        ListDataElement list;
        size_t position = 0;
        EXPECT_TRUE(ParseToList(text, &list, false, &position)) << WStringToString(text);
        if (list.items.size() != 1)
            return nullptr;
        DataElement* value = list.items[0];
        // Takes the element out of the list, whose destructor would otherwise delete what is being
        // returned.
        list.items.clear();
        return value;
    }
};

} // namespace

TEST(DescParser, Statements)
{
    // Expected statements are in the form DataElementToString gives: items joined by a comma and a
    // space, with outer quotes kept. Spaces separate items just as commas do, so "(1, 2 (3))" is a
    // list of three. A # starts a comment at the start of a line or after a statement's end, and a
    // semicolon inside the comment ends nothing; within a word, as in a#b, it is an ordinary
    // character.
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::wstring> statements;
    } cases[] = {
        {"words, quotes and nested lists", "Cmd a, 'b c', (1, 2 (3)), 4;", {L"(Cmd, a, 'b c', (1, 2, (3)), 4)"}},
        {"over lines with a comment line", "Cmd a\n# a note; not a statement\n   b\r\n\tc;", {L"(Cmd, a, b, c)"}},
        {"semicolon inside quotes", "Cmd 'a;b' \"c;d\";", {L"(Cmd, 'a;b', \"c;d\")"}},
        {"quotes of the other kind inside", "Cmd \"it's\" 'say \"x\"';", {L"(Cmd, \"it's\", 'say \"x\"')"}},
        {"backslash holds a quote", "Cmd 'a\\'b';", {L"(Cmd, 'a'b')"}},
        {"last statement without semicolon", "A 1;\n  B 2\n", {L"(A, 1)", L"(B, 2)"}},
        {"empty statements", ";;\n;A;", {L"(A)"}},
        {"hash inside a statement", "Cmd a#b;", {L"(Cmd, a#b)"}},
        {"comment after a statement end", "A; # rest\nB;", {L"(A)", L"(B)"}},
    };
    for (const Case& c : cases) {
        // A new parser for each case, so that neither statements nor error text carry over.
        TestDescParser parser;
        EXPECT_TRUE(parser.Load(c.text)) << c.name << ": " << WStringToString(parser.GetErrorText());
        EXPECT_EQ(parser.statements, c.statements) << c.name;
    }
}

TEST(DescParser, ErrorsStopAtTheirStatement)
{
    struct Case {
        const char* name;
        std::string text;
        std::wstring error;
        // How many statements reached HandleCommand. In "A; B x(1); C;" that is 1: A was handled,
        // B is broken, and C is not reached.
        size_t handled;
    } cases[] = {
        {"list after a word", "A; B x(1); C;", L"Unexpected List Start", 1},
        {"lone list end", "A; B );", L"Unexpected List End", 1},
        {"open single quote", "A;\nB 'abc", L"Unterminated Single Quotes", 1},
        {"open double quote", "B \"abc", L"Unterminated Double Quotes", 0},
        {"open list", "B (1, 2", L"Unterminated List", 0},
        {"list first", "(1) B;", L"Missing Command", 0},
        // Deep nests would overflow the stack in the parser and in the list's destructor.
        {"lists nested too deeply", "A; B " + std::string(100000, '(') + std::string(100000, ')') + ";",
         L"Lists Nested Too Deeply", 1},
        {"one level more than allowed", "B " + std::string(257, '(') + std::string(257, ')') + ";",
         L"Lists Nested Too Deeply", 0},
        {"command fails", "A; Stop; C;", L"", 2},
        {"missing file", "", L"Unable to open file missing.desc", 0},
    };
    for (const Case& c : cases) {
        TestDescParser parser;
        // This case is picked by its name because it must load a file that was not written; its
        // text is unused.
        bool ok = std::string(c.name) == "missing file" ? parser.LoadDescriptor("missing.desc") : parser.Load(c.text);
        EXPECT_FALSE(ok) << c.name;
        EXPECT_EQ(parser.GetErrorText(), c.error) << c.name;
        EXPECT_EQ(parser.statements.size(), c.handled) << c.name;
    }
}

TEST(DescParser, NestsUpToTheLimitParse)
{
    TestDescParser parser;
    // 256 levels is the deepest nest accepted. The list that holds the statement itself is not
    // counted, so the output has one more pair of brackets.
    EXPECT_TRUE(parser.Load("B " + std::string(256, '(') + "x" + std::string(256, ')') + "; C;"))
        << WStringToString(parser.GetErrorText());
    ASSERT_EQ(parser.statements.size(), 2u);
    EXPECT_EQ(parser.statements[0], L"(B, " + std::wstring(256, L'(') + L"x" + std::wstring(256, L')') + L")");
}

TEST(DescParser, UndecodableCharacterEndsTheInput)
{
    TestDescParser parser;
    // The mark at the start makes decoding strict, so the overlong pair C0 80 ends the input. "B
    // 2" is then taken as a last statement without semicolon and C is lost, yet loading succeeds
    // and the error text alone tells of it. The literal is split because the A would otherwise be
    // read as part of the hex escape.
    EXPECT_TRUE(parser.Load("\xEF\xBB\xBF" "A 1;\nB 2\xC0\x80; C;"));
    EXPECT_EQ(parser.statements, (std::vector<std::wstring>{L"(A, 1)", L"(B, 2)"}));
    EXPECT_EQ(parser.GetErrorText(), L"Illegal Character");
}

TEST(DescParser, DefinesAndConversions)
{
    TestDescParser parser;
    ASSERT_TRUE(parser.Load("Define Red (255, 0, 0);\nDefine font 'Arial';\nDefine sizes (1.5, -2, 'x');"));

    std::vector<int> ints;
    std::unique_ptr<DataElement> red(parser.Value(L"red"));
    EXPECT_TRUE(parser.DataToIntVector(red.get(), &ints));
    EXPECT_EQ(ints, (std::vector<int>{255, 0, 0}));

    std::unique_ptr<DataElement> blue(parser.Value(L"blue"));
    // An unquoted word is looked up in the defines, and failing to find it is an error.
    EXPECT_FALSE(parser.DataToIntVector(blue.get(), &ints));
    EXPECT_EQ(parser.GetErrorText(), L"Unable to Dereference \"blue\"");

    std::unique_ptr<DataElement> list(parser.Value(L"(1, 'two', RED, (3, red))"));
    ListDataElement resolved;
    ASSERT_TRUE(parser.DereferenceList(static_cast<ListDataElement*>(list.get()), &resolved));
    // Resolving strips the quotes from 'two', puts the list in place of RED and does the same
    // inside the nested list.
    EXPECT_EQ(DescParser::DataElementToString(&resolved), L"(1, two, (255, 0, 0), (3, (255, 0, 0)))");

    std::vector<std::wstring> texts;
    EXPECT_FALSE(parser.DataToStringVector(list.get(), &texts)); // a nested list
    // Nothing is left behind, although 1 and 'two' come before the first list.
    EXPECT_TRUE(texts.empty());
    std::unique_ptr<DataElement> flat(parser.Value(L"(1, 'a b', red)"));
    // The word red stands for a list here, so it cannot become a string.
    EXPECT_FALSE(parser.DataToStringVector(flat.get(), &texts));
    std::unique_ptr<DataElement> words(parser.Value(L"(1, 'a b', +2)"));
    EXPECT_TRUE(parser.DataToStringVector(words.get(), &texts));
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"1", L"a b", L"+2"}));

    std::wstring text;
    std::unique_ptr<DataElement> quoted(parser.Value(L"'Arial'"));
    EXPECT_TRUE(parser.DataToString(quoted.get(), &text));
    EXPECT_EQ(text, L"Arial");
    std::unique_ptr<DataElement> font(parser.Value(L"Font"));
    // Looked up without regard to case, and the quotes written in the define are removed.
    EXPECT_TRUE(parser.DataToString(font.get(), &text));
    EXPECT_EQ(text, L"Arial");
    EXPECT_FALSE(parser.DataToString(red.get(), &text)); // a define holding a list
    EXPECT_FALSE(parser.DataToString(list.get(), &text));
    EXPECT_FALSE(parser.DataToStringVector(font.get(), &texts)); // a define holding a word

    std::vector<double> doubles;
    std::unique_ptr<DataElement> sizes(parser.Value(L"sizes"));
    EXPECT_FALSE(parser.DataToDoubleVector(sizes.get(), &doubles)); // 'x' is no number
    // Unlike the string conversion above, the numbers before the failing item remain, so a caller
    // must go by the return value.
    EXPECT_EQ(doubles, (std::vector<double>{1.5, -2.0}));

    ListDataElement copy;
    EXPECT_TRUE(parser.Dereference(red.get(), &copy));
    EXPECT_EQ(DescParser::DataElementToString(&copy), L"(255, 0, 0)");
    // The target has to be a define that holds a list; font holds a single word.
    EXPECT_FALSE(parser.Dereference(font.get(), &copy));
}

TEST(DescParser, UnquoteAndLiterals)
{
    // The outer quotes go and a doubled quote inside becomes one, so 'it''s' gives it's. A quote
    // of the other kind stays as it is. Two quotes alone give one quote, not an empty string.
    struct Case {
        std::wstring in;
        std::wstring out;
    } unquotes[] = {
        {L"'it''s'", L"it's"}, {L"''", L"'"}, {L"\"a\"\"b\"", L"a\"b"}, {L"abc", L"abc"}, {L"", L""}, {L"'a\"b'", L"a\"b"},
    };
    for (const auto& c : unquotes)
        EXPECT_EQ(DescParser::Unquote(c.in), c.out) << WStringToString(c.in);

    // Text that starts with a digit, a sign or a quote is a literal. Other text, including .5, is
    // not.
    struct Literal {
        std::wstring text;
        bool literal;
    } literals[] = {{L"12", true}, {L"-1", true}, {L"+1", true}, {L"'a'", true}, {L"\"a\"", true}, {L"red", false}, {L"", false}, {L".5", false}};
    for (const auto& c : literals)
        EXPECT_EQ(DescParser::IsLiteral(c.text), c.literal) << WStringToString(c.text);
}

TEST(DataElement, ListsCopyDeeply)
{
    ListDataElement inner;
    inner.items.push_back(new SingleDataElement(L"a"));
    ListDataElement outer;
    // A heap copy is needed, since outer deletes its items and inner lives on the stack.
    outer.items.push_back(inner.Duplicate());
    outer.items.push_back(new SingleDataElement(L"b"));

    ListDataElement copy(outer);
    // Changes the innermost element of the copy; a shallow copy would change outer too.
    static_cast<SingleDataElement*>(static_cast<ListDataElement*>(copy.items[0])->items[0])->text = L"changed";
    EXPECT_EQ(DescParser::DataElementToString(&outer), L"((a), b)");
    EXPECT_EQ(DescParser::DataElementToString(&copy), L"((changed), b)");

    copy = outer;
    EXPECT_EQ(DescParser::DataElementToString(&copy), L"((a), b)");
    // The source lives inside the list being overwritten, so the assignment must copy it before
    // the old items are deleted.
    copy = *static_cast<ListDataElement*>(copy.items[0]); // from one of its own items
    EXPECT_EQ(DescParser::DataElementToString(&copy), L"(a)");
    EXPECT_TRUE(copy.isList);
}
