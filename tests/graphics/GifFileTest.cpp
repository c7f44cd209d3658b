/*
 * Feeds GIF files built in memory to the reader and compares size and pixels of the resulting
 * picture. Helpers put together header, extensions, image block and LZW code stream; ReadGif
 * writes the bytes to disk and reads them back by name, so the real file path is exercised. Damage
 * in the structure before the code stream must give no image, while a stream that breaks off or
 * goes wrong must still give one, with the undecoded pixels left at 0. The sub-block reader is
 * also tested by itself.
 */
#include "graphics/GifFile.h"

#include "framework/PakFile.h"
#include "tests/graphics/ImageTestFiles.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace imagetest;

namespace {

// Written as 0xRRGGBB without alpha. Tables in the tests list them in this order, so index 0 is
// red, 1 green, 2 blue and 3 white.
const uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

// The caller owns the picture; the pointer is null when the reader refuses the file. Every call
// overwrites the same test file.
std::unique_ptr<ImageData> ReadGif(const std::string& bytes)
{
    ovltest::WriteFile("test.gif", bytes);
    return std::unique_ptr<ImageData>(ReadGIFImage("test.gif"));
}

std::vector<uint32_t> Pixels(const ImageData& image)
{
    return std::vector<uint32_t>(image.bits, image.bits + size_t(image.width) * image.height);
}

// A 16-entry table whose entry i is 0x0101 * i + 0x10: every index has its own colour.
std::vector<uint32_t> Ramp16()
{
    std::vector<uint32_t> colors;
    // Entry 3, for example, is 0x0303 + 0x10 = 0x0313.
    for (uint32_t i = 0; i < 16; ++i)
        colors.push_back(0x10 + 0x0101 * i);
    return colors;
}

// A decoded colour has alpha 255, so even black differs from a transparent or undecoded pixel,
// which is 0.
uint32_t Opaque(uint32_t rgb)
{
    return 0xFF000000u | rgb;
}

} // namespace

TEST(GifReader, DecodesPictures)
{
    const std::vector<uint32_t> global = {kRed, kGreen, kBlue, kWhite};
    // With code size 2, codes 0 to 3 are colour indices, 4 clears the table, 5 ends the stream and
    // 6 is the first free entry. The first code after a clear adds no entry, so after 4 and 1 the
    // next free code is 6: a 6 is still valid there and a 7 is not. In the last case 13 bytes keep
    // the descriptor (10), the code size, a block length and one data byte; its 8 bits hold two
    // 3-bit codes, a clear and one white pixel.
    struct Case {
        const char* name;
        std::string bytes;
        int width, height;
        std::vector<uint32_t> pixels;
    } cases[] = {
        {"global table, stream opened by a clear code",
         GifHeader(global) + GifImage(2, 2, 2, LzwCodes(2).Codes({4, 0, 1, 2, 3, 5}).Bytes()) + ";", 2, 2,
         {Opaque(kRed), Opaque(kGreen), Opaque(kBlue), Opaque(kWhite)}},
        {"first code not a clear code",
         GifHeader(global, "GIF87a") + GifImage(4, 1, 2, LzwCodes(2).Codes({3, 2, 1, 0, 5}).Bytes()) + ";", 4, 1,
         {Opaque(kWhite), Opaque(kBlue), Opaque(kGreen), Opaque(kRed)}},
        {"code equal to the next free code repeats the last string and its first byte",
         GifHeader(global) + GifImage(3, 1, 2, LzwCodes(2).Codes({4, 1, 6, 5}).Bytes()), 3, 1,
         {Opaque(kGreen), Opaque(kGreen), Opaque(kGreen)}},
        {"table strings expand in order",
         GifHeader(global) + GifImage(6, 1, 2, LzwCodes(2).Codes({4, 1, 2, 6, 7, 5}).Bytes()), 6, 1,
         // 6 = "1 2", 7 = "2 1"
         {Opaque(kGreen), Opaque(kBlue), Opaque(kGreen), Opaque(kBlue), Opaque(kBlue), Opaque(kGreen)}},
        {"local table replaces the global one",
         GifHeader(global) + GifImage(2, 1, 2, LzwCodes(2).Codes({4, 0, 1, 5}).Bytes(), false, {0x123456, 0x654321}),
         2, 1, {Opaque(0x123456), Opaque(0x654321)}},
        {"transparent index after skipped application and comment extensions",
         GifHeader(global) + "\x21\xFF" + SubBlocks("NETSCAPE2.0") + "\x21\xFE" + SubBlocks("a comment") +
             GraphicControl(true, 1) + GifImage(3, 1, 2, LzwCodes(2).Codes({4, 0, 1, 2, 5}).Bytes()),
         3, 1, {Opaque(kRed), 0, Opaque(kBlue)}},
        {"graphic control without its transparency bit",
         GifHeader(global) + GraphicControl(false, 1) + GifImage(2, 1, 2, LzwCodes(2).Codes({4, 0, 1, 5}).Bytes()), 2,
         1, {Opaque(kRed), Opaque(kGreen)}},
        {"the last graphic control before the image wins",
         GifHeader(global) + GraphicControl(true, 0) + GraphicControl(true, 1) +
             GifImage(2, 1, 2, LzwCodes(2).Codes({4, 0, 1, 5}).Bytes()),
         2, 1, {Opaque(kRed), 0}},
        {"only the first image of an animation",
         GifHeader(global) + GifImage(2, 1, 2, LzwCodes(2).Codes({4, 0, 0, 5}).Bytes()) +
             GifImage(2, 1, 2, LzwCodes(2).Codes({4, 3, 3, 5}).Bytes()) + ";",
         2, 1, {Opaque(kRed), Opaque(kRed)}},
        {"stray bytes before the image are ignored",
         GifHeader(global) + "\x01\x02" + GifImage(1, 1, 2, LzwCodes(2).Codes({4, 2, 5}).Bytes()), 1, 1,
         {Opaque(kBlue)}},
        {"indices beyond a two-entry table give transparent black",
         GifHeader({kRed, kGreen}) + GifImage(4, 1, 2, LzwCodes(2).Codes({4, 0, 1, 2, 3, 5}).Bytes()), 4, 1,
         {Opaque(kRed), Opaque(kGreen), 0, 0}},
        {"no colour table at all",
         GifHeader({}) + GifImage(2, 1, 2, LzwCodes(2).Codes({4, 0, 3, 5}).Bytes()), 2, 1, {0, 0}},
        {"end code inside the picture leaves the rest transparent",
         GifHeader(global) + GifImage(2, 2, 2, LzwCodes(2).Codes({4, 1, 2, 5, 3}).Bytes()), 2, 2,
         {Opaque(kGreen), Opaque(kBlue), 0, 0}},
        {"code beyond the next free code ends decoding",
         GifHeader(global) + GifImage(3, 1, 2, LzwCodes(2).Codes({4, 1, 7, 2}).Bytes()), 3, 1, {Opaque(kGreen), 0, 0}},
        {"file ending inside the code stream keeps what decoded",
         GifHeader(global) + GifImage(4, 1, 2, LzwCodes(2).Codes({4, 3, 3, 3, 3}).Bytes()).substr(0, 13), 4, 1,
         {Opaque(kWhite), 0, 0, 0}},
    };
    for (const Case& c : cases) {
        auto image = ReadGif(c.bytes);
        // Broken streams are in the table too: they must return a picture, not null.
        ASSERT_TRUE(image) << c.name;
        EXPECT_EQ(image->GetWidth(), c.width) << c.name;
        EXPECT_EQ(image->GetHeight(), c.height) << c.name;
        EXPECT_EQ(Pixels(*image), c.pixels) << c.name;
    }
}

TEST(GifReader, InterlacedRowsLandInPlace)
{
    // Row r of the stream carries colour index r; expected: the stream row each picture row
    // got. Pictures of 2 to 4 rows skip passes that have no rows.
    struct Case {
        int height;
        // Interlaced rows come in four passes: every 8th from 0, every 8th from 4, every 4th from
        // 2, every 2nd from 1. For height 9 the stream brings rows 0, 8, 4, 2, 6, 1, 3, 5, 7, so
        // picture row 8 holds stream row 1 and picture row 1 holds stream row 5.
        std::vector<int> streamRowOfPictureRow;
    } cases[] = {
        {1, {0}},
        {2, {0, 1}},
        {3, {0, 2, 1}},
        {4, {0, 2, 1, 3}},
        {5, {0, 3, 2, 4, 1}},
        {9, {0, 5, 3, 6, 2, 7, 4, 8, 1}},
        {16, {0, 8, 4, 9, 2, 10, 5, 11, 1, 12, 6, 13, 3, 14, 7, 15}},
    };
    for (const Case& c : cases) {
        // Code size 4 gives the indices 0 to 15, enough for a colour of its own in each row of the
        // tallest picture. The pictures are one pixel wide, so one code is one row.
        LzwCodes codes(4);
        codes.Code(codes.Clear());
        for (int r = 0; r < c.height; ++r)
            codes.Code(r);
        codes.Code(codes.End());
        auto image = ReadGif(GifHeader(Ramp16()) + GifImage(1, c.height, 4, codes.Bytes(), true) + ";");
        ASSERT_TRUE(image) << "height " << c.height;
        for (int y = 0; y < c.height; ++y)
            EXPECT_EQ(image->bits[y], Opaque(Ramp16()[c.streamRowOfPictureRow[y]])) << "height " << c.height << " row " << y;
    }
}

TEST(GifReader, FullTableGoesOnDecodingUntilAClearCode)
{
    // 4090 codes after the first fill entries 6 to 4095. A full table without a clear code
    // (a deferred clear) keeps decoding with 12-bit codes and adds nothing, until the clear.
    const int width = 4200;
    // The picture is wider than the 4099 pixels that the stream yields, so the end of the decoded
    // part can be checked as well.
    LzwCodes codes(2);
    codes.Code(codes.Clear());
    for (int i = 0; i < 4091; ++i)
        codes.Code(1);
    // A reader that moved on to 13-bit codes, or stored entries past 4095, would go wrong from
    // here on.
    codes.Code(2).Code(2); // literals with the table full
    codes.Code(6);         // a table entry still means what it meant: green, green
    // The clear also sets the code width back to 3 bits and frees entry 6 for a new meaning.
    codes.Code(codes.Clear());
    codes.Code(0).Code(0).Code(6); // entry 6 is new after the clear: red, red
    codes.Code(codes.End());
    auto image = ReadGif(GifHeader({kRed, kGreen, kBlue, kWhite}) + GifImage(width, 1, 2, codes.Bytes()));
    ASSERT_TRUE(image);
    // ASSERT stops at the first wrong pixel instead of printing thousands of failures.
    for (int x = 0; x < 4091; ++x)
        ASSERT_EQ(image->bits[x], Opaque(kGreen)) << x;
    // Two literals, entry 6 in its old meaning, two literals after the clear, then entry 6 in its
    // new one: 2 + 2 + 2 + 2 pixels.
    const std::vector<uint32_t> tail = {Opaque(kBlue),  Opaque(kBlue), Opaque(kGreen), Opaque(kGreen),
                                        Opaque(kRed),   Opaque(kRed),  Opaque(kRed),   Opaque(kRed)};
    for (size_t i = 0; i < tail.size(); ++i)
        EXPECT_EQ(image->bits[4091 + i], tail[i]) << 4091 + i;
    for (int x = 4091 + static_cast<int>(tail.size()); x < width; ++x)
        ASSERT_EQ(image->bits[x], 0u) << x;
}

TEST(GifReader, CraftedCodeStreamsCannotOverrunTheDecoder)
{
    // Without a previous string a table code would chain through unset entries; here it
    // would make entry 6 its own prefix and loop until the stack overflows.
    struct Case {
        const char* name;
        // In the second row the 0 before the clear code does not count as a previous string: the
        // clear forgets it, so the 6 ends decoding with one red pixel.
        std::vector<int> codes;
        std::vector<uint32_t> pixels;
    } cases[] = {
        {"table code right after the start", {6, 6, 7, 8}, {0, 0, 0, 0}},
        {"table code right after a clear code", {0, 4, 6, 6, 7, 8}, {Opaque(kRed), 0, 0, 0}},
        {"end code as the first code", {5, 0, 0}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        LzwCodes codes(2);
        for (int code : c.codes)
            codes.Code(code);
        auto image = ReadGif(GifHeader({kRed, kGreen, kBlue, kWhite}) + GifImage(4, 1, 2, codes.Bytes()));
        // The file structure is sound, so a picture is still returned; decoding just stops early.
        ASSERT_TRUE(image) << c.name;
        EXPECT_EQ(Pixels(*image), c.pixels) << c.name;
    }
}

TEST(GifReader, RefusesBadFiles)
{
    const std::vector<uint32_t> global = {kRed, kGreen, kBlue, kWhite};
    // A valid stream for a single red pixel. Most cases use it, so that the named damage is what
    // gets the file refused.
    const std::string stream = LzwCodes(2).Codes({4, 0, 5}).Bytes();
    // The cuts follow the layout. The header has 6 signature bytes, 7 of screen descriptor and 12
    // of colour table, so 9 bytes end inside the descriptor and 16 inside the table. An image
    // block has 10 descriptor bytes, then the local table if there is one, then the code size: 6
    // bytes end in the descriptor, 12 in the local table, and 10 just before the code size. A
    // width of 40000 fits the unsigned 16-bit field but would be negative as a signed one.
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty file", ""},
        {"not a GIF", "PNG89a" + GifHeader(global).substr(6) + GifImage(1, 1, 2, stream)},
        {"version not 87 or 89", "GIF88a" + GifHeader(global).substr(6) + GifImage(1, 1, 2, stream)},
        {"screen descriptor cut short", GifHeader(global).substr(0, 9)},
        {"global table cut short", GifHeader(global).substr(0, 16)},
        {"trailer before any image", GifHeader(global) + ";" + GifImage(1, 1, 2, stream)},
        {"end of file before any image", GifHeader(global) + GraphicControl(true, 0)},
        {"image descriptor cut short", GifHeader(global) + GifImage(1, 1, 2, stream).substr(0, 6)},
        {"local table cut short", GifHeader(global) + GifImage(1, 1, 2, stream, false, {kRed, kBlue}).substr(0, 12)},
        {"width 0", GifHeader(global) + GifImage(0, 1, 2, stream)},
        {"height 0", GifHeader(global) + GifImage(1, 0, 2, stream)},
        {"width above 32767", GifHeader(global) + GifImage(40000, 1, 2, stream)},
        {"width above the size limit", GifHeader(global) + GifImage(16385, 1, 2, stream)},
        {"code size 1", GifHeader(global) + GifImage(1, 1, 1, LzwCodes(1).Codes({2, 0, 3}).Bytes())},
        {"code size 12", GifHeader(global) + GifImage(1, 1, 12, stream)},
        {"code size 0", GifHeader(global) + GifImage(1, 1, 0, stream)},
        {"no code size byte", GifHeader(global) + GifImage(1, 1, 2, stream).substr(0, 10)},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(ReadGif(c.bytes)) << c.name;
    // A file that cannot be opened gives null, just like a malformed one.
    EXPECT_FALSE(ReadGIFImage("missing.gif"));
}

TEST(GifReader, AcceptsTheWidestCodeSize)
{
    // With code size 11 the clear code is 2048 and the end code 2049, so codes start at 12 bits,
    // the longest GIF allows. Code size 12 would need a clear code of 4096, which no longer fits.
    LzwCodes codes(11);
    codes.Codes({2048, 3, 2049});
    auto image = ReadGif(GifHeader({kRed, kGreen, kBlue, kWhite}) + GifImage(1, 1, 11, codes.Bytes()));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->bits[0], Opaque(kWhite));
}

TEST(GifReader, SubBlocks)
{
    struct Case {
        const char* name;
        // The length byte is a separate string because a hex escape takes in every hex digit after
        // it, and a, b and c are hex digits. The terminator needs the constructor with a length,
        // or its zero byte would be lost and the case would equal the empty file.
        std::string bytes;
        // The count of bytes actually read, not the length announced: a block that declares 5 but
        // holds 2 gives 2.
        int result;
        std::string data;
    } cases[] = {
        {"whole block", std::string("\x03") + "abc", 3, "abc"},
        {"terminator", std::string("\x00", 1), 0, ""},
        {"end of file", "", 0, ""},
        {"file ends inside the block", std::string("\x05") + "ab", 2, "ab"},
    };
    for (const Case& c : cases) {
        ovltest::WriteFile("blocks.bin", c.bytes);
        PakFile* file = PakFOpen("blocks.bin", "rb");
        ASSERT_TRUE(file);
        // A length byte is at most 255, so the longest block fits.
        unsigned char buffer[256] = {};
        EXPECT_EQ(ReadGifSubBlock(file, buffer), c.result) << c.name;
        // Compares as many bytes as the case expects; for the two empty cases the returned count
        // is the whole test.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), c.data.size()), c.data) << c.name;
        PakFClose(file);
    }
}
