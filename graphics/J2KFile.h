#pragma once
// JPEG 2000 pictures through an outside codec library bound by entry-point name. Nothing in
// the program loads that library, so as it stands gJ2KModule stays null and these pictures
// do not load.
#include "graphics/ImageData.h"
#include "platform/win32/WinTypes.h"

#include <string>

// The codec library's module; null when none is loaded.
extern HMODULE gJ2KModule;

// Null without a codec, when the codec is too old or lacks an entry point (it is then
// unloaded for good), or when the file cannot be opened or decoded. Pixels are opaque.
ImageData* ReadJ2KImage(const std::string& path);
// Frees the codec module, if any.
void UnloadJ2KCodec();
