#pragma once
// The Direct3D 9 device layer: device set-up, capabilities and recovery, presenting with the
// software cursor, the render-state and scissor caches, the draw wrappers, the registries of
// device-holding objects, cursors and screen capture.
#include "framework/Color.h"
#include "framework/CriticalSection.h"
#include "framework/Ratio.h"
#include "framework/Rect.h"
#include "graphics/DXError.h"
#include "graphics/DrawState.h"
#include "graphics/Matrix4.h"
#include "graphics/TexturedDraw.h"
#include "platform/d3d9/D3D9.h"
#include "platform/win32/WinTypes.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

class ZarnAppBase;
class Image;
class SysFont;
class ShaderEffect;
class Widget;

enum D3DInitResult : int32_t {
    RESULT_OK = 0,
    RESULT_FAIL = 1,
    RESULT_DIRECTX_CREATE_FAIL = 2,
    RESULT_SURFACE_FAIL = 3,
    RESULT_EXCLUSIVE_FAIL = 4,
    RESULT_DISPCHANGE_FAIL = 5,
    RESULT_INVALID_COLORDEPTH = 6,
};

// Device limits, written at every device creation.
extern uint8_t gTexturePow2Only;
extern int32_t gMaxTextureWidth;
extern int32_t gMaxTextureHeight;
extern int32_t gMaxTextureAspectRatio;
extern int32_t gMinTextureWidth;
extern int32_t gMinTextureHeight;
extern uint8_t gShadersEnabled;

// The flags a widget cursor is drawn with: only the draw flag in force.
struct CursorModalFlags {
    int32_t flagsAboveModal = 0;
    int32_t flagsBelowModal = 2;
    uint8_t aboveModal = 0;
};

class D3DInterface {
public:
    ZarnAppBase* app = nullptr;
    CriticalSection deviceLock;
    CriticalSection imageSetLock; // guards images; taken inside deviceLock only
    IDirect3D9* direct3d = nullptr;
    uint32_t adapter = 0;
    IDirect3DDevice9* device = nullptr;
    D3DCAPS9 caps{};
    D3DFORMAT displayFormat = D3DFMT_UNKNOWN;
    D3DFORMAT imageFormat = D3DFMT_UNKNOWN;
    Image* backBufferImage = nullptr;
    Image* compositeImage = nullptr;
    Image* screenImage = nullptr;
    Image* renderTarget = nullptr; // not owned
    int32_t requestedWidth = 0;
    int32_t requestedHeight = 0;
    Ratio requestedAspect;
    int32_t desktopWidth = 0;
    int32_t desktopHeight = 0;
    Ratio desktopAspect;
    int32_t displayWidth = 0;
    int32_t displayHeight = 0;
    Ratio displayAspect;
    Rect appRect;
    Rect presentRect;
    uint8_t stretched = 0;
    uint8_t scissorOn = 0;
    FRect scissorRect;
    uint32_t displayRefresh = 60;
    std::atomic<uint8_t> ready{0}; // also read by the cursor thread
    uint8_t isWindowed = 0;
    std::set<Image*> images;
    std::set<SysFont*> fonts;
    std::set<ShaderEffect*> effects;
    uint8_t inScene = 0;
    uint8_t offsetPresent = 0;
    // Written by the cursor thread without the lock.
    std::atomic<int32_t> cursorX{0};
    std::atomic<int32_t> cursorY{0};
    std::atomic<int32_t> drawnCursorX{0};
    std::atomic<int32_t> drawnCursorY{0};
    Image* cursorImage = nullptr;   // not owned
    Widget* cursorWidget = nullptr; // not owned
    CursorModalFlags cursorModalFlags;
    std::atomic<uint8_t> softwareCursor{0}; // also read by the cursor thread
    int32_t cursorHotX = 0;
    int32_t cursorHotY = 0;
    std::map<Image*, HCURSOR> hardwareCursors; // owned cursors
    std::string errorText;
    DrawState drawStateCache;

    explicit D3DInterface(ZarnAppBase* app);
    virtual ~D3DInterface();
    D3DInterface(const D3DInterface&) = delete;
    D3DInterface& operator=(const D3DInterface&) = delete;

    // Set-up, presenting and recovery.
    D3DInitResult Init(HWND window, bool windowed, bool stretch);
    void DumpDisplayInfo(bool stretch);
    void Cleanup();
    void ReleaseDevice();
    bool Redraw();
    HRESULT Present(); // the caller holds deviceLock
    // The layer draws a cursor in each present (a software cursor image or widget is set).
    bool DrawsCursor() const { return softwareCursor && (cursorImage || cursorWidget); }
    Image* GetScreenImage();
    static std::string ResultToString(D3DInitResult result);
    HRESULT CreateRenderTarget(uint32_t width, uint32_t height, D3DFORMAT format, IDirect3DSurface9** surface);

    // Records a failed call under the settings value "Test3D\RuntimeError"; true on failure.
    static bool CheckDXError(const char* context, HRESULT result) { return ::CheckDXError(context, result); }

    // Scene, state caches and draw wrappers; the caller holds deviceLock.
    bool BeginScene();
    void EndScene();
    void SetDrawState(Image* source, const DrawState* state);
    void SetClipRect(const FRect* clip);
    void DrawLines(const std::vector<std::pair<float, float>>& points, const FRect* clip, const Color* colour,
                   const DrawState* state);
    void FillRect(const Rect* rect, const Color* colour, const DrawState* state);
    void ClearRect(const Rect* rect);
    void FillPolygon(const POINT* points, int32_t count, const FRect* clip, const Color* colour,
                     const DrawState* state, int32_t dx, int32_t dy);
    void Blt(Image* source, float x, float y, const FRect* sourceRect, const Color* colour, const DrawState* state);
    void BltMatrix(Image* source, const FRect* clip, const Color* colour, const DrawState* state,
                   const FRect* sourceRect, const Matrix4* matrix, float x, float y, bool centred);
    void BltMirrored(Image* source, const FRect* sourceRect, float x, float y, const Color* colour,
                     const DrawState* state);
    void BltStretched(Image* source, const FRect* dest, const FRect* sourceRect, const FRect* clip,
                      const Color* colour, const DrawState* state, bool mirror);
    void BltRotated(Image* source, float x, float y, const FRect* clip, const Color* colour, const DrawState* state,
                    float centreX, float centreY, const FRect* sourceRect, double angle);
    void BltDualTexture(Image* source, Image* second, float x, float y, const FRect* sourceRect,
                        const FRect* secondRect, const Color* colour, const DrawState* state);
    void BltBatch(Image* source, const std::vector<BatchRecord>& records, const DrawState* state);
    void BltBatchDualTexture(Image* source, Image* second, const std::vector<DualTextureBatchRecord>& records,
                             const DrawState* state);
    void BltTriangles(Image* source, const TexturedTriangle* triangles, int32_t count, const Color* colour,
                      const DrawState* state, float x, float y);
    void BltGrid(Image* source, const FRect* clip, const Matrix4* matrix, const FRect* sourceRect, int32_t columns,
                 int32_t rows, const Color* colour, const DrawState* state, float x, float y);

    // Registries of the objects that hold device resources.
    void AddImage(Image* image);
    void RemoveImage(Image* image);
    void AddFont(SysFont* font);
    void RemoveFont(SysFont* font);
    void AddShader(ShaderEffect* effect);
    void RemoveShader(ShaderEffect* effect);

    // Images and textures.
    bool EnsureTexture(Image* image);
    bool RecoverBits(Image* image);

    // Cursors.
    bool SetCursorImage(Image* image, bool* software);
    void SetCustomCursor(Widget* widget);
    void SetCursorPos(int32_t x, int32_t y); // cursor thread

    // A new image holding an exact copy of the screen image; the caller owns it.
    Image* CaptureScreen();
};

// Copies height rows of width pixels into the image's pixel buffer at (x, y).
void CopyPixelRect(Image* image, const uint32_t* sourceRows, int32_t sourcePitch, int32_t x, int32_t y,
                   int32_t width, int32_t height);
