// Test main: each test gets its own private folder as working folder, HOME and XDG folders,
// made fresh before it starts and removed after it, so tests never touch the user's settings,
// can run in parallel, and leave no files behind for the next test of the same process.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace ovltest { extern std::string gTempRoot; }

namespace {

std::string gProcessRoot;
pid_t gRootOwner = 0;

// Removes this process's private folder. Exit and death tests end their child processes
// through exit(), past the end of main: the folder goes then too. A forked child shares its
// parent's folder and leaves it alone.
void RemoveProcessRoot()
{
    if (getpid() != gRootOwner || gProcessRoot.empty() || std::getenv("OVL_KEEP_TEST_DIR"))
        return;
    if (chdir("/") != 0)
        perror("chdir");
    std::error_code ec;
    std::filesystem::remove_all(gProcessRoot, ec); // does not follow symbolic links
}

bool MakePrivateFolders(const std::string& root)
{
    std::error_code ec;
    for (const char* sub : {"home", "config", "data", "runtime", "work"}) {
        if (!std::filesystem::create_directories(root + "/" + sub, ec) && ec)
            return false;
    }
    setenv("HOME", (root + "/home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root + "/runtime").c_str(), 1);
    if (chdir((root + "/work").c_str()) != 0)
        return false;
    ovltest::gTempRoot = root;
    return true;
}

// One folder per test under the process's folder, numbered in run order.
class FreshFolders : public ::testing::EmptyTestEventListener {
public:
    explicit FreshFolders(std::string base) : base_(std::move(base)) {}

    void OnTestStart(const ::testing::TestInfo&) override
    {
        current_ = base_ + "/t" + std::to_string(++count_);
        if (!MakePrivateFolders(current_)) {
            perror("test folders");
            std::abort();
        }
    }

    void OnTestEnd(const ::testing::TestInfo&) override
    {
        if (chdir(base_.c_str()) != 0)
            perror("chdir");
        if (!std::getenv("OVL_KEEP_TEST_DIR")) {
            std::error_code ec;
            std::filesystem::remove_all(current_, ec); // does not follow symbolic links
        }
    }

private:
    std::string base_;
    std::string current_;
    int count_ = 0;
};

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
    // Set up once for what runs outside a test (static objects, environments).
    if (!MakePrivateFolders(root)) {
        perror("test folders");
        return 1;
    }
    gProcessRoot = root;
    gRootOwner = getpid();
    std::atexit(RemoveProcessRoot);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshFolders(root));

    int result = RUN_ALL_TESTS();
    RemoveProcessRoot();
    return result;
}
