// GDI fonts: creation and LOGFONTA round trips, selection into contexts, metrics from the
// face at the asked pixel or cell height, and faces found by substitution.
#include "platform/win32/FontEngine.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/GdiFonts.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

TEST(GdiFonts, LogFontRoundTripsThroughTheHandle)
{
    // A negative height asks for the character height in pixels. The three flags after the weight
    // are italic, underline and strikeout, and they come back as 1, 1 and 0 below.
    HFONT font = CreateFontA(-13, 0, 0, 0, FW_BOLD, TRUE, TRUE, FALSE, ANSI_CHARSET, OUT_TT_PRECIS,
                             CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, 0, "A face name longer than thirty-one characters");
    ASSERT_NE(font, nullptr);
    LOGFONTA logFont{};
    // Without a buffer the call only reports how many bytes the structure needs.
    EXPECT_EQ(GetObjectA(font, sizeof(logFont), nullptr), (int)sizeof(logFont));
    EXPECT_EQ(GetObjectA(font, sizeof(logFont), &logFont), (int)sizeof(logFont));
    EXPECT_EQ(logFont.lfHeight, -13);
    EXPECT_EQ(logFont.lfWeight, FW_BOLD);
    EXPECT_EQ(logFont.lfItalic, 1);
    EXPECT_EQ(logFont.lfUnderline, 1);
    EXPECT_EQ(logFont.lfStrikeOut, 0);
    EXPECT_EQ(logFont.lfQuality, ANTIALIASED_QUALITY);
    // LF_FACESIZE is 32, so 31 characters of the name and a terminator remain.
    EXPECT_EQ(std::strlen(logFont.lfFaceName), (size_t)LF_FACESIZE - 1) << "cut to fit, still terminated";

    HFONT copy = CreateFontIndirectA(&logFont);
    LOGFONTA copied{};
    ASSERT_EQ(GetObjectA(copy, sizeof(copied), &copied), (int)sizeof(copied));
    // Comparing whole structures also covers the fields not checked one by one above, such as the
    // precision and the charset.
    EXPECT_EQ(std::memcmp(&copied, &logFont, sizeof(logFont)), 0);
    // A buffer of 4 bytes receives the first 4 bytes only, and the return value says so.
    EXPECT_EQ(GetObjectA(copy, 4, &copied), 4) << "no more than asked for";

    EXPECT_EQ(CreateFontIndirectA(nullptr), nullptr);
    EXPECT_TRUE(DeleteObject(font));
    EXPECT_TRUE(DeleteObject(copy));
    EXPECT_EQ(GetObjectA(font, sizeof(logFont), &logFont), 0) << "a deleted font is gone";
}

TEST(GdiFonts, SelectionReturnsThePreviousFont)
{
    // A new context already has a font, whose metrics serve as the middle value: the 40-pixel font
    // has to be taller and the 10-pixel font shorter.
    HDC dc = GetDC(nullptr);
    HFONT big = CreateFontA(-40, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "DejaVu Sans");
    HFONT small = CreateFontA(-10, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "DejaVu Sans");
    TEXTMETRICA initial{}, metrics{};
    ASSERT_TRUE(GetTextMetricsA(dc, &initial));

    // The font returned here has to be kept, since it is selected again below before the test's
    // own fonts are deleted.
    HGDIOBJ original = SelectObject(dc, big);
    ASSERT_NE(original, nullptr);
    ASSERT_TRUE(GetTextMetricsA(dc, &metrics));
    EXPECT_GT(metrics.tmHeight, initial.tmHeight);
    EXPECT_EQ(SelectObject(dc, small), big);
    ASSERT_TRUE(GetTextMetricsA(dc, &metrics));
    EXPECT_LT(metrics.tmHeight, initial.tmHeight);
    // Putting the first font back returns the last one selected and must restore the first metrics
    // exactly.
    EXPECT_EQ(SelectObject(dc, original), small);
    ASSERT_TRUE(GetTextMetricsA(dc, &metrics));
    EXPECT_EQ(metrics.tmHeight, initial.tmHeight);

    // Only fonts, only into contexts made by GetDC.
    HBITMAP bitmap = CreateBitmap(8, 8, 1, 32, nullptr);
    // The bitmap is a valid object of the wrong kind, so the refusal must come from its type.
    EXPECT_EQ(SelectObject(dc, bitmap), nullptr);
    // A made-up handle has to be looked up and refused, not followed as a pointer.
    EXPECT_EQ(SelectObject(reinterpret_cast<HDC>(uintptr_t(0x1234)), big), nullptr);
    EXPECT_FALSE(GetTextMetricsA(reinterpret_cast<HDC>(uintptr_t(0x1234)), &metrics));
    EXPECT_FALSE(GetTextMetricsA(dc, nullptr));
    DeleteObject(bitmap);
    DeleteObject(big);
    DeleteObject(small);
    ReleaseDC(nullptr, dc);
}

TEST(GdiFonts, MetricsFollowThePixelOrCellHeight)
{
    HDC dc = GetDC(nullptr);
    // Runs through many sizes because rounding between pixel and cell height can go wrong at
    // single sizes.
    for (int pixels = 6; pixels <= 60; ++pixels) {
        auto face = platform::OpenScaledFace("DejaVu Sans", -pixels, FW_NORMAL, false);
        ASSERT_TRUE(face);
        // The same face is asked for twice: by its negative pixel height and by its positive cell
        // height. If 20 pixels gave a cell of 24, then -20 and 24 would both have to lead to that
        // face.
        struct Case {
            int height; // as given to CreateFontA
        } cases[] = {{-pixels}, {face->CellHeight()}};
        for (const Case& c : cases) {
            HFONT font = CreateFontA(c.height, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "DejaVu Sans");
            HGDIOBJ previous = SelectObject(dc, font);
            TEXTMETRICA metrics{};
            ASSERT_TRUE(GetTextMetricsA(dc, &metrics));
            // The earlier font goes back before this one is deleted, so the context is not left
            // with a deleted font for the next round.
            SelectObject(dc, previous);
            DeleteObject(font);
            // A cell height gives back the face whose cell is exactly that tall.
            EXPECT_EQ(metrics.tmHeight, face->CellHeight()) << pixels << " " << c.height;
            EXPECT_EQ(metrics.tmAscent, face->Ascent()) << pixels << " " << c.height;
            EXPECT_EQ(metrics.tmAscent + metrics.tmDescent, metrics.tmHeight);
            // Internal leading is the part of the cell beyond the character height. A cell of 24
            // for 20 pixels would leave 4.
            EXPECT_EQ(metrics.tmInternalLeading, metrics.tmHeight - pixels);
        }
    }
    ReleaseDC(nullptr, dc);
}

TEST(GdiFonts, FacesAreFoundBySubstitutionAndStylesMadeUpWhenMissing)
{
    // One name is empty and one is invented, so a face must be found even when the name gives
    // nothing to match.
    const char* names[] = {"Arial Unicode MS", "Tahoma", "", "No Such Face At All"};
    for (const char* name : names) {
        auto face = platform::OpenScaledFace(name, -16, FW_NORMAL, false);
        ASSERT_TRUE(face) << name;
        EXPECT_FALSE(face->FamilyName().empty()) << name;
        EXPECT_GT(face->Advance('M'), 0) << name;
        platform::FontGlyph glyph;
        ASSERT_TRUE(face->RenderGlyph('M', &glyph)) << name;
        // The product is zero if either side is, so this one check rejects a glyph without columns
        // and one without rows.
        EXPECT_GT(glyph.width * glyph.rows, 0) << name;
        // The ascent is the room above the baseline, and a glyph rising higher would be drawn
        // outside its line.
        EXPECT_LE(glyph.top, face->Ascent()) << name;
    }
    auto regular = platform::OpenScaledFace("DejaVu Sans", -20, FW_NORMAL, false);
    auto bold = platform::OpenScaledFace("DejaVu Sans", -20, FW_BOLD, false);
    auto italic = platform::OpenScaledFace("DejaVu Sans", -20, FW_NORMAL, true);
    // Widths are summed over a phrase, since at 20 pixels single letters can round to the same
    // width in both weights.
    int regularWidth = 0, boldWidth = 0;
    for (char c : std::string("Heavy words"))
        regularWidth += regular->Advance(c), boldWidth += bold->Advance(c);
    EXPECT_GT(boldWidth, regularWidth);
    platform::FontGlyph upright, slanted;
    // The letter l is nearly a plain vertical stem, so a slant shows clearly in its width.
    ASSERT_TRUE(regular->RenderGlyph('l', &upright));
    ASSERT_TRUE(italic->RenderGlyph('l', &slanted));
    EXPECT_GT(slanted.width, upright.width) << "a slanted stem spans more columns";
    // Characters the face lacks and code points beyond Unicode still advance (the missing-glyph box).
    EXPECT_GT(regular->Advance(0x10FFFF), 0);
    EXPECT_GT(regular->Advance(0xFFFFFFFFu), 0);
}

TEST(GdiFontsDeathTest, WithNoFontsConfiguredTheDejaVuFilesStandIn)
{
    // A fresh process: fontconfig reads its configuration once.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child sets FONTCONFIG_FILE before it opens its first face, because a later change would
    // come after the configuration was read. Its exit code adds up what failed: 1 for no drawn
    // glyph, 2 for unexpected font files, 4 if the warning did not appear exactly once. An exit
    // code of 5 would mean right files, but no glyph and a wrong number of warnings. Two faces are
    // opened so that a repeated warning would be noticed.
    EXPECT_EXIT(
        {
            const std::string config = ovltest::TempRoot() + "/no-fonts.conf";
            ovltest::WriteFile(config, "<?xml version=\"1.0\"?>\n<fontconfig><cachedir>" + ovltest::TempRoot() +
                                           "/fc-cache</cachedir></fontconfig>\n");
            setenv("FONTCONFIG_FILE", config.c_str(), 1);
            testing::internal::CaptureStderr();
            auto regular = platform::OpenScaledFace("Tahoma", -16, FW_NORMAL, false);
            auto bold = platform::OpenScaledFace("Arial Unicode MS", -16, FW_BOLD, false);
            std::string err = testing::internal::GetCapturedStderr();
            platform::FontGlyph glyph;
            bool drawn = regular && bold && regular->RenderGlyph('A', &glyph) &&
                         std::any_of(glyph.coverage.begin(), glyph.coverage.end(), [](uint8_t c) { return c > 128; });
            bool files = regular && bold &&
                         regular->FilePath() == "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf" &&
                         bold->FilePath() == "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
            size_t first = err.find("offers no fonts");
            bool once = first != std::string::npos && err.find("offers no fonts", first + 1) == std::string::npos;
            std::exit((drawn ? 0 : 1) | (files ? 0 : 2) | (once ? 0 : 4));
        },
        ::testing::ExitedWithCode(0), "");
}
