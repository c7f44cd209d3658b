#pragma once
// A system font: a GDI font read only for its metrics, with all measuring and drawing done by
// a D3DX font made lazily from the same face, size and weight and released whenever the
// Direct3D device is torn down. Registered with the device layer for its whole life.
#include "graphics/fonts/Font.h"
#include "platform/win32/WinTypes.h"

#include <cstdint>
#include <string>

class ZarnAppBase;
struct ID3DXFont;

class SysFont : public Font {
public:
    HFONT gdiFont = nullptr;       // owned
    ID3DXFont* d3dxFont = nullptr; // one reference owned; null until needed and after a device loss
    ZarnAppBase* app = nullptr;
    uint8_t shadow = 0; // draw the text once in black one pixel right and down first
    std::string faceName;
    uint8_t bold = 0;
    uint8_t italic = 0;

    // The font table's constructor: the application is gZarnApp, at 96 pixels per inch.
    SysFont(const std::string& face, int32_t pointSize, bool italic, bool underline, bool bold);
    // Regular weight at the pixels per inch of the application window's device context.
    SysFont(ZarnAppBase* app, const std::string& face, int32_t pointSize);
    SysFont(const SysFont& other);
    SysFont& operator=(const SysFont&) = delete;

    ~SysFont() override;
    int32_t StringWidth(const std::wstring& text) override;
    void DrawString(Graphics* g, int32_t x, int32_t y, const std::wstring& text, const Color& colour,
                    const FRect& clip) override;
    Font* Duplicate() override;

    void CreateD3DXFont();
    void ReleaseD3DXFont();

private:
    void Init(ZarnAppBase* application, const std::string& face, int32_t pointSize, bool wantItalic,
              bool underline, bool wantBold, int32_t fixedResolution);
    void Register();
};
