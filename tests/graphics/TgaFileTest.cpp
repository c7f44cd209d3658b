/*
 * Writes small TGA files byte by byte and checks that ReadTGAImage returns either the exact pixels
 * or null. Plain pictures come from TgaBytes, while Header and Word build the ones with an image
 * ID, a colour map or run-length packets. What gets accepted is 32-bit true colour with a top-left
 * origin, stored (type 2) or run-length coded (type 10). Cases in a table reuse one file name, so
 * each must be written, read and checked before the next. The image returned belongs to the
 * caller, hence the unique_ptr around it.
 */
#include "graphics/TgaFile.h"

#include "tests/graphics/ImageTestFiles.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace imagetest;

namespace {

// A 32-bit top-left header of any type, with an image ID and a colour map of 24-bit entries.
std::string Header(int type, int width, int height, const std::string& id = "", int mapLength = 0)
{
    std::string out;
    // The ID length is a single byte, so an ID may have at most 255 characters.
    out.push_back(static_cast<char>(id.size()));
    out.push_back(mapLength ? 1 : 0);
    out.push_back(static_cast<char>(type));
    PutU16(out, 0);
    PutU16(out, mapLength);
    out.push_back(mapLength ? 24 : 0);
    PutU16(out, 0);
    PutU16(out, 0);
    PutU16(out, width);
    PutU16(out, height);
    out.push_back(32);
    // The low four bits give 8 bits of alpha, and bit 0x20 puts the first row at the top.
    out.push_back(0x28);
    // The filler map takes 3 bytes an entry. A reader that failed to skip it would return pixels
    // made of 0x7f bytes.
    return out + id + std::string(static_cast<size_t>(mapLength) * 3, '\x7f');
}

// Lowest byte first, as TGA stores blue, green, red, alpha: 0x80405060 becomes 60 50 40 80.
std::string Word(uint32_t p)
{
    std::string out;
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((p >> (8 * i)) & 0xFF));
    return out;
}

} // namespace

TEST(TgaReader, LoadsTopLeftThirtyTwoBitPictures)
{
    // Six different values show both the order of the rows and that of the bytes. Pixels with
    // little or no alpha must keep their colour as stored.
    const std::vector<uint32_t> pixels = {0x80FF0000, 0xFF00FF00, 0x000000FF, 0x12345678, 0xFFFFFFFF, 0x01020304};
    ovltest::WriteFile("pic.tga", TgaBytes(3, 2, pixels));
    std::unique_ptr<ImageData> image(ReadTGAImage("pic.tga"));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetWidth(), 3);
    EXPECT_EQ(image->GetHeight(), 2);
    EXPECT_EQ(std::vector<uint32_t>(image->GetBits(), image->GetBits() + 6), pixels);

    // Bytes after the pixels (a TGA footer) do no harm.
    ovltest::WriteFile("footer.tga", TgaBytes(3, 2, pixels) + std::string(26, 'x'));
    std::unique_ptr<ImageData> withFooter(ReadTGAImage("footer.tga"));
    ASSERT_TRUE(withFooter);
    EXPECT_EQ(withFooter->GetBits()[5], 0x01020304u);
}

TEST(TgaReader, SkipsTheImageIdAndColourMapAndDecodesRuns)
{
    const uint32_t a = 0xFF102030, b = 0x80405060, c = 0x00000001;
    // Two rows of three: a a a, then b c c.
    const std::vector<uint32_t> expected = {a, a, a, b, c, c};
    struct Case {
        const char* name;
        // In a packet byte the top bit marks a run and the low seven bits hold the count less one:
        // 0x82 repeats a pixel 3 times, 0x02 is followed by 3 stored pixels, 0x80 is a run of one.
        // The zero byte is built with std::string(1, '\0') because a literal "\0" would be
        // appended as an empty string.
        std::string bytes;
    } cases[] = {
        {"stored, with an ID and a colour map",
         Header(2, 3, 2, "id", 5) + Word(a) + Word(a) + Word(a) + Word(b) + Word(c) + Word(c)},
        // A run of three across the row end, one stored pixel, a run of two.
        {"run-length, runs and stored packets", Header(10, 3, 2) + "\x82" + Word(a) + std::string(1, '\0') + Word(b) + "\x81" + Word(c)},
        {"run-length, a stored packet across the row end",
         Header(10, 3, 2, "x") + "\x01" + Word(a) + Word(a) + "\x02" + Word(a) + Word(b) + Word(c) + "\x80" + Word(c)},
    };
    for (const Case& t : cases) {
        ovltest::WriteFile("pic.tga", t.bytes);
        std::unique_ptr<ImageData> image(ReadTGAImage("pic.tga"));
        ASSERT_TRUE(image) << t.name;
        EXPECT_EQ(std::vector<uint32_t>(image->GetBits(), image->GetBits() + 6), expected) << t.name;
    }
}

TEST(TgaReader, RefusesOtherTypesAndDamagedRuns)
{
    const std::string four = Word(1) + Word(2) + Word(3) + Word(4);
    struct Case {
        const char* name;
        // The damaged runs are measured against a picture of 4 pixels: 0x84 asks for 5, with spare
        // bytes after it so that the file does not simply end; 0x82 gives 3, and the zero bytes
        // then start a stored pixel that is one byte short; 0x03 promises 4 and brings 3. The cut
        // colour map claims 60 bytes where 46 are left, pixels included.
        std::string bytes;
    } cases[] = {
        {"colour-mapped", Header(1, 2, 2, "", 4) + std::string(4, '\0')},
        {"grey", Header(3, 2, 2) + four},
        {"run-length colour-mapped", Header(9, 2, 2, "", 4) + "\x83" + std::string(1, '\0')},
        {"run-length grey", Header(11, 2, 2) + "\x83" + Word(1)},
        {"no picture", Header(0, 2, 2) + four},
        {"a run past the picture", Header(10, 2, 2) + "\x84" + Word(1) + std::string(8, '\0')},
        {"runs ending early", Header(10, 2, 2) + "\x82" + Word(1) + std::string(4, '\0')},
        {"a stored packet cut short", Header(10, 2, 2) + "\x03" + Word(1) + Word(2) + Word(3)},
        {"ID longer than the file", Header(2, 1, 1, std::string(200, 'i')).substr(0, 100)},
        {"colour map cut off the pixels", Header(2, 2, 2, "", 20).substr(0, 18 + 30) + four},
    };
    for (const Case& c : cases) {
        ovltest::WriteFile("bad.tga", c.bytes);
        EXPECT_FALSE(std::unique_ptr<ImageData>(ReadTGAImage("bad.tga"))) << c.name;
    }
}

TEST(TgaReader, RefusesOtherVariantsAndShortFiles)
{
    const std::vector<uint32_t> four(4, 0xFF112233);
    struct Case {
        const char* name;
        // The cuts sit one byte below what is needed: 17 of the 18 header bytes, and 15 of the 16
        // pixel bytes. A picture of 16384 x 16384 would take 1 GiB, while its file holds 16 bytes
        // of pixels.
        std::string bytes;
    } cases[] = {
        {"bottom-left origin", TgaBytes(2, 2, four, 32, 0x08)},
        {"no alpha bits", TgaBytes(2, 2, four, 32, 0x20)},
        {"24-bit", TgaBytes(2, 2, four, 24, 0x28)},
        {"16-bit", TgaBytes(2, 2, four, 16, 0x28)},
        {"header cut short", TgaBytes(2, 2, four).substr(0, 17)},
        {"pixels cut short", TgaBytes(2, 2, four).substr(0, 18 + 15)},
        {"header only", TgaBytes(2, 2, {})},
        {"width 0", TgaBytes(0, 2, {})},
        {"height 0", TgaBytes(2, 0, {})},
        // Refused from the header alone, before anything is allocated.
        {"wider than the size limit", TgaBytes(20000, 1, {})},
        {"large picture in a tiny file", TgaBytes(16384, 16384, four)},
        {"empty file", ""},
    };
    for (const Case& c : cases) {
        ovltest::WriteFile("bad.tga", c.bytes);
        EXPECT_FALSE(std::unique_ptr<ImageData>(ReadTGAImage("bad.tga"))) << c.name;
    }
    // No test writes this name, so the file cannot be opened.
    EXPECT_FALSE(ReadTGAImage("missing.tga"));
}
