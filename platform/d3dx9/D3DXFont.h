#pragma once
// D3DX stand-in, fonts: D3DXCreateFontA and ID3DXFont::DrawTextW over the GDI font machinery
// (platform/win32/FontEngine.h). Glyphs are cached in textures with premultiplied texels
// (coverage in all four channels) and drawn as textured quads through the device, so the
// device's blend state, transforms, viewport and scissor apply; every other state the
// font sets (stage-0 texture and operations, stage-1 texture, samplers 0, FVF) is put back.
// DrawTextW breaks lines at '\n' only, draws '&' as itself and clips to the rectangle;
// DT_CALCRECT measures without drawing. Heights as GDI takes them: a positive height is a
// cell height, converted to the pixel size whose cell is exactly that tall.
// Not provided: sprites, the other DT_ formats (alignment, word breaks, ellipses, tabs),
// PreloadText/GetGlyphData, OnLostDevice/OnResetDevice.
#include "platform/d3d9/D3D9.h"
#include "platform/win32/GdiFonts.h"
#include "platform/win32/IUnknown.h"
#include "platform/win32/WinTypes.h"

#define DT_TOP 0x0u
#define DT_LEFT 0x0u
#define DT_CALCRECT 0x400u

struct ID3DXSprite; // only null is accepted

struct ID3DXFont : IUnknown {
    // The height of the text drawn or measured; 0 on failure. count -1: up to the zero.
    virtual INT DrawTextW(ID3DXSprite* sprite, LPCWSTR text, INT count, RECT* rect, DWORD format,
                          D3DCOLOR color) = 0;
};

typedef ID3DXFont* LPD3DXFONT;

HRESULT D3DXCreateFontA(IDirect3DDevice9* device, INT height, UINT width, UINT weight, UINT mipLevels,
                        BOOL italic, DWORD charSet, DWORD outputPrecision, DWORD quality, DWORD pitchAndFamily,
                        LPCSTR faceName, ID3DXFont** font);

namespace platform::d3dx9 {

// Test control: the next count calls of D3DXCreateFontA fail with result.
void FailNextFontCreations(int count, HRESULT result = E_OUTOFMEMORY);

} // namespace platform::d3dx9
