// Text layout of Graphics: aligned lines, parts of strings, word-wrapped columns.
#include "graphics/Graphics.h"

#include "graphics/fonts/Font.h"

#include <algorithm>

// Measures the part of text starting at offset and, when draw is true, also draws it.
// Justification 0 centres it in width, 1 sets it flush right, other values leave it at x: with
// width 100 and a 40 wide part the shift is 30, 60 or 0.
int32_t Graphics::DrawTextAligned(const std::wstring& text, int32_t x, int32_t y, int32_t width,
                                  int32_t justification, bool draw, int32_t offset, int32_t length)
{
    if (!font)
        return 0;
    int32_t size = static_cast<int32_t>(text.size());
    offset = std::clamp(offset, 0, size);
    if (length < 0 || offset + length > size)
        length = size - offset;
    std::wstring part = text.substr(static_cast<size_t>(offset), static_cast<size_t>(length));
    int32_t w = font->StringWidth(part);
    if (draw) {
        int32_t at = x;
        if (justification == 0)
            at = x + (width - w) / 2;
        else if (justification == 1)
            at = x + width - w;
        DrawString(part, at, y);
    }
    return w;
}

// limit is an index into text, not a count: with limit 5, start 3 and count 4 only 2 characters
// are written. When the cut leaves nothing to write, -1 tells DrawWrappedText to stop; an empty
// line within the limit returns 0.
int32_t Graphics::WriteStringPart(int32_t count, int32_t limit, int32_t start, const std::wstring& text, int32_t x,
                                  int32_t y, int32_t width, int32_t justification)
{
    if (start + count > limit) {
        count = limit - start;
        if (count < 1)
            return -1;
    }
    return DrawTextAligned(text, x, y, width, justification, true, start, count);
}

int32_t Graphics::DrawWrappedText(const Rect& rect, const std::wstring& text, int32_t lineSpacing,
                                  int32_t justification, int32_t* maxWidth, int32_t length, int32_t* lineWidth,
                                  int32_t maxLines, int32_t* stopIndex)
{
    if (!font)
        return 0;
    const int32_t size = static_cast<int32_t>(text.size());
    if (length < 0)
        length = size;

    // Batching is switched on for this text only. The loop below leaves by break, not by return,
    // so the saved state is put back on each way out.
    bool restore = false;
    GraphicsState saved;
    if (font->batchText) {
        saved = *this;
        SetBatching(true, 0);
        restore = true;
    }

    const int32_t columnWidth = rect.width;
    int32_t baseline = font->GetAscent() - font->GetAscentPadding();
    if (lineSpacing == -1)
        lineSpacing = font->GetLineSpacing();

    // A caller that continues a line passes the width already used; the first line then starts
    // that far to the right and has that much less room.
    int32_t offset = lineWidth ? *lineWidth : 0;
    int32_t lineUsed = offset;
    int32_t lineStart = 0;
    int32_t breakAt = -1;
    int32_t skip = 1;
    wchar_t previous = 0;
    int32_t lines = 0;
    int32_t widest = 0;
    wchar_t lastExamined = 0;
    bool reachedMaxLines = false;

    int32_t i = 0;
    while (i < size) {
        wchar_t c = text[static_cast<size_t>(i)];
        lastExamined = c;
        // A space is dropped at a break, a hyphen stays on its line. With 10 wide characters and a
        // 30 wide column, "ab cd" overflows at c with breakAt 2: "ab" is written and the next line
        // starts at 3.
        if (c == L' ') {
            breakAt = i;
            skip = 1;
        } else if (c == L'-') {
            breakAt = i + 1;
            skip = 0;
        } else if (c == L'\n') {
            lineUsed = columnWidth + 1;
            breakAt = i;
            skip = 1;
            ++i;
        }
        lineUsed += font->KernedCharWidth(c, previous);
        previous = c;
        if (lineUsed <= columnWidth) {
            ++i;
            continue;
        }

        int32_t result;
        if (breakAt >= 0) {
            result = WriteStringPart(breakAt - lineStart, length, lineStart, text, rect.x + offset,
                                     rect.y + baseline, columnWidth, justification);
            i = breakAt + skip;
            // After a wrap, the spaces that follow and one newline behind them belong to the
            // break; otherwise that newline would add an empty line. After a real newline they are
            // kept as content.
            if (c != L'\n') {
                while (i < size && text[static_cast<size_t>(i)] == L' ')
                    ++i;
                if (i < size && text[static_cast<size_t>(i)] == L'\n')
                    ++i;
            }
        } else {
            // Every line holds at least one character.
            if (i == lineStart)
                ++i;
            result = WriteStringPart(i - lineStart, length, lineStart, text, rect.x + offset, rect.y + baseline,
                                     columnWidth, justification);
        }
        if (result == -1)
            break;
        if (maxWidth)
            *maxWidth = std::max(*maxWidth, result);
        if (lineWidth)
            *lineWidth = result;
        widest = std::max(widest, result);
        baseline += lineSpacing;
        lineStart = i;
        breakAt = -1;
        previous = 0;
        offset = 0;
        lineUsed = 0;
        ++lines;
        if (lines >= maxLines) {
            reachedMaxLines = true;
            break;
        }
    }

    if (!reachedMaxLines && lines < maxLines) {
        if (lineStart < size) {
            int32_t result = WriteStringPart(size - lineStart, length, lineStart, text, rect.x + offset,
                                             rect.y + baseline, columnWidth, justification);
            if (result != -1) {
                widest = std::max(widest, result);
                if (maxWidth)
                    *maxWidth = std::max(*maxWidth, result);
                if (lineWidth)
                    *lineWidth = result;
                baseline += lineSpacing;
                lineStart = size;
            }
        } else if (lastExamined == L'\n') {
            baseline += lineSpacing;
            if (lineWidth)
                *lineWidth = 0;
        }
    }

    if (maxWidth)
        *maxWidth = widest;
    if (stopIndex)
        *stopIndex = lineStart;
    if (restore)
        CopyState(saved);
    // baseline is already one line too far. With ascent 10, padding 2, descent 3 and spacing 14,
    // two lines give 8 + 28 - 14 + 3 = 25.
    return font->GetDescent() + baseline - lineSpacing;
}

int32_t Graphics::WriteWordWrappedAtBaseline(const std::wstring& text, int32_t x, int32_t y, int32_t width,
                                             int32_t justification)
{
    if (!font)
        return 0;
    // Places the top so that the first baseline falls on y: with y 100, ascent 10 and padding 2
    // the top is 92, and DrawWrappedText adds 8.
    Rect rect(x, y - font->GetAscent() + font->GetAscentPadding(), width, 0);
    return DrawWrappedText(rect, text, -1, justification, nullptr, -1, nullptr, 100000, nullptr);
}

int32_t Graphics::GetWordWrappedHeight(Graphics* g, int32_t width, const std::wstring& text, int32_t lineSpacing,
                                       int32_t* maxWidth)
{
    // Measuring runs the drawing code itself, so line breaks and height match those of a real draw
    // with the same font and width.
    Graphics scratch(nullptr);
    scratch.SetFont(g ? g->GetFont() : nullptr);
    return scratch.DrawWrappedText(Rect(0, 0, width, 0), text, lineSpacing, -1, maxWidth, -1, nullptr, 100000,
                                   nullptr);
}
