#pragma once
// The image file dispatch: picks the reader by the extension, or tries the known formats in
// a fixed order, and merges an optional alpha companion file into the alpha channel.
#include "graphics/ImageData.h"

#include <string>

// Null when nothing could be read. The caller owns the result.
ImageData* LoadImageData(const std::string& path, bool withAlpha);
