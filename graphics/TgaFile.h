#pragma once
// TGA pictures of 32-bit true colour with 8 alpha bits and top-left origin (pixel depth 32,
// descriptor 0x28), stored (type 2) or run-length coded (type 10), after the 18-byte
// header, the image ID and any colour map.
#include "graphics/ImageData.h"

#include <string>

// Null for any other type or variant, damaged runs, an empty or too large picture, or a file shorter than its
// header and pixels.
ImageData* ReadTGAImage(const std::string& path);
