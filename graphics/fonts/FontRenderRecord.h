#pragma once
// One glyph draw of a bitmap font, and the process-wide pool and order buckets every drawing
// call fills, so drawing a string allocates nothing per glyph and needs no sort.
#include "framework/Color.h"
#include "framework/CriticalSection.h"
#include "framework/Rect.h"

#include <cstdint>

class Image;

struct FontRenderRecord {
    Image* image = nullptr; // the active layer's sheet
    int32_t x = 0;          // the glyph's top-left corner in the Graphics' coordinates
    int32_t y = 0;
    Rect src;               // the glyph on the sheet
    int32_t drawMode = -1;  // -1: the Graphics' own
    Color color;            // the layer colour of this draw
    FontRenderRecord* next = nullptr; // the next record of the same order bucket
};

// The most glyph draws (characters x layers) one call can make.
constexpr int kFontRenderPoolSize = 4096;
// Bucket b holds the draws of order b - 2.
constexpr int kFontOrderBuckets = 5;

extern FontRenderRecord gFontRenderPool[kFontRenderPoolSize];
extern FontRenderRecord* gFontOrderHeads[kFontOrderBuckets];
extern FontRenderRecord* gFontOrderTails[kFontOrderBuckets];
// Guards the pool and the buckets; taken before the device lock.
extern CriticalSection gFontRenderLock;
