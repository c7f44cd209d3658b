// Script values and the variable commands: reading text as numbers, the truth rule, variable
// substitution, and every operator of the expression table with the exact text it stores.
#include "tests/engine/script/ScriptTestSupport.h"

#include "engine/content/ContentTables.h"
#include "engine/script/ScriptValues.h"

#include <climits>

using namespace scripttest;

namespace {

using VariableCommandsTest = ScriptTest;

} // namespace

TEST(ScriptValuesTest, TextReadsAsNumbers)
{
    struct Case {
        const wchar_t* text;
        int32_t asInt;
        float asFloat;
    };
    const Case cases[] = {
        {L"", 0, 0.0f},
        {L"12", 12, 12.0f},
        {L"-12", -12, -12.0f},
        {L"12px", 12, 0.0f},     // the integer stops at the unit; the float refuses it
        {L"3.9", 3, 3.9f},
        {L"-0.25", 0, -0.25f},
        {L"abc", 0, 0.0f},
        {L"0x1f", 31, 0.0f},
        {L"0XFF", 255, 0.0f},
        {L"-0x10", 0, 0.0f},     // no sign before a hexadecimal number
        {L"+5", 0, 0.0f},
        {L"1e3", 1, 0.0f},
        {L" 7", 0, 0.0f},
        {L".5", 0, 0.5f},
        {L"-", 0, 0.0f},
        {L"1.2.3", 1, 0.0f},
        // Beyond 32 bits the integer saturates instead of wrapping.
        {L"2147483647", INT32_MAX, 2147483647.0f},
        {L"2147483648", INT32_MAX, 2147483648.0f},
        {L"-2147483648", INT32_MIN, -2147483648.0f},
        {L"-99999999999999999999", INT32_MIN, -1e20f},
        {L"0xFFFFFFFFFF", INT32_MAX, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WStringToString(c.text));
        EXPECT_EQ(ScriptTextToInt(c.text), c.asInt);
        EXPECT_EQ(ScriptTextToFloat(c.text), c.asFloat);
    }
    EXPECT_EQ(ScriptIntText(-12), L"-12");
    EXPECT_EQ(ScriptFloatText(1.5), L"1.500000");
    EXPECT_EQ(ScriptFloatText(-0.25f), L"-0.250000");
}

TEST(ScriptValuesTest, TextIsCountedInUtf16CodeUnits)
{
    const std::wstring text = L"a\U0001F600b";
    const std::u16string units = ToUtf16Units(text);
    EXPECT_EQ(units, (std::u16string{u'a', 0xD83D, 0xDE00, u'b'}));
    EXPECT_EQ(FromUtf16Units(units), text);
    // Half a pair stays as it is.
    EXPECT_EQ(FromUtf16Units(units.substr(0, 2)), (std::wstring{L'a', static_cast<wchar_t>(0xD83D)}));
}

TEST_F(VariableCommandsTest, TheTruthRuleAndSubstitution)
{
    TestHost* host = Make(L"idle");
    host->variables = {{L"zero", L"0"},   {L"zeros", L"00"},   {L"fzero", L"0.000000"}, {L"half", L"0.5"},
                       {L"empty", L""},   {L"no", L"false"},   {L"minus", L"-0"},       {L"yes", L"yes"},
                       {L"two", L"2"},    {L"unit", L"0px"},   {L"t", L"true"}};
    struct Case {
        const wchar_t* text;
        bool truth;
    };
    const Case cases[] = {
        {L"zero", false}, {L"zeros", false}, {L"fzero", false}, {L"half", true},  {L"empty", false},
        {L"no", false},   {L"minus", true},  {L"yes", true},    {L"two", true},   {L"unit", false},
        {L"t", true},     {L"true", true},   {L"1", true},      {L"TRUE", false}, {L"yes!", false},
        {L"0", false},    {L"2", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WStringToString(c.text));
        EXPECT_EQ(host->IsTrue(c.text), c.truth);
    }
    // One level of substitution: a value that names another variable stays as it is.
    host->variables[L"ref"] = L"half";
    EXPECT_EQ(host->Substitute(L"ref"), L"half");
    EXPECT_EQ(host->Substitute(L"nothing"), L"nothing");
    EXPECT_EQ(host->Substitute(L""), L"");
}

TEST_F(VariableCommandsTest, TheExpressionTableStoresExactTexts)
{
    gIntConstants.Set(L"known", 42);
    gRealConstants.Set(L"ratio", 0.5f);
    gLocalizedTexts.Set(L"greeting", L"Hi");
    TestHost* host = Make(L"expressions");
    int32_t score = 1234;
    host->publishedIntegers[L"score"] = &score;
    app->widgetManager->AddWidget(host);
    EXPECT_EQ(Take(), (EventLog{"done"}));

    struct Case {
        const wchar_t* variable;
        const wchar_t* text;
    };
    const Case cases[] = {
        {L"x", L"7.000000"},
        {L"fresh", L"2.000000"}, // a missing variable reads its own name: 0
        {L"m", L"2"},
        {L"mn", L"-1"},          // the sign of the dividend
        {L"mz", L"0"},           // by zero
        {L"mmin", L"0"},         // the one quotient that overflows
        {L"f", L"7"},
        {L"neg", L"-2"},
        {L"hex", L"31"},
        {L"mul", L"-3.000000"},
        {L"quarter", L"0.250000"},
        {L"dz", L"inf"},
        {L"sq", L"4.000000"},
        {L"d1", L"5.000000"},
        {L"d2", L"5.000000"},
        {L"absval", L"2.500000"},
        {L"big", L"10.000000"},
        {L"low", L"0.000000"},
        {L"s90", L"1.000000"},
        {L"c180", L"-1.000000"},
        {L"at", L"180.000000"},
        {L"at2", L"-90.000000"},
        {L"lt", L"0"},           // "value2" absent reads 0
        {L"ge", L"1"},
        {L"eq", L"1"},
        {L"ne", L"0"},           // two non-numbers both read 0
        {L"le", L"0"},
        {L"gt", L"1"},           // operands that name variables
        {L"and1", L"0"},
        {L"or1", L"1"},
        {L"xor1", L"0"},
        {L"t", L"0"},
        {L"n2", L"1"},
        {L"sl", L"1"},           // upper case sorts below lower case
        {L"sg", L"1"},           // the longer text is greater than its prefix
        {L"se", L"1"},
        {L"sne", L"0"},
        {L"sunits", L"1"},       // a surrogate pair sorts below U+FFFD
        {L"sge", L"0"},
        {L"s", L"hello world"},
        {L"sub", L"cde"},
        {L"subend", L""},
        {L"subneg", L"ab"},
        {L"sublong", L"ef"},
        {L"len", L"4"},
        {L"fmt", L"50%"},
        {L"fmtf", L"1.50"},
        {L"fmts", L"[hello world]"},
        {L"fmtbad", L""},        // a conversion with no value
        {L"fmtkind", L""},       // a text conversion for an integer
        {L"fmtnone", L""},
        {L"own", L"n=3"},        // the template is the variable's own text
        {L"li", L"42"},
        {L"lmiss", L"0"},
        {L"lf", L"0.500000"},
        {L"ls", L"Hi"},
        {L"lv", L"found"},       // "pointer" holds the name "target": the value of target
        {L"lvm", L""},
        {L"ghost", L""},         // created by the look-up
        {L"lp", L"1234"},
        {L"lpm", L"0"},
        {L"lsys", L"0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WStringToString(c.variable));
        auto it = host->variables.find(c.variable);
        ASSERT_NE(it, host->variables.end());
        EXPECT_EQ(it->second, c.text);
    }
    EXPECT_EQ(host->variables.count(L"y"), 0u);
    EXPECT_EQ(host->variables.count(L"lnone"), 0u);
    EXPECT_TRUE(gIntConstants.Contains(L"nosuch"));
}

TEST_F(VariableCommandsTest, RandomValuesStayWithinTheirBoundsEitherWayRound)
{
    TestHost* host = Show(L"randoms");
    EventLog values = Take();
    ASSERT_EQ(values.size(), 651u);
    EXPECT_EQ(values.back(), "done");
    std::set<std::string> seen(values.begin(), values.begin() + 600);
    // From min up to max - 1, also with the bounds swapped.
    EXPECT_EQ(seen, (std::set<std::string>{"1", "2", "3", "4", "5"}));
    for (size_t i = 600; i < 650; ++i) {
        const float r = ScriptTextToFloat(StringToWString(values[i]));
        EXPECT_GE(r, 2.0f);
        EXPECT_LE(r, 3.0f);
    }
    EXPECT_EQ(host->variables.at(L"same"), L"4");
    EXPECT_EQ(host->variables.at(L"rsame"), L"2.500000");
}

TEST_F(VariableCommandsTest, TextsThatGrowByThemselvesStopAtTheVariableLimit)
{
    // Forty doublings would ask for a terabyte; the text stops at the limit instead.
    TestHost* host = Show(L"doubling");
    ASSERT_FALSE(Take().empty());
    const std::wstring& s = host->variables.at(L"s");
    ASSERT_EQ(s.size(), static_cast<size_t>(Animator::kMaxVariableLength));
    EXPECT_EQ(s.substr(0, 6), L"ababab");
    EXPECT_EQ(host->variables.at(L"t"), L"xyz!");
}
