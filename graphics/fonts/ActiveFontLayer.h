#pragma once
// A descriptor layer made ready for the current point size and scale: the sheet to draw from
// (the layer's own, or one made at this size) and the glyph rectangles on it.
#include "framework/Rect.h"

#include <cstdint>
#include <memory>

class FontLayer;
class Image;

class ActiveFontLayer {
public:
    FontLayer* baseLayer = nullptr; // not owned
    Image* image = nullptr;
    uint8_t ownsImage = 0; // the destructor deletes image
    // Block h exists exactly where the base layer has a character block.
    std::unique_ptr<Rect[]> rects[256];

    ActiveFontLayer();
    // Deep: an owned sheet is copied, a shared one stays shared.
    ActiveFontLayer(const ActiveFontLayer& other);
    ActiveFontLayer& operator=(const ActiveFontLayer&) = delete;
    virtual ~ActiveFontLayer();

    // Null for characters without a block.
    const Rect* GetRect(uint32_t ch) const;
};
