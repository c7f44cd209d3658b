#pragma once
// Direct3D 9 stand-in, the device: validates and records every state call, draws with the
// rasterizer into the current render target, and implements the surface operations (Clear,
// ColorFill, StretchRect, GetRenderTargetData, UpdateSurface) and Present. Every call takes
// the stand-in's lock, so any thread may call it (as with D3DCREATE_MULTITHREADED).
// Draws must lie between BeginScene and EndScene and Present outside them, as Direct3D 9
// requires. SetRenderTarget resets the viewport and the scissor rectangle to the whole target
// (the scissor enable stays); Clear stays inside the viewport and, with the scissor test on,
// the scissor rectangle.
// Not provided: depth buffers, Reset, swap chains, the Get* calls, vertex and index buffers.
#include "platform/d3d9/D3D9.h"
#include "platform/d3d9/FramePresenter.h"
#include "platform/d3d9/PipelineState.h"
#include "platform/d3d9/Rasterizer.h"
#include "platform/d3d9/SoftSurface.h"
#include "platform/d3d9/TestControls.h"

#include <atomic>
#include <memory>
#include <vector>

namespace platform::d3d9 {

class SoftDevice final : public IDirect3DDevice9 {
public:
    // The parameters are already checked by the IDirect3D9 object; sizes are final.
    static HRESULT Create(HWND focusWindow, DWORD behaviorFlags, const D3DPRESENT_PARAMETERS& parameters,
                          const D3DCAPS9& caps, SoftDevice** device);

    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                    const RGNDATA* dirtyRegion) override;
    HRESULT GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type,
                          IDirect3DSurface9** backBuffer) override;
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture, HANDLE* sharedHandle) override;
    HRESULT CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                               DWORD multisampleQuality, BOOL lockable, IDirect3DSurface9** surface,
                               HANDLE* sharedHandle) override;
    HRESULT UpdateSurface(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* dest,
                          const POINT* destPoint) override;
    HRESULT GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* dest) override;
    HRESULT StretchRect(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* dest,
                        const RECT* destRect, D3DTEXTUREFILTERTYPE filter) override;
    HRESULT ColorFill(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR color) override;
    HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                        IDirect3DSurface9** surface, HANDLE* sharedHandle) override;
    HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* renderTarget) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT SetViewport(const D3DVIEWPORT9* viewport) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT SetTexture(DWORD stage, IDirect3DTexture9* texture) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
    HRESULT SetScissorRect(const RECT* rect) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertexData,
                            UINT vertexStride) override;
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minVertexIndex, UINT numVertices,
                                   UINT primitiveCount, const void* indexData, D3DFORMAT indexFormat,
                                   const void* vertexData, UINT vertexStride) override;
    HRESULT SetFVF(DWORD fvf) override;
    HRESULT CreateVertexShader(const DWORD* function, IDirect3DVertexShader9** shader) override;
    HRESULT SetVertexShader(IDirect3DVertexShader9* shader) override;
    HRESULT CreatePixelShader(const DWORD* function, IDirect3DPixelShader9** shader) override;
    HRESULT SetPixelShader(IDirect3DPixelShader9* shader) override;
    UINT GetAvailableTextureMem() override;

    // PresentScaling.h.
    bool PresentScalesInWindow();
    HRESULT PresentScaled(const RECT& source, const RECT& dest);

    // Test controls (TestControls.h).
    void Snapshot(DeviceStateSnapshot* snapshot) const;
    void ResetCallCounts();
    void SetCallLog(bool on);
    std::vector<StateCall> TakeCallLog();
    bool CopyPresentedFrame(PresentedFrame* frame) const;

private:
    struct VertexLayout {
        UINT size = 0;
        int diffuse = -1;
        int uv[kMaxStages] = {-1, -1};
    };

    SoftDevice(HWND focusWindow, DWORD behaviorFlags, const D3DPRESENT_PARAMETERS& parameters, const D3DCAPS9& caps);
    ~SoftDevice() override;

    void Log(StateCall::Kind kind, DWORD index, DWORD type, DWORD value);
    static bool DecodeFVF(DWORD fvf, VertexLayout* layout);
    RECT DrawClip() const;
    HRESULT Draw(D3DPRIMITIVETYPE type, UINT primitiveCount, const uint8_t* vertices, UINT stride,
                 const void* indices, D3DFORMAT indexFormat, UINT minIndex, UINT numVertices);
    void Transform(const uint8_t* vertices, UINT stride, const VertexLayout& layout, UINT first, UINT count);

    std::atomic<ULONG> refs_{1};
    const HWND focusWindow_;
    const DWORD behaviorFlags_;
    D3DPRESENT_PARAMETERS parameters_;
    const D3DCAPS9 caps_;
    SoftSurface* backBuffer_ = nullptr; // one reference
    PipelineState state_;
    bool inScene_ = false;
    StateCallCounts counts_;
    bool logging_ = false;
    std::vector<StateCall> log_;
    std::unique_ptr<FramePresenter> presenter_;
    std::vector<ClipVertex> vertices_; // scratch of the current draw
    RasterScratch rasterScratch_;
};

SoftDevice* AsSoft(IDirect3DDevice9* device);

} // namespace platform::d3d9
