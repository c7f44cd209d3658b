#include "graphics/ImageData.h"

#include <cstdlib>
#include <new>

bool ImageSizeAllowed(int64_t width, int64_t height)
{
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
           width * height <= kMaxImagePixels;
}

ImageData::ImageData() : width(0), height(0), bits(nullptr) {}

ImageData::~ImageData()
{
    Destroy();
}

void ImageData::Destroy()
{
    FreeImageBits(bits);
    bits = nullptr;
    width = 0;
    height = 0;
}

uint32_t* AllocateImageBits(int32_t width, int32_t height)
{
    // calloc: a picture whose decode ends early is transparent where nothing was written, and
    // large untouched areas cost no memory.
    void* p = std::calloc(static_cast<size_t>(width) * static_cast<size_t>(height), sizeof(uint32_t));
    if (!p)
        throw std::bad_alloc();
    return static_cast<uint32_t*>(p);
}

void FreeImageBits(uint32_t* pixels)
{
    std::free(pixels);
}
