#pragma once
// The abstract text font: integer metrics, a colour, a batching flag, and the operations
// through which Graphics measures and draws wide text.
#include "framework/Color.h"
#include "framework/Rect.h"

#include <cstdint>
#include <string>

class Graphics;

class Font {
public:
    int32_t ascent = 0;        // top of a line to the baseline
    int32_t ascentPadding = 0; // extra pixels above the ascent that layout may skip
    int32_t height = 0;        // line height
    int32_t lineSpacingOffset = 0;
    Color color = gColorWhite; // multiplied into every draw colour
    uint8_t batchText = 0;     // text drawing asks the Graphics to batch its image draws

    Font();
    Font(const Font& other);
    Font& operator=(const Font&) = delete;

    virtual ~Font();
    virtual int32_t GetAscent();
    virtual int32_t GetAscentPadding();
    virtual int32_t GetDescent();
    virtual int32_t GetHeight();
    virtual int32_t GetLineSpacingOffset();
    virtual int32_t GetLineSpacing();
    virtual int32_t StringWidth(const std::wstring& text);
    virtual int32_t CharWidth(wchar_t ch);
    // The advance of ch after prev (0 for none).
    virtual int32_t KernedCharWidth(wchar_t ch, wchar_t prev);
    // Left end of the baseline at (x, y) in g's coordinates (translation still to add), colour
    // already tinted, clip in destination pixels.
    virtual void DrawString(Graphics* g, int32_t x, int32_t y, const std::wstring& text, const Color& colour,
                            const FRect& clip);
    // A new copy that the caller owns.
    virtual Font* Duplicate() = 0;
};
