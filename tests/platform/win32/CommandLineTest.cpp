/*
 * Checks that an argument list is joined into one Windows command line that a program can split
 * again without loss. The first test compares exact lines; the second sends awkward arguments
 * through SetCommandLineArgs and GetCommandLineA and reads them back with SplitArguments. The
 * argument list is shared by the whole process, so each test ends by setting an empty one.
 */
#include "platform/win32/CommandLine.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CommandLineTest, BuiltFromTheArguments)
{
    // The process's own arguments, read from the system: the program name comes first, quoted.
    std::string own = GetCommandLineA();
    // These checks have to come before the first SetCommandLineArgs call in this test, which
    // replaces the process's own arguments.
    ASSERT_FALSE(own.empty());
    EXPECT_EQ(own[0], '"');
    EXPECT_NE(own.find("test_platform"), std::string::npos);

    struct Case {
        std::vector<std::string> args;
        std::string line;
    };
    // The program name is quoted in each row, other arguments only when they are empty or hold a
    // blank, tab or quote. In the last row the one backslash before the quote becomes three: two
    // for itself and one for the quote.
    const Case cases[] = {
        {{"/opt/game/ovelindra"}, "\"/opt/game/ovelindra\""},
        {{"/opt/my games/ovelindra", "-changedir=../content"}, "\"/opt/my games/ovelindra\" -changedir=../content"},
        {{"ovelindra", "-changedir", "a b", ""}, "\"ovelindra\" -changedir \"a b\" \"\""},
        {{"prog.scr", "/p", "1234"}, "\"prog.scr\" /p 1234"},
        {{"prog", "tab\there"}, "\"prog\" \"tab\there\""},
        {{"prog", "-changedir=/a b"}, "\"prog\" \"-changedir=/a b\""},
        {{"prog", "say \"hi\""}, "\"prog\" \"say \\\"hi\\\"\""},
        {{"prog", "a\"b"}, "\"prog\" \"a\\\"b\""},
        {{"prog", "C:\\dir\\"}, "\"prog\" C:\\dir\\"},          // no quotes needed: literal
        {{"prog", "C:\\my dir\\"}, "\"prog\" \"C:\\my dir\\\\\""}, // doubled before the closing quote
        {{"prog", "x\\\"y z"}, "\"prog\" \"x\\\\\\\"y z\""},
    };
    for (const Case& c : cases) {
        platform::SetCommandLineArgs(c.args);
        EXPECT_EQ(std::string(GetCommandLineA()), c.line);
    }
    platform::SetCommandLineArgs({});
}

// The platform's reading of the arguments after the program name: 2n backslashes before a
// quote give n and toggle quoting, 2n+1 give n and a literal quote, others are literal.
std::vector<std::string> SplitArguments(const std::string& text)
{
    std::vector<std::string> args;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        if (i >= text.size())
            break;
        // An argument begins before its first character is read, so a bare pair of quotes toggles
        // twice and still adds an empty string.
        std::string arg;
        bool quoted = false;
        // Blanks and tabs end an argument only outside quotes.
        while (i < text.size() && (quoted || (text[i] != ' ' && text[i] != '\t'))) {
            size_t backslashes = 0;
            while (i < text.size() && text[i] == '\\') {
                ++backslashes;
                ++i;
            }
            if (i < text.size() && text[i] == '"') {
                // Three backslashes and a quote give 3 / 2 = 1 backslash, and the odd one makes
                // the quote literal.
                arg.append(backslashes / 2, '\\');
                if (backslashes % 2)
                    arg += '"';
                else
                    quoted = !quoted;
                ++i;
            } else {
                // With no quote behind them the backslashes all stay, so "C:\dir" is read
                // unchanged.
                arg.append(backslashes, '\\');
                if (i < text.size() && (quoted || (text[i] != ' ' && text[i] != '\t')))
                    arg += text[i++];
            }
        }
        args.push_back(arg);
    }
    return args;
}

TEST(CommandLineTest, EveryArgumentComesBackExactly)
{
    const std::vector<std::string> args = {
        "-changedir=/a b", "a\"b", "\"", "\\", "\\\"", "end\\", "two  spaces", "\t", "", "plain", "x\\\\\"y",
    };
    for (const std::string& arg : args) {
        SCOPED_TRACE(arg);
        // The extra "next" shows whether a badly closed quote would swallow the following
        // argument.
        platform::SetCommandLineArgs({"/opt/my games/ovelindra", arg, "next"});
        std::string line = GetCommandLineA();
        std::string rest = line.substr(std::string("\"/opt/my games/ovelindra\" ").size());
        EXPECT_EQ(SplitArguments(rest), (std::vector<std::string>{arg, "next"})) << line;
    }
    platform::SetCommandLineArgs({});
}

} // namespace
