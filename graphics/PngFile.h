#pragma once
// PNG pictures through libpng: read through the Pak file functions, written to disk.
#include "graphics/ImageData.h"

#include <string>

// Null when the file is missing, damaged, truncated or too large.
ImageData* ReadPNGImage(const std::string& path);
// 8-bit RGBA, not interlaced; false when the file cannot be made or written.
bool WritePNGImage(const std::string& path, const ImageData* image);
