#include "graphics/TgaFile.h"

#include "framework/PakFile.h"

#include <bit>
#include <cstdio>
#include <memory>
#include <vector>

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

constexpr uint8_t kTypeTrueColour = 2;
constexpr uint8_t kTypeRunLength = 10;

uint32_t Pixel(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Run-length packets: a count byte (bit 7 a run of one pixel, else that many stored pixels,
// 1 to 128 either way), then the pixels. A packet may go on into the next row; one that
// would run past the picture or past the data refuses the file.
bool DecodeRuns(const std::vector<unsigned char>& packed, uint32_t* out, int64_t count)
{
    size_t at = 0;
    int64_t done = 0;
    while (done < count) {
        if (at >= packed.size())
            return false;
        const unsigned char head = packed[at++];
        const int64_t n = (head & 0x7F) + 1;
        if (done + n > count)
            return false;
        const size_t bytes = head & 0x80 ? 4 : static_cast<size_t>(n) * 4;
        if (packed.size() - at < bytes)
            return false;
        for (int64_t i = 0; i < n; ++i)
            out[done + i] = Pixel(&packed[at + (head & 0x80 ? 0 : static_cast<size_t>(i) * 4)]);
        at += bytes;
        done += n;
    }
    return true;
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

    // True colour only, stored (type 2) or run-length coded (type 10); colour-mapped and
    // grey pictures would decode as garbage through the 32-bit path.
    const bool runLength = header.imageType == kTypeRunLength;
    if (header.imageType != kTypeTrueColour && !runLength)
        return nullptr;
    if (header.colorMapType > 1)
        return nullptr;
    if (header.pixelDepth != 32 || header.descriptor != 0x28)
        return nullptr;
    if (!ImageSizeAllowed(header.width, header.height))
        return nullptr;

    // The image ID and a colour map (unused by true-colour pictures) come before the pixels.
    const int64_t mapBytes =
        header.colorMapType ? int64_t(header.colorMapLength) * ((header.colorMapEntrySize + 7) / 8) : 0;
    const int64_t pixelStart = int64_t(sizeof(raw)) + header.idLength + mapBytes;

    // The pixels must all be there before anything is allocated for them: a run packet of
    // 5 bytes gives at most 128 pixels.
    const int64_t count = int64_t(header.width) * header.height;
    if (PakFSeek(file, 0, SEEK_END) != 0)
        return nullptr;
    const int64_t fileSize = PakFTell(file);
    const int64_t available = fileSize - pixelStart;
    const int64_t needed = runLength ? (count + 127) / 128 * 5 : count * 4;
    if (available < needed || PakFSeek(file, static_cast<int32_t>(pixelStart), SEEK_SET) != 0)
        return nullptr;

    auto image = std::make_unique<ImageData>();
    image->bits = AllocateImageBits(header.width, header.height);
    image->width = header.width;
    image->height = header.height;
    if (!runLength) {
        if (PakFRead(image->bits, 4, static_cast<size_t>(count), file) != count)
            return nullptr;
        return image.release();
    }
    std::vector<unsigned char> packed(static_cast<size_t>(available));
    if (PakFRead(packed.data(), 1, packed.size(), file) != static_cast<int>(packed.size()))
        return nullptr;
    if (!DecodeRuns(packed, image->bits, count))
        return nullptr;
    return image.release();
}
