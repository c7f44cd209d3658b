// Feeds each input to the image dispatch as a file with the target's extension.
#include "graphics/ImageFiles.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

namespace {

std::filesystem::path gFolder;
std::string gInputPath;

void RemoveFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(gFolder, ignored);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // A folder of its own, so that parallel fuzzing processes do not share the input file.
    std::random_device random;
    gFolder =
        std::filesystem::temp_directory_path() / ("ovl-fuzz-" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(gFolder);
    std::atexit(RemoveFolder);
    gInputPath = (gFolder / ("input" OVL_FUZZ_EXTENSION)).string();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(gInputPath.c_str(), "wb");
    if (!file)
        return 0;
    size_t written = std::fwrite(data, 1, size, file);
    std::fclose(file);
    if (written != size)
        return 0;
    ImageData* image = LoadImageData(gInputPath, false);
    if (image) {
        // The first and the last pixel must lie inside what the reader allocated.
        size_t count = static_cast<size_t>(image->width) * static_cast<size_t>(image->height);
        volatile uint32_t touch = image->bits[0] ^ image->bits[count - 1];
        (void)touch;
        delete image;
    }
    return 0;
}
