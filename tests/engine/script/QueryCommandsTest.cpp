// "analyze" on fixture scripts: every object property with its exact text, the button's edges
// and images, an image's cels and a measured text with lookup and the player's name; sources
// that are missing leave their variables unset.
#include "tests/engine/script/ObjectTestSupport.h"
#include "tests/graphics/FixedWidthTestFont.h"

#include "engine/GameApp.h"
#include "engine/script/ScriptValues.h"
#include "widgets/WidgetManager.h"

using namespace scripttest;

namespace {

using QueryCommandsTest = ObjectTest;

using Vars = std::vector<std::pair<const wchar_t*, const wchar_t*>>;

// Compares exact text, so "40" and "40.000000" count as different. A variable the script never set
// reads as "<unset>", which lets a caller expect absence in the same list as values.
void ExpectVars(TestHost* host, const Vars& expected)
{
    for (const auto& entry : expected) {
        // Looked up with find because operator[] would insert an empty entry, and the missing
        // variable would then no longer read as "<unset>".
        auto it = host->variables.find(entry.first);
        const std::wstring value = it == host->variables.end() ? L"<unset>" : it->second;
        // EXPECT rather than ASSERT, so one run reports each variable that differs, labelled with
        // its name.
        EXPECT_EQ(value, entry.second) << WStringToString(entry.first);
    }
}

} // namespace

TEST_F(QueryCommandsTest, ObjectEdgesAreFloatsAndSizesIntegers)
{
    TestHost* host = Make(L"analyze-edges");
    // Placed before AddWidget, which runs the script. From x 10 and width 30 come r = 40 and cx =
    // 10 + 15 = 25; from y 20 and height 40 come b = 60 and cy = 20 + 20 = 40.
    Place(host, L"ball", 10, 20, 30, 40);
    app->widgetManager->AddWidget(host);
    ExpectVars(host, {{L"l", L"10.000000"}, {L"r", L"40.000000"}, {L"t", L"20.000000"}, {L"b", L"60.000000"},
                      {L"cx", L"25.000000"}, {L"cy", L"40.000000"}, {L"w", L"30"}, {L"h", L"40"}});
}

TEST_F(QueryCommandsTest, ObjectStateWithAndWithoutItsSources)
{
    // Four columns by two rows give the 8 expected in "frames".
    Image* sheet = Picture(40, 20, 0xFFFFFFFF, 4, 2);
    sheet->wideName = L"sheet";
    TestHost* host = Make(L"analyze-state");
    DynamicWidget* ball = Place(host, L"ball", 0, 0, 10, 10, sheet);
    // The fields are set while the host is still outside the widget tree, because the script reads
    // them as soon as the host is added.
    ball->rotation = 30;
    ball->frame = 3;
    ball->frameInterval = 4;
    ball->frameTimer = 1.5f;
    ball->scaleX = 2;
    // A mirror factor of -1 is reported as fh = 1; mirrorY is left alone, so fv is 0.
    ball->mirrorX = -1;
    // Components 3 and 4 make the speed a whole number: the square root of 9 + 16 is 5, the text
    // expected in "sp".
    ball->velocityX = 3;
    ball->velocityY = 4;
    ball->accelerationY = -0.5f;
    ball->swayWidth = 0; // no bob or sway: no offset
    // Two waves that differ in their last argument, which comes back as w0 and w1 in the order
    // added. No further wave exists, so w5 stays unset.
    ball->AddOpacityWave(-1, 0.1f, 50, 0, 0.25f);
    ball->AddOpacityWave(-1, 0.1f, 50, 0, 1.5f);
    ball->opacity = 0.5f;
    app->widgetManager->AddWidget(host);
    ExpectVars(host, {
                         {L"op", L"0.500000"},
                         {L"an", L"30.000000"},
                         {L"fr", L"3"},
                         {L"rate", L"4.000000"},
                         {L"ft", L"1.500000"},
                         {L"img", L"sheet"},
                         {L"cols", L"4"},
                         {L"rows", L"2"},
                         {L"frames", L"8"},
                         {L"sx", L"2.000000"},
                         {L"sy", L"1.000000"},
                         {L"fh", L"1"},
                         {L"fv", L"0"},
                         {L"dx", L"3.000000"},
                         {L"dy", L"4.000000"},
                         {L"sp", L"5.000000"},
                         {L"ddx", L"0.000000"},
                         {L"ddy", L"-0.500000"},
                         {L"mv", L"1"},
                         {L"ox", L"0.000000"},
                         {L"oy", L"0.000000"},
                         {L"w0", L"0.250000"},
                         {L"w1", L"1.500000"},
                         {L"w5", L"<unset>"},
                     });

    // Without an image its properties are unset; a running opacity wave alone is no motion.
    host = Make(L"analyze-state");
    ball = Place(host, L"ball", 0, 0, 10, 10);
    // The last argument is 0 on purpose: w0 must read "0.000000" while w1 is unset, which tells a
    // wave at zero from no wave at all.
    ball->AddOpacityWave(-1, 0.1f, 50, 0, 0.0f);
    app->widgetManager->AddWidget(host);
    ExpectVars(host, {{L"img", L"<unset>"}, {L"cols", L"<unset>"}, {L"frames", L"<unset>"}, {L"mv", L"0"},
                      {L"w0", L"0.000000"}, {L"w1", L"<unset>"}});
}

TEST_F(QueryCommandsTest, ButtonEdgesAndTheImagesItHas)
{
    TestHost* host = Make(L"analyze-button");
    // The bottom edge expected below is 6 + 10 = 16.
    ButtonWidget* ok = Button(host, L"ok", 5, 6, 20, 10);
    Image* up = Picture(20, 10, 0xFFFFFFFF);
    up->wideName = L"okUp";
    Image* down = Picture(20, 10, 0xFFFFFFFF);
    down->wideName = L"okDown";
    // Two images are assigned and no other, so "over" has no source and must stay unset. The
    // fixture keeps both pictures alive until the widgets that show them are gone.
    ok->normalImage = up;
    ok->downImage = down;
    app->widgetManager->AddWidget(host);
    ExpectVars(host, {{L"l", L"5.000000"}, {L"b", L"16.000000"}, {L"w", L"20"}, {L"up", L"okUp"},
                      {L"down", L"okDown"}, {L"over", L"<unset>"}});
}

TEST_F(QueryCommandsTest, ImagesGiveTheirCelSize)
{
    // Entered in the table before Show, which runs the script at once. The cel width is 256 / 4 =
    // 64 and the height 64 / 1 = 64, so w is the size of one cel and not of the sheet.
    TablePicture(L"sheet", 256, 64, 4, 1);
    TestHost* host = Show(L"analyze-image");
    ExpectVars(host, {{L"w", L"64"}, {L"h", L"64"}, {L"c", L"4"}, {L"r", L"1"}, {L"f", L"4"},
                      {L"missing", L"<unset>"}});
}

TEST_F(QueryCommandsTest, TextsAreMeasuredWrappedLookedUpAndPersonalised)
{
    // Ten pixels a character; lines 14 high, 16 apart.
    gFonts.Set(L"mono", new graphicstest::FixedWidthTestFont(10, 11, 2, 14, 2));
    // "hello" is five characters, 50 pixels, as expected in "gw"; measuring the key "greeting"
    // itself would give 80. Like the font and the player's name, the entry must exist before Show.
    gLocalizedTexts.Set(L"greeting", L"hello");
    app->playerName = L"Mira";
    TestHost* host = Show(L"analyze-text");
    ExpectVars(host, {
                         // Wrapped at 100 onto two lines: the wider one is 90.
                         {L"w", L"90"},
                         {L"a", L"11"},
                         {L"gw", L"50"},
                         {L"nw", L"0"},
                         {L"pw", L"50"},
                         {L"fw", L"<unset>"},
                     });
    // The height of a single line is taken from the script's own result, so the test fixes just
    // what a second line adds: the 16 pixels between lines. The check for a positive height comes
    // first, so that a zero cannot serve as the base of the sum.
    const int one = ScriptTextToInt(host->variables[L"one"]);
    EXPECT_GT(one, 0);
    EXPECT_EQ(ScriptTextToInt(host->variables[L"h"]), one + 16);
}
