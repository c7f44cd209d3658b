/*
 * Supplies default metrics from the fields and routes character widths through StringWidth, so
 * overriding that one method also changes CharWidth and KernedCharWidth.
 */
#include "graphics/fonts/Font.h"

Font::Font() = default;

Font::Font(const Font& other)
    : ascent(other.ascent), ascentPadding(other.ascentPadding), height(other.height),
      lineSpacingOffset(other.lineSpacingOffset), color(other.color), batchText(other.batchText)
{
}

Font::~Font() = default;

int32_t Font::GetAscent() { return ascent; }
int32_t Font::GetAscentPadding() { return ascentPadding; }
int32_t Font::GetDescent() { return height - ascent; }
int32_t Font::GetHeight() { return height; }
int32_t Font::GetLineSpacingOffset() { return lineSpacingOffset; }
// Reads the fields, not the virtual getters: a subclass that overrides GetHeight must override
// this and GetDescent to match.
int32_t Font::GetLineSpacing() { return height + lineSpacingOffset; }
int32_t Font::StringWidth(const std::wstring&) { return 0; }
int32_t Font::CharWidth(wchar_t ch) { return StringWidth(std::wstring(1, ch)); }
int32_t Font::KernedCharWidth(wchar_t ch, wchar_t) { return CharWidth(ch); }
void Font::DrawString(Graphics*, int32_t, int32_t, const std::wstring&, const Color&, const FRect&) {}
