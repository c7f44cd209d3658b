// Test main: each test process gets its own private folder as working folder, HOME and XDG
// folders, so tests never touch the user's settings and can run in parallel.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace ovltest { extern std::string gTempRoot; }

namespace {

pid_t gRootOwner = 0;

// Removes this process's private folder. Exit and death tests end their child processes
// through exit(), past the end of main: the folder goes then too. A forked child shares its
// parent's folder and leaves it alone.
void RemoveTempRoot()
{
    if (getpid() != gRootOwner || ovltest::gTempRoot.empty() || std::getenv("OVL_KEEP_TEST_DIR"))
        return;
    std::error_code ec;
    std::filesystem::remove_all(ovltest::gTempRoot, ec); // does not follow symbolic links
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    setlocale(LC_CTYPE, "C.UTF-8");

    char pattern[] = "/tmp/ovl-test-XXXXXX";
    if (!mkdtemp(pattern)) {
        perror("mkdtemp");
        return 1;
    }
    std::string root = pattern;
    ovltest::gTempRoot = root;
    gRootOwner = getpid();
    std::atexit(RemoveTempRoot);
    for (const char* sub : {"home", "config", "data", "runtime", "work"})
        std::filesystem::create_directories(root + "/" + sub);
    setenv("HOME", (root + "/home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root + "/runtime").c_str(), 1);
    if (chdir((root + "/work").c_str()) != 0) {
        perror("chdir");
        return 1;
    }

    int result = RUN_ALL_TESTS();
    RemoveTempRoot();
    return result;
}
