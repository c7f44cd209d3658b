#pragma once
// Win32 stand-in, the font machinery behind GDI and D3DX fonts: faces found by name through
// fontconfig (with its substitution, so "Tahoma" may become DejaVu Sans), opened with
// FreeType at a pixel size, with GDI's metrics (ascent and descent from the face's Windows
// metrics, integer hinted advances) and antialiased glyphs as 8-bit coverage.
// Bold and italic are synthesised when the matched face lacks them. When fontconfig offers no
// font at all, the DejaVu Sans files of fonts-dejavu-core are used by path (said once).
// Not provided: font linking, kerning, vertical text, bitmap-only faces, colour glyphs.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct FontGlyph {
    int left = 0;  // pen position to the first column
    int top = 0;   // baseline to the first row (upwards)
    int width = 0; // columns of coverage
    int rows = 0;
    int advance = 0;
    std::vector<uint8_t> coverage; // width x rows, top row first
};

// One face at one pixel size. Every call is safe from any thread.
class ScaledFace {
public:
    virtual ~ScaledFace() = default;
    virtual int Ppem() const = 0;
    virtual int Ascent() const = 0;
    virtual int Descent() const = 0;
    int CellHeight() const { return Ascent() + Descent(); }
    virtual int AverageWidth() const = 0;
    virtual int Weight() const = 0; // as asked for
    virtual bool Italic() const = 0;
    virtual std::string FamilyName() const = 0;
    virtual std::string FilePath() const = 0;
    // Whole pixels; characters the face lacks advance as its missing-glyph box.
    virtual int Advance(uint32_t codePoint) = 0;
    virtual bool RenderGlyph(uint32_t codePoint, FontGlyph* glyph) = 0;
};

// height as GDI takes it: below 0 the character height (the pixel size), above 0 the cell
// height (ascent + descent), 0 a default. Null when no face can be found or opened.
std::shared_ptr<ScaledFace> OpenScaledFace(const std::string& faceName, int height, int weight, bool italic);

} // namespace platform
