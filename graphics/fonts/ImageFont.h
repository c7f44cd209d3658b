#pragma once
// The bitmap font: a shared FontData read from a descriptor, with its own point size, scale
// and tags, from which it derives its active layers (the descriptor layers that apply, each
// with a sheet at the current size) and its metrics. Glyphs are drawn layer by layer through
// the Graphics in order buckets, so an outline layer can lie under a fill layer.
#include "graphics/fonts/ActiveFontLayer.h"
#include "graphics/fonts/Font.h"

#include <cstdint>
#include <list>
#include <string>
#include <vector>

class FontData;
class FontLayer;

class ImageFont : public Font {
public:
    FontData* fontData = nullptr; // shared; one reference held
    int32_t pointSize = 0;
    std::vector<std::wstring> tags; // lower-cased, in the order added
    uint8_t layersValid = 0;        // the active layers and metrics match pointSize, scale and tags
    std::list<ActiveFontLayer> activeLayers;
    double scale = 1.0;

    ImageFont(const std::string& path, bool batchText, double scale);
    ImageFont(const ImageFont& other);
    ImageFont& operator=(const ImageFont&) = delete;

    ~ImageFont() override;
    int32_t StringWidth(const std::wstring& text) override;
    int32_t CharWidth(wchar_t ch) override;
    int32_t KernedCharWidth(wchar_t ch, wchar_t prev) override;
    void DrawString(Graphics* g, int32_t x, int32_t y, const std::wstring& text, const Color& colour,
                    const FRect& clip) override;
    Font* Duplicate() override;

    virtual void GenerateActiveFontLayers();
    // charRects (emptied first) receives every glyph's rectangle, width the advance of the text.
    virtual void DrawStringEx(Graphics* g, int32_t x, int32_t y, const std::wstring& text, const Color& colour,
                              const FRect& clip, std::list<Rect>* charRects, int32_t* width);
    virtual void SetPointSize(int32_t size);
    virtual int32_t GetPointSize();
    virtual void SetScale(double newScale);
    virtual int32_t GetDefaultPointSize();
    virtual bool AddTag(const std::wstring& tag);
    virtual bool RemoveTag(const std::wstring& tag);
    virtual bool HasTag(const std::wstring& tag);
    virtual std::wstring GetDefine(const std::wstring& name);
    virtual void Prepare();

private:
    // v x target / base of the layer, product first, truncated toward zero.
    int32_t Scaled(const FontLayer& layer, int64_t value) const;
    bool IsUnscaled(const FontLayer& layer) const;
    void MakeScaledSheet(const FontLayer& layer, ActiveFontLayer* active);
    uint32_t MapChar(wchar_t ch) const;
};
