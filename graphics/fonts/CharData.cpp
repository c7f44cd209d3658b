/*
 * Copies characters with their kerning pages and looks kerning up by the high and low byte of the
 * next character.
 */
#include "graphics/fonts/CharData.h"

#include <algorithm>

CharData::CharData() = default;

CharData::CharData(const CharData& other) { *this = other; }

CharData& CharData::operator=(const CharData& other)
{
    // On self-assignment the loop would replace each page with an unfilled one before copying from
    // it.
    if (this == &other)
        return *this;
    rect = other.rect;
    offsetX = other.offsetX;
    offsetY = other.offsetY;
    for (int h = 0; h < 256; ++h) {
        if (!other.kerning[h]) {
            kerning[h].reset();
            continue;
        }
        kerning[h].reset(new int8_t[256]);
        std::copy(other.kerning[h].get(), other.kerning[h].get() + 256, kerning[h].get());
    }
    width = other.width;
    order = other.order;
    return *this;
}

CharData::~CharData() = default;

int32_t CharData::GetKerning(uint32_t next) const
{
    // Pages are indexed by the high byte of a 16-bit character.
    if (next > 0xFFFF || !kerning[next >> 8])
        return 0;
    return kerning[next >> 8][next & 0xFF];
}

void CharData::SetKerning(uint32_t next, int8_t value)
{
    if (next > 0xFFFF)
        return;
    std::unique_ptr<int8_t[]>& page = kerning[next >> 8];
    // The trailing () zeroes the new page, so characters never set in it read as kerning 0.
    if (!page)
        page.reset(new int8_t[256]());
    page[next & 0xFF] = value;
}
