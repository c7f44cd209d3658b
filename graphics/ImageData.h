#pragma once
// A decoded picture: the size and an owned array of width x height 0xAARRGGBB pixels with
// straight (not premultiplied) colour, rows top to bottom, no padding, no guard word.
#include <cstdint>

// Sizes from file headers are checked against these before anything is allocated.
constexpr int64_t kMaxImageSide = 16384;
constexpr int64_t kMaxImagePixels = int64_t(1) << 28;

// Both sides positive and within the limits, the product computed in 64 bits.
bool ImageSizeAllowed(int64_t width, int64_t height);

class ImageData {
public:
    int32_t width;
    int32_t height;
    uint32_t* bits;

    ImageData();
    virtual ~ImageData();
    ImageData(const ImageData&) = delete;
    ImageData& operator=(const ImageData&) = delete;

    void Destroy();
    int32_t GetWidth() const { return width; }
    int32_t GetHeight() const { return height; }
    uint32_t* GetBits() const { return bits; }
};

// width x height zeroed pixels for ImageData::bits (sizes already checked); raises the standard
// allocation exception when memory runs out. FreeImageBits releases them.
uint32_t* AllocateImageBits(int32_t width, int32_t height);
void FreeImageBits(uint32_t* pixels);
