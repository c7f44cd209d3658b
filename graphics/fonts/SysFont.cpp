/*
 * Builds a font from a typeface name in two forms: a GDI font, made at construction and measured
 * for ascent and height, and a D3DX font, made on first use, which measures and draws text. The
 * GDI metrics feed the rest: the height sizes the D3DX font and the ascent places the baseline.
 * Constructors end by registering with the application's device layer, and the destructor takes
 * the font out again. The D3DX font may be released between uses, because StringWidth and
 * DrawString both ask for it anew and give up quietly if none can be made.
 */
#include "graphics/fonts/SysFont.h"

#include "framework/ZarnAppBase.h"
#include "graphics/D3DInterface.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "platform/d3dx9/D3DXFont.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/GdiFonts.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Truncated toward zero; values beyond the range of a LONG would be undefined to convert.
LONG TruncateToLong(double value)
{
    // NaN compares false with both bounds, so the clamp below would let it through to the cast.
    if (std::isnan(value))
        return 0;
    // Both bounds are exact in a double: -2.7 gives -2, and 3e9 gives 2147483647.
    return static_cast<LONG>(std::clamp(std::trunc(value), static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX)));
}

INT TextLength(const std::wstring& text)
{
    // DrawTextW takes a signed count in which -1 means null-terminated, so an oversized length
    // must not wrap to a negative one.
    return static_cast<INT>(std::min<size_t>(text.size(), INT32_MAX));
}

} // namespace

SysFont::SysFont(const std::string& face, int32_t pointSize, bool wantItalic, bool underline, bool wantBold)
{
    Init(gZarnApp, face, pointSize, wantItalic, underline, wantBold, 96);
}

SysFont::SysFont(ZarnAppBase* application, const std::string& face, int32_t pointSize)
{
    Init(application, face, pointSize, false, false, false, 0);
}

void SysFont::Init(ZarnAppBase* application, const std::string& face, int32_t pointSize, bool wantItalic,
                   bool underline, bool wantBold, int32_t fixedResolution)
{
    app = application;
    HWND window = app ? app->mainWindow : nullptr;
    HDC dc = GetDC(window);
    // Zero means "ask the device context". A 12 point font is 16 pixels high at 96 per inch and 20
    // at 120.
    const int resolution = fixedResolution ? fixedResolution : GetDeviceCaps(dc, LOGPIXELSY);
    // Negative: the point size sets the character height, not the cell height.
    const int gdiHeight = -MulDiv(pointSize, resolution, 72);
    gdiFont = CreateFontA(gdiHeight, 0, 0, 0, wantBold ? FW_BOLD : FW_NORMAL, wantItalic, underline, FALSE,
                          ANSI_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, 0, face.c_str());
    // GetTextMetrics reports on whatever font is selected, so ours goes in first. The old one is
    // put back before the release, because a font still selected into a context must not be
    // deleted.
    HGDIOBJ previous = SelectObject(dc, gdiFont);
    // Zeroed so that a failed query leaves ascent and height at 0 rather than at stack garbage.
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    if (previous)
        SelectObject(dc, previous);
    ReleaseDC(window, dc);
    ascent = metrics.tmAscent;
    height = metrics.tmHeight;
    faceName = face;
    bold = wantBold ? 1 : 0;
    italic = wantItalic ? 1 : 0;
    Register();
}

// The base is default-constructed, not copied, so the inherited ascent, height and color are
// carried over by hand.
SysFont::SysFont(const SysFont& other) : Font()
{
    ascent = other.ascent;
    height = other.height;
    color = other.color;
    app = other.app;
    LOGFONTA logFont{};
    // Each SysFont deletes its own GDI font, so the handle is rebuilt from its description, not
    // shared. If that fails it stays null, which the destructor accepts.
    if (other.gdiFont && GetObjectA(other.gdiFont, sizeof(logFont), &logFont) == static_cast<int>(sizeof(logFont)))
        gdiFont = CreateFontIndirectA(&logFont);
    // The source has no D3DX font before its first use and after a device loss.
    d3dxFont = other.d3dxFont;
    // The D3DX font, unlike the GDI one, is shared: each copy holds a reference and gives up only
    // its own.
    if (d3dxFont)
        d3dxFont->AddRef();
    faceName = other.faceName;
    bold = other.bold;
    italic = other.italic;
    shadow = other.shadow;
    Register();
}

SysFont::~SysFont()
{
    ReleaseD3DXFont();
    if (gdiFont)
        DeleteObject(gdiFont);
    gdiFont = nullptr;
    // The stored pointer is followed only while gZarnApp still names the same application; a font
    // left over from another one does not touch it.
    if (app && gZarnApp == app && app->d3dInterface)
        app->d3dInterface->RemoveFont(this);
}

void SysFont::Register()
{
    if (app && app->d3dInterface)
        app->d3dInterface->AddFont(this);
}

Font* SysFont::Duplicate() { return new SysFont(*this); }

void SysFont::CreateD3DXFont()
{
    if (d3dxFont)
        return;
    D3DInterface* d3d = app ? app->d3dInterface : nullptr;
    // Without a device there is nothing to make the font on; the next call tries again.
    if (!d3d || !d3d->device)
        return;
    // The height is the positive cell height measured by GDI, whereas Init passed a negative
    // character height for the same font.
    HRESULT hr = D3DXCreateFontA(d3d->device, height, 0, bold ? FW_BOLD : FW_NORMAL, 0, italic, DEFAULT_CHARSET,
                                 OUT_TT_PRECIS, DEFAULT_QUALITY, 0, faceName.c_str(), &d3dxFont);
    if (D3DInterface::CheckDXError("D3DXCreateFont", hr))
        d3dxFont = nullptr;
}

void SysFont::ReleaseD3DXFont()
{
    if (d3dxFont)
        d3dxFont->Release();
    // Null makes the next CreateD3DXFont build a new one.
    d3dxFont = nullptr;
}

int32_t SysFont::StringWidth(const std::wstring& text)
{
    CreateD3DXFont();
    if (!d3dxFont)
        return 0;
    RECT rect{0, 0, 0, 0};
    // DT_CALCRECT draws nothing and only grows the rectangle to fit the text; as it starts at 0,
    // its right edge is the width.
    d3dxFont->DrawTextW(nullptr, text.c_str(), TextLength(text), &rect, DT_CALCRECT, 0);
    return rect.right;
}

void SysFont::DrawString(Graphics* g, int32_t x, int32_t y, const std::wstring& text, const Color& colour,
                         const FRect& clip)
{
    if (!g)
        return;
    Image* image = dynamic_cast<Image*>(g->destination);
    if (!image || !image->d3d || !image->GetSurface())
        return;
    D3DInterface* d3d = image->d3d;
    // Held to the end of the method, so that the scene, draw state, clip and text calls run as one
    // sequence for users of this lock.
    ScopedLock hold(d3d->deviceLock);
    // The text is drawn by the device at once: it needs the image as target inside a scene.
    if (!image->BeginDrawInto() || !d3d->BeginScene())
        return;
    d3d->SetDrawState(nullptr, &g->drawState);
    CreateD3DXFont();
    if (!d3dxFont)
        return;
    const uint32_t packed = Color::Multiply(colour, color).ToInt();
    d3d->SetClipRect(&clip);
    RECT rect;
    rect.left = TruncateToLong(static_cast<double>(g->transX) + x);
    // y is the baseline, not the top: with no translation, y = 100 and ascent = 13 give a top of
    // 88.
    rect.top = TruncateToLong(static_cast<double>(g->transY) + y - ascent + 1.0);
    // The right and bottom edges come from the clip, which is not shifted by transX and transY as
    // the text position is.
    rect.right = TruncateToLong(static_cast<double>(clip.x) + clip.width);
    rect.bottom = TruncateToLong(static_cast<double>(clip.y) + clip.height);
    if (shadow) {
        // The shift is computed in double, so an edge already at the LONG limit saturates instead
        // of overflowing.
        RECT offset = rect;
        offset.left = TruncateToLong(static_cast<double>(rect.left) + 1);
        offset.top = TruncateToLong(static_cast<double>(rect.top) + 1);
        offset.right = TruncateToLong(static_cast<double>(rect.right) + 1);
        offset.bottom = TruncateToLong(static_cast<double>(rect.bottom) + 1);
        d3dxFont->DrawTextW(nullptr, text.c_str(), TextLength(text), &offset, DT_TOP | DT_LEFT, gColorBlack.ToInt());
    }
    d3dxFont->DrawTextW(nullptr, text.c_str(), TextLength(text), &rect, DT_TOP | DT_LEFT, packed);
    image->DropBits();
}
