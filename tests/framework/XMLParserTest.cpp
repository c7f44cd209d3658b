#include "framework/XMLParser.h"

#include "framework/StringUtils.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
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

Parsed Parse(const std::string& text)
{
    ovltest::WriteFile("test.xml", text);
    XMLParser parser;
    Parsed result;
    if (!parser.OpenFile("test.xml"))
        return result;
    XMLElement element;
    while (parser.NextElement(&element))
        result.items.push_back(Describe(element));
    result.error = parser.GetErrorText();
    result.line = parser.GetCurrentLineNum();
    return result;
}

} // namespace

TEST(XMLParser, Items)
{
    struct Case {
        const char* name;
        std::string xml;
        std::vector<std::string> items;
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
        {"comment opener with a letter is a tag", "<!--x-->", {"S !--x--"}},
        {"instruction", "<?xml version=\"1.0\"?><a/>", {"P xml| version=\"1.0\"", "S a", "E a @a"}},
        {"end tag with a space", "<a></a >", {"S a", "E a @a"}},
        {"whitespace at the end", "<a/>\n  \n", {"S a", "E a @a"}},
        {"doctype reads as a tag", "<!DOCTYPE x><x/>", {"S !DOCTYPE[x=]", "S x @!DOCTYPE", "E x @!DOCTYPE/x"}},
    };
    for (const Case& c : cases) {
        Parsed p = Parse(c.xml);
        EXPECT_EQ(p.items, c.items) << c.name;
        EXPECT_EQ(p.error, L"") << c.name;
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
    Parsed p = Parse("\xEF\xBB\xBF<a/>\xC0\x80");
    EXPECT_EQ(p.items, (std::vector<std::string>{"S a", "E a @a"}));
    EXPECT_EQ(p.error, L"Illegal Character");
}
