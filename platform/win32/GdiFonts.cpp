/*
 * Adds fonts to the shared GDI object table and remembers which font each device context has
 * selected. Creating a font only stores its description; GetTextMetricsA opens the face when it
 * first needs it and derives the metrics from it. A context without an entry in the font table
 * uses the default font. The font table's lock may be held while the GDI table's lock is taken, so
 * the opposite order must not be introduced.
 */
#include "platform/win32/GdiFonts.h"

#include "platform/win32/Errors.h"
#include "platform/win32/FontEngine.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

namespace {

// logFont stays as it was requested, which is what GetObjectA reports. face is filled in under the
// FontTable lock and is shared by every context that selects the font.
struct GdiFont : platform::GdiObject {
    LOGFONTA logFont{};
    std::shared_ptr<platform::ScaledFace> face; // opened on first use
};

// Holds handles, not shares, so a selected font or the default can be deleted while it is still
// listed; readers look the handle up again each time.
struct FontTable {
    std::mutex mutex;
    std::map<HDC, HGDIOBJ> selected; // contexts whose font is not the default
    HGDIOBJ defaultFont = nullptr;
};

FontTable& Table()
{
    static FontTable* table = new FontTable;
    return *table;
}

HFONT NewFont(const LOGFONTA& logFont)
{
    auto font = std::make_unique<GdiFont>();
    font->logFont = logFont;
    // A caller's LOGFONTA may fill the whole name array, and the name is later passed on as a C
    // string.
    font->logFont.lfFaceName[LF_FACESIZE - 1] = '\0';
    return platform::RegisterGdiObject(std::move(font));
}

// Null for an unknown handle and also for a live object of another kind, such as a bitmap.
std::shared_ptr<GdiFont> LookupFont(HGDIOBJ object)
{
    return std::dynamic_pointer_cast<GdiFont>(platform::LookupGdiObject(object));
}

// The font a context has before anything is selected into it; the caller holds the table lock.
HGDIOBJ DefaultFont(FontTable& table)
{
    // Made on first use, and made again if someone passed the default font to DeleteObject.
    if (!table.defaultFont || !LookupFont(table.defaultFont)) {
        LOGFONTA logFont{};
        logFont.lfHeight = -16;
        logFont.lfWeight = FW_NORMAL;
        std::strcpy(logFont.lfFaceName, "sans-serif");
        table.defaultFont = NewFont(logFont);
    }
    return table.defaultFont;
}

// GetDeviceCaps answers only the contexts GetDC made.
bool IsContext(HDC dc) { return dc && GetDeviceCaps(dc, LOGPIXELSY) != 0; }

} // namespace

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCSTR faceName)
{
    // Zero-filled, so a name cut at 31 characters is still terminated and a null name stays empty.
    LOGFONTA logFont{};
    logFont.lfHeight = height;
    logFont.lfWidth = width;
    logFont.lfEscapement = escapement;
    logFont.lfOrientation = orientation;
    logFont.lfWeight = weight;
    // Tested rather than cast: a flag value of 256 would become 0 in a BYTE.
    logFont.lfItalic = italic ? 1 : 0;
    logFont.lfUnderline = underline ? 1 : 0;
    logFont.lfStrikeOut = strikeOut ? 1 : 0;
    logFont.lfCharSet = static_cast<BYTE>(charSet);
    logFont.lfOutPrecision = static_cast<BYTE>(outPrecision);
    logFont.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    logFont.lfQuality = static_cast<BYTE>(quality);
    logFont.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    if (faceName)
        std::strncpy(logFont.lfFaceName, faceName, LF_FACESIZE - 1);
    return NewFont(logFont);
}

HFONT CreateFontIndirectA(const LOGFONTA* logFont)
{
    if (!logFont) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return NewFont(*logFont);
}

int GetObjectA(HGDIOBJ object, int size, LPVOID out)
{
    std::shared_ptr<GdiFont> font = LookupFont(object);
    if (!font) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A null buffer asks for the size needed, whatever size says.
    if (!out)
        return static_cast<int>(sizeof(LOGFONTA));
    // Must come before the cast below, where a negative size would turn into a huge one and copy
    // the full structure.
    if (size <= 0)
        return 0;
    const size_t count = std::min(static_cast<size_t>(size), sizeof(LOGFONTA));
    std::memcpy(out, &font->logFont, count);
    return static_cast<int>(count);
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object)
{
    // Checked before the font lock is taken; a refused call leaves the current selection as it
    // was.
    if (!IsContext(dc) || !LookupFont(object)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    FontTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    // The default is a real handle, so the first selection returns something the caller can select
    // back. Selecting font A returns the default; selecting the default then returns A and erases
    // the entry.
    HGDIOBJ defaultFont = DefaultFont(table);
    auto it = table.selected.find(dc);
    HGDIOBJ previous = it != table.selected.end() ? it->second : defaultFont;
    // Selecting the default back forgets the context: released contexts leave nothing behind.
    if (object == defaultFont)
        table.selected.erase(dc);
    else
        table.selected[dc] = object;
    return previous;
}

BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics)
{
    if (!metrics || !IsContext(dc)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::shared_ptr<GdiFont> font;
    {
        // The lock also covers opening the face, so two threads cannot open it twice for one font.
        FontTable& table = Table();
        std::lock_guard<std::mutex> lock(table.mutex);
        auto it = table.selected.find(dc);
        font = LookupFont(it != table.selected.end() ? it->second : DefaultFont(table));
        // The selected font was deleted: the metrics come from the default font, while the entry
        // for the context stays.
        if (!font)
            font = LookupFont(DefaultFont(table));
        // A failed open leaves face null, so the next call tries again.
        if (font && !font->face)
            font->face = platform::OpenScaledFace(font->logFont.lfFaceName, font->logFont.lfHeight,
                                                  font->logFont.lfWeight, font->logFont.lfItalic != 0);
    }
    if (!font)
        return FALSE;
    // The shared pointer keeps the record alive from here on, even if another thread deletes the
    // font.
    const LOGFONTA& logFont = font->logFont;
    if (!font->face) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    const platform::ScaledFace& face = *font->face;
    *metrics = TEXTMETRICA{};
    metrics->tmAscent = face.Ascent();
    metrics->tmDescent = face.Descent();
    metrics->tmHeight = face.CellHeight();
    // The part of the cell beyond the character height: a cell of 19 with 16 pixels per em leaves
    // 3.
    metrics->tmInternalLeading = face.CellHeight() - face.Ppem();
    metrics->tmExternalLeading = 0;
    metrics->tmAveCharWidth = face.AverageWidth();
    // An unspecified weight is reported as normal, 400, never as 0.
    metrics->tmWeight = logFont.lfWeight == FW_DONTCARE ? FW_NORMAL : logFont.lfWeight;
    metrics->tmItalic = logFont.lfItalic;
    metrics->tmUnderlined = logFont.lfUnderline;
    metrics->tmStruckOut = logFont.lfStrikeOut;
    metrics->tmCharSet = logFont.lfCharSet;
    return TRUE;
}
