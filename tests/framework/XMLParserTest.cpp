/*
 * Feeds small XML texts to the parser through a file and compares what comes back. Parse writes
 * the text to test.xml, pulls items until NextElement returns false, turns each into one line with
 * Describe, and then takes the error text and line number. Comparing lines of text keeps the
 * tables short and makes a mismatch readable. The last test drives the parser itself, because it
 * has to alter the records between calls.
 */
#include "framework/XMLParser.h"

#include "framework/StringUtils.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// One item as text: "S a[b=1] @sec", "E a @sec", "T text", "P target|rest".
std::string Describe(const XMLElement& e)
{
    std::wstring out;
    switch (e.type) {
    case XMLElement::TYPE_START: out = L"S "; break;
    case XMLElement::TYPE_END: out = L"E "; break;
    case XMLElement::TYPE_TEXT: out = L"T "; break;
    case XMLElement::TYPE_INSTRUCTION: out = L"P "; break;
    // An unexpected type shows as a mismatch in the list instead of being passed over.
    default: out = L"? "; break;
    }
    out += e.value;
    if (e.type == XMLElement::TYPE_INSTRUCTION)
        out += L"|" + e.instruction;
    if (!e.attributes.empty()) {
        out += L"[";
        bool first = true;
        for (const auto& [name, value] : e.attributes) {
            out += (first ? L"" : L",") + name + L"=" + value;
            first = false;
        }
        out += L"]";
    }
    if (!e.section.empty())
        out += L" @" + e.section;
    return WStringToString(out);
}

struct Parsed {
    std::vector<std::string> items;
    std::wstring error;
    int line = 0;
};

// A file that does not open gives an empty result, which no test here accepts, as each expects at
// least an item or an error.
Parsed Parse(const std::string& text)
{
    ovltest::WriteFile("test.xml", text);
    XMLParser parser;
    Parsed result;
    if (!parser.OpenFile("test.xml"))
        return result;
    XMLElement element;
    // NextElement returns false both at the end of the file and on an error, so the error text
    // read after the loop tells the two apart. Items delivered before an error are kept.
    while (parser.NextElement(&element))
        result.items.push_back(Describe(element));
    result.error = parser.GetErrorText();
    result.line = parser.GetCurrentLineNum();
    return result;
}

} // namespace

TEST(XMLParser, Items)
{
    // A self-closing tag gives a start and an end. The section of a start lists its parents, while
    // that of an end or a text includes the element itself: inside a, the start of b has "a" and
    // its end has "a/b". Markup characters within double quotes are plain text. A doctype is read
    // as an ordinary start tag that nothing closes, so what follows nests under it and the file
    // ends in an error.
    struct Case {
        const char* name;
        std::string xml;
        std::vector<std::string> items;
        std::wstring error = L""; // after the items
    } cases[] = {
        {"self-closing with an attribute", "<a b=\"1\"/>", {"S a[b=1]", "E a @a"}},
        {"space before the slash", "<a b=\"1\" />", {"S a[b=1]", "E a @a"}},
        {"bare self-closing", "<a/>", {"S a", "E a @a"}},
        {"bare value before the slash", "<a b=1/>", {"S a[b=1]", "E a @a"}},
        {"quoted value ending in a slash keeps it", "<a path=\"fonts/\"></a>", {"S a[path=fonts/]", "E a @a"}},
        {"quoted slash then self-closing", "<a path=\"fonts/\"/>", {"S a[path=fonts/]", "E a @a"}},
        {"bare values, no value, spaces in quotes", "<a b=1 c d=\"x y\"></a>", {"S a[b=1,c=,d=x y]", "E a @a"}},
        {"spaces around the equals sign", "<a b = \"1\" c=\"\"></a>", {"S a[b=1,c=]", "E a @a"}},
        {"single quotes stay", "<a b='1'></a>", {"S a[b='1']", "E a @a"}},
        {"markup inside quotes", "<a b=\"x = <y>\"></a>", {"S a[b=x = <y>]", "E a @a"}},
        {"last of two equal names wins", "<a b=\"1\" b=\"2\"/>", {"S a[b=2]", "E a @a"}},
        {"entities", "<a x=\"&lt;&amp;\">&gt; &quot;</a>", {"S a[x=<&]", "T > \" @a", "E a @a"}},
        {"text is trimmed and spaced once", "<a>  hello \t big\n\n world  </a>", {"S a", "T hello big world @a", "E a @a"}},
        {"quoted text keeps its markup", "<a>say \"x > y\"</a>", {"S a", "T say \"x > y\" @a", "E a @a"}},
        {"sections", "<a><b/><c>t</c></a>", {"S a", "S b @a", "E b @a/b", "S c @a", "T t @a/c", "E c @a/c", "E a @a"}},
        {"comment dropped", "<!-- a > comment --><a/>", {"S a", "E a @a"}},
        {"comment opener with a letter is a tag", "<!--x-->", {"S !--x--"}, L"Unexpected End of File Inside '!--x--'"},
        {"instruction", "<?xml version=\"1.0\"?><a/>", {"P xml| version=\"1.0\"", "S a", "E a @a"}},
        {"end tag with a space", "<a></a >", {"S a", "E a @a"}},
        {"whitespace at the end", "<a/>\n  \n", {"S a", "E a @a"}},
        {"doctype reads as a tag", "<!DOCTYPE x><x/>", {"S !DOCTYPE[x=]", "S x @!DOCTYPE", "E x @!DOCTYPE/x"},
         L"Unexpected End of File Inside '!DOCTYPE'"},
    };
    for (const Case& c : cases) {
        Parsed p = Parse(c.xml);
        EXPECT_EQ(p.items, c.items) << c.name;
        // A case that names no error must end with an empty error text.
        EXPECT_EQ(p.error, c.error) << c.name;
    }
}

TEST(XMLParser, ErrorsWithLines)
{
    struct Case {
        const char* name;
        std::string xml;
        std::wstring error;
        int line;
    } cases[] = {
        {"mismatched end", "<a>\n\n</b>", L"End 'b' Doesn't Match Start 'a'", 3},
        {"end at the top level", "\n</a>", L"Unexpected End", 2},
        {"end of file inside a tag", "<a b=\"1", L"Unexpected End of File", 1},
        {"end of file inside text", "<a>text", L"Unexpected End of File", 1},
        {"end of file after a start tag", "<a>", L"Unexpected End of File Inside 'a'", 1},
        {"end of file after a child", "<a>\n<b>\n<c/>\n</b>\n", L"Unexpected End of File Inside 'a'", 5},
        {"end of file after a comment", "<a><b></b><!-- c -->", L"Unexpected End of File Inside 'a'", 1},
        {"less-than inside a tag", "<a <b>", L"Unexpected '<'", 1},
        {"greater-than in text", "<a>x > y</a>", L"Unexpected '>'", 1},
        {"greater-than between items", "\n\n>", L"Unexpected '>'", 3},
        {"control character", "<a>\x01</a>", L"Illegal Character", 1},
        {"undecodable character in text", "\xEF\xBB\xBF<a>x\xC0\x80</a>", L"Unexpected End of File", 1},
    };
    for (const Case& c : cases) {
        Parsed p = Parse(c.xml);
        EXPECT_EQ(p.error, c.error) << c.name;
        EXPECT_EQ(p.line, c.line) << c.name;
    }
}

TEST(XMLParser, UndecodableCharacterBetweenItemsKeepsItsText)
{
    // The same undecodable bytes as in the last case above, but outside any text, where the error
    // is a different one. Both items of the finished element are still delivered.
    Parsed p = Parse("\xEF\xBB\xBF<a/>\xC0\x80");
    EXPECT_EQ(p.items, (std::vector<std::string>{"S a", "E a @a"}));
    EXPECT_EQ(p.error, L"Illegal Character");
}

TEST(XMLParser, NestingIsCappedWithAnError)
{
    // The cap itself is allowed; one level more is an error.
    struct Case {
        const char* name;
        int levels;
        std::wstring error;
    } cases[] = {
        {"at the cap", XMLParser::kMaxDepth, L""},
        {"one past the cap", XMLParser::kMaxDepth + 1, L"Elements Nested Too Deeply"},
        {"far past the cap", 100000, L"Elements Nested Too Deeply"},
    };
    for (const Case& c : cases) {
        std::string xml;
        // The innermost element closes itself, so one end tag fewer is needed than there are
        // levels: three levels give <e><e><e/></e></e>.
        for (int i = 0; i < c.levels; ++i)
            xml += i + 1 == c.levels ? "<e/>" : "<e>";
        for (int i = 1; i < c.levels; ++i)
            xml += "</e>";
        Parsed p = Parse(xml);
        EXPECT_EQ(p.error, c.error) << c.name;
        const size_t starts = std::count_if(p.items.begin(), p.items.end(), [](const std::string& item) { return item[0] == 'S'; });
        // Past the cap, the elements up to it are still delivered before the error, so the number
        // of starts equals the cap and not the depth of the text.
        EXPECT_EQ(starts, static_cast<size_t>(std::min(c.levels, XMLParser::kMaxDepth))) << c.name;
    }
}

// Each item's section is kept from what the parser put into the same record before; a record
// changed meanwhile, or another record, is given the whole path.
TEST(XMLParser, SectionsStayRightWhenRecordsAlternateOrAreChanged)
{
    ovltest::WriteFile("test.xml", "<a><bb><c>t</c><d/></bb><e/></a>");
    // The path both grows and shrinks here, by names of different lengths, so a section that was
    // extended or cut from the wrong base would give a wrong line.
    const std::vector<std::string> expected = {"S a", "S bb @a", "S c @a/bb", "T t @a/bb/c", "E c @a/bb/c",
                                               "S d @a/bb", "E d @a/bb/d", "E bb @a/bb", "S e @a", "E e @a/e", "E a @a"};
    struct Case {
        const char* name;
        // Runs after the item has been described, so a change made here can affect later items but
        // not the one just compared. A plain function pointer is enough because the lambdas
        // capture nothing.
        void (*between)(size_t item, XMLElement* record);
        bool alternate;
    } cases[] = {
        {"one record", [](size_t, XMLElement*) {}, false},
        {"two records in turn", [](size_t, XMLElement*) {}, true},
        {"the caller empties the section", [](size_t item, XMLElement* r) { if (item % 3 == 0) r->section.clear(); }, false},
        {"the caller lengthens the section", [](size_t item, XMLElement* r) { if (item % 2 == 0) r->section += L"/zz"; }, false},
    };
    for (const Case& c : cases) {
        XMLParser parser;
        ASSERT_TRUE(parser.OpenFile("test.xml"));
        XMLElement records[2];
        std::vector<std::string> items;
        for (size_t i = 0;; ++i) {
            // When alternating, a record last held the item two steps back: record 0 takes "S a",
            // misses "S bb", and is then given "S c", whose section must be the whole "a/bb".
            XMLElement* record = &records[c.alternate ? i % 2 : 0];
            if (!parser.NextElement(record))
                break;
            items.push_back(Describe(*record));
            c.between(i, record);
        }
        EXPECT_EQ(items, expected) << c.name;
        // The loop also stops on an error, and this tells that apart from a normal end.
        EXPECT_FALSE(parser.HasFailed()) << c.name;
    }
}
