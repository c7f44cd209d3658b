#include "graphics/TgaFile.h"

#include "framework/PakFile.h"

#include <bit>
#include <cstdio>
#include <memory>

static_assert(std::endian::native == std::endian::little, "TGA pixels are read as little-endian words");

namespace {

struct TgaHeader {
    uint8_t idLength;
    uint8_t colorMapType;
    uint8_t imageType;
    uint16_t colorMapFirst;
    uint16_t colorMapLength;
    uint8_t colorMapEntrySize;
    uint16_t xOrigin;
    uint16_t yOrigin;
    uint16_t width;
    uint16_t height;
    uint8_t pixelDepth;
    uint8_t descriptor;
};

uint16_t U16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

struct TgaFileCloser {
    PakFile* file;
    ~TgaFileCloser() { PakFClose(file); }
};

} // namespace

ImageData* ReadTGAImage(const std::string& path)
{
    PakFile* file = PakFOpen(path.c_str(), "rb");
    if (!file)
        return nullptr;
    TgaFileCloser closer{file};

    unsigned char raw[18];
    if (PakFRead(raw, 1, sizeof(raw), file) != static_cast<int>(sizeof(raw)))
        return nullptr;
    TgaHeader header;
    header.idLength = raw[0];
    header.colorMapType = raw[1];
    header.imageType = raw[2];
    header.colorMapFirst = U16(raw + 3);
    header.colorMapLength = U16(raw + 5);
    header.colorMapEntrySize = raw[7];
    header.xOrigin = U16(raw + 8);
    header.yOrigin = U16(raw + 10);
    header.width = U16(raw + 12);
    header.height = U16(raw + 14);
    header.pixelDepth = raw[16];
    header.descriptor = raw[17];

    if (header.pixelDepth != 32 || header.descriptor != 0x28)
        return nullptr;
    if (!ImageSizeAllowed(header.width, header.height))
        return nullptr;

    // The pixels must all be there before anything is allocated for them.
    const int64_t count = int64_t(header.width) * header.height;
    if (PakFSeek(file, 0, SEEK_END) != 0)
        return nullptr;
    const int64_t fileSize = PakFTell(file);
    if (fileSize < int64_t(sizeof(raw)) + count * 4 || PakFSeek(file, sizeof(raw), SEEK_SET) != 0)
        return nullptr;

    auto image = std::make_unique<ImageData>();
    image->bits = AllocateImageBits(header.width, header.height);
    image->width = header.width;
    image->height = header.height;
    if (PakFRead(image->bits, 4, static_cast<size_t>(count), file) != count)
        return nullptr;
    return image.release();
}
