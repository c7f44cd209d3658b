/*
 * Defines the shared glyph pool, its order buckets and their lock.
 */
#include "graphics/fonts/FontRenderRecord.h"

FontRenderRecord gFontRenderPool[kFontRenderPoolSize];
FontRenderRecord* gFontOrderHeads[kFontOrderBuckets] = {};
FontRenderRecord* gFontOrderTails[kFontOrderBuckets] = {};
CriticalSection gFontRenderLock;
