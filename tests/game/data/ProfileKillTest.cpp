// A save killed at any moment leaves profiles.xml whole: the old bytes or the new ones.
#include "game/data/ProfileManager.h"
#include "tests/game/data/ProfileFixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace gamedatatest;

namespace {

std::set<std::string> FolderEntries(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

} // namespace

TEST_F(ProfileTest, ASaveKilledAtRandomMomentsLeavesTheOldOrTheNewBytes)
{
    ProfileManager reader;
    ProfileManager::CreateProfile(L"Alpha");
    ProfileManager::SaveProfiles();
    const std::string alpha = ReadProfiles();
    ProfileManager::SetProfileName(0, L"Beta");
    ProfileManager::SaveProfiles();
    const std::string beta = ReadProfiles();
    ASSERT_NE(alpha, beta);

    const unsigned seed = std::random_device()();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> pause(100, 4000); // microseconds
    std::uniform_int_distribution<int> savesFirst(1, 4);
    std::set<std::string> seen;
    int killedWithTemporary = 0;
    for (int round = 0; round < 60; ++round) {
        int done[2];
        ASSERT_EQ(pipe(done), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Saves the two states in turn until it is killed, telling the parent of each save.
            close(done[0]);
            for (bool toAlpha = true;; toAlpha = !toAlpha) {
                ProfileManager::SetProfileName(0, toAlpha ? L"Alpha" : L"Beta");
                ProfileManager::SaveProfiles();
                const char saved = 1;
                if (write(done[1], &saved, 1) != 1)
                    _exit(1);
            }
            _exit(0);
        }
        close(done[1]);
        // A few whole saves first, odd or even in number, so both states are seen however slow
        // the machine is; then the kill at a random moment of a later save.
        char saved = 0;
        for (int n = savesFirst(random); n > 0; --n)
            ASSERT_EQ(read(done[0], &saved, 1), 1);
        usleep(static_cast<useconds_t>(pause(random)));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        close(done[0]);
        ASSERT_TRUE(WIFSIGNALED(status));

        const std::string bytes = ReadProfiles();
        ASSERT_TRUE(bytes == alpha || bytes == beta) << "round " << round << ": " << bytes.size() << " bytes";
        seen.insert(bytes);
        std::set<std::string> entries = FolderEntries(host.folder);
        killedWithTemporary += entries.erase("profiles.xml.tmp");
        EXPECT_EQ(entries, std::set<std::string>{"profiles.xml"}) << "round " << round;
    }
    EXPECT_EQ(seen.size(), 2u); // the child was saving all along
    RecordProperty("killedWithTemporary", killedWithTemporary);

    // The next save takes the place of a temporary left behind.
    ProfileManager::SaveProfiles();
    EXPECT_EQ(FolderEntries(host.folder), std::set<std::string>{"profiles.xml"});
    Reload();
    EXPECT_EQ(gProfiles[0].name, L"Beta");
}
