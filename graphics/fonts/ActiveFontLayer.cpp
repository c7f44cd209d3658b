#include "graphics/fonts/ActiveFontLayer.h"

#include "graphics/Image.h"

#include <algorithm>
#include <cstring>

Image* CopyFontSheet(Image* source)
{
    auto* copy = new Image(false);
    copy->Create(source->width, source->height);
    const uint32_t* from = source->GetBits();
    uint32_t* to = copy->GetBits();
    if (from && to)
        std::memcpy(to, from, static_cast<size_t>(std::max(source->width, 0)) * std::max(source->height, 0) * 4);
    copy->BitsChanged();
    copy->premultiplied = source->premultiplied;
    copy->CopyCelLayout(source);
    return copy;
}

ActiveFontLayer::ActiveFontLayer() = default;

ActiveFontLayer::ActiveFontLayer(const ActiveFontLayer& other)
    : baseLayer(other.baseLayer), image(other.image), ownsImage(other.ownsImage)
{
    if (ownsImage && image)
        image = CopyFontSheet(other.image);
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
    if (ch > 0xFFFF || !rects[ch >> 8])
        return nullptr;
    return &rects[ch >> 8][ch & 0xFF];
}
