#pragma once
// One layer of a bitmap font as its descriptor defines it: a glyph sheet, per-character
// data in blocks of 256 by the high byte, the tags and point range in which it applies,
// colours, draw mode and metrics.
#include "framework/Color.h"
#include "graphics/fonts/CharData.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class FontData;
class Image;

class FontLayer {
public:
    FontData* owner = nullptr; // not owned
    std::vector<std::wstring> requiredTags; // lower-cased
    std::vector<std::wstring> excludedTags; // lower-cased
    // Block h (null until needed) holds the characters h * 256 to h * 256 + 255.
    std::unique_ptr<CharData[]> chars[256];
    Color colorMult = gColorWhite;
    Color colorAdd = Color(0, 0, 0, 0);
    Image* image = nullptr; // the glyph sheet; belongs to the content table
    int32_t drawMode = -1;  // -1: the draw mode of the Graphics at the time of drawing
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    int32_t spacing = 0;
    int32_t minPointSize = -1;
    int32_t maxPointSize = -1; // -1: no upper limit
    int32_t pointSize = 0;     // 0: scaled by the font's scale only
    int32_t ascent = 0;
    int32_t ascentPadding = 0;
    int32_t height = 0;
    int32_t lineSpacingOffset = 0;
    int32_t baseOrder = 0;

    explicit FontLayer(FontData* owner = nullptr);
    FontLayer(const FontLayer& other);
    FontLayer& operator=(const FontLayer&) = delete;
    virtual ~FontLayer();

    // Null when the character's block does not exist; characters beyond U+FFFF have none.
    CharData* GetCharData(uint32_t ch) const;
    // Makes the block when missing; null for characters beyond U+FFFF.
    CharData* GetOrCreateCharData(uint32_t ch);
};
