#pragma once
// D3DX stand-in: the matrix helpers (row vectors, left-handed, as Direct3D 9 uses them),
// D3DXCompileShader with its code and message buffers and the constant table.
// The built-in compiler compiles nothing: it fails with a message saying shaders are not
// supported (the device reports no shader support, so the system never reaches it); tests
// replace it (platform/d3dx9/ShaderCompilerHook.h).
// Not provided: vectors, quaternions and the other math helpers, effects, textures from
// files, sprites; fonts come with the font stand-in.
#include "platform/d3d9/D3D9.h"
#include "platform/win32/IUnknown.h"
#include "platform/win32/WinTypes.h"

#define D3DXERR_INVALIDDATA ((HRESULT)0x88760B59)

struct D3DXMATRIX : D3DMATRIX {
    D3DXMATRIX() = default;
    D3DXMATRIX(const D3DMATRIX& m) : D3DMATRIX(m) {}
    D3DXMATRIX(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24,
               float m31, float m32, float m33, float m34, float m41, float m42, float m43, float m44);
};

// out = m1 x m2 (m1 applied first); out may be m1 or m2. Each returns out.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* m1, const D3DXMATRIX* m2);
D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m);
D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z);
// Off-centre perspective projection: the view volume's near-plane rectangle from left to right
// and bottom to top, near plane zn mapped to depth 0 and far plane zf to depth 1, w = view z.
D3DXMATRIX* D3DXMatrixPerspectiveOffCenterLH(D3DXMATRIX* out, float left, float right, float bottom, float top,
                                             float zn, float zf);

typedef const char* D3DXHANDLE;

struct D3DXMACRO {
    LPCSTR Name;
    LPCSTR Definition;
};

struct ID3DXInclude; // include handlers are never called by the stand-in's compiler

struct ID3DXBuffer : IUnknown {
    virtual void* GetBufferPointer() = 0;
    virtual DWORD GetBufferSize() = 0;
};

struct ID3DXConstantTable : IUnknown {
    // null when the shader has no constant of that name (constant must be null: top level).
    virtual D3DXHANDLE GetConstantByName(D3DXHANDLE constant, LPCSTR name) = 0;
    virtual HRESULT SetValue(IDirect3DDevice9* device, D3DXHANDLE constant, LPCVOID data, UINT bytes) = 0;
    virtual HRESULT SetDefaults(IDirect3DDevice9* device) = 0;
};

typedef ID3DXBuffer* LPD3DXBUFFER;
typedef ID3DXConstantTable* LPD3DXCONSTANTTABLE;
typedef ID3DXInclude* LPD3DXINCLUDE;

// On failure code and table are null and messages (when given) holds a zero-terminated text.
HRESULT D3DXCompileShader(LPCSTR source, UINT sourceLength, const D3DXMACRO* defines, LPD3DXINCLUDE include,
                          LPCSTR functionName, LPCSTR profile, DWORD flags, LPD3DXBUFFER* shader,
                          LPD3DXBUFFER* errorMessages, LPD3DXCONSTANTTABLE* constantTable);
