// The image look-up by content name: loaded once and entered under the name as given, a
// failed load entered as null and tried again, and the engine's own look-up when installed.
#include "engine/content/AssetImages.h"
#include "engine/content/ContentTables.h"
#include "framework/ZarnAppBase.h"
#include "graphics/Image.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

const std::wstring kName = L"Sheets/Glyphs";

class AssetImagesTest : public ::testing::Test {
protected:
    // The getter and the image table are global, so both are reset after each test, even one that
    // stopped early.
    void TearDown() override
    {
        SetAssetImageGetter(nullptr);
        Forget();
    }
    // Deletes the entry's image and the entry.
    static void Forget()
    {
        Image* image = nullptr;
        // A failed load leaves a null entry, and deleting null does nothing. The image is deleted
        // before its entry is erased, since the entry holds the pointer to it.
        if (gImages.TryGet(kName, &image))
            delete image;
        gImages.Erase(kName);
    }
    static bool Copy(const std::string& to)
    {
        return ovltest::WriteFile(to, ovltest::ReadFile(ovltest::SourcePath("tests/fixtures/fonts/TestFont.png")));
    }
};

Image* gInstalled = nullptr;
std::string gAskedPath;

// Stands in for the engine's look-up: it notes the path it was asked for and returns a prepared
// image, loading nothing and leaving gImages alone.
Image* InstalledGetter(const std::string& path, const std::wstring&)
{
    gAskedPath = path;
    return gInstalled;
}

} // namespace

TEST_F(AssetImagesTest, LoadsOnceAndEntersTheImageUnderItsName)
{
    // The look-up must work with and without an application object. Forget at the end of each pass
    // makes the second one load again.
    for (bool withApplication : {false, true}) {
        std::unique_ptr<ZarnAppBase> app(withApplication ? new ZarnAppBase() : nullptr);
        ASSERT_TRUE(Copy("pictures/glyphs.png"));
        Image* image = GetAssetImage("pictures/glyphs.png", kName);
        ASSERT_NE(image, nullptr) << withApplication;
        EXPECT_EQ(image->width, 256);
        EXPECT_EQ(image->wideName, kName);
        EXPECT_TRUE(image->premultiplied);
        EXPECT_EQ(image->numCols, 1);
        EXPECT_EQ(image->numRows, 1);
        Image* entered = nullptr;
        EXPECT_TRUE(gImages.TryGet(kName, &entered));
        EXPECT_EQ(entered, image);
        // The table's entry answers later look-ups, whatever the path.
        EXPECT_EQ(GetAssetImage("elsewhere.png", kName), image);
        Forget();
    }
}

TEST_F(AssetImagesTest, FailedLoadIsEnteredAsNullAndTriedAgain)
{
    EXPECT_EQ(GetAssetImage("later/glyphs.png", kName), nullptr);
    // Starts as a non-null marker that is never dereferenced, so the null checked below must have
    // come from the table.
    Image* entered = reinterpret_cast<Image*>(1);
    EXPECT_TRUE(gImages.TryGet(kName, &entered));
    EXPECT_EQ(entered, nullptr);
    ASSERT_TRUE(Copy("later/glyphs.png"));
    // The null entry does not count as an answer: once the file exists, the same name and path
    // load it.
    EXPECT_NE(GetAssetImage("later/glyphs.png", kName), nullptr);
}

TEST_F(AssetImagesTest, TheEnginesLookUpReplacesTheDefault)
{
    // The image is a local variable. It never enters gImages, so Forget will not try to delete it.
    Image own(false);
    gInstalled = &own;
    SetAssetImageGetter(&InstalledGetter);
    EXPECT_EQ(GetAssetImage("fonts/x.png", kName), &own);
    EXPECT_EQ(gAskedPath, "fonts/x.png");
    EXPECT_FALSE(gImages.Contains(kName)) << "the installed look-up keeps its own table";
    SetAssetImageGetter(nullptr);
    // With the getter taken out, the default look-up runs again and fails, as there is no such
    // file. The null entry it leaves is erased in TearDown.
    EXPECT_EQ(GetAssetImage("fonts/x.png", kName), nullptr);
    gInstalled = nullptr;
}
