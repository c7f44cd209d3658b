// Pictures written by another program, checked against PNG copies of the same pixels.
#include "graphics/GifFile.h"
#include "graphics/PngFile.h"
#include "graphics/TgaFile.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Builds the path from the source tree, where the fixtures are kept.
std::string Fixture(const std::string& name)
{
    return ovltest::SourcePath("tests/fixtures/graphics/" + name);
}

// Pixels with alpha 0 compare as 0: the GIF reader gives transparent black.
uint32_t Normalised(uint32_t p)
{
    // A PNG can keep a colour under alpha 0, so 0x00FF0000 becomes 0 here, while 0x01FF0000 stays
    // as it is.
    return (p >> 24) == 0 ? 0u : p;
}

} // namespace

TEST(ImageFixtures, ReadersAgreeWithThePngReferences)
{
    // The readers share one signature, so a row can name its reader directly and all rows go
    // through the same loop.
    struct Case {
        const char* name;
        ImageData* (*reader)(const std::string&);
        const char* file;
        const char* reference;
        bool normaliseTransparent;
    } cases[] = {
        // 256 colours, long enough that the encoder's table fills and is cleared.
        {"GIF, full tables", ReadGIFImage, "noise.gif", "noise-ref.png", false},
        {"interlaced GIF", ReadGIFImage, "noise-interlaced.gif", "noise-ref.png", false},
        {"GIF with a transparent colour", ReadGIFImage, "trans.gif", "trans-ref.png", true},
        {"top-left 32-bit TGA", ReadTGAImage, "trans.tga", "trans-ref.png", false},
        {"TGA with an image ID", ReadTGAImage, "trans-id.tga", "trans-ref.png", false},
        {"run-length TGA with an image ID", ReadTGAImage, "trans-rle.tga", "trans-ref.png", false},
    };
    for (const Case& c : cases) {
        // A reader hands over ownership of its result and gives null when it fails, which the
        // assertions below check before the pictures are used.
        std::unique_ptr<ImageData> image(c.reader(Fixture(c.file)));
        std::unique_ptr<ImageData> reference(ReadPNGImage(Fixture(c.reference)));
        ASSERT_TRUE(image) << c.name;
        ASSERT_TRUE(reference) << c.name;
        ASSERT_EQ(image->GetWidth(), reference->GetWidth()) << c.name;
        ASSERT_EQ(image->GetHeight(), reference->GetHeight()) << c.name;
        int transparent = 0, mismatches = 0;
        for (int i = 0; i < image->width * image->height; ++i) {
            // Only the reference is normalised, so the GIF reader itself has to deliver 0 for
            // transparent pixels.
            uint32_t want = c.normaliseTransparent ? Normalised(reference->bits[i]) : reference->bits[i];
            transparent += (want >> 24) == 0;
            // The counter rises for a differing pixel only, and the first three are printed. The
            // total is checked after the loop.
            if (image->bits[i] != want && ++mismatches <= 3)
                ADD_FAILURE() << c.name << ": pixel " << i << std::hex << " is " << image->bits[i] << ", want " << want;
        }
        EXPECT_EQ(mismatches, 0) << c.name;
        if (c.normaliseTransparent) {
            // Without a transparent pixel in the reference, the row would pass without testing
            // transparency.
            EXPECT_GT(transparent, 0) << c.name << ": the fixture has transparent pixels";
        }
    }
}

TEST(ImageFixtures, BottomUpTgaIsRefused)
{
    // Refusal means a null result, so there is no picture to release.
    EXPECT_FALSE(ReadTGAImage(Fixture("trans-bottom-up.tga")));
}
