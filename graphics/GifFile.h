#pragma once
// GIF pictures: the first image of a GIF87a or GIF89a file with its transparency, decoded
// by our own LZW decoder through the Pak file functions.
#include "graphics/ImageData.h"

#include <string>

struct PakFile;

// Null when the file is not a GIF, holds no image, or the image is empty, too large or has
// a code size outside 2..11. A damaged or truncated code stream gives what decoded, the rest
// transparent.
ImageData* ReadGIFImage(const std::string& path);
// Reads one sub-block (a count byte and that many bytes) into buffer, which holds 256 bytes.
// Returns the number of data bytes read: the count, fewer when the file ends inside the
// block, 0 at the block terminator or the end of the file.
int ReadGifSubBlock(PakFile* file, unsigned char* buffer);
