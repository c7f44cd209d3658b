// The program as a user starts it: a child process of the built executable, on the headless
// drivers, with this test's private settings folder. How it ends on signals, without a
// display and on bad start-up input.
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

struct Program {
    pid_t pid = -1;
    int errorPipe = -1;
};

std::vector<pid_t> gRunning; // started and not yet finished: killed when a test stops early

using Environment = std::vector<std::pair<std::string, std::string>>;

// Starts the program with the given arguments; unset names environment variables removed,
// set gives others their values.
Program Start(const std::vector<std::string>& args, const std::vector<std::string>& unset = {},
              const Environment& set = {})
{
    int pipes[2];
    EXPECT_EQ(pipe(pipes), 0);
    Program program;
    program.pid = fork();
    if (program.pid == 0) {
        dup2(pipes[1], 2);
        close(pipes[0]);
        close(pipes[1]);
        for (const std::string& name : unset)
            unsetenv(name.c_str());
        for (const auto& [name, value] : set)
            setenv(name.c_str(), value.c_str(), 1);
        prctl(PR_SET_PDEATHSIG, SIGKILL); // gone with the test, however the test ends
        struct rlimit none = {0, 0};
        setrlimit(RLIMIT_CORE, &none); // SIGQUIT's core dump is not wanted here
        std::vector<char*> argv;
        std::string path = OVL_PROGRAM;
        argv.push_back(path.data());
        std::vector<std::string> copy = args;
        for (std::string& a : copy)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(path.c_str(), argv.data());
        _exit(127);
    }
    close(pipes[1]);
    program.errorPipe = pipes[0];
    gRunning.push_back(program.pid);
    return program;
}

// The signals the program catches, read from the system: it installs them with its window.
bool Catches(pid_t pid, int sig)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("SigCgt:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (sig - 1)) & 1;
    return false;
}

// The process runs the given program file (it has made its exec).
bool Runs(pid_t pid, const std::string& program)
{
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
    return !ec && std::filesystem::equivalent(exe, program, ec);
}

bool WaitUntilCatching(pid_t pid, int sig)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < end) {
        // Until its exec the child is a copy of this process, whose handlers an application
        // an earlier test ran may have installed: only the program's own handler counts.
        if (Runs(pid, OVL_PROGRAM) && Catches(pid, sig))
            return true;
        int status;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Waits for the end (killing the program after a while) and returns its status and stderr.
int Finish(Program& program, std::string* errors)
{
    int status = 0;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (waitpid(program.pid, &status, WNOHANG) != program.pid) {
        if (std::chrono::steady_clock::now() > end) {
            kill(program.pid, SIGKILL);
            waitpid(program.pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    gRunning.erase(std::remove(gRunning.begin(), gRunning.end(), program.pid), gRunning.end());
    errors->clear();
    char buffer[4096];
    ssize_t n;
    while ((n = read(program.errorPipe, buffer, sizeof(buffer))) > 0)
        errors->append(buffer, static_cast<size_t>(n));
    close(program.errorPipe);
    return status;
}

std::string Settings() { return ovltest::ReadFile(ovltest::TempRoot() + "/config/Travok/Ovelindra 3/settings.reg"); }

struct ProgramTest : ::testing::Test {
    void TearDown() override
    {
        for (pid_t pid : gRunning) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        gRunning.clear();
        std::filesystem::remove_all(ovltest::TempRoot() + "/config/Travok");
    }
};

TEST_F(ProgramTest, InterruptHangUpAndTerminateEndTheSessionWithTheSettingsSaved)
{
    for (int sig : {SIGINT, SIGHUP, SIGTERM}) {
        SCOPED_TRACE(strsignal(sig));
        ASSERT_TRUE(ovltest::WriteFile(ovltest::TempRoot() + "/config/Travok/Ovelindra 3/settings.reg",
                                       "[\"\"]\n\"ScreenMode\"=dword:00000001\n\"MusicVolume\"=dword:00000028\n"));
        Program program = Start({});
        ASSERT_TRUE(WaitUntilCatching(program.pid, sig));
        // Running: the store says so.
        EXPECT_NE(Settings().find("\"InProgress\"=dword:00000001"), std::string::npos);
        kill(program.pid, sig);
        std::string errors;
        int status = Finish(program, &errors);
        ASSERT_TRUE(WIFEXITED(status)) << errors;
        EXPECT_EQ(WEXITSTATUS(status), 0) << errors;
        std::string settings = Settings();
        EXPECT_NE(settings.find("\"InProgress\"=dword:00000000"), std::string::npos) << settings;
        EXPECT_NE(settings.find("\"ScreenMode\"=dword:00000001"), std::string::npos) << settings;
        EXPECT_NE(settings.find("\"MusicVolume\"=dword:00000028"), std::string::npos) << settings;
    }
}

TEST_F(ProgramTest, QuitKeepsItsImmediateEnd)
{
    Program program = Start({});
    ASSERT_TRUE(WaitUntilCatching(program.pid, SIGINT));
    EXPECT_FALSE(Catches(program.pid, SIGQUIT));
    kill(program.pid, SIGQUIT);
    std::string errors;
    int status = Finish(program, &errors);
    ASSERT_TRUE(WIFSIGNALED(status)) << errors;
    EXPECT_EQ(WTERMSIG(status), SIGQUIT);
}

TEST_F(ProgramTest, WithoutADisplayItSaysSoAndFails)
{
    Program program = Start({}, {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"});
    std::string errors;
    int status = Finish(program, &errors);
    ASSERT_TRUE(WIFEXITED(status)) << errors;
    EXPECT_EQ(WEXITSTATUS(status), 1) << errors;
    EXPECT_NE(errors.find("No display could be opened"), std::string::npos) << errors;
}

TEST_F(ProgramTest, AFolderToChangeIntoThatIsMissingIsAFatalError)
{
    const std::string missing = ovltest::TempRoot() + "/no such folder";
    Program program = Start({"-changedir=" + missing});
    std::string errors;
    int status = Finish(program, &errors);
    ASSERT_TRUE(WIFEXITED(status)) << errors;
    EXPECT_EQ(WEXITSTATUS(status), 1) << errors;
    EXPECT_NE(errors.find("[FATAL ERROR]"), std::string::npos) << errors;
    EXPECT_NE(errors.find(missing), std::string::npos) << errors;
}

TEST_F(ProgramTest, ABadArchiveIsAFatalErrorAndNeverWaitedOn)
{
    struct Case {
        const char* name;
        void (*make)(const std::string& path);
    };
    const Case cases[] = {
        {"truncated", [](const std::string& path) { ovltest::WriteFile(path, std::string("\x7A\xE3\xCA\x12\x00", 5)); }},
        {"empty", [](const std::string& path) { ovltest::WriteFile(path, ""); }},
        {"not an archive", [](const std::string& path) { ovltest::WriteFile(path, std::string(64, 'x')); }},
        // A FIFO would block the start for ever if it were opened for reading.
        {"a FIFO", [](const std::string& path) { mkfifo(path.c_str(), 0600); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = ovltest::TempRoot() + "/program";
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        c.make(folder + "/main.pak");
        Program program = Start({"-changedir=" + folder});
        std::string errors;
        int status = Finish(program, &errors);
        ASSERT_TRUE(WIFEXITED(status)) << errors;
        EXPECT_EQ(WEXITSTATUS(status), 1) << errors;
        EXPECT_NE(errors.find("[FATAL ERROR] The content archive " + folder + "/main.pak is damaged"),
                  std::string::npos)
            << errors;
    }
}

// An X server of the test's own, on a display it picks itself; only the built-in fonts when
// asked (no message box can be drawn with those).
class XServer {
public:
    bool Start(bool builtInFontsOnly)
    {
        int pipes[2];
        if (pipe(pipes) != 0)
            return false;
        pid_ = fork();
        if (pid_ == 0) {
            close(pipes[0]);
            prctl(PR_SET_PDEATHSIG, SIGTERM); // gone with the test, however the test ends
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            std::string fd = std::to_string(pipes[1]);
            std::vector<const char*> argv = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24",
                                             "-nolisten", "tcp"};
            if (builtInFontsOnly) {
                argv.push_back("-fp");
                argv.push_back("built-ins");
            }
            argv.push_back(nullptr);
            execvp("Xvfb", const_cast<char* const*>(argv.data()));
            _exit(127);
        }
        close(pipes[1]);
        std::string number;
        char c;
        while (read(pipes[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(pipes[0]);
        if (number.empty()) {
            Stop();
            return false;
        }
        display_ = ":" + number;
        return true;
    }
    void Stop()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }
    ~XServer() { Stop(); }
    const std::string& Display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// The program makes and drops windows while it starts: a window listed a moment ago may be
// gone when its properties are read, which is no error of the test's.
int IgnoreXError(::Display*, XErrorEvent*) { return 0; }

// The program's top-level window on the display, once it is there.
Window FindProgramWindow(::Display* display)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < end) {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        Window found = 0;
        if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
            for (unsigned i = 0; i < count && !found; ++i) {
                XClassHint hint = {};
                XWindowAttributes attributes;
                if (XGetClassHint(display, children[i], &hint) && hint.res_name &&
                    std::string(hint.res_name) == "ovelindra" &&
                    XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable)
                    found = children[i];
                if (hint.res_name)
                    XFree(hint.res_name);
                if (hint.res_class)
                    XFree(hint.res_class);
            }
            if (children)
                XFree(children);
        }
        if (found)
            return found;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
}

// The program's window once it has stayed the same for a second: a full-screen start shows a
// first window and replaces it.
Window FindSettledProgramWindow(::Display* display)
{
    Window window = FindProgramWindow(display);
    for (int tries = 0; window && tries < 20; ++tries) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        Window again = FindProgramWindow(display);
        if (again == window)
            return window;
        window = again;
    }
    return 0;
}

struct ProgramOnXTest : ProgramTest {
    void SetUp() override
    {
        previousHandler = XSetErrorHandler(IgnoreXError);
        if (!server.Start(false))
            GTEST_SKIP() << "no Xvfb to run a display with";
    }
    void TearDown() override
    {
        ProgramTest::TearDown();
        XSetErrorHandler(previousHandler);
    }
    int (*previousHandler)(::Display*, XErrorEvent*) = nullptr;
    Environment OnServer() const { return {{"SDL_VIDEODRIVER", "x11"}, {"DISPLAY", server.Display()}}; }
    XServer server;
};

TEST_F(ProgramOnXTest, AWindowDestroyedFromOutsideIsACloseRequest)
{
    Program program = Start({}, {}, OnServer());
    ::Display* display = XOpenDisplay(server.Display().c_str());
    ASSERT_NE(display, nullptr);
    Window window = FindSettledProgramWindow(display);
    ASSERT_NE(window, 0u);
    EXPECT_NE(Settings().find("\"InProgress\"=dword:00000001"), std::string::npos);
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    std::string errors;
    int status = Finish(program, &errors);
    ASSERT_TRUE(WIFEXITED(status)) << errors;
    EXPECT_EQ(WEXITSTATUS(status), 0) << errors;
    EXPECT_NE(Settings().find("\"InProgress\"=dword:00000000"), std::string::npos) << Settings();
}

TEST_F(ProgramOnXTest, ALostDisplaySavesTheSettingsAndFails)
{
    Program program = Start({}, {}, OnServer());
    ::Display* display = XOpenDisplay(server.Display().c_str());
    ASSERT_NE(display, nullptr);
    ASSERT_NE(FindProgramWindow(display), 0u);
    XCloseDisplay(display);
    server.Stop();
    std::string errors;
    int status = Finish(program, &errors);
    ASSERT_TRUE(WIFEXITED(status)) << errors;
    EXPECT_EQ(WEXITSTATUS(status), 1) << errors;
    EXPECT_NE(errors.find("connection to the display was lost"), std::string::npos) << errors;
    EXPECT_NE(Settings().find("\"InProgress\"=dword:00000000"), std::string::npos) << Settings();
}

// The processes whose parent is the given one.
std::vector<pid_t> ChildrenOf(pid_t parent)
{
    std::vector<pid_t> children;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream status(entry.path() / "status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("PPid:", 0) == 0) {
                if (std::stol(line.substr(5)) == parent)
                    children.push_back(static_cast<pid_t>(std::stol(name)));
                break;
            }
        }
    }
    return children;
}

// Gone, or a zombie nobody reaps (the parent's end hands it to a reaper that may be slow).
bool Gone(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text))
        return true;
    const size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && (text[close + 2] == 'Z' || text[close + 2] == 'X');
}

bool WaitUntilGone(pid_t pid)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!Gone(pid)) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The copy of the program that draws a message box on the display, once it is up.
pid_t WaitForBoxProcess(pid_t program)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < end) {
        for (pid_t child : ChildrenOf(program)) {
            if (Runs(child, OVL_PROGRAM))
                return child;
        }
        int status;
        if (waitpid(program, &status, WNOHANG) == program)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

TEST_F(ProgramOnXTest, AFatalBoxOfTheLoaderGoesWithTheProgram)
{
    {
        ::Display* display = XOpenDisplay(server.Display().c_str());
        ASSERT_NE(display, nullptr);
        int count = 0;
        char** fonts = XListFonts(display, "-*-*-medium-r-normal--*-120-*-*-*-*-*-*", 1, &count);
        if (fonts)
            XFreeFontNames(fonts);
        XCloseDisplay(display);
        if (count == 0)
            GTEST_SKIP() << "the display has no fonts to draw a message box with";
    }
    // The loading thread reads the profiles and stops at the fault in the middle.
    const std::string profiles = ovltest::TempRoot() + "/data/Travok/Ovelindra 3/profiles.xml";
    struct Case {
        const char* name;
        int signal;
    } cases[] = {
        {"an end signal closes the box and ends the program, settings saved", SIGTERM},
        {"a killed program takes its box along", SIGKILL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(ovltest::WriteFile(profiles, "<profiles selected=\"0\"><profile name=\"A\"></profil>"
                                                 "<profile name=\"B\"/></profiles>"));
        Program program = Start({}, {}, OnServer());
        const pid_t box = WaitForBoxProcess(program.pid);
        ASSERT_GT(box, 0);
        // The box's process is a plain one: the program's handlers are not in it.
        EXPECT_TRUE(Catches(program.pid, SIGTERM));
        EXPECT_FALSE(Catches(box, SIGTERM));
        kill(program.pid, c.signal);
        // A box left behind would hold the program's stderr open for ever.
        const bool boxGone = WaitUntilGone(box);
        if (!boxGone)
            kill(box, SIGKILL);
        EXPECT_TRUE(boxGone);
        std::string errors;
        int status = Finish(program, &errors);
        if (c.signal == SIGKILL) {
            ASSERT_TRUE(WIFSIGNALED(status)) << errors;
            continue;
        }
        ASSERT_TRUE(WIFEXITED(status)) << errors;
        EXPECT_EQ(WEXITSTATUS(status), 0) << errors;
        EXPECT_NE(errors.find("[FATAL ERROR] End 'profil' Doesn't Match Start 'profile'"), std::string::npos) << errors;
        EXPECT_NE(errors.find("the box was closed"), std::string::npos) << errors;
        EXPECT_NE(Settings().find("\"InProgress\"=dword:00000000"), std::string::npos) << Settings();
    }
}

TEST_F(ProgramTest, AFatalErrorThatNoBoxCanShowIsPrinted)
{
    // A display without the fonts a box needs, and no helper program to show one.
    XServer server;
    if (!server.Start(true))
        GTEST_SKIP() << "no Xvfb to run a display with";
    const std::string missing = ovltest::TempRoot() + "/missing";
    Program program = Start({"-changedir=" + missing}, {},
                            {{"SDL_VIDEODRIVER", "x11"}, {"DISPLAY", server.Display()}, {"PATH", "/nonexistent"}});
    std::string errors;
    int status = Finish(program, &errors);
    ASSERT_TRUE(WIFEXITED(status)) << errors;
    EXPECT_EQ(WEXITSTATUS(status), 1) << errors;
    EXPECT_NE(errors.find("[FATAL ERROR] The folder given with -changedir cannot be entered: " + missing),
              std::string::npos)
        << errors;
    EXPECT_NE(errors.find("the message box could not be shown"), std::string::npos) << errors;
}

} // namespace
