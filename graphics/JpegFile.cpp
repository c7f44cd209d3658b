/*
 * Reads JPEG pictures from Pak files and writes them to plain disk files with libjpeg. Errors
 * inside the library leave by longjmp to a setjmp point in DecodeJpeg or EncodeJpeg, so those two
 * work on raw pointers, while their callers hold the objects that need destructors. Input reaches
 * the decoder through a custom source manager that refills a small buffer from the PakFile.
 * Decoding yields opaque 0xAARRGGBB pixels; encoding drops the alpha.
 */
#include "graphics/JpegFile.h"

#include "framework/PakFile.h"

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <new>

#include <jerror.h>
#include <jpeglib.h>

namespace {

const size_t kJpegBufferSize = 4096;

// The standard error manager with the jump buffer right after it.
struct JpegErrorManager {
    // Must stay the first member: libjpeg keeps a pointer to it, and JpegErrorExit casts that
    // pointer back to the whole struct.
    jpeg_error_mgr pub;
    jmp_buf jump;
};

} // namespace

// Never returns: libjpeg's error exit jumps back to the reader's or writer's jump point.
void JpegErrorExit(j_common_ptr cinfo)
{
    (*cinfo->err->output_message)(cinfo);
    // The jump buffer must have been filled by setjmp in a function that is still running, which
    // is why both users call setjmp before any other libjpeg function.
    longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->jump, 1);
}

// The libjpeg source manager over a Pak file, allocated from the permanent pool.
struct JpegPakSource {
    // Must stay first, since cinfo->src points here and the callbacks cast it back to
    // JpegPakSource.
    jpeg_source_mgr pub;
    PakFile* file;
    JOCTET* buffer;
    // True until the first successful Fill; it tells an empty file from one that ends early.
    boolean startOfFile;

    static void Init(j_decompress_ptr cinfo);
    static boolean Fill(j_decompress_ptr cinfo);
    static void Skip(j_decompress_ptr cinfo, long count);
    static void Term(j_decompress_ptr) {}
};

void JpegPakSource::Init(j_decompress_ptr cinfo)
{
    reinterpret_cast<JpegPakSource*>(cinfo->src)->startOfFile = TRUE;
}

// Refills the buffer from its start and always reports TRUE, so the decoder is never suspended. No
// data on the first read is an error and jumps out; no data later is only a warning, and the
// decoder is handed an end marker in place of the lost bytes.
boolean JpegPakSource::Fill(j_decompress_ptr cinfo)
{
    JpegPakSource* source = reinterpret_cast<JpegPakSource*>(cinfo->src);
    int n = PakFRead(source->buffer, 1, kJpegBufferSize, source->file);
    if (n <= 0) {
        if (source->startOfFile)
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        WARNMS(cinfo, JWRN_JPEG_EOF);
        // A file that ends early is closed with an end-of-image code.
        source->buffer[0] = 0xFF;
        source->buffer[1] = JPEG_EOI;
        n = 2;
    }
    source->pub.next_input_byte = source->buffer;
    source->pub.bytes_in_buffer = static_cast<size_t>(n);
    source->startOfFile = FALSE;
    return TRUE;
}

void JpegPakSource::Skip(j_decompress_ptr cinfo, long count)
{
    if (count <= 0)
        return;
    JpegPakSource* source = reinterpret_cast<JpegPakSource*>(cinfo->src);
    // Refills until the rest of the skip lies inside the buffer. With 4096 bytes buffered, a skip
    // of 5000 uses them all, refills and moves on by 904. Fill supplies at least one byte each
    // time, so the loop ends even past the end of the file.
    while (count > static_cast<long>(source->pub.bytes_in_buffer)) {
        count -= static_cast<long>(source->pub.bytes_in_buffer);
        Fill(cinfo);
    }
    source->pub.next_input_byte += count;
    source->pub.bytes_in_buffer -= static_cast<size_t>(count);
}

// Call after jpeg_create_decompress, which clears cinfo->src and sets up the memory pools used
// here, and before jpeg_read_header. Both blocks come from the permanent pool and are freed by
// jpeg_destroy_decompress. The file stays the caller's to close.
void SetJpegPakSource(j_decompress_ptr cinfo, PakFile* file)
{
    if (!cinfo->src) {
        JpegPakSource* source = static_cast<JpegPakSource*>(
            (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(JpegPakSource)));
        source->buffer = static_cast<JOCTET*>((*cinfo->mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, kJpegBufferSize * sizeof(JOCTET)));
        cinfo->src = &source->pub;
    }
    JpegPakSource* source = reinterpret_cast<JpegPakSource*>(cinfo->src);
    source->pub.init_source = JpegPakSource::Init;
    source->pub.fill_input_buffer = JpegPakSource::Fill;
    source->pub.skip_input_data = JpegPakSource::Skip;
    source->pub.resync_to_restart = jpeg_resync_to_restart;
    source->pub.term_source = JpegPakSource::Term;
    source->file = file;
    // An empty buffer makes the decoder's first read call Fill.
    source->pub.bytes_in_buffer = 0;
    source->pub.next_input_byte = nullptr;
}

namespace {

struct JpegDecoded {
    int32_t width = 0;
    int32_t height = 0;
    uint32_t* pixels = nullptr;
};

// Between the jump point and the end nothing here has a destructor (an error long-jumps
// back); the only value used after a jump is volatile.
bool DecodeJpeg(jpeg_decompress_struct* cinfo, JpegErrorManager* error, PakFile* file, JpegDecoded* out)
{
    // Set after setjmp and read after a jump, which is defined only for a volatile local. While it
    // is still null, FreeImageBits has nothing to free.
    uint32_t* volatile pixels = nullptr;
    if (setjmp(error->jump)) {
        jpeg_destroy_decompress(cinfo);
        FreeImageBits(pixels);
        return false;
    }
    jpeg_create_decompress(cinfo);
    SetJpegPakSource(cinfo, file);
    jpeg_read_header(cinfo, TRUE);
    // Checked before jpeg_start_decompress, which allocates working memory according to these
    // sizes.
    if (!ImageSizeAllowed(cinfo->image_width, cinfo->image_height)) {
        jpeg_destroy_decompress(cinfo);
        return false;
    }
    jpeg_start_decompress(cinfo);
    const int components = cinfo->output_components;
    const JDIMENSION width = cinfo->output_width;
    const JDIMENSION height = cinfo->output_height;
    // CMYK and other layouts are not converted.
    if ((components != 1 && components != 3) || !ImageSizeAllowed(width, height)) {
        jpeg_destroy_decompress(cinfo);
        return false;
    }
    // One row of samples from the image pool, released with the decompressor, so no exit path
    // frees it by hand.
    JSAMPARRAY row = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
                                                  width * static_cast<JDIMENSION>(components), 1);
    pixels = AllocateImageBits(static_cast<int32_t>(width), static_cast<int32_t>(height));
    while (cinfo->output_scanline < height) {
        JDIMENSION y = cinfo->output_scanline;
        if (jpeg_read_scanlines(cinfo, row, 1) != 1)
            break;
        uint32_t* target = pixels + static_cast<size_t>(y) * width;
        const JSAMPLE* in = row[0];
        if (components == 1) {
            for (JDIMENSION x = 0; x < width; ++x) {
                uint32_t g = in[x];
                // Grey is copied into all three colours: 0x40 becomes 0xFF404040.
                target[x] = 0xFF000000u | g << 16 | g << 8 | g;
            }
        } else {
            for (JDIMENSION x = 0; x < width; ++x, in += 3)
                target[x] = 0xFF000000u | uint32_t(in[0]) << 16 | uint32_t(in[1]) << 8 | in[2];
        }
    }
    // Reached with rows missing only when a read delivered no row; the partial picture is
    // discarded.
    if (cinfo->output_scanline < height) {
        jpeg_destroy_decompress(cinfo);
        FreeImageBits(pixels);
        return false;
    }
    // This call can still jump to the error path, which frees the pixels. The result is therefore
    // stored only afterwards, and a false return leaves out untouched.
    jpeg_finish_decompress(cinfo);
    jpeg_destroy_decompress(cinfo);
    out->width = static_cast<int32_t>(width);
    out->height = static_cast<int32_t>(height);
    out->pixels = pixels;
    return true;
}

// Returns false after any libjpeg error, including a failed write. The file stays open for the
// caller to close.
bool EncodeJpeg(jpeg_compress_struct* cinfo, JpegErrorManager* error, FILE* file, const ImageData* image)
{
    if (setjmp(error->jump)) {
        jpeg_destroy_compress(cinfo);
        return false;
    }
    jpeg_create_compress(cinfo);
    cinfo->image_width = static_cast<JDIMENSION>(image->width);
    cinfo->image_height = static_cast<JDIMENSION>(image->height);
    cinfo->input_components = 3;
    // Set before jpeg_set_defaults, which picks the file's colour space and sampling from it.
    cinfo->in_color_space = JCS_RGB;
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, 80, TRUE);
    jpeg_stdio_dest(cinfo, file);
    jpeg_start_compress(cinfo, TRUE);
    JSAMPARRAY row = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
                                                  cinfo->image_width * 3, 1);
    for (int32_t y = 0; y < image->height; ++y) {
        const uint32_t* source = image->bits + static_cast<size_t>(y) * image->width;
        JSAMPLE* out = row[0];
        for (int32_t x = 0; x < image->width; ++x) {
            // Pixel 0x80102030 is written as the bytes 10 20 30 in hex; its alpha is lost.
            uint32_t p = source[x];
            *out++ = static_cast<JSAMPLE>(p >> 16);
            *out++ = static_cast<JSAMPLE>(p >> 8);
            *out++ = static_cast<JSAMPLE>(p);
        }
        jpeg_write_scanlines(cinfo, row, 1);
    }
    jpeg_finish_compress(cinfo);
    jpeg_destroy_compress(cinfo);
    return true;
}

} // namespace

ImageData* ReadJPEGImage(const std::string& path)
{
    PakFile* file = PakFOpen(path.c_str(), "rb");
    if (!file)
        return nullptr;
    jpeg_decompress_struct cinfo = {};
    JpegErrorManager error;
    // The error manager has to be in place before DecodeJpeg creates the decompressor, as creation
    // already reports errors through it. The default error_exit would end the program, so it is
    // replaced.
    cinfo.err = jpeg_std_error(&error.pub);
    error.pub.error_exit = JpegErrorExit;

    // Closes the file also when the pixel allocation raises.
    struct CloseFile {
        PakFile* file;
        ~CloseFile() { PakFClose(file); }
    } closeFile{file};

    // Made before decoding: an allocation failure after it would leave the decoded pixels without
    // an owner.
    auto image = std::make_unique<ImageData>();
    JpegDecoded decoded;
    bool ok = false;
    try {
        ok = DecodeJpeg(&cinfo, &error, file, &decoded);
    } catch (const std::bad_alloc&) {
        // A failed pixel allocation is a C++ exception and bypasses the setjmp cleanup, so the
        // decompressor is destroyed here before the exception goes on to the caller.
        jpeg_destroy_decompress(&cinfo);
        throw;
    }
    if (!ok)
        return nullptr;
    image->width = decoded.width;
    image->height = decoded.height;
    image->bits = decoded.pixels;
    return image.release();
}

// Rejects a null or empty image before the file is opened, so such a call leaves an existing file
// at that path unchanged.
bool WriteJPEGImage(const std::string& path, const ImageData* image)
{
    if (!image || !image->bits || image->width <= 0 || image->height <= 0)
        return false;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    jpeg_compress_struct cinfo = {};
    JpegErrorManager error;
    cinfo.err = jpeg_std_error(&error.pub);
    error.pub.error_exit = JpegErrorExit;
    bool written = EncodeJpeg(&cinfo, &error, file, image);
    // A failed close means the last bytes never reached the disk.
    if (std::fclose(file) != 0)
        written = false;
    return written;
}
