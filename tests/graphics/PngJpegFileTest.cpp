/*
 * Checks the PNG and JPEG readers and writers by comparing decoded pixels, as 32-bit ARGB values
 * in row order, with known ones. Fixture files test reading alone, while the round trips and
 * broken inputs go through files written under relative names as the tests run. A reader hands
 * back a raw pointer that the tests take over in a unique_ptr, and null is its sign of refusal.
 * PNG results must match exactly, while JPEG colours get a tolerance because the coding is lossy.
 */
#include "graphics/JpegFile.h"
#include "graphics/PngFile.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

std::string Fixture(const std::string& name)
{
    return ovltest::SourcePath("tests/fixtures/graphics/" + name);
}

// The pixels stay as AllocateImageBits leaves them, so a test that compares pixels must fill them
// first. Tests that need just a size, or a refused write, use the image as it is.
std::unique_ptr<ImageData> MakeImage(int width, int height)
{
    auto image = std::make_unique<ImageData>();
    image->bits = AllocateImageBits(width, height);
    image->width = width;
    image->height = height;
    return image;
}

// Shift 24 picks alpha, 16 red, 8 green and 0 blue: Channel(0x40102030, 16) gives 0x10, or 16. The
// int result lets two channels be subtracted without unsigned wrap.
int Channel(uint32_t pixel, int shift)
{
    return static_cast<int>((pixel >> shift) & 0xFF);
}

} // namespace

TEST(PngReader, ExpandsEveryLayoutToStraightArgb)
{
    // Straight means that colour is not multiplied by alpha: 0x8000FF00 keeps green at 255 under
    // half alpha, where premultiplied it would be near 0x80008000, and 0x00FF0000 keeps its red
    // although it is fully transparent. Grey of 4 bits is scaled by 17, so 5 becomes 85 (0x55) and
    // 15 becomes 255.
    struct Case {
        const char* name;
        const char* file;
        int width, height;
        std::vector<uint32_t> pixels;
    } cases[] = {
        {"palette with a transparency chunk", "palette-trns.png", 4, 2,
         {0x00FF0000, 0x8000FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF0000FF, 0x8000FF00, 0x00FF0000}},
        {"RGB without alpha", "rgb.png", 3, 2,
         {0xFF0A141E, 0xFF28323C, 0xFF46505A, 0xFF646E78, 0xFF828C96, 0xFFA0AAB4}},
        {"4-bit grey", "grey4.png", 4, 1, {0xFF000000, 0xFF555555, 0xFFAAAAAA, 0xFFFFFFFF}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<ImageData> image(ReadPNGImage(Fixture(c.file)));
        ASSERT_TRUE(image) << c.name;
        EXPECT_EQ(image->GetWidth(), c.width) << c.name;
        EXPECT_EQ(image->GetHeight(), c.height) << c.name;
        EXPECT_EQ(std::vector<uint32_t>(image->bits, image->bits + c.width * c.height), c.pixels) << c.name;
    }
}

TEST(PngReader, SixteenBitChannelsAreReducedToEightBits)
{
    // r = 40x, g = 60y, b = 200, a = 255 - 30x, stored as 16-bit values.
    std::unique_ptr<ImageData> image(ReadPNGImage(Fixture("rgba16.png")));
    ASSERT_TRUE(image);
    // The size checks stop the test on a mismatch, since the loops index with a fixed row length
    // of 5.
    ASSERT_EQ(image->GetWidth(), 5);
    ASSERT_EQ(image->GetHeight(), 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            // For x = 2, y = 1 the channels are 195, 80, 60 and 200, which gives 0xC3503CC8. The
            // largest x and y keep the terms within a byte, so no channel spills into its
            // neighbour.
            uint32_t expected = uint32_t(255 - 30 * x) << 24 | uint32_t(40 * x) << 16 | uint32_t(60 * y) << 8 | 200;
            EXPECT_EQ(image->bits[y * 5 + x], expected) << x << "," << y;
        }
}

TEST(PngReader, SixteenBitChannelsAreRoundedNotCut)
{
    // Channels whose low byte rounds up: 0x00C0, 0x12F0, 0x20F0, 0xFFFF and 0xFFFF, 0, 0x3CF0, 0x40F0.
    std::unique_ptr<ImageData> image(ReadPNGImage(Fixture("rgba16-round.png")));
    ASSERT_TRUE(image);
    ASSERT_EQ(image->GetWidth(), 2);
    // Scaling 16 bits to 8 divides by 257: 0x12F0 is 4848, 4848 / 257 is about 18.9, and so red,
    // green and blue become 0x01, 0x13 and 0x21. Dropping the low bytes would give 0xFF001220
    // instead. In the next pixel 0xFFFF must stay 0xFF and not round past it.
    EXPECT_EQ(image->bits[0], 0xFF011321u);
    EXPECT_EQ(image->bits[1], 0x41FF003Du);
}

TEST(PngReader, InterlacedRowsLandInPlace)
{
    // r = 25x, g = 25y, b = x + 10y, opaque, Adam7 interlaced.
    std::unique_ptr<ImageData> image(ReadPNGImage(Fixture("interlaced.png")));
    ASSERT_TRUE(image);
    ASSERT_EQ(image->GetWidth(), 9);
    ASSERT_EQ(image->GetHeight(), 9);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) {
            // Blue is different for each of the 81 pixels, so a pixel put in the wrong place by
            // one of the passes shows. At x = 8, y = 8 the value is 0xFFC8C858; a size of 9 goes
            // one past the 8 x 8 interlace pattern, so the passes also have to start a second
            // tile.
            uint32_t expected = 0xFF000000u | uint32_t(25 * x) << 16 | uint32_t(25 * y) << 8 | uint32_t(x + 10 * y);
            EXPECT_EQ(image->bits[y * 9 + x], expected) << x << "," << y;
        }
}

TEST(PngReader, RefusesTruncatedDamagedAndOversizedFiles)
{
    // The write must succeed at this width, because the refusal under test is the reader's.
    auto big = MakeImage(16385, 1);
    ASSERT_TRUE(WritePNGImage("wide.png", big.get()));
    auto noisy = MakeImage(64, 64);
    // Noise hardly compresses, so the file stays large and its middle falls in pixel data. The
    // multiplication carries rand's bits into the upper bytes, as rand may return no more than 15
    // bits.
    for (int i = 0; i < 64 * 64; ++i)
        noisy->bits[i] = static_cast<uint32_t>(std::rand()) * 2654435761u;
    ASSERT_TRUE(WritePNGImage("noisy.png", noisy.get()));
    std::string whole = ovltest::ReadFile("noisy.png");
    std::string damaged = whole;
    damaged[40] ^= 0x55; // inside the image data: the chunk's check fails

    // The end chunk is 12 bytes (length, type and checksum, with no data), so the second cut
    // leaves the pixel data whole and the file must still be refused. Keeping 20 bytes leaves the
    // 8-byte signature, the 8 bytes that open the header chunk, and the width without the height.
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"cut in the middle of the pixel data", whole.substr(0, whole.size() / 2)},
        {"cut before the end chunk", whole.substr(0, whole.size() - 12)},
        {"cut inside the header", whole.substr(0, 20)},
        {"damaged pixel data", damaged},
        {"not a PNG", "GIF89a and more bytes"},
        {"empty", ""},
        {"wider than the size limit", ovltest::ReadFile("wide.png")},
    };
    for (const Case& c : cases) {
        ovltest::WriteFile("bad.png", c.bytes);
        // The unique_ptr frees the image if a reader accepts a bad file, so a failing case does
        // not leak.
        EXPECT_FALSE(std::unique_ptr<ImageData>(ReadPNGImage("bad.png"))) << c.name;
    }
    EXPECT_FALSE(ReadPNGImage("missing.png"));
}

TEST(PngWriter, RoundTripKeepsEveryPixelAndAlpha)
{
    auto image = MakeImage(7, 5);
    // The multiplier steps the four channels at different rates, and the second term doubles the
    // step of alpha, which wraps at 256. Pixel 34 is 0xEEAA6622 + 0xEE000000 = 0xDCAA6622. Many
    // pixels have colour above their alpha, which a trip through premultiplied values could not
    // preserve.
    for (int i = 0; i < 35; ++i)
        image->bits[i] = static_cast<uint32_t>(i) * 0x07050301u + (uint32_t(i * 7) << 24);
    ASSERT_TRUE(WritePNGImage("round.png", image.get()));
    std::unique_ptr<ImageData> back(ReadPNGImage("round.png"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetWidth(), 7);
    EXPECT_EQ(back->GetHeight(), 5);
    EXPECT_EQ(std::vector<uint32_t>(back->bits, back->bits + 35), std::vector<uint32_t>(image->bits, image->bits + 35));
}

TEST(ImageWriters, RefuseWhatTheyCannotWrite)
{
    auto image = MakeImage(2, 2);
    // Given neither a size nor pixels here, which the writers must refuse just as they refuse
    // null.
    ImageData empty;
    EXPECT_FALSE(WritePNGImage("no/such/folder/a.png", image.get()));
    EXPECT_FALSE(WriteJPEGImage("no/such/folder/a.jpg", image.get()));
    EXPECT_FALSE(WritePNGImage("empty.png", &empty));
    EXPECT_FALSE(WriteJPEGImage("empty.jpg", &empty));
    EXPECT_FALSE(WritePNGImage("null.png", nullptr));
    EXPECT_FALSE(WriteJPEGImage("null.jpg", nullptr));
}

TEST(JpegReader, GreyAndColourFilesGiveOpaquePixels)
{
    std::unique_ptr<ImageData> grey(ReadJPEGImage(Fixture("grey.jpg")));
    ASSERT_TRUE(grey);
    ASSERT_EQ(grey->GetWidth(), 16);
    ASSERT_EQ(grey->GetHeight(), 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            uint32_t p = grey->bits[y * 16 + x];
            EXPECT_EQ(p >> 24, 0xFFu);
            // A grey file has one component, so red, green and blue must be exactly equal even
            // though the level itself is approximate.
            EXPECT_EQ(Channel(p, 16), Channel(p, 0));
            EXPECT_EQ(Channel(p, 8), Channel(p, 0));
            EXPECT_NEAR(Channel(p, 0), x < 8 ? 60 : 200, 12) << x << "," << y;
        }

    // Quadrants (200, 30, 30), (30, 200, 30), (30, 30, 200), (220, 220, 220); probe away
    // from the edges, where the lossy coding blurs.
    std::unique_ptr<ImageData> colour(ReadJPEGImage(Fixture("colour.jpg")));
    ASSERT_TRUE(colour);
    struct Probe {
        int x, y, r, g, b;
    } probes[] = {{3, 3, 200, 30, 30}, {12, 3, 30, 200, 30}, {3, 12, 30, 30, 200}, {12, 12, 220, 220, 220}};
    for (const Probe& p : probes) {
        uint32_t px = colour->bits[p.y * 16 + p.x];
        EXPECT_EQ(px >> 24, 0xFFu);
        EXPECT_NEAR(Channel(px, 16), p.r, 12) << p.x << "," << p.y;
        EXPECT_NEAR(Channel(px, 8), p.g, 12) << p.x << "," << p.y;
        EXPECT_NEAR(Channel(px, 0), p.b, 12) << p.x << "," << p.y;
    }
}

TEST(JpegReader, FileMissingItsEndStillLoads)
{
    std::string whole = ovltest::ReadFile(Fixture("colour.jpg"));
    size_t scan = whole.find("\xFF\xDA");
    ASSERT_NE(scan, std::string::npos);
    // keep is the number of bytes left in the file. The end code is two bytes, so the first case
    // loses no pixel data. The second keeps the headers and half of what follows: a scan starting
    // at 600 in a 1000-byte file would keep 800.
    struct Case {
        const char* name;
        size_t keep;
        bool allData;
    } cases[] = {
        {"end-of-image code missing", whole.size() - 2, true},
        {"cut in the middle of the scan", scan + (whole.size() - scan) / 2, false},
    };
    for (const Case& c : cases) {
        ovltest::WriteFile("cut.jpg", whole.substr(0, c.keep));
        std::unique_ptr<ImageData> image(ReadJPEGImage("cut.jpg"));
        ASSERT_TRUE(image) << c.name;
        EXPECT_EQ(image->GetWidth(), 16) << c.name;
        EXPECT_EQ(image->GetHeight(), 16) << c.name;
        EXPECT_EQ(image->bits[0] >> 24, 0xFFu) << c.name;
        // When half the scan is gone, just the size and an opaque first pixel are required. With
        // all the data there, the pixel at (3, 3) must still show the red quadrant's 200.
        if (c.allData) {
            EXPECT_NEAR(Channel(image->bits[3 * 16 + 3], 16), 200, 12) << c.name;
        }
    }
}

TEST(JpegReader, RefusesCmykEmptyAndBrokenFiles)
{
    std::string whole = ovltest::ReadFile(Fixture("colour.jpg"));
    // The CMYK entry is a whole file refused for its colour model; the others fail for what is
    // missing or wrong in their bytes.
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"not a JPEG", "\x89PNG\r\n\x1a\n and more"},
        {"cut inside the headers", whole.substr(0, 100)},
        {"CMYK", ovltest::ReadFile(Fixture("cmyk.jpg"))},
    };
    for (const Case& c : cases) {
        ovltest::WriteFile("bad.jpg", c.bytes);
        EXPECT_FALSE(std::unique_ptr<ImageData>(ReadJPEGImage("bad.jpg"))) << c.name;
    }
    EXPECT_FALSE(ReadJPEGImage("missing.jpg"));
}

TEST(JpegWriter, RoundTripDropsAlpha)
{
    auto image = MakeImage(16, 16);
    // The right half has zero alpha and still must come back as C0B0A0, so the writer has to drop
    // alpha without multiplying the colours by it or blending.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            image->bits[y * 16 + x] = (x < 8 ? 0x40102030u : 0x00C0B0A0u);
    ASSERT_TRUE(WriteJPEGImage("round.jpg", image.get()));
    std::unique_ptr<ImageData> back(ReadJPEGImage("round.jpg"));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->GetWidth(), 16);
    ASSERT_EQ(back->GetHeight(), 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            uint32_t in = image->bits[y * 16 + x], out = back->bits[y * 16 + x];
            EXPECT_EQ(out >> 24, 0xFFu);
            for (int shift : {16, 8, 0})
                EXPECT_NEAR(Channel(out, shift), Channel(in, shift), 16) << x << "," << y;
        }
}
