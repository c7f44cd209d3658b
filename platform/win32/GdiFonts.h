#pragma once
// Win32 stand-in, GDI fonts: CreateFontA, CreateFontIndirectA, GetObjectA (fonts),
// SelectObject (fonts into the contexts of GetDC), GetTextMetricsA and DeleteObject (Gdi.h),
// over the font machinery of FontEngine.h. Heights are pixels as GDI takes them (below 0 the
// character height, above 0 the cell height); the face is found by name with substitution.
// A context starts with a default font ("sans-serif", 16 pixels).
// Not provided: drawing text, escapement and orientation, widths other than the face's own,
// character sets (every font covers what its face has), font enumeration, stock objects.
#include "platform/win32/Gdi.h"
#include "platform/win32/WinTypes.h"

#define LF_FACESIZE 32

#define FW_DONTCARE 0
#define FW_NORMAL 400
#define FW_BOLD 700

#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1

#define OUT_DEFAULT_PRECIS 0
#define OUT_TT_PRECIS 4

#define CLIP_DEFAULT_PRECIS 0

#define DEFAULT_QUALITY 0
#define ANTIALIASED_QUALITY 4

typedef struct tagLOGFONTA {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    CHAR lfFaceName[LF_FACESIZE];
} LOGFONTA;

typedef struct tagTEXTMETRICA {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmWeight;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmCharSet;
} TEXTMETRICA;

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCSTR faceName);
HFONT CreateFontIndirectA(const LOGFONTA* logFont);
// Fonts only: copies up to size bytes of the LOGFONTA; the bytes copied, 0 on failure.
int GetObjectA(HGDIOBJ object, int size, LPVOID out);
// Fonts only; the font selected before, or null on failure.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics);
