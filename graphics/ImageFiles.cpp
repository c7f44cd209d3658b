/*
 * Turns a path into decoded pixels by trying readers from a table, then folds a separate mask
 * picture into the alpha channel. The mask goes through the same function with withAlpha false,
 * which stops the recursion after one level.
 */
#include "graphics/ImageFiles.h"

#include "framework/StringUtils.h"
#include "graphics/GifFile.h"
#include "graphics/J2KFile.h"
#include "graphics/JpegFile.h"
#include "graphics/PngFile.h"
#include "graphics/TgaFile.h"

#include <cstddef>

namespace {

struct ImageFormat {
    const char* extension;
    ImageData* (*reader)(const std::string& path);
};

// Order decides for a path without an extension: "foo" takes foo.png before foo.jpg.
const ImageFormat kFormats[] = {
    {".png", ReadPNGImage}, {".jpg", ReadJPEGImage}, {".gif", ReadGIFImage},
    {".tga", ReadTGAImage}, {".j2k", ReadJ2KImage},  {".jp2", ReadJ2KImage},
};

} // namespace

ImageData* LoadImageData(const std::string& path, bool withAlpha)
{
    size_t lastDot = path.rfind('.');
    size_t lastSeparator = path.find_last_of("\\/");
    std::string base = path;
    std::string extension;
    // A dot inside a folder name does not count, so "v1.2/foo" has no extension.
    bool hasExtension = lastDot != std::string::npos && (lastSeparator == std::string::npos || lastDot > lastSeparator);
    if (hasExtension) {
        base = path.substr(0, lastDot);
        extension = StringToLower(path.substr(lastDot));
    }

    ImageData* image = nullptr;
    for (const ImageFormat& format : kFormats) {
        if (hasExtension && extension != format.extension)
            continue;
        image = format.reader(base + format.extension);
        if (image)
            break;
    }

    if (!withAlpha)
        return image;

    // For "art/foo" the mask is "art/_foo", else "art/foo_".
    size_t nameStart = lastSeparator == std::string::npos ? 0 : lastSeparator + 1;
    ImageData* mask = LoadImageData(path.substr(0, nameStart) + "_" + path.substr(nameStart), false);
    if (!mask)
        mask = LoadImageData(path + "_", false);
    if (!mask)
        return image;

    if (!image) {
        // The mask alone: white carrying the mask as alpha.
        size_t count = static_cast<size_t>(mask->width) * static_cast<size_t>(mask->height);
        for (size_t i = 0; i < count; ++i)
            mask->bits[i] = (mask->bits[i] & 0xFFu) << 24 | 0x00FFFFFFu;
        return mask;
    }
    // The mask's lowest byte becomes the alpha: 0xFF808080 gives 0x80. A mask of another size is
    // dropped and the picture keeps its own alpha.
    if (image->width == mask->width && image->height == mask->height) {
        size_t count = static_cast<size_t>(image->width) * static_cast<size_t>(image->height);
        for (size_t i = 0; i < count; ++i)
            image->bits[i] = (image->bits[i] & 0x00FFFFFFu) | (mask->bits[i] & 0xFFu) << 24;
    }
    delete mask;
    return image;
}
