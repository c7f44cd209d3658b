#include "graphics/PngFile.h"

#include "framework/PakFile.h"

#include <png.h>

#include <cstdio>
#include <memory>

// The libpng read callback over an open Pak file. libpng long-jumps out of png_error, so
// nothing here has a destructor.
void PngPakRead(png_structp png, png_bytep data, png_size_t length)
{
    PakFile* file = static_cast<PakFile*>(png_get_io_ptr(png));
    int n = PakFRead(data, 1, length, file);
    if (n < 0 || static_cast<png_size_t>(n) < length)
        png_error(png, "Read Error");
}

namespace {

struct PngDecoded {
    int32_t width = 0;
    int32_t height = 0;
    uint32_t* pixels = nullptr;
};

// The library work between the jump point and the end. An error jumps back here, so the
// frames it skips (libpng's and PngPakRead) and this one after setjmp hold no objects with
// destructors; the only value used after a jump is volatile.
bool DecodePng(png_structp png, png_infop info, PngDecoded* out)
{
    uint32_t* volatile pixels = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        FreeImageBits(pixels);
        return false;
    }
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);
    if (!ImageSizeAllowed(width, height))
        return false;

    png_set_expand(png);
    // 16-bit channels would be written as 8 bytes per pixel into 4-byte rows; they are
    // rounded to 8 bits (dropping the low byte would darken every channel).
    png_set_scale_16(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    // Interlaced files: libpng places every pass's pixels into the full rows.
    int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4)
        return false;

    pixels = AllocateImageBits(static_cast<int32_t>(width), static_cast<int32_t>(height));
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < height; ++y) {
            png_bytep row = reinterpret_cast<png_bytep>(pixels + static_cast<size_t>(y) * width);
            png_read_rows(png, &row, nullptr, 1);
        }
    }
    png_read_end(png, info);

    out->width = static_cast<int32_t>(width);
    out->height = static_cast<int32_t>(height);
    out->pixels = pixels;
    return true;
}

bool EncodePng(png_structp png, png_infop info, FILE* file, const ImageData* image)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, file);
    png_color_8 significant = {};
    significant.red = 8;
    significant.green = 8;
    significant.blue = 8;
    significant.alpha = 8;
    png_set_sBIT(png, info, &significant);
    png_set_bgr(png);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image->width), static_cast<png_uint_32>(image->height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int32_t y = 0; y < image->height; ++y) {
        png_bytep row = reinterpret_cast<png_bytep>(image->bits + static_cast<size_t>(y) * image->width);
        png_write_rows(png, &row, 1);
    }
    png_write_end(png, info);
    return true;
}

} // namespace

ImageData* ReadPNGImage(const std::string& path)
{
    PakFile* file = PakFOpen(path.c_str(), "rb");
    if (!file)
        return nullptr;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) {
        PakFClose(file);
        return nullptr;
    }
    png_set_read_fn(png, file, PngPakRead);
    png_infop info = png_create_info_struct(png);
    if (!info) {
        PakFClose(file);
        png_destroy_read_struct(&png, nullptr, nullptr);
        return nullptr;
    }

    // Releases the library objects and the file also when the allocation raises.
    struct Cleanup {
        png_structp& png;
        png_infop& info;
        PakFile* file;
        ~Cleanup()
        {
            png_destroy_read_struct(&png, &info, nullptr);
            PakFClose(file);
        }
    } cleanup{png, info, file};

    auto image = std::make_unique<ImageData>();
    PngDecoded decoded;
    if (!DecodePng(png, info, &decoded))
        return nullptr;
    image->width = decoded.width;
    image->height = decoded.height;
    image->bits = decoded.pixels;
    return image.release();
}

bool WritePNGImage(const std::string& path, const ImageData* image)
{
    if (!image || !image->bits || image->width <= 0 || image->height <= 0)
        return false;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) {
        std::fclose(file);
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        std::fclose(file);
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    bool written = EncodePng(png, info, file, image);
    png_destroy_write_struct(&png, &info);
    // A failed close means the last bytes never reached the disk.
    if (std::fclose(file) != 0)
        written = false;
    return written;
}
