#include "graphics/TgaFile.h"

#include "tests/graphics/ImageTestFiles.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace imagetest;

TEST(TgaReader, LoadsTopLeftThirtyTwoBitPictures)
{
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

TEST(TgaReader, RefusesOtherVariantsAndShortFiles)
{
    const std::vector<uint32_t> four(4, 0xFF112233);
    struct Case {
        const char* name;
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
    EXPECT_FALSE(ReadTGAImage("missing.tga"));
}
