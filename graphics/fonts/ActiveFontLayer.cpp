/*
 * Copies and frees a prepared font layer and finds glyph rectangles in blocks of 256.
 */
#include "graphics/fonts/ActiveFontLayer.h"

#include "framework/ZarnAppBase.h"
#include "graphics/Image.h"

#include <algorithm>

ActiveFontLayer::ActiveFontLayer() = default;

ActiveFontLayer::ActiveFontLayer(const ActiveFontLayer& other)
    : baseLayer(other.baseLayer), image(other.image), ownsImage(other.ownsImage)
{
    // The initialiser copied only the pointer; without this copy both destructors would delete one
    // sheet.
    if (ownsImage && image)
        image = ZarnAppBase::CopyImage(other.image);
    for (int h = 0; h < 256; ++h) {
        if (!other.rects[h])
            continue;
        rects[h].reset(new Rect[256]);
        std::copy(other.rects[h].get(), other.rects[h].get() + 256, rects[h].get());
    }
}

ActiveFontLayer::~ActiveFontLayer()
{
    if (ownsImage)
        delete image;
}

const Rect* ActiveFontLayer::GetRect(uint32_t ch) const
{
    // 0x0141 is entry 0x41 of block 1.
    if (ch > 0xFFFF || !rects[ch >> 8])
        return nullptr;
    return &rects[ch >> 8][ch & 0xFF];
}
