#include "platform/win32/CommandLine.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CommandLineTest, BuiltFromTheArguments)
{
    // The process's own arguments, read from the system: the program name comes first, quoted.
    std::string own = GetCommandLineA();
    ASSERT_FALSE(own.empty());
    EXPECT_EQ(own[0], '"');
    EXPECT_NE(own.find("test_platform"), std::string::npos);

    struct Case {
        std::vector<std::string> args;
        std::string line;
    };
    const Case cases[] = {
        {{"/opt/game/ovelindra"}, "\"/opt/game/ovelindra\""},
        {{"/opt/my games/ovelindra", "-changedir=../content"}, "\"/opt/my games/ovelindra\" -changedir=../content"},
        {{"ovelindra", "-changedir", "a b", ""}, "\"ovelindra\" -changedir \"a b\" \"\""},
        {{"prog.scr", "/p", "1234"}, "\"prog.scr\" /p 1234"},
        {{"prog", "tab\there"}, "\"prog\" \"tab\there\""},
    };
    for (const Case& c : cases) {
        platform::SetCommandLineArgs(c.args);
        EXPECT_EQ(std::string(GetCommandLineA()), c.line);
    }
}

} // namespace
