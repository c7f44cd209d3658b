// Runs a program that fails on purpose and checks what its crash reporter left behind.
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <sys/wait.h>

namespace {

struct ChildRun {
    int status = 0;
    std::string crashFile;
    std::string output;
};

ChildRun RunChild(const std::string& mode)
{
    const std::string folder = ovltest::TempRoot() + "/child-" + mode;
    ovltest::WriteFile(folder + "/crash.txt", "left over from an earlier crash\r\n");
    // The sanitizers' own fault handlers would stand in front of the reporter's.
    const std::string command = "cd '" + folder + "' && exec env ASAN_OPTIONS=handle_segv=0:handle_sigbus=0:"
                                "handle_sigfpe=0:handle_sigill=0:handle_abort=0:detect_leaks=0 "
                                "SDL_VIDEODRIVER=dummy '" OVL_CRASH_CHILD "' " + mode + " > output.txt 2> errors.txt";
    ChildRun run;
    run.status = std::system(command.c_str());
    run.crashFile = ovltest::ReadFile(folder + "/crash.txt");
    run.output = ovltest::ReadFile(folder + "/output.txt");
    return run;
}

bool HandoverFilesLeft()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    DIR* folder = opendir(runtime ? runtime : "/tmp");
    if (!folder)
        return false;
    bool found = false;
    while (dirent* entry = readdir(folder)) {
        if (std::string(entry->d_name).rfind("ovelindra-crash-", 0) == 0)
            found = true;
    }
    closedir(folder);
    return found;
}

TEST(CrashChild, EveryKindOfFailureIsReportedWithTheFailingFunction)
{
    struct Case {
        const char* mode;
        const char* firstLine;
        const char* function; // a stack line names it
        int signal;           // the process still ends by its failure
    } cases[] = {
        {"segv", "Exception: Access Violation (code 0xc0000005) at address ", " CrashOnPurpose()+", SIGSEGV},
        {"thread", "Exception: Access Violation (code 0xc0000005) at address ", "ChildFaultOnSecondThread(void*)+", SIGSEGV},
        {"two", "Exception: Access Violation (code 0xc0000005) at address ", "ChildFaultTogether(void*)+", SIGSEGV},
        {"overflow", "Exception: Stack Overflow (code 0xc00000fd) at address ", "ChildRecurseForEver(int)+", SIGSEGV},
        {"fpe", "Exception: Integer Divide by Zero (code 0xc0000094) at address ", "ChildDivideByZero(int)", SIGFPE},
        {"throw", "Unknown exception: (code 0xe0000002) at address ", "ChildThrowUncaught()+", SIGABRT},
        {"abort", "Unknown exception: (code 0xe0000001) at address ", " abort+", SIGABRT},
    };
    for (const Case& c : cases) {
        const ChildRun run = RunChild(c.mode);
        ASSERT_TRUE(WIFSIGNALED(run.status)) << c.mode << " status " << run.status;
        EXPECT_EQ(WTERMSIG(run.status), c.signal) << c.mode;
        EXPECT_EQ(run.crashFile.rfind(c.firstLine, 0), 0u) << c.mode << "\n" << run.crashFile;
        EXPECT_NE(run.crashFile.find(c.function), std::string::npos) << c.mode << "\n" << run.crashFile;
        EXPECT_NE(run.crashFile.find("\r\nModule: "), std::string::npos) << c.mode;
        EXPECT_NE(run.crashFile.find("\r\nRIP:"), std::string::npos) << c.mode;
        EXPECT_NE(run.crashFile.find("\r\nSystem: "), std::string::npos) << c.mode;
        EXPECT_EQ(run.crashFile.substr(run.crashFile.size() - 4), "\r\n\r\n") << c.mode;
        // Without a display the report goes to standard output as well, once.
        EXPECT_EQ(run.output + "\r\n", run.crashFile) << c.mode;
        EXPECT_EQ(run.output.find("xception: ", 20), std::string::npos) << c.mode;
    }
    EXPECT_FALSE(HandoverFilesLeft());
}

} // namespace
