#pragma once
// JPEG pictures through libjpeg: read through the Pak file functions, written to disk.
#include "graphics/ImageData.h"

#include <string>

// Grey and colour files (1 or 3 components) only; a file that ends early is completed with
// an end-of-image code and gives what decoded. Null when missing, damaged or too large.
ImageData* ReadJPEGImage(const std::string& path);
// Quality 80, the alpha channel dropped; false when the file cannot be made or written.
bool WriteJPEGImage(const std::string& path, const ImageData* image);
