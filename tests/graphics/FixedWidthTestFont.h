#pragma once
// A font whose every character is the same width, for layout tests and the frame benchmark.
// It logs each string it is asked to draw; given a glyph sheet (16 columns by 6 rows of
// cells for the characters 32 to 127) it also draws each glyph as an image through the
// Graphics, as a bitmap font does.
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/ImageInterface.h"
#include "graphics/fonts/Font.h"

#include <string>
#include <vector>

namespace graphicstest {

class FixedWidthTestFont : public Font {
public:
    struct Drawn {
        ImageInterface* destination;
        int32_t x, y; // in the Graphics' coordinates, translation added
        std::wstring text;
        Color colour;
    };
    std::vector<Drawn> drawn;
    int32_t charWidth;
    Image* glyphs = nullptr;

    explicit FixedWidthTestFont(int32_t width = 10, int32_t fontAscent = 10, int32_t padding = 2,
                                int32_t lineHeight = 14, int32_t spacingOffset = 2)
        : charWidth(width)
    {
        ascent = fontAscent;
        ascentPadding = padding;
        height = lineHeight;
        lineSpacingOffset = spacingOffset;
    }

    int32_t GetAscent() override { return ascent; }
    int32_t GetAscentPadding() override { return ascentPadding; }
    int32_t GetDescent() override { return height - ascent; }
    int32_t GetLineSpacing() override { return height + lineSpacingOffset; }
    int32_t StringWidth(const std::wstring& text) override { return static_cast<int32_t>(text.size()) * charWidth; }
    int32_t KernedCharWidth(wchar_t, wchar_t) override { return charWidth; }
    Font* Duplicate() override { return new FixedWidthTestFont(*this); }
    void DrawString(Graphics* g, int32_t x, int32_t y, const std::wstring& text, const Color& colour,
                    const FRect&) override
    {
        drawn.push_back({g->destination, x + static_cast<int32_t>(g->transX), y + static_cast<int32_t>(g->transY),
                         text, colour});
        if (!glyphs)
            return;
        int32_t cellWidth = glyphs->width / 16;
        int32_t cellHeight = glyphs->height / 6;
        for (size_t i = 0; i < text.size(); ++i) {
            int32_t code = static_cast<int32_t>(text[i]) - 32;
            if (code < 0 || code >= 96)
                continue;
            g->DrawImage(glyphs, x + static_cast<int32_t>(i) * charWidth, y - ascent,
                         Rect((code % 16) * cellWidth, (code / 16) * cellHeight, cellWidth, cellHeight));
        }
    }
};

} // namespace graphicstest
