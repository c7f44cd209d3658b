#pragma once
// A fixed-width font for the tests of labelled controls: it counts its live copies and logs
// what it draws (not what it only measures).
#include "graphics/Graphics.h"
#include "graphics/ImageInterface.h"
#include "graphics/fonts/Font.h"

#include <string>
#include <vector>

namespace controlstest {

// Every character is charWidth wide; the metrics are chosen so that each term of the label
// formula differs.
class TestFont : public Font {
public:
    struct Drawn {
        std::wstring text;
        int32_t x, y; // baseline start in the destination, translation added
        std::string fontName;
    };

    TestFont(std::string fontName, std::vector<Drawn>* drawLog, int* liveCount, int32_t width = 6)
        : name(std::move(fontName)), drawn(drawLog), live(liveCount), charWidth(width)
    {
        ascent = 12;
        ascentPadding = 2;
        height = 16;
        lineSpacingOffset = 2;
        if (live)
            ++*live;
    }
    TestFont(const TestFont& other)
        : Font(other), name(other.name), drawn(other.drawn), live(other.live), charWidth(other.charWidth)
    {
        if (live)
            ++*live;
    }
    ~TestFont() override
    {
        if (live)
            --*live;
    }

    int32_t GetAscent() override { return ascent; }
    int32_t GetAscentPadding() override { return ascentPadding; }
    int32_t GetDescent() override { return height - ascent; }
    int32_t GetLineSpacing() override { return height + lineSpacingOffset; }
    int32_t StringWidth(const std::wstring& text) override { return static_cast<int32_t>(text.size()) * charWidth; }
    int32_t KernedCharWidth(wchar_t, wchar_t) override { return charWidth; }
    void DrawString(Graphics* g, int32_t x, int32_t y, const std::wstring& text, const Color&, const FRect&) override
    {
        // Measuring draws into the null image; only real draws are logged.
        if (drawn && g->destination != &gNullImage)
            drawn->push_back({text, x + static_cast<int32_t>(g->transX), y + static_cast<int32_t>(g->transY), name});
    }
    Font* Duplicate() override { return new TestFont(*this); }

    std::string name;
    std::vector<Drawn>* drawn;
    int* live;
    int32_t charWidth;
};

} // namespace controlstest
