/*
 * Keeps a layer's character data in 256 blocks allocated on demand, so a font pays only for the
 * ranges it uses. The high byte of a code picks the block and the low byte the entry: U+0416 is
 * entry 22 of block 4.
 */
#include "graphics/fonts/FontLayer.h"

#include <algorithm>

FontLayer::FontLayer(FontData* ownerData) : owner(ownerData) {}

FontLayer::FontLayer(const FontLayer& other)
    : owner(other.owner), requiredTags(other.requiredTags), excludedTags(other.excludedTags),
      colorMult(other.colorMult), colorAdd(other.colorAdd), image(other.image), drawMode(other.drawMode),
      offsetX(other.offsetX), offsetY(other.offsetY), spacing(other.spacing), minPointSize(other.minPointSize),
      maxPointSize(other.maxPointSize), pointSize(other.pointSize), ascent(other.ascent),
      ascentPadding(other.ascentPadding), height(other.height), lineSpacingOffset(other.lineSpacingOffset),
      baseOrder(other.baseOrder)
{
    // Blocks are copied in depth, so editing one layer's characters leaves the other's alone,
    // while both point to the same image. Missing blocks stay null.
    for (int h = 0; h < 256; ++h) {
        if (!other.chars[h])
            continue;
        chars[h].reset(new CharData[256]);
        std::copy(other.chars[h].get(), other.chars[h].get() + 256, chars[h].get());
    }
}

FontLayer::~FontLayer() = default;

CharData* FontLayer::GetCharData(uint32_t ch) const
{
    if (ch > 0xFFFF || !chars[ch >> 8])
        return nullptr;
    return &chars[ch >> 8][ch & 0xFF];
}

CharData* FontLayer::GetOrCreateCharData(uint32_t ch)
{
    if (ch > 0xFFFF)
        return nullptr;
    std::unique_ptr<CharData[]>& block = chars[ch >> 8];
    if (!block)
        block.reset(new CharData[256]);
    return &block[ch & 0xFF];
}
