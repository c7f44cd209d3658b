#pragma once
// Win32 stand-in, the GDI the system uses outside its fonts: GetDC/ReleaseDC (a device context
// that only answers GetDeviceCaps), GetDeviceCaps(LOGPIXELSX/LOGPIXELSY) = 96 unless a test sets
// another value, MulDiv (rounded to nearest), 32-bit DIB sections and monochrome bitmaps
// (the pixels of colour cursors, see Cursors.h) and DeleteObject for every GDI object.
// Other stand-ins add their own objects by deriving from platform::GdiObject.
// Not provided: drawing, palettes, bit depths other than 1 and 32, compressed DIBs.
#include "platform/win32/WinTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

#define LOGPIXELSX 88
#define LOGPIXELSY 90

#define BI_RGB 0
#define BI_BITFIELDS 3
#define DIB_RGB_COLORS 0

typedef struct tagBITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
} BITMAPINFOHEADER;

typedef struct tagCIEXYZ {
    LONG ciexyzX;
    LONG ciexyzY;
    LONG ciexyzZ;
} CIEXYZ;

typedef struct tagCIEXYZTRIPLE {
    CIEXYZ ciexyzRed;
    CIEXYZ ciexyzGreen;
    CIEXYZ ciexyzBlue;
} CIEXYZTRIPLE;

typedef struct tagBITMAPV5HEADER {
    DWORD bV5Size;
    LONG bV5Width;
    LONG bV5Height;
    WORD bV5Planes;
    WORD bV5BitCount;
    DWORD bV5Compression;
    DWORD bV5SizeImage;
    LONG bV5XPelsPerMeter;
    LONG bV5YPelsPerMeter;
    DWORD bV5ClrUsed;
    DWORD bV5ClrImportant;
    DWORD bV5RedMask;
    DWORD bV5GreenMask;
    DWORD bV5BlueMask;
    DWORD bV5AlphaMask;
    DWORD bV5CSType;
    CIEXYZTRIPLE bV5Endpoints;
    DWORD bV5GammaRed;
    DWORD bV5GammaGreen;
    DWORD bV5GammaBlue;
    DWORD bV5Intent;
    DWORD bV5ProfileData;
    DWORD bV5ProfileSize;
    DWORD bV5Reserved;
} BITMAPV5HEADER;

typedef struct tagRGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
} RGBQUAD;

typedef struct tagBITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
} BITMAPINFO;

HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
int GetDeviceCaps(HDC dc, int index);
int MulDiv(int number, int numerator, int denominator);
// 32 bits per pixel only; the header may be a BITMAPINFOHEADER or a BITMAPV5HEADER.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset);
// Monochrome (1 plane, 1 bit) or 32-bit; rows of monochrome bits are padded to 16 bits.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
BOOL DeleteObject(HGDIOBJ object);

namespace platform {

// Base of every object behind an HGDIOBJ; DeleteObject destroys it.
struct GdiObject {
    virtual ~GdiObject() = default;
};

// Pixels of a bitmap, rows from the top as stored: a DIB with a positive height is bottom-up.
struct GdiBitmap : GdiObject {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    bool bottomUp = false;
    size_t stride = 0; // bytes per row
    std::vector<uint8_t> bits;
};

HGDIOBJ RegisterGdiObject(std::unique_ptr<GdiObject> object);
// The live object behind a handle, or null.
std::shared_ptr<GdiObject> LookupGdiObject(HGDIOBJ object);

// Test hook: the pixels per inch GetDeviceCaps reports (96 by default).
void SetLogPixels(int dotsPerInch);

} // namespace platform
