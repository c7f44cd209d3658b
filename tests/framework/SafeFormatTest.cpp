/*
 * Runs SafeFormat over two tables of wide formats with typed argument lists. When the conversions
 * match the arguments in kind and number, the result is the finished text and the debug output
 * stays empty. Any mismatch, or a conversion outside the supported set, gives an empty text and a
 * "Format refused" debug line. The fixture gathers the debug output that both tests look at.
 */
#include "framework/SafeFormat.h"

#include "platform/win32/Debug.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class SafeFormatTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The hook keeps a pointer to this fixture, so TearDown has to remove it before debug is
        // destroyed.
        platform::SetDebugOutputHook([this](const char* text) { debug += text; });
    }
    void TearDown() override { platform::SetDebugOutputHook(nullptr); }
    std::string debug;
};

} // namespace

TEST_F(SafeFormatTest, FormatsConversionsThatMatchTheirArguments)
{
    struct Case {
        const char* shows;
        std::wstring format;
        std::vector<FormatArg> args;
        std::wstring expected;
    };
    // FormatArg keeps the kind of each value, so 3 and 3.14159 are different arguments. The shift
    // is done on a long long because 1 << 40 does not fit in an int.
    const std::vector<Case> cases = {
        {"plain text", L"Hello", {}, L"Hello"},
        {"percent sign", L"100%% done", {}, L"100% done"},
        {"integer with width and zero fill", L"%d:%02d", {3, 7}, L"3:07"},
        {"negative integer", L"%d", {-42}, L"-42"},
        {"hex of a negative int stays 32-bit", L"%x", {-1}, L"ffffffff"},
        {"64-bit with ll", L"%lld", {static_cast<long long>(1) << 40}, L"1099511627776"},
        {"real with precision", L"%.2f", {3.14159}, L"3.14"},
        {"default real", L"%f", {0.5}, L"0.500000"},
        {"wide text", L"Name: %s!", {std::wstring(L"Åsa")}, L"Name: Åsa!"},
        {"text field padded right", L"[%5s]", {L"ab"}, L"[   ab]"},
        {"text field padded left", L"[%-5s]", {L"ab"}, L"[ab   ]"},
        {"text cut by precision", L"%.3s", {L"abcdef"}, L"abc"},
        {"a text holding conversions is not a format", L"%s", {L"%s%n%d"}, L"%s%n%d"},
        {"character from its code", L"%c%c", {0x48, 0x20AC}, L"H€"},
        {"several kinds in order", L"%s has %d (%.1f%%)", {L"Ann", 5, 12.5}, L"Ann has 5 (12.5%)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SafeFormat(c.format, c.args), c.expected) << c.shows;
    // Nothing clears the collected text between the cases, so a refusal of any format in the table
    // shows up here.
    EXPECT_TRUE(debug.empty()) << debug;
}

TEST_F(SafeFormatTest, RefusesFormatsThatDoNotMatchWithAnEmptyTextAndADebugLine)
{
    struct Case {
        const char* shows;
        std::wstring format;
        std::vector<FormatArg> args;
    };
    // Kinds are not converted into each other: %f with the integer 1 is refused although the value
    // would fit. The huge precision case therefore passes 1.0, which leaves the precision as the
    // reason for the refusal. 0x110000 is one past the last Unicode code point.
    const std::vector<Case> cases = {
        {"more conversions than arguments", L"%d %d", {1}},
        {"fewer conversions than arguments", L"%d", {1, 2}},
        {"text where an integer is given", L"%s", {1}},
        {"integer where a text is given", L"%d", {L"x"}},
        {"real where an integer is given", L"%f", {1}},
        {"writes through a pointer", L"%n", {1}},
        {"pointer", L"%p", {1}},
        {"width from an argument", L"%*d", {5, 1}},
        {"argument by position", L"%1$d", {1}},
        {"huge width", L"%9999d", {1}},
        {"huge precision", L"%.99999f", {1.0}},
        {"lone percent at the end", L"50%", {}},
        {"short length modifier", L"%hd", {1}},
        {"character code zero", L"%c", {0}},
        {"character code out of range", L"%c", {0x110000}},
    };
    for (const Case& c : cases) {
        // Without this, the line from an earlier refusal would satisfy the check for a format that
        // was refused silently.
        debug.clear();
        EXPECT_EQ(SafeFormat(c.format, c.args), L"") << c.shows;
        EXPECT_NE(debug.find("Format refused"), std::string::npos) << c.shows;
    }
}
