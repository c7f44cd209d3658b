// Runs a program that fails on purpose and checks what its crash reporter left behind.
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// The raw wait status of one child, with its crash.txt and its standard output as text.
struct ChildRun {
    int status = 0;
    std::string crashFile;
    std::string output;
};

// Runs the crashing program in a folder of its own for each mode, so the runs do not read each
// other's files. The old crash.txt placed there first shows whether the reporter replaces it.
ChildRun RunChild(const std::string& mode)
{
    const std::string folder = ovltest::TempRoot() + "/child-" + mode;
    ovltest::WriteFile(folder + "/crash.txt", "left over from an earlier crash\r\n");
    // The sanitizers' own fault handlers would stand in front of the reporter's.
    const std::string command = "cd '" + folder + "' && exec env ASAN_OPTIONS=handle_segv=0:handle_sigbus=0:"
                                "handle_sigfpe=0:handle_sigill=0:handle_abort=0:detect_leaks=0 "
                                "SDL_VIDEODRIVER=dummy '" OVL_CRASH_CHILD "' " + mode + " > output.txt 2> errors.txt";
    ChildRun run;
    // The "exec" in the command matters: the program takes the shell's place, so its signal
    // reaches this status. A shell that stayed in between would turn signal 11 into an ordinary
    // exit code of 139, and WIFSIGNALED would be false.
    run.status = std::system(command.c_str());
    run.crashFile = ovltest::ReadFile(folder + "/crash.txt");
    run.output = ovltest::ReadFile(folder + "/output.txt");
    return run;
}

// Looks for hand-over files by name prefix in the runtime folder, or in /tmp when the variable is
// not set.
bool HandoverFilesLeft()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    DIR* folder = opendir(runtime ? runtime : "/tmp");
    if (!folder)
        return false;
    bool found = false;
    while (dirent* entry = readdir(folder)) {
        // rfind with position 0 can match only at the start, so this is a prefix test.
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
        // An assertion, because WTERMSIG means something only for a process ended by a signal.
        ASSERT_TRUE(WIFSIGNALED(run.status)) << c.mode << " status " << run.status;
        EXPECT_EQ(WTERMSIG(run.status), c.signal) << c.mode;
        EXPECT_EQ(run.crashFile.rfind(c.firstLine, 0), 0u) << c.mode << "\n" << run.crashFile;
        EXPECT_NE(run.crashFile.find(c.function), std::string::npos) << c.mode << "\n" << run.crashFile;
        // These three look for the starts of lines only, as module, registers and system differ
        // between machines.
        EXPECT_NE(run.crashFile.find("\r\nModule: "), std::string::npos) << c.mode;
        EXPECT_NE(run.crashFile.find("\r\nRIP:"), std::string::npos) << c.mode;
        EXPECT_NE(run.crashFile.find("\r\nSystem: "), std::string::npos) << c.mode;
        EXPECT_EQ(run.crashFile.substr(run.crashFile.size() - 4), "\r\n\r\n") << c.mode;
        // Without a display the report goes to standard output as well, once.
        EXPECT_EQ(run.output + "\r\n", run.crashFile) << c.mode;
        // The first line holds "xception: " at index 1 ("Exception: ") or 9 ("Unknown exception:
        // "). A search from 20 passes over it, so a hit would be a second report.
        EXPECT_EQ(run.output.find("xception: ", 20), std::string::npos) << c.mode;
    }
    // Checked after all the runs, so one file left by any mode fails the test.
    EXPECT_FALSE(HandoverFilesLeft());
}

// Gives the child a standard output that is already full, waits for it to die by its signal, and
// only then drains the pipe. The order is the test: reading earlier would release the report
// process.
TEST(CrashChild, AReportProcessThatHangsDoesNotHoldTheFailedProgram)
{
    // Without a display the report process also writes the report to standard output: a full
    // pipe there holds it until the test reads.
    const std::string folder = ovltest::TempRoot() + "/child-hang";
    ASSERT_TRUE(ovltest::WriteFile(folder + "/crash.txt", ""));
    int pipes[2];
    ASSERT_EQ(pipe(pipes), 0);
    // Non-blocking only while filling: the loop ends when write fails on the full pipe, where a
    // blocking write would hang the test itself.
    fcntl(pipes[1], F_SETFL, O_NONBLOCK);
    const std::string filler(4096, '.');
    while (write(pipes[1], filler.data(), filler.size()) > 0) {
    }
    // Back to blocking before the fork. The flag belongs to the open pipe, which the child shares,
    // and in non-blocking mode its write would fail at once and not hang.
    fcntl(pipes[1], F_SETFL, 0);
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(folder.c_str()) != 0)
            _exit(126);
        // Standard output becomes the full pipe. Both original ends are then closed, so only
        // descriptor 1 keeps the write side open in the child.
        dup2(pipes[1], 1);
        close(pipes[0]);
        close(pipes[1]);
        setenv("ASAN_OPTIONS", "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0:"
                               "detect_leaks=0", 1);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        execl(OVL_CRASH_CHILD, OVL_CRASH_CHILD, "segv", static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit leaves without running the test program's exit
        // handlers in the forked copy.
        _exit(127);
    }
    // The parent must give up its write end, or the read loop below would not see end of file.
    close(pipes[1]);

    int status = 0;
    bool ended = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    // Asks every 20 ms without blocking, for at most 40 seconds, so a program held up by its
    // reporter fails the test and does not stall it.
    while (!(ended = waitpid(pid, &status, WNOHANG) == pid) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!ended) {
        kill(pid, SIGKILL);
        // Collects the killed child so that no zombie process is left.
        waitpid(pid, &status, 0);
    }
    EXPECT_TRUE(ended);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) << status;

    // The report is made all the same, and its process ends once its output is read.
    EXPECT_EQ(ovltest::ReadFile(folder + "/crash.txt").rfind("Exception: Access Violation", 0), 0u);
    std::string output;
    char bytes[4096];
    pollfd readable{pipes[0], POLLIN, 0};
    // Waits up to 10 seconds for each piece. A read of 0 means every write end is closed, so the
    // report process has let go of the pipe.
    while (poll(&readable, 1, 10000) > 0) {
        const ssize_t n = read(pipes[0], bytes, sizeof(bytes));
        if (n <= 0)
            break;
        output.append(bytes, static_cast<size_t>(n));
    }
    close(pipes[0]);
    EXPECT_NE(output.find("Exception: Access Violation"), std::string::npos);
}

} // namespace
