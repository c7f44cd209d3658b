#pragma once
// TGA pictures of one variant only: uncompressed 32-bit, 8 alpha bits, top-left origin
// (pixel depth 32, descriptor 0x28), the pixels right after the 18-byte header.
#include "graphics/ImageData.h"

#include <string>

// Null for any other variant, an empty or too large picture, or a file shorter than its
// header and pixels.
ImageData* ReadTGAImage(const std::string& path);
