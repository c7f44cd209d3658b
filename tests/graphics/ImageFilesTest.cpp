/*
 * Checks how LoadImageData turns a path into pixels: which reader it picks, how a companion file
 * supplies alpha, and whether an archive or the disk provides the bytes. The helpers write tiny
 * one-colour pictures, and FirstPixel reduces a load to a single value, so giving the files
 * different colours tells which one was read. The tests therefore write their files first and load
 * afterwards. The archive test also compares whole pictures, read once through the archive and
 * once from the fixture folder.
 */
#include "graphics/ImageFiles.h"

#include "framework/PakInterface.h"
#include "graphics/PngFile.h"
#include "tests/framework/PakTestArchive.h"
#include "tests/graphics/ImageTestFiles.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace imagetest;

namespace {

// A one-colour TGA of the given size.
void WriteTga(const std::string& path, uint32_t pixel, int width = 2, int height = 2)
{
    // The single pixel value is repeated over the whole picture, so checking the first pixel is
    // enough to recognise the file.
    ASSERT_TRUE(ovltest::WriteFile(path, TgaBytes(width, height, std::vector<uint32_t>(width * height, pixel))));
}

// Writes a one-colour PNG, going through the program's own writer rather than bytes built by the
// test.
void WritePng(const std::string& path, uint32_t pixel, int width = 2, int height = 2)
{
    ImageData image;
    image.bits = AllocateImageBits(width, height);
    image.width = width;
    image.height = height;
    for (int i = 0; i < width * height; ++i)
        image.bits[i] = pixel;
    // This empty file has to come first, because the picture is then written over it in a folder
    // that exists.
    ovltest::WriteFile(path, ""); // makes the folder
    ASSERT_TRUE(WritePNGImage(path, &image));
}

// A one-colour GIF; the colour is opaque.
void WriteGif(const std::string& path, uint32_t rgb, int width = 2, int height = 2)
{
    // The code size of 2 must match the one given to GifImage below. The stream is a clear code,
    // one index per pixel and an end code; index 0 is rgb, the first palette entry.
    LzwCodes codes(2);
    codes.Code(codes.Clear());
    for (int i = 0; i < width * height; ++i)
        codes.Code(0);
    codes.Code(codes.End());
    // The semicolon is the trailer byte that ends a GIF.
    ASSERT_TRUE(ovltest::WriteFile(path, GifHeader({rgb, 0}) + GifImage(width, height, 2, codes.Bytes()) + ";"));
}

// The first pixel of what LoadImageData gives, or 1 for no picture.
uint32_t FirstPixel(const std::string& path, bool withAlpha)
{
    // The caller owns the picture that LoadImageData returns, so it is released here after one
    // pixel has been read.
    std::unique_ptr<ImageData> image(LoadImageData(path, withAlpha));
    // The value 1 cannot be mistaken for a loaded picture in these tests, since their expected
    // pixels all have a non-zero alpha.
    return image ? image->bits[0] : 1u;
}

} // namespace

TEST(ImageDispatch, PicksTheReaderByExtensionOrInTheFixedOrder)
{
    // The low byte numbers the files, so the pixel that comes back names its source. GIF colours
    // are given without alpha and read back opaque: 0x000004 becomes 0xFF000004.
    WritePng("images/both.png", 0xFF000001);
    WriteGif("images/both.gif", 0x000002);
    WriteTga("images/both.tga", 0xFF000003);
    WriteGif("images/gifonly.gif", 0x000004);
    WriteTga("images/tgaonly.tga", 0xFF000005);
    WritePng("images/Title.png", 0xFF000006);
    WriteTga("data.old/logo.tga", 0xFF000007);
    WriteTga("images/a.b.tga", 0xFF000008);
    WriteGif("images/lie.png", 0x000009); // a GIF behind a PNG name

    struct Case {
        const char* name;
        const char* path;
        uint32_t firstPixel; // 1: no picture
    } cases[] = {
        {"no extension: PNG before GIF and TGA", "images/both", 0xFF000001},
        {"no extension: GIF before TGA", "images/gifonly", 0xFF000004},
        {"no extension: TGA when it is the only one", "images/tgaonly", 0xFF000005},
        {"explicit extension tries only that format", "images/both.tga", 0xFF000003},
        {"extension in capitals tries the lower-case name", "images/Title.PNG", 0xFF000006},
        {"a dot before the last separator is no extension", "data.old/logo", 0xFF000007},
        {"a dot in the name starts an extension", "images/a.b", 1},
        {"only the last dot counts", "images/a.b.tga", 0xFF000008},
        {"an extension outside the list tries nothing", "images/both.jpeg", 1},
        {"another unknown extension", "images/both.bmp", 1},
        {"the extension decides the reader, not the bytes", "images/lie.png", 1},
        {"nothing there", "images/none", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FirstPixel(c.path, false), c.firstPixel) << c.name;
}

TEST(ImageDispatch, AlphaCompanionFiles)
{
    // Colour picture and grey mask of the same size: the mask's blue channel becomes alpha.
    WriteTga("images/button.tga", 0xFF102030);
    // The mask's blue byte 0x80 replaces the picture's alpha: 0xFF102030 becomes 0x80102030.
    WriteGif("images/_button.gif", 0x808080);
    // Only the second companion form exists.
    WriteTga("images/second.tga", 0xFF405060);
    // Only blue is set, so an alpha of 0x44 cannot have come from another channel.
    WriteTga("images/second_.tga", 0xFF000044);
    // A companion of another size is ignored.
    WriteTga("images/odd.tga", 0xFF102030);
    WriteTga("images/_odd.tga", 0xFF000011, 3, 2);
    // Only a mask: white carrying the mask as alpha.
    WritePng("images/_mask.png", 0xFF2233AA);
    // Both separators: the name is what follows the last one.
    WriteTga("art/set/pic.tga", 0xFF111111);
    WriteTga("art/set/_pic.tga", 0xFF000077);

    // The lone mask 0xFF2233AA gives 0xAAFFFFFF: its blue byte moves to the alpha, and its own red
    // and green are dropped in favour of white.
    struct Case {
        const char* name;
        const char* path;
        bool withAlpha;
        uint32_t firstPixel;
    } cases[] = {
        {"grey companion gives the alpha", "images/button", true, 0x80102030},
        {"no companion asked for", "images/button", false, 0xFF102030},
        {"second companion form", "images/second", true, 0x44405060},
        {"companion of another size", "images/odd", true, 0xFF102030},
        {"mask alone", "images/mask", true, 0xAAFFFFFF},
        {"mask alone is not loaded without alpha", "images/mask", false, 1},
        {"both separators", "art\\set/pic", true, 0x77111111},
        // With an extension the first form keeps it; the second (images/second.tga_) has an
        // extension outside the list.
        {"explicit extension: first form", "images/icon.gif", true, 0x80010203},
        {"explicit extension: second form finds nothing", "images/second.tga", true, 0xFF405060},
    };
    // Must be written before the loop below. With an explicit extension the underscore goes in
    // front of the name and the extension stays, giving images/_icon.gif.
    WriteGif("images/icon.gif", 0x010203);
    WriteGif("images/_icon.gif", 0x808080);
    for (const Case& c : cases)
        EXPECT_EQ(FirstPixel(c.path, c.withAlpha), c.firstPixel) << c.name;
}

TEST(ImageDispatch, ArchiveEntriesComeBeforeLooseFiles)
{
    // Returns the raw bytes of a fixture, so the archive holds exactly what the loose file holds.
    auto fixture = [](const std::string& name) {
        return ovltest::ReadFile(ovltest::SourcePath("tests/fixtures/graphics/" + name));
    };
    // Loose copies that differ from what the archive holds.
    WriteTga("images/inpak.tga", 0xFF0000AA);
    WriteTga("images/loose.tga", 0xFF0000BB);
    // Entry names use backslashes while the loads below use forward slashes, so the lookup has to
    // treat the two alike. The entry for inpak differs from its loose copy in colour and size.
    ASSERT_TRUE(paktest::WriteArchive("test.pak", {
                                                      {"images\\inpak.tga", TgaBytes(1, 1, {0xFF0000CC})},
                                                      {"pics\\colour.jpg", fixture("colour.jpg")},
                                                      {"pics\\rgb.png", fixture("rgb.png")},
                                                      {"pics\\trans.gif", fixture("trans.gif")},
                                                      {"pics\\trans.tga", fixture("trans.tga")},
                                                      {"pics\\Trans_.tga", fixture("trans.tga")},
                                                  }));
    // LoadImageData is not handed this object, so it reaches the archive through shared state.
    // Keep pak in scope until the last load is done.
    PakInterface pak;
    ASSERT_TRUE(pak.AddArchive("test.pak"));

    // 0xCC comes from the archive; 0xAA would mean that the loose copy was read first.
    EXPECT_EQ(FirstPixel("images/inpak", false), 0xFF0000CCu);
    EXPECT_EQ(FirstPixel("images/loose", false), 0xFF0000BBu) << "not in the archive: from the disk";

    // Every reader reads through the archive as it does from a file.
    struct Case {
        const char* archived;
        const char* loose;
    } cases[] = {
        {"pics/colour", "colour.jpg"},
        {"pics/rgb", "rgb.png"},
        {"pics/trans.gif", "trans.gif"},
        {"pics/trans.tga", "trans.tga"},
    };
    for (const Case& c : cases) {
        // The left side goes through the archive. The right side uses the full path in the source
        // tree, which is no archive entry, and so reads the disk.
        std::unique_ptr<ImageData> archived(LoadImageData(c.archived, false));
        std::unique_ptr<ImageData> loose(
            LoadImageData(ovltest::SourcePath("tests/fixtures/graphics/") + c.loose, false));
        // These stop the test on a null picture, since the lines after them follow both pointers.
        ASSERT_TRUE(archived) << c.archived;
        ASSERT_TRUE(loose) << c.loose;
        ASSERT_EQ(archived->width * archived->height, loose->width * loose->height) << c.archived;
        EXPECT_EQ(std::vector<uint32_t>(archived->bits, archived->bits + archived->width * archived->height),
                  std::vector<uint32_t>(loose->bits, loose->bits + loose->width * loose->height))
            << c.archived;
    }
    // The companion (pics/trans_.tga) matches its archive entry without regard to case.
    std::unique_ptr<ImageData> withMask(LoadImageData("pics/trans", true));
    // Trans_.tga was stored with the bytes of trans.tga, so loading trans.tga directly gives the
    // pixels that served as the mask. The colours of withMask come from trans.gif, because GIF is
    // tried before TGA.
    std::unique_ptr<ImageData> mask(LoadImageData("pics/trans.tga", false));
    ASSERT_TRUE(withMask);
    ASSERT_TRUE(mask);
    ASSERT_EQ(withMask->width * withMask->height, mask->width * mask->height);
    // The alpha of the combined picture must equal the mask's blue byte, pixel by pixel.
    for (int i = 0; i < mask->width * mask->height; ++i)
        ASSERT_EQ(withMask->bits[i] >> 24, mask->bits[i] & 0xFFu) << i;
}
