// The asset loader on the fixture content: groups and dynamic exclusions, ids in document
// order across both passes, failed loads, the voice fallback, aliases, refused and replaced
// names, the release of the intro group and the id limit.
#include "engine/Assets.h"

#include "engine/content/ContentTables.h"
#include "framework/StringUtils.h"
#include "graphics/Image.h"
#include "platform/win32/Debug.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/support/TestSupport.h"

#include <algorithm>

using namespace enginetest;

namespace {

// Matches a whole entry, not a part of it, so "load sound 3 sounds/beep" is not found when the
// entry ends in " failed".
bool Has(const EventLog& log, const std::string& entry)
{
    return std::find(log.begin(), log.end(), entry) != log.end();
}

// Looks up an id and reports a missing name as a failure. The 99 is returned for a missing name,
// so it can't be mistaken for -1, which is stored for an entry that failed to load.
int32_t Id(ContentTable<int32_t>& table, const std::wstring& name)
{
    int32_t id = 99;
    EXPECT_TRUE(table.TryGet(name, &id)) << WStringToString(name);
    return id;
}

class AssetsTest : public ContentTest {
protected:
    void SetUp() override
    {
        platform::SetDebugOutputHook([this](const char* text) { debug += text; });
        app = std::make_unique<TestGameApp>(&events);
        // The order matters: the test application labels the first interface "music" and the next
        // one "voice", and the expected events rely on those labels.
        app->musicInterface = app->CreateMusicInterface(nullptr);
        app->voiceInterface = app->CreateMusicInterface(nullptr);
    }
    void TearDown() override
    {
        // The application goes while the hook is still set, so its last messages have somewhere to
        // go. The hook holds `this` and must be removed before the fixture is destroyed.
        app.reset();
        platform::SetDebugOutputHook(nullptr);
        ContentTest::TearDown();
    }
    std::string debug;
    std::unique_ptr<TestGameApp> app;
};

} // namespace

TEST_F(AssetsTest, FirstPassLoadsIntroAndPersistentAndCountsTheGameGroup)
{
    ContentFolder folder("content");
    Assets first(true);

    EXPECT_EQ(first.gameEntryCount, 9); // the two dynamic entries are neither counted nor loaded
    // The first pass makes no loading steps; it only reports how many the second one will make.
    EXPECT_EQ(app->loadingStepsDone, 0);
    Image* early = nullptr;
    ASSERT_TRUE(gImages.TryGet(L"early", &early)); // before any group element: intro
    ASSERT_NE(early, nullptr);
    EXPECT_EQ(early->wideName, L"early");
    Image* logo = gImages[L"Logo"];
    ASSERT_NE(logo, nullptr); // the persistent "Logo" (a missing file) was refused
    EXPECT_EQ(logo->numCols, 1); // "cols" 0 and "rows" -2 are read as 1
    EXPECT_EQ(logo->numRows, 1);
    EXPECT_NE(debug.find("\"Logo\" is already loaded"), std::string::npos);
    Image* strip = gImages[L"Strip"];
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->numCols, 3);
    // Masked to the two flags under test, so other flags on the picture don't matter.
    EXPECT_EQ(strip->flags & (IMAGEFLAG_MINSUBDIVIDE | IMAGEFLAG_SINGLEFRAME),
              uint32_t{IMAGEFLAG_MINSUBDIVIDE | IMAGEFLAG_SINGLEFRAME});
    EXPECT_FALSE(strip->premultiplied);

    EXPECT_EQ(Id(gSounds, L"click"), 0);
    // A failed sound keeps its name in the table with id -1, unlike a sound that is left for the
    // second pass, which is absent.
    EXPECT_EQ(Id(gSounds, L"missing"), -1);
    EXPECT_FALSE(gSounds.Contains(L"beep"));
    EXPECT_FALSE(gImages.Contains(L"Pic"));
    EXPECT_FALSE(gImages.Contains(L"LogoAlias")); // aliases wait for the second pass
    // The queue lists the intro pictures in load order. "Strip" is loaded by now but missing here,
    // because it is persistent.
    EXPECT_EQ(std::vector<std::wstring>(gImageReleaseQueue.begin(), gImageReleaseQueue.end()),
              (std::vector<std::wstring>{L"early", L"Logo", L"custom_pointer"}));
    EXPECT_EQ(std::vector<std::wstring>(gSoundReleaseQueue.begin(), gSoundReleaseQueue.end()),
              (std::vector<std::wstring>{L"click"}));
}

TEST_F(AssetsTest, SecondPassLoadsTheGameGroupWithIdsInDocumentOrderAndResolvesAliases)
{
    ContentFolder folder("content");
    { Assets first(true); }
    // From here on the log holds only what the second pass does, which the check for the intro
    // sound below needs.
    events.clear();
    { Assets second(false); }

    // The same 9 that the first pass reported as `gameEntryCount`.
    EXPECT_EQ(app->loadingStepsDone, 9);
    EXPECT_FALSE(Has(events, "load sound 0 sounds/click")); // intro entries are not loaded again
    // The dynamic sound took id 2 without loading.
    EXPECT_FALSE(gSounds.Contains(L"levelsound"));
    EXPECT_FALSE(gImages.Contains(L"Level1"));
    // Ids follow the place in the document, not the number of loads: "click" has 0, the skipped
    // dynamic sound holds 2, so "beep" gets 3.
    EXPECT_EQ(Id(gSounds, L"beep"), 3);
    EXPECT_TRUE(Has(events, "load sound 3 sounds/beep"));

    EXPECT_EQ(Id(gVoices, L"hello"), 0);
    EXPECT_EQ(Id(gVoices, L"bye"), 1);
    // Both tries use the same id: the ".ogg" fails first, then the ".wav" loads under id 1.
    EXPECT_TRUE(Has(events, "voice load 1 voices/bye.ogg failed"));
    EXPECT_TRUE(Has(events, "voice load 1 voices/bye.wav"));
    EXPECT_EQ(Id(gVoices, L"nothing"), -1);

    EXPECT_EQ(Id(gMusic, L"theme"), 0);
    EXPECT_EQ(Id(gMusic, L"only"), -1); // music has no ".wav" fallback
    EXPECT_FALSE(Has(events, "music load 1 music/only.wav"));

    // The later "Pic" of the same group replaced the first; the alias sees the later one.
    Image* pic = gImages[L"Pic"];
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->numCols, 2);
    // The same object, not an equal copy, so an alias must go when its picture does.
    EXPECT_EQ(gImages[L"PicAlias"], pic);
    EXPECT_EQ(gImages[L"LogoAlias"], gImages[L"Logo"]);
}

TEST_F(AssetsTest, ReleasingTheIntroGroupDropsItsAliasesAndCursorsAndFindsNothingTheSecondTime)
{
    ContentFolder folder("content");
    { Assets first(true); }
    { Assets second(false); }
    // Makes a picture of the intro group the current cursor, so that the release has a pointer to
    // clear.
    app->SetCursorImage(0, gImages[L"custom_pointer"]);
    ASSERT_NE(app->cursorImages[0], nullptr);
    events.clear();

    Assets::ReleaseIntroGroup();
    for (const wchar_t* name : {L"early", L"Logo", L"custom_pointer", L"LogoAlias"})
        EXPECT_FALSE(gImages.Contains(name)) << WStringToString(name);
    EXPECT_FALSE(gSounds.Contains(L"click"));
    // An exact comparison: the one loaded intro sound is released, and no music or voice is
    // touched.
    EXPECT_EQ(events, (EventLog{"release sound 0"}));
    EXPECT_EQ(app->cursorImages[0], nullptr);
    EXPECT_TRUE(gImageReleaseQueue.empty());
    EXPECT_TRUE(gSoundReleaseQueue.empty());
    EXPECT_NE(gImages[L"Strip"], nullptr); // persistent and game entries stay
    EXPECT_EQ(gImages[L"PicAlias"], gImages[L"Pic"]);

    const size_t images = gImages.Size();
    events.clear();
    // The queues were emptied by the first call, so this one has no names to work through.
    Assets::ReleaseIntroGroup();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(gImages.Size(), images);
}

TEST_F(AssetsTest, FreeAllReleasesEveryEntryOnce)
{
    ContentFolder folder("content");
    { Assets first(true); }
    { Assets second(false); }
    events.clear();
    Assets::FreeAll();
    EXPECT_EQ(gImages.Size(), 0u);
    EXPECT_EQ(gSounds.Size(), 0u);
    EXPECT_EQ(gVoices.Size(), 0u);
    EXPECT_EQ(gMusic.Size(), 0u);
    EXPECT_TRUE(gImageAliases.empty());
    // Failed entries (-1) are not released.
    std::sort(events.begin(), events.end());
    // Sorted above, so the order of release is left open, while a double release would still show
    // as an extra entry.
    EXPECT_EQ(events, (EventLog{"music unload 0", "release sound 0", "release sound 3", "voice unload 0",
                                "voice unload 1"}));
}

TEST_F(AssetsTest, SoundsPastTheLastIdGetMinusOne)
{
    ContentFolder folder("texts");
    std::string xml = "<assets><persistent>";
    // Makes 1025 sounds, s0 to s1024, one more than the ids 0 to 1023 can hold.
    for (int i = 0; i <= 1024; ++i)
        xml += "<sound name=\"s" + std::to_string(i) + "\" path=\"sounds\"/>";
    xml += "</persistent></assets>";
    ASSERT_TRUE(ovltest::WriteFile("properties/assets.xml", xml));
    { Assets first(true); }
    // No sound file exists, so s1023 fails too and would also read -1. The log tells them apart:
    // s1023 reached the sound manager, s1024 did not.
    EXPECT_TRUE(Has(events, "load sound 1023 sounds/s1023 failed"));
    EXPECT_FALSE(Has(events, "load sound 1024 sounds/s1024 failed"));
    EXPECT_EQ(Id(gSounds, L"s1024"), -1);
    EXPECT_NE(debug.find("\"s1024\" is past the last sound id"), std::string::npos);
}
