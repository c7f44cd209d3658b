/*
 * Checks that constructing a ConfigStats reads properties/config.xml from the working folder and
 * applies it through globals: a pointer to the stored data version, a pointer to the title and the
 * cursor table. The fixture points these at its own members and sets the application data folder
 * to a temporary one, so a test writes a config file, constructs the object and then inspects
 * members and folders. A changed version deletes the cached and _dump folders and stores the new
 * number. The remaining cases pin down when nothing may be deleted.
 */
#include "framework/ConfigStats.h"

#include "framework/PathUtils.h"
#include "tests/support/TestSupport.h"

#include <cstdio>
#include <gtest/gtest.h>

namespace {

class ConfigStatsTest : public ::testing::Test {
protected:
    std::string appData;
    int dataVersion = 0;
    std::wstring title = L"Ovelindra 3";

    void SetUp() override
    {
        // The trailing slash matters: file names are appended directly, and Exists("") asks for
        // the folder itself.
        appData = ovltest::TempRoot() + "/data/Travok/Ovelindra 3/";
        SetAppDataFolder(appData);
        ovltest::WriteFile(appData + "profiles.xml", "<profiles/>");
        ovltest::WriteFile(appData + "cached/a.raw", "sound");
        ovltest::WriteFile(appData + "_dump/img0000.png", "png");
        gConfigDataVersion = &dataVersion;
        gConfigTitle = &title;
        gCursorHotSpots.clear();
    }
    void TearDown() override
    {
        // The globals point into this fixture object, so they are cleared before it is destroyed.
        gConfigDataVersion = nullptr;
        gConfigTitle = nullptr;
        SetAppDataFolder("");
    }
    bool Exists(const std::string& name) { return ovltest::FileExists(appData + name); }
};

} // namespace

TEST_F(ConfigStatsTest, ContentVersionClearsOnlyDerivedData)
{
    struct Case {
        const char* name;
        int stored;
        std::string config;
        int expected;
        bool cleared;
    } cases[] = {
        {"first run", 0, "<config version=\"3\"/>", 3, true},
        {"same version", 3, "<config version=\"3\"/>", 3, false},
        {"new version", 3, "<config version=\"4\"/>", 4, true},
        {"no version attribute", 3, "<config/>", 3, false},
        {"leading digits count", 3, "<config version=\"3beta\"/>", 3, false},
    };
    for (const Case& c : cases) {
        // An earlier case may have deleted the folders, so they are written again. SetUp leaves
        // dataVersion alone, which is why it is set afterwards.
        SetUp();
        dataVersion = c.stored;
        ASSERT_TRUE(ovltest::WriteFile("properties/config.xml", c.config));
        ConfigStats config;
        // For "3beta" the digits before the letters give 3, which equals the stored 3, so nothing
        // is cleared. A missing attribute likewise leaves the stored 3.
        EXPECT_EQ(dataVersion, c.expected) << c.name;
        EXPECT_EQ(!Exists("cached"), c.cleared) << c.name;
        EXPECT_EQ(!Exists("_dump"), c.cleared) << c.name;
        EXPECT_TRUE(Exists("profiles.xml")) << c.name; // the players' progress survives
        EXPECT_TRUE(Exists("")) << c.name;
    }
}

TEST_F(ConfigStatsTest, TitleAndCursorHotSpots)
{
    ASSERT_TRUE(ovltest::WriteFile("properties/config.xml",
                                   "<config>\n"
                                   "  <title name=\"Other Title\"/>\n"
                                   "  <cursor name=\"hand\" x=\"3\" y=\"5\"/>\n"
                                   "  <cursor name=\"drag\" x=\"7\"/>\n"
                                   "  <cursor name=\"hand\" x=\"1\" y=\"2\"/>\n"
                                   "  <Cursor name=\"case\" x=\"9\" y=\"9\"/>\n"
                                   "</config>\n"));
    ConfigStats config;
    EXPECT_EQ(title, L"Other Title");
    // Four elements give two entries: the second "hand" replaces 3,5 with 1,2, "drag" gets 0 for
    // its missing y, and "Cursor" with a capital is not matched.
    ASSERT_EQ(gCursorHotSpots.size(), 2u);
    EXPECT_EQ(gCursorHotSpots[L"hand"].x, 1);
    EXPECT_EQ(gCursorHotSpots[L"hand"].y, 2);
    EXPECT_EQ(gCursorHotSpots[L"drag"].x, 7);
    EXPECT_EQ(gCursorHotSpots[L"drag"].y, 0);
}

TEST_F(ConfigStatsTest, MissingFileChangesNothing)
{
    // Another test may have left a config file in the shared working folder.
    std::remove("properties/config.xml");
    dataVersion = 5;
    ConfigStats config;
    EXPECT_EQ(dataVersion, 5);
    EXPECT_EQ(title, L"Ovelindra 3");
    EXPECT_TRUE(gCursorHotSpots.empty());
    EXPECT_TRUE(Exists("cached"));
}

TEST_F(ConfigStatsTest, WithoutApplicationFieldsNothingIsDeleted)
{
    gConfigDataVersion = nullptr;
    gConfigTitle = nullptr;
    ASSERT_TRUE(ovltest::WriteFile("properties/config.xml", "<config version=\"9\"><title name=\"x\"/></config>"));
    ConfigStats config;
    EXPECT_TRUE(Exists("cached"));
    EXPECT_TRUE(Exists("_dump"));
}

TEST_F(ConfigStatsTest, UnsetDataFolderDeletesNothingInTheWorkingFolder)
{
    // With an empty data folder, "cached" would name a folder in the working folder. The version
    // goes from 0 to 9, so this is a run in which clearing would otherwise be due.
    SetAppDataFolder("");
    ovltest::WriteFile("cached/keep.raw", "x");
    ASSERT_TRUE(ovltest::WriteFile("properties/config.xml", "<config version=\"9\"/>"));
    ConfigStats config;
    EXPECT_EQ(dataVersion, 9);
    EXPECT_TRUE(ovltest::FileExists("cached/keep.raw"));
}
