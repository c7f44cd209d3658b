// The font and constant loaders on the fixture content.
#include "engine/Constants.h"
#include "engine/Fonts.h"

#include "engine/content/ContentTables.h"
#include "framework/StringUtils.h"
#include "graphics/fonts/ImageFont.h"
#include "graphics/fonts/SysFont.h"
#include "tests/engine/EngineTestSupport.h"

using namespace enginetest;

namespace {

using LoaderTest = AppContentTest;

} // namespace

TEST_F(LoaderTest, FontsCountThenMakeOneStepEachWithAnIndependentDefaultCopy)
{
    ContentFolder folder("content");
    {
        // Counting takes in all five fonts but stores none of them.
        Fonts counting(true);
        EXPECT_EQ(counting.count, 5);
        EXPECT_EQ(gFonts.Size(), 0u);
    }
    { Fonts making(false); }
    // Five steps for five named fonts: the default copy is a sixth entry and makes no step.
    EXPECT_EQ(app->loadingStepsDone, 5);

    // The cast gives null for a missing font and for one of another type, so the checks below
    // cover both.
    auto* body = dynamic_cast<SysFont*>(gFonts[L"body"]);
    auto* large = dynamic_cast<SysFont*>(gFonts[L"large"]);
    auto* fallback = dynamic_cast<SysFont*>(gFonts[L""]);
    ASSERT_NE(body, nullptr);
    ASSERT_NE(large, nullptr);
    ASSERT_NE(fallback, nullptr);
    ASSERT_NE(gFonts[L"nosize"], nullptr); // neither path nor size: a system font of size 0
    EXPECT_EQ(body->color, Color(10, 20, 30, 255));
    EXPECT_EQ(large->color, Color(255, 255, 255, 200));
    // Spacing, shadow and bold are read for each font: "body" below stays without bold although
    // "large" has it.
    EXPECT_EQ(large->lineSpacingOffset, 3);
    EXPECT_TRUE(large->shadow);
    EXPECT_TRUE(large->bold);
    EXPECT_FALSE(body->bold);

    // Bitmap fonts from their descriptors under "fonts/"; one whose descriptor is missing is
    // still stored.
    auto* bitmap = dynamic_cast<ImageFont*>(gFonts[L"bitmap"]);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_FALSE(bitmap->batchText);
    EXPECT_EQ(bitmap->GetPointSize(), 16);
    EXPECT_EQ(bitmap->lineSpacingOffset, -2);
    EXPECT_GT(bitmap->StringWidth(L"Ovelindra"), 0);
    EXPECT_NE(dynamic_cast<ImageFont*>(gFonts[L"broken"]), nullptr);

    // The default font is a copy of the first one, not the same object.
    EXPECT_NE(fallback, body);
    // Equal at first; the change to `body` below then shows that the copy keeps its own colour.
    EXPECT_EQ(fallback->faceName, body->faceName);
    EXPECT_EQ(fallback->color, body->color);
    body->color = Color(1, 2, 3);
    EXPECT_EQ(fallback->color, Color(10, 20, 30, 255));

    // Deletes the fonts and empties the table, so the test's teardown finds none left.
    Fonts::DeleteAll();
    EXPECT_EQ(gFonts.Size(), 0u);
}

TEST_F(LoaderTest, ConstantsReadIntegersRealsColoursAndAssetIds)
{
    ContentFolder folder("content");
    // The ids are entered before the constants load, because a constant that names an asset is
    // turned into a number while it is read. "beepid" then becomes 3, "byeid" 1 and "themeid" 4.
    gSounds.Set(L"beep", 3);
    gVoices.Set(L"bye", 1);
    gMusic.Set(L"theme", 4);
    { Constants constants; }

    struct IntCase {
        const wchar_t* tag;
        int32_t expected;
    };
    const IntCase ints[] = {
        {L"twelve", 12}, {L"minus", -7}, {L"hex", 31}, {L"trailing", 12}, {L"empty", 0}, {L"twice", 2},
        {L"beepid", 3},  {L"byeid", 1},  {L"themeid", 4}, {L"undefined", 0},
    };
    for (const IntCase& c : ints) {
        // No constant expects -99, so a lookup that leaves the value alone can't pass for the 0
        // that "empty" and "undefined" hold.
        int32_t value = -99;
        EXPECT_TRUE(gIntConstants.TryGet(c.tag, &value)) << WStringToString(c.tag);
        EXPECT_EQ(value, c.expected) << WStringToString(c.tag);
    }
    EXPECT_TRUE(gSounds.Contains(L"nosuchsound")); // the lookup entered the missing name
    EXPECT_FALSE(gIntConstants.Contains(L"ignored"));
    EXPECT_FLOAT_EQ(gRealConstants[L"half"], 0.5f);
    // Asked before the value is read, so the 0.0 below is known to be a stored constant and not
    // just the result of a missing name.
    EXPECT_TRUE(gRealConstants.Contains(L"noreal"));
    EXPECT_FLOAT_EQ(gRealConstants[L"noreal"], 0.0f);
    EXPECT_EQ(gColorConstants[L"tint"], Color(10, 20, 30, 255));
    // The fourth number is kept as given, 7 here, while "tint" is fully opaque at 255.
    EXPECT_EQ(gColorConstants[L"faded"], Color(0, 5, 6, 7));
}
