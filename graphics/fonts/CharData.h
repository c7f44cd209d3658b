#pragma once
// One character of a bitmap-font layer: its glyph on the layer's sheet, drawing offset,
// advance, drawing order and kerning towards the characters that follow it.
#include "framework/Rect.h"

#include <cstdint>
#include <memory>

class CharData {
public:
    Rect rect; // the glyph on the layer's sheet
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    // Page h (null until needed) holds the kerning towards the characters h * 256 + index.
    std::unique_ptr<int8_t[]> kerning[256];
    int32_t width = 0; // the advance
    int32_t order = 0; // the drawing order

    CharData();
    CharData(const CharData& other);
    CharData& operator=(const CharData& other);
    virtual ~CharData();

    // The kerning towards next; 0 without a page and for characters beyond the tables.
    int32_t GetKerning(uint32_t next) const;
    // next below 0x10000 only.
    void SetKerning(uint32_t next, int8_t value);
};
